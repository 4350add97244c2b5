/*
 * Runs a melee enemy whose attack is a set of timers started together: one opens the hitbox, one
 * closes it, one clears the attack flags. While the window is open the tick scans the box and
 * strikes actors tagged "Player", using HitActors to skip those already struck. Stuns and
 * knock-ups go through the base class first and then cancel a pending opening. The animation
 * instance linked in BeginPlay gates all this: without it, DoAttack and both stun reactions return
 * at once.
 */
#include "Palecrest/Combat/CharacterDoctor.h"

#include "Collision/PrimitiveComponent.h"
#include "GameFramework/SkeletalMeshComponent.h"
#include "Palecrest/Combat/BaseEnemyAnimInstance.h"
#include "Palecrest/Palecrest.h"
#include "World/World.h"

IMPLEMENT_CLASS(ACharacterDoctor, PalecrestPackage)
{
    C.Property("AttackStats", &ACharacterDoctor::AttackStats, EEditAccess::DefaultsOnly, EScriptAccess::None);
    C.Property("AttackHitbox", &ACharacterDoctor::AttackHitbox, EEditAccess::Visible,
               EScriptAccess::ReadOnly);
    C.Function("DoAttack", &ACharacterDoctor::DoAttack, FUNC_ScriptCallable | FUNC_Virtual, {});
}

ACharacterDoctor::ACharacterDoctor()
{
    AttackHitbox = CreateDefaultSubobject<UBoxComponent>("LightGroundAttackOneHitbox");
    if (AttackHitbox)
    {
        AttackHitbox->SetupAttachment(GetCapsuleComponent());
        // Query-only collision lets the box report overlaps without physically blocking or pushing
        // anything.
        AttackHitbox->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
    }
    DefaultGravityScale = 1.f;
    if (UCharacterMovementComponent* Move = GetCharacterMovement())
    {
        Move->GravityScale = DefaultGravityScale;
    }
}

void ACharacterDoctor::BeginPlay()
{
    Super::BeginPlay();
    UBaseEnemyAnimInstance* Anim = nullptr;
    if (USkeletalMeshComponent* BodyMesh = GetMesh())
    {
        // The cast gives null when the mesh runs another kind of animation instance, and both
        // pointers below are then null.
        Anim = Cast<UBaseEnemyAnimInstance>(BodyMesh->GetAnimInstance());
    }
    // One object is held under two types: this class needs bIsWindingUpAttack, which the base
    // class's animation type does not declare.
    EnemyAnimInstance = Anim;
    AnimInstance = Anim;
}

void ACharacterDoctor::Tick(float DeltaSeconds)
{
    // The base tick makes its death check first, so the scan flag is read after anything that
    // check changed.
    Super::Tick(DeltaSeconds);
    if (bIsHitboxScanActive)
    {
        ScanAttackHitbox();
    }
}

float ACharacterDoctor::TakeDamage(float DamageAmount, const FDamageEvent& DamageEvent,
                                   AController* EventInstigator, AActor* DamageCauser)
{
    return Super::TakeDamage(DamageAmount, DamageEvent, EventInstigator, DamageCauser);
}

// ----- attack -----

void ACharacterDoctor::DoAttack()
{
    UBaseEnemyAnimInstance* Anim = EnemyAnimInstance.Get();
    if (!Anim || Anim->bIsHitStunned)
    {
        return;
    }
    Anim->bIsAttacking = true;
    Anim->bIsWindingUpAttack = true;
    UWorld* W = GetWorld();
    if (!W)
    {
        return;
    }
    FTimerManager& Timers = W->GetTimerManager();
    // With the default times the window opens at 0.1 s, closes at 0.2 s and the flags clear at 0.7
    // s. Reusing the same handles replaces timers still pending from an earlier call.
    Timers.SetTimer(ActivateHitboxTimerHandle, this, &ACharacterDoctor::ActivateAttackHitbox,
                    AttackStats.AttackStart);
    // The template argument is spelled out because the method belongs to the base class while
    // "this" has the derived type, so deduction would find two different types.
    Timers.SetTimer<ACharacterBase>(DeactivateHitboxTimerHandle, this,
                                    &ACharacterBase::DeactivateAttackHitbox, AttackStats.AttackEnd);
    CurrentAttackFullRecovery = AttackStats.AttackFullRecovery;
    Timers.SetTimer(AttackRecoveryTimerHandle, this, &ACharacterDoctor::EndAttack, CurrentAttackFullRecovery);
}

