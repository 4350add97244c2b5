// The game's melee enemy: one box hitbox and one attack. DoAttack (called from the enemy's AI
// content) winds up, opens and closes the hitbox on timers and ends the attack; the hitbox
// strikes only actors tagged "Player". A hit cancels a wind-up, an air hit freezes the enemy in
// the air, and death takes it out of the enemies' shared record.
#pragma once
#include "Palecrest/Combat/CharacterBase.h"

class UBoxComponent;
class UBaseEnemyAnimInstance;

class ACharacterDoctor : public ACharacterBase
{
    DECLARE_CLASS(ACharacterDoctor, ACharacterBase)
    ACharacterDoctor();

    // Links the mesh's animation instance when it is an enemy one.
    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;
    float TakeDamage(float DamageAmount, const FDamageEvent& DamageEvent, AController* EventInstigator,
                     AActor* DamageCauser) override;

    void ApplyHitStun(float StunDuration) override;
    void ApplyHitStunAirFreeze(float StunDuration) override;
    void ApplyKnockUp(float KnockUpStrength) override;
    void ScanAttackHitbox() override;
    void GetAttackHitboxOverlaps(std::vector<AActor*>& OutActors) override;
    void ActivateAttackHitbox() override;
    void HandleDeath() override;
    void RecoverFromHitStun() override;

    // Starts (or restarts) one attack; all three of its timers count from this call.
    virtual void DoAttack();
    void EndAttack();

    FAttackStatsStruct AttackStats;
    UBoxComponent* AttackHitbox = nullptr;

protected:
    // Cancels the pending opening of the hitbox and the attack flags after a hit.
    void InterruptAttack();

    TWeakObjectPtr<UBaseEnemyAnimInstance> EnemyAnimInstance;
    float DefaultGravityScale = 1.f;
    FTimerHandle AttackRecoveryTimerHandle;

public:
    UBaseEnemyAnimInstance* GetEnemyAnimInstance() const { return EnemyAnimInstance.Get(); }
};
