// The base of every fighting character. It holds the rules of a hit that both sides share: the
// health and energy pools, hit stun, air freeze and knock-up with their recovery, the attack
// hitbox window with the victims already struck in it, and the per-frame death check.
// Subclasses decide when attacks start and what their hitboxes overlap.
#pragma once
#include "GameFramework/Character.h"
#include "Palecrest/Combat/CombatTypes.h"

#include <vector>

class UHealthComponent;
class UEnergyComponent;
class UCustomCharAnimInstance;

class ACharacterBase : public ACharacter
{
    DECLARE_CLASS(ACharacterBase, ACharacter)
    ACharacterBase();

    // The death check runs after the engine's own tick.
    void Tick(float DeltaSeconds) override;
    // Landing makes the ground jumpable again; the engine's landing event is not raised.
    void Landed(const FHitResult& Hit) override;

    // ----- native events, raised by name so that script classes can override them -----
protected:
    void RecoveredFromHitStunNotify();
    void DeactivateAttackHitboxNotify();
    void ActivateAttackHitboxNotify();

public:
    void DeathNotify();

protected:
    virtual void RecoveredFromHitStunNotify_Implementation() {}
    virtual void DeactivateAttackHitboxNotify_Implementation() {}
    virtual void ActivateAttackHitboxNotify_Implementation() {}
    virtual void DeathNotify_Implementation() {}

public:
    // ----- hit reactions an attacker applies to its victim -----
    // A duration of zero or less only zeroes HitstunRecoveryTime; a running stun is left alone.
    virtual void ApplyHitStun(float StunDuration);
    virtual void ApplyHitStunAirFreeze(float StunDuration);
    // Launches straight up at KnockUpStrength, dropping any horizontal speed.
    virtual void ApplyKnockUp(float KnockUpStrength);

    // ----- the attack hitbox window -----
    // Strikes the victims of the current hitbox; subclasses call it from their tick while the
    // window is open.
    virtual void ScanAttackHitbox() {}
    virtual void GetAttackHitboxOverlaps(std::vector<AActor*>& /*OutActors*/) {}
    virtual void ActivateAttackHitbox();
    // Closes the window and forgets its victims.
    virtual void DeactivateAttackHitbox();

    virtual void HandleDeath();
    virtual void RecoverFromHitStun();

    void GetIsAlive(bool& IsAlive) const { IsAlive = bIsAlive; }
    bool IsAlive() const { return bIsAlive; }
    // An enemy's death bookkeeping: stop its behaviour tree and leave the enemies' shared record.
    void OnAIDeath();

    // ----- state -----
    bool bIsInvulnerable = false;
    float HitstunRecoveryTime = 0.f;
    bool bCanMove = true;
    bool bCanJumpFromGround = false;
    float JumpDelay = 0.f;
    float CurrentAttackFullRecovery = 0.f;
    bool bIsHitboxScanActive = false;
    UHealthComponent* HealthComponent = nullptr;
    UEnergyComponent* EnergyComponent = nullptr;
    // Victims already struck in the current window; weak so that a destroyed victim is never
    // touched and a new actor at its address is not taken for it.
    std::vector<TWeakObjectPtr<AActor>> HitActors;

protected:
    // True when Actor is already in HitActors.
    bool WasHitThisWindow(const AActor* Actor) const;

    bool bIsAlive = true;
    TWeakObjectPtr<UCustomCharAnimInstance> AnimInstance;
    FTimerHandle HitStunTimerHandle;
    FTimerHandle ActivateHitboxTimerHandle;
    FTimerHandle DeactivateHitboxTimerHandle;

public:
    UCustomCharAnimInstance* GetAnimInstance() const { return AnimInstance.Get(); }

private:
    void StartHitStun(float StunDuration, bool bAirFreeze);
};
