// The character the player controls. It owns its follow camera, its two collision forms and its
// eleven attack hitboxes, and holds every rule of its movement, jump, dash, ground and air combos,
// hit detection and special abilities. A script subclass brings the assets, the tuned defaults
// and the presentation of its events.
#pragma once
#include "Collision/CollisionTypes.h"
#include "Palecrest/Combat/CharacterBase.h"

class ACameraActor;
class UBoxComponent;
class UCameraComponent;
class UInputComponent;
class UParticleSystem;
class USelvaneAnimInstance;
class USoundBase;
class USoundCue;
class USpringArmComponent;

class ACharacterSelvane : public ACharacterBase
{
    DECLARE_CLASS(ACharacterSelvane, ACharacterBase)
    ACharacterSelvane();

    static constexpr int NumComboSteps = 3;
    static constexpr int NumHitboxes = 11;

    // ----- engine overrides -----
    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;
    // Ignores damage only while dashing and invulnerable at once.
    float TakeDamage(float DamageAmount, const FDamageEvent& DamageEvent, AController* EventInstigator,
                     AActor* DamageCauser) override;
    // Binds the six actions (pressed only) and the six axes; the inherited set-up is not run.
    void SetupPlayerInputComponent(UInputComponent* PlayerInputComponent) override;
    void Jump() override;
    void Landed(const FHitResult& Hit) override;

    // ----- attack-hitbox framework -----
    // Being hit also ends every light and heavy attack, and a pending hitbox never opens.
    void ApplyHitStun(float StunDuration) override;
    void ScanAttackHitbox() override;
    void GetAttackHitboxOverlaps(std::vector<AActor*>& OutActors) override;
    void ActivateAttackHitbox() override;
    void DeactivateAttackHitbox() override;

    // ----- script-callable -----
    void SetActiveCamera(ACameraActor* Camera);
    void DelayedJump();
    void StartDash();
    bool GetCanMove() const { return bCanMove; }
    void GetIsDashing(bool& isDashing) const;
    // World direction of the stick in the control frame, flattened and not normalised.
    FVector GetMovementDirection() const;
    void GetFacingVariables(FRotator& OutTargFacing, FRotator& OutPreviousFacing) const;
    bool GetCanAttack() const { return bCanAttack; }
    void SetCanAttack(bool CanAttack) { bCanAttack = CanAttack; }
    uint8 GetCurrentLightGroundAttackCombo() const { return CurrentLightGroundAttackCombo; }
    uint8 GetCurrentLightAirAttackCombo() const { return CurrentLightAirAttackCombo; }
    uint8 GetCurrentHeavyGroundAttackCombo() const { return CurrentHeavyGroundAttackCombo; }
    void GetLightGroundAttackStats(FAttackStatsStruct& AttackOne, FAttackStatsStruct& AttackTwo,
                                   FAttackStatsStruct& AttackThree) const;
    void GetHeavyGroundAttackStats(FAttackStatsStruct& AttackOne, FAttackStatsStruct& AttackTwo,
                                   FAttackStatsStruct& AttackThree) const;
    // Ends every light and heavy attack in progress; timers a step has already armed for its
    // hitbox window and its combo window keep running.
    void CancelAllNonSpecialAttacks();
    // A console command, not offered to scripts: the display changes at the next opening or
    // closing of a hitbox window.
    void CharDebug_ToggleShowHitboxes() { bShowHitboxes = !bShowHitboxes; }

    // ----- input handlers -----
    void MoveForward(float Value);
    void MoveRight(float Value);
    void TurnAtRate(float Rate);
    void LookUpAtRate(float Rate);
    void OnLightAttackPressed();
    void OnHeavyAttackPressed();
    void OnSpecialOffensivePressed();
    void OnSpecialHealPressed();

    // ----- forms and the control frame -----
    void EnterLightForm();
    void EnterHumanForm();
    // The rotation movement input is read in: the active camera actor's, else the follow camera's.
    FRotator GetControlFrameRotation() const;

    // ----- native state, read by the game's own code -----
    USelvaneAnimInstance* GetSelvaneAnimInstance() const;
    bool GetCanDash() const { return bCanDash; }
    bool GetCanDoubleJump() const { return bCanDoubleJump; }
    bool GetCanHeavyAttack() const { return bCanHeavyAttack; }
    FVector GetDashDirection() const { return DashDirection; }
    bool IsShowingHitboxes() const { return bShowHitboxes; }
    // The hitbox the present attack state uses, or null when it uses none.
    UBoxComponent* GetHitboxInUse() const;
    // The eleven hitboxes in their creation order.
    std::vector<UBoxComponent*> GetAllHitboxes() const;

