/*
 * Runs a character's hit reactions, attack hitbox window and death. Tick polls health and starts
 * death, which raises a notification and clears the alive flag. Stuns set flags on the animation
 * instance and arm a timer whose callback clears them. Opening and closing the hitbox brackets a
 * window, and closing it empties the list of actors hit. OnAIDeath is a separate step that
 * HandleDeath does not call itself: it stops the tree and takes the enemy out of the shared
 * record.
 */
#include "Palecrest/Combat/CharacterBase.h"

#include "Collision/PrimitiveComponent.h"
#include "Palecrest/AI/CoordinatedControllerAI.h"
#include "Palecrest/Combat/CustomCharAnimInstance.h"
#include "Palecrest/Combat/EnergyComponent.h"
#include "Palecrest/Combat/HealthComponent.h"
#include "Palecrest/Framework/PalecrestGameMode.h"
#include "Palecrest/Palecrest.h"
#include "World/World.h"

#include <algorithm>

IMPLEMENT_CLASS(ACharacterBase, PalecrestPackage)
{
    using B = ACharacterBase;
    C.Property("bIsInvulnerable", &B::bIsInvulnerable, EEditAccess::Anywhere, EScriptAccess::ReadWrite);
    C.Property("HitstunRecoveryTime", &B::HitstunRecoveryTime, EEditAccess::Anywhere,
               EScriptAccess::ReadWrite);
    C.Property("bCanMove", &B::bCanMove, EEditAccess::None, EScriptAccess::ReadWrite);
    C.Property("bCanJumpFromGround", &B::bCanJumpFromGround, EEditAccess::None, EScriptAccess::ReadWrite);
    C.Property("JumpDelay", &B::JumpDelay, EEditAccess::Anywhere, EScriptAccess::ReadWrite);
    C.Property("bIsHitboxScanActive", &B::bIsHitboxScanActive, EEditAccess::None, EScriptAccess::ReadWrite);
    C.Property("HealthComponent", &B::HealthComponent, EEditAccess::Visible, EScriptAccess::ReadOnly);
    C.Property("EnergyComponent", &B::EnergyComponent, EEditAccess::Visible, EScriptAccess::ReadOnly);
    C.Function("ApplyHitStun", &B::ApplyHitStun, FUNC_ScriptCallable | FUNC_Virtual, {"StunDuration"});
    C.Function("ApplyHitStunAirFreeze", &B::ApplyHitStunAirFreeze, FUNC_ScriptCallable | FUNC_Virtual,
               {"StunDuration"});
    C.Function("ApplyKnockUp", &B::ApplyKnockUp, FUNC_ScriptCallable | FUNC_Virtual, {"KnockUpStrength"});
    C.Function("GetIsAlive", &B::GetIsAlive, FUNC_ScriptCallable, {"IsAlive"});
    C.Function("OnAIDeath", &B::OnAIDeath, FUNC_ScriptCallable, {});
    C.Event("ActivateAttackHitboxNotify");
    C.Event("DeactivateAttackHitboxNotify");
    C.Event("RecoveredFromHitStunNotify");
    C.Event("DeathNotify");
}

ACharacterBase::ACharacterBase()
{
    if (UCapsuleComponent* Capsule = GetCapsuleComponent())
    {
        Capsule->InitCapsuleSize(42.f, 96.f);
    }
    if (UCharacterMovementComponent* Move = GetCharacterMovement())
    {
        Move->JumpZVelocity = 600.f;
        Move->AirControl = 0.2f;
    }
    HealthComponent = CreateDefaultSubobject<UHealthComponent>("HealthComponent");
    EnergyComponent = CreateDefaultSubobject<UEnergyComponent>("EnergyComponent");
}

// ----- native events -----

void ACharacterBase::RecoveredFromHitStunNotify()
{
    RaiseEvent("RecoveredFromHitStunNotify", [this] { RecoveredFromHitStunNotify_Implementation(); });
}

void ACharacterBase::DeactivateAttackHitboxNotify()
{
    RaiseEvent("DeactivateAttackHitboxNotify", [this] { DeactivateAttackHitboxNotify_Implementation(); });
}

void ACharacterBase::ActivateAttackHitboxNotify()
{
    RaiseEvent("ActivateAttackHitboxNotify", [this] { ActivateAttackHitboxNotify_Implementation(); });
}

void ACharacterBase::DeathNotify()
{
    RaiseEvent("DeathNotify", [this] { DeathNotify_Implementation(); });
}

// ----- frame -----