void ACharacterDoctor::EndAttack()
{
    if (UBaseEnemyAnimInstance* Anim = EnemyAnimInstance.Get())
    {
        Anim->bIsAttacking = false;
        Anim->bIsWindingUpAttack = false;
    }
}

void ACharacterDoctor::ActivateAttackHitbox()
{
    Super::ActivateAttackHitbox();
    if (UBaseEnemyAnimInstance* Anim = EnemyAnimInstance.Get())
    {
        // The wind-up ends as the window opens; bIsAttacking stays set until EndAttack or an
        // interruption.
        Anim->bIsWindingUpAttack = false;
    }
}

void ACharacterDoctor::GetAttackHitboxOverlaps(std::vector<AActor*>& OutActors)
{
    OutActors.clear();
    if (AttackHitbox)
    {
        AttackHitbox->GetOverlappingActors(OutActors, ACharacterBase::StaticClass());
    }
}

void ACharacterDoctor::ScanAttackHitbox()
{
    std::vector<AActor*> Overlaps;
    GetAttackHitboxOverlaps(Overlaps);
    // A victim's damage handling may destroy actors further down the list; hold them weakly.
    std::vector<TWeakObjectPtr<AActor>> Victims(Overlaps.begin(), Overlaps.end());
    for (const TWeakObjectPtr<AActor>& Weak : Victims)
    {
        AActor* Victim = Weak.Get();
        if (!Victim || !Victim->ActorHasTag("Player") || WasHitThisWindow(Victim))
        {
            continue;
        }
        FCustomDamageEvent Event;
        Event.HitStunDuration = AttackStats.HitStunDuration;
        Victim->TakeDamage(AttackStats.AttackDamage, Event, GetController(), this);
        // The weak pointer is resolved again because TakeDamage may have destroyed the victim,
        // leaving the raw pointer dangling.
        if (ACharacterBase* Character = Cast<ACharacterBase>(Weak.Get()))
        {
            Character->ApplyHitStun(AttackStats.HitStunDuration);
        }
        // Without this record the victim would be struck again on every tick of the window, about
        // six times in 0.1 s at 60 frames per second.
        HitActors.push_back(Weak);
    }
}

// ----- hit reactions -----

void ACharacterDoctor::InterruptAttack()
{
    if (UWorld* W = GetWorld())
    {
        // The closing timer is left running, so a window that is already open still closes on
        // time.
        W->GetTimerManager().ClearTimer(ActivateHitboxTimerHandle);
    }
    if (UBaseEnemyAnimInstance* Anim = EnemyAnimInstance.Get())
    {
        Anim->bIsAttacking = false;
        Anim->bIsWindingUpAttack = false;
    }
}

void ACharacterDoctor::ApplyHitStun(float StunDuration)
{
    if (!EnemyAnimInstance.Get())
    {
        return;
    }
    Super::ApplyHitStun(StunDuration);
    InterruptAttack();
}

void ACharacterDoctor::ApplyHitStunAirFreeze(float StunDuration)
{
    if (!EnemyAnimInstance.Get())
    {
        return;
    }
    Super::ApplyHitStunAirFreeze(StunDuration);
    InterruptAttack();
    if (UCharacterMovementComponent* Move = GetCharacterMovement())
    {
        // Both are needed to hang in the air: leftover velocity would keep the body drifting, and
        // gravity would pull it down. RecoverFromHitStun restores the gravity.
        Move->Velocity = FVector();
        Move->GravityScale = 0.f;
    }
}

void ACharacterDoctor::ApplyKnockUp(float KnockUpStrength)
{
    Super::ApplyKnockUp(KnockUpStrength);
    InterruptAttack();
}

void ACharacterDoctor::RecoverFromHitStun()
{
    Super::RecoverFromHitStun();
    if (UCharacterMovementComponent* Move = GetCharacterMovement())
    {
        Move->GravityScale = DefaultGravityScale;
    }
}

// ----- death -----

void ACharacterDoctor::HandleDeath()
{
    Super::HandleDeath();
    OnAIDeath();
}