    // ----- script events, in their declared order -----
protected:
    void LandedNotify();
    void EndDashNotify();
    void BeginDashNotify();
    void SpecialFailedNotify();
    void SpecialHealSuccessNotify();
    void SpecialOffensiveSuccessNotify();
    void ActivateSpecialHealNotify();
    void ActivateSpecialOffensiveNotify();
    void ActivateSpecialNotify();
    void CancelAllAttacksNotify();
    void HeavyAirSlamAttackLandNotify();
    void HeavyAirSlamAttackStartNotify();
    void HeavyGroundAttackNotify();
    void HeavyAttackNotify();
    void LightAirAttackNotify();
    void LightGroundAttackNotify();
    void LightAttackNotify();

    virtual void LandedNotify_Implementation() {}
    virtual void EndDashNotify_Implementation() {}
    virtual void BeginDashNotify_Implementation() {}
    virtual void SpecialFailedNotify_Implementation() {}
    virtual void SpecialHealSuccessNotify_Implementation() {}
    virtual void SpecialOffensiveSuccessNotify_Implementation() {}
    virtual void ActivateSpecialHealNotify_Implementation() {}
    virtual void ActivateSpecialOffensiveNotify_Implementation() {}
    virtual void ActivateSpecialNotify_Implementation() {}
    virtual void CancelAllAttacksNotify_Implementation() {}
    virtual void HeavyAirSlamAttackLandNotify_Implementation() {}
    virtual void HeavyAirSlamAttackStartNotify_Implementation() {}
    virtual void HeavyGroundAttackNotify_Implementation() {}
    virtual void HeavyAttackNotify_Implementation() {}
    virtual void LightAirAttackNotify_Implementation() {}
    virtual void LightGroundAttackNotify_Implementation() {}
    virtual void LightAttackNotify_Implementation() {}

public:
    // ----- reflected properties -----
    bool bIsGhost = false;
    USpringArmComponent* CameraBoom = nullptr;
    UCameraComponent* AttachedCamera = nullptr;
    TWeakObjectPtr<ACameraActor> CurrentActiveCamera;
    UParticleSystem* DashParticle = nullptr;
    USoundBase* DashSFX = nullptr;
    float DashStrength = 2500.f;
    FDashTimingStruct DashTiming;
    UParticleSystem* DoubleJumpParticle = nullptr;
    USoundBase* DoubleJumpSFX = nullptr;
    float BaseTurnRate = 45.f;
    float BaseLookUpRate = 45.f;
    FCollisionResponseContainer LightFormCollision{ECR_Ignore};
    FCollisionResponseContainer HumanFormCollision{ECR_Ignore};
    float DefaultGravityScale = 5.f;
    float RotationCompletionInterpSpeed = 10.f;
    FAttackStatsStruct LightGroundAttackStats[NumComboSteps];
    FAttackStatsStruct LightAirAttackStats[NumComboSteps];
    FAttackStatsStruct HeavyGroundAttackStats[NumComboSteps];
    FHeavyAirSlamStatsStruct HeavyAirSlamStats;
    FSpecialAbilitiesStruct SpecialAbilityStats;
    UParticleSystem* AirSlamParticle = nullptr;
    USoundBase* AirSlamSFX = nullptr;
    USoundCue* LightGroundAttackImpactSFX[NumComboSteps] = {};
    USoundCue* HeavyGroundAttackImpactSFX[NumComboSteps] = {};
    bool bShouldFinishRotation = false;
    bool bCanUseSpecialAbilities = false;
    bool bCanGroundAttack = false;
    bool bCanLightAirAttack = false;
    float BonusDamageScalar = 0.f;
    UBoxComponent* LightGroundAttackOneHitbox = nullptr;
    UBoxComponent* LightGroundAttackTwoHitbox = nullptr;
    UBoxComponent* LightGroundAttackThreeHitbox = nullptr;
    UBoxComponent* LightAirAttackOneHitbox = nullptr;
    UBoxComponent* LightAirAttackTwoHitbox = nullptr;
    UBoxComponent* LightAirAttackThreeHitbox = nullptr;
    UBoxComponent* HeavyGroundAttackOneHitbox = nullptr;
    UBoxComponent* HeavyGroundAttackTwoHitbox = nullptr;
    UBoxComponent* HeavyGroundAttackThreeHitbox = nullptr;
    UBoxComponent* HeavyAirSlamAttackHitbox = nullptr;
    UBoxComponent* SpecialOffensiveHitbox = nullptr;

private:
    // ----- start-up, cameras, debug display (CharacterSelvane.cpp) -----
    void EnableActions();
    void ShowActiveHitbox();
    void HideAllHitboxes();
    void ArmTimer(FTimerHandle& Handle, void (ACharacterSelvane::*Callback)(), float Duration);
    void ClearTimer(FTimerHandle& Handle);
    void StopMovement();
    void SetGravityScale(float Scale);
    // Spawns an effect on the body mesh with the yaw turn every character effect uses.
    void SpawnBodyEffect(UParticleSystem* Template, const FVector& RelativeLocation);
    void PlaySoundAtOrigin(USoundBase* Sound);