void ACharacterBase::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    // An invulnerable character at zero health stays alive, and dies on a later tick if the flag
    // is cleared while health is still zero or less. Testing bIsAlive keeps death from being
    // handled again each frame.
    if (bIsAlive && !bIsInvulnerable && HealthComponent && HealthComponent->GetHealth() <= 0)
    {
        HandleDeath();
    }
}

void ACharacterBase::Landed(const FHitResult& /*Hit*/)
{
    bCanJumpFromGround = true;
}

// ----- hit reactions -----

void ACharacterBase::StartHitStun(float StunDuration, bool bAirFreeze)
{
    // Written so that a NaN duration counts as "not positive".
    if (!(StunDuration > 0.f))
    {
        // Only the stored time is cleared: the stun flags and a pending timer stay, so a zero
        // duration does not end an earlier stun.
        HitstunRecoveryTime = 0.f;
        return;
    }
    HitstunRecoveryTime = StunDuration;
    UCustomCharAnimInstance* Anim = AnimInstance.Get();
    // Without an animation instance the time is recorded, but no timer is armed and no recovery
    // follows from this hit.
    if (!Anim)
    {
        return;
    }
    if (UWorld* W = GetWorld())
    {
        // All stuns share one handle, so a new hit replaces the pending recovery: a 0.2 s stun
        // arriving with 0.5 s left ends after 0.2 s.
        W->GetTimerManager().SetTimer(HitStunTimerHandle, this, &ACharacterBase::RecoverFromHitStun,
                                      StunDuration);
    }
    Anim->bIsHitStunned = true;
    // A plain stun does not clear this flag, so one landing during an air freeze leaves the freeze
    // on until recovery.
    if (bAirFreeze)
    {
        Anim->bIsAirStunned = true;
    }
}

void ACharacterBase::ApplyHitStun(float StunDuration)
{
    StartHitStun(StunDuration, false);
}

void ACharacterBase::ApplyHitStunAirFreeze(float StunDuration)
{
    StartHitStun(StunDuration, true);
}

void ACharacterBase::ApplyKnockUp(float KnockUpStrength)
{
    // Both override flags are set, so the launch replaces the current velocity: strength 500 sends
    // a running character straight up at 500.
    LaunchCharacter(FVector(0.f, 0.f, KnockUpStrength), true, true);
    // Stays false until Landed sets it again.
    bCanJumpFromGround = false;
}

void ACharacterBase::RecoverFromHitStun()
{
    // Raised before the flags are cleared, so the native handler runs while the character still
    // counts as stunned.
    RecoveredFromHitStunNotify();
    if (UCustomCharAnimInstance* Anim = AnimInstance.Get())
    {
        Anim->bIsAirStunned = false;
        Anim->bIsHitStunned = false;
    }
}

// ----- hitbox window -----

void ACharacterBase::ActivateAttackHitbox()
{
    ActivateAttackHitboxNotify();
    bIsHitboxScanActive = true;
}

void ACharacterBase::DeactivateAttackHitbox()
{
    // The notification precedes the reset, so the scan flag and the list of hit actors are still
    // in place when it is raised.
    DeactivateAttackHitboxNotify();
    bIsHitboxScanActive = false;
    // Swapping with an empty temporary also releases the storage, which clear() would keep. Actors
    // hit in this window no longer count as hit in the next.
    std::vector<TWeakObjectPtr<AActor>>().swap(HitActors);
}

bool ACharacterBase::WasHitThisWindow(const AActor* Actor) const
{
    const TWeakObjectPtr<AActor> Key(Actor);
    return std::find(HitActors.begin(), HitActors.end(), Key) != HitActors.end();
}

// ----- death -----

void ACharacterBase::HandleDeath()
{
    // bIsAlive is still true during the notification and drops only afterwards.
    DeathNotify();
    bIsAlive = false;
}

void ACharacterBase::OnAIDeath()
{
    // The tree is stopped before the removal because a posting service that kept ticking would
    // enter this enemy in the record again.
    if (ACoordinatedControllerAI* AI = Cast<ACoordinatedControllerAI>(GetController()))
    {
        AI->StopBehaviorTree();
    }
    if (UWorld* W = GetWorld())
    {
        if (APalecrestGameMode* GM = Cast<APalecrestGameMode>(W->GetAuthGameMode()))
        {
            // An enemy the record does not know is ignored, so a repeated call changes nothing.
            // With a player known, the next nearest enemy takes a freed aggressive place at once.
            GM->CommonKnowledge.RemoveEnemy(this);
        }
    }
}