    // ----- movement, jump and dash (CharacterSelvaneMovement.cpp) -----
    void AddMovementAlong(const FVector& Axis, float Value);
    void UpdateFacing();
    FRotator ComputeTargetFacing() const;
    float StickDeflection() const;
    void FinishRotationStep();
    void DoubleJump();
    void ReturnToIdle();
    void AllowHeavyAttack();
    void DashTick();
    void DashStartupEnd();
    void DashEffectEnd();
    void EndDash();
    void ResetDashCooldown();
    // Where the effects of a jump or a dash sit on the body: the capsule's scaled half-height up.
    FVector BodyEffectOffset() const;

    // ----- combos and hit detection (CharacterSelvaneCombat.cpp) -----
    void StartLightGroundAttack();
    void StartHeavyGroundAttack();
    void StartGroundStep(const FAttackStatsStruct& Stats, uint8 Step, bool bLight);
    void AdvanceGroundCombo();
    void EndGroundAttack();
    void StartLightAirAttack();
    void AdvanceAirCombo();
    void EndAirAttack();
    void StartHeavyAirSlam();
    void LandAirSlam();
    void PlayAirSlamEffects();
    // The values one hit of the present attack carries (see ScanAttackHitbox).
    struct FHitValues
    {
        float Damage = 0.f;
        float Energy = 0.f;
        float HitStun = 0.1f;
        float AirHitStun = 0.5f;
        USoundCue* Sound = nullptr;
        bool bKnockUp = false;
    };
    FHitValues GetHitValues() const;

    // ----- specials (CharacterSelvaneSpecials.cpp) -----
    bool CanStartSpecial() const;
    // False (and the lockout started) when the energy is short of Cost.
    bool CheckSpecialEnergy(float Cost);
    void SpendEnergy(float Cost);
    void BeginSpecial();
    void ApplySpecialHeal();
    void PulseSpecialOffensive();
    void EndSpecialOffensiveDamage();
    void EndSpecial();
    void ReenableSpecials();

    TWeakObjectPtr<USelvaneAnimInstance> SelvaneAnimInstance;
    bool bCanDash = true;
    FVector DashDirection;
    bool bCanDoubleJump = true;
    FRotator PreviousFacing;
    FRotator TargFacing;
    bool bCanAttack = false;
    uint8 CurrentLightGroundAttackCombo = 0;
    uint8 CurrentLightAirAttackCombo = 0;
    uint8 CurrentHeavyGroundAttackCombo = 0;
    bool bCanHeavyAttack = false;
    float SpecialFailLockout = 1.f;
    FTimerHandle EnableActionsTimerHandle;
    FTimerHandle AirComboRecoveryTimerHandle;
    FTimerHandle AirFullRecoveryTimerHandle;
    FTimerHandle GroundComboRecoveryTimerHandle;
    FTimerHandle GroundFullRecoveryTimerHandle;
    FTimerHandle OffensivePulseTimerHandle;
    FTimerHandle OffensiveDamageEndTimerHandle;
    FTimerHandle SpecialRecoveryTimerHandle;
    FTimerHandle HealDelayTimerHandle;
    FTimerHandle SpecialLockoutTimerHandle;
    FTimerHandle IdleRecoverTimerHandle;
    FTimerHandle DelayedJumpTimerHandle;
    FTimerHandle AirSlamEnableTimerHandle;
    FTimerHandle DashStartupTimerHandle;
    FTimerHandle DashEffectTimerHandle;
    FTimerHandle DashEndTimerHandle;
    FTimerHandle DashCooldownTimerHandle;
    bool bShowHitboxes = false;
};
