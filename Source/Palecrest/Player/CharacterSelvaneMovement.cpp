// Input bindings, movement in the control frame, facing, the delayed ground jump, the air jump,
// landing and the dash.
#include "Palecrest/Player/CharacterSelvane.h"

#include "Collision/PrimitiveComponent.h"
#include "GameFramework/SkeletalMeshComponent.h"
#include "Input/InputComponent.h"
#include "Palecrest/Combat/SelvaneAnimInstance.h"
#include "World/World.h"

#include <cmath>

namespace
{
// The same two names bind the axes and read them back in StickDeflection and GetMovementDirection,
// so a renamed axis has to change only here.
const FName MoveForwardAxis("MoveForward");
const FName MoveRightAxis("MoveRight");
} // namespace

// ----- input -----

void ACharacterSelvane::SetupPlayerInputComponent(UInputComponent* PlayerInputComponent)
{
    if (!PlayerInputComponent)
    {
        return;
    }
    UInputComponent& In = *PlayerInputComponent;
    In.BindAction("Jump", IE_Pressed, this, &ACharacterSelvane::DelayedJump);
    In.BindAction("Dash", IE_Pressed, this, &ACharacterSelvane::StartDash);
    In.BindAction("Light Attack", IE_Pressed, this, &ACharacterSelvane::OnLightAttackPressed);
    In.BindAction("Heavy Attack", IE_Pressed, this, &ACharacterSelvane::OnHeavyAttackPressed);
    In.BindAction("Special Offensive", IE_Pressed, this, &ACharacterSelvane::OnSpecialOffensivePressed);
    In.BindAction("Special Heal", IE_Pressed, this, &ACharacterSelvane::OnSpecialHealPressed);
    In.BindAxis(MoveForwardAxis, this, &ACharacterSelvane::MoveForward);
    In.BindAxis(MoveRightAxis, this, &ACharacterSelvane::MoveRight);
    // Turn and LookUp hand their value on as it is, whereas the Rate pair goes through TurnAtRate
    // and LookUpAtRate, which scale it by frame time.
    In.BindAxis("Turn", static_cast<APawn*>(this), &APawn::AddControllerYawInput);
    In.BindAxis("TurnRate", this, &ACharacterSelvane::TurnAtRate);
    In.BindAxis("LookUp", static_cast<APawn*>(this), &APawn::AddControllerPitchInput);
    In.BindAxis("LookUpRate", this, &ACharacterSelvane::LookUpAtRate);
}

// ----- movement and facing -----

void ACharacterSelvane::MoveForward(float Value)
{
    // Only the yaw is kept, so a control frame pitched up or down still gives a level axis of full
    // length.
    const FRotator YawOnly(0.f, GetControlFrameRotation().Yaw, 0.f);
    AddMovementAlong(YawOnly.GetForwardVector(), Value);
}

void ACharacterSelvane::MoveRight(float Value)
{
    const FRotator YawOnly(0.f, GetControlFrameRotation().Yaw, 0.f);
    AddMovementAlong(YawOnly.GetRightVector(), Value);
}

// Both axis handlers end here, so the life and hit-stun checks cover movement and facing alike.
// Without an anim instance the character counts as not stunned.
void ACharacterSelvane::AddMovementAlong(const FVector& Axis, float Value)
{
    const USelvaneAnimInstance* Anim = GetSelvaneAnimInstance();
    if (!bIsAlive || (Anim && Anim->bIsHitStunned))
    {
        return;
    }
    if (bCanMove)
    {
        AddMovementInput(Axis, Value, false);
    }
    // Facing follows even while the character may not move, so that it keeps turning to the stick.
    UpdateFacing();
}

void ACharacterSelvane::TurnAtRate(float Rate)
{
    const UWorld* W = GetWorld();
    if (bIsAlive && W)
    {
        // Scaling by frame time makes the turn speed independent of the frame rate: a rate of 0.5
        // with a BaseTurnRate of 40 over a 0.02 s frame adds 0.4.
        AddControllerYawInput(Rate * BaseTurnRate * W->GetDeltaSeconds());
    }
}

void ACharacterSelvane::LookUpAtRate(float Rate)
{
    const UWorld* W = GetWorld();
    if (bIsAlive && W)
    {
        AddControllerPitchInput(Rate * BaseLookUpRate * W->GetDeltaSeconds());
    }
}

float ACharacterSelvane::StickDeflection() const
{
    // The combined length of both axes, never negative, so callers can test it against zero: (0.6,
    // 0.8) gives 1, while a full diagonal (1, 1) gives about 1.41.
    return std::hypot(GetInputAxisValue(MoveForwardAxis), GetInputAxisValue(MoveRightAxis));
}

// A ghost takes its direction from the movement component's last input vector instead of the stick
// axes. The result is level but not normalised, so StartDash normalises it and ComputeTargetFacing
// uses only its yaw.
FVector ACharacterSelvane::GetMovementDirection() const
{
    FVector Direction;
    if (bIsGhost)
    {
        const UCharacterMovementComponent* Move = GetCharacterMovement();
        Direction = Move ? Move->GetLastInputVector() : FVector();
    }
    else
    {
        const FVector Stick(GetInputAxisValue(MoveForwardAxis), GetInputAxisValue(MoveRightAxis), 0.f);
        Direction = GetControlFrameRotation().RotateVector(Stick);
    }
    Direction.Z = 0.f;
    return Direction;
}

// Keeps the two ends of the turn that FinishRotationStep interpolates. The target changes only
// with the stick pushed and bCanMove set, and otherwise stays as it was; the starting rotation is
// refreshed on every call.
void ACharacterSelvane::UpdateFacing()
{
    if (StickDeflection() > 0.f && bCanMove)
    {
        TargFacing = ComputeTargetFacing();
    }
    PreviousFacing = GetActorRotation();
}

FRotator ACharacterSelvane::ComputeTargetFacing() const
{
    if (StickDeflection() > 0.f)
    {
        return FRotator(0.f, GetMovementDirection().Rotation().Yaw, 0.f);
    }
    return PreviousFacing;
}

// The step starts from PreviousFacing, not from the actor's present rotation. Unless UpdateFacing
// refreshes it between two calls, the second call repeats the same step instead of turning
// further.
void ACharacterSelvane::FinishRotationStep()
{
    const UWorld* W = GetWorld();
    const float Delta = W ? W->GetDeltaSeconds() : 0.f;
    SetActorRotation(FMath::RInterpTo(PreviousFacing, TargFacing, Delta, RotationCompletionInterpSpeed));
}

void ACharacterSelvane::GetFacingVariables(FRotator& OutTargFacing, FRotator& OutPreviousFacing) const
{
    OutTargFacing = TargFacing;
    OutPreviousFacing = PreviousFacing;
}

// ----- jumping and landing -----

void ACharacterSelvane::DelayedJump()
{
    USelvaneAnimInstance* Anim = GetSelvaneAnimInstance();
    if (Anim)
    {
        // These states block the ground jump and the air jump alike, since the check comes before
        // the choice between them.
        if (!Anim->bRecoveredFromGroundAttack || Anim->bIsDashing || Anim->bIsDoingSpecial ||
            Anim->bHeavyAirSlamming || Anim->bIsHitStunned)
        {
            return;
        }
        Anim->bLanded = false;
        Anim->bIsJumpStarting = false;
    }
    const UCharacterMovementComponent* Move = GetCharacterMovement();
    // The air jump fires at once, without JumpDelay. Once it is spent, a press in the air falls
    // through to the ground-jump check below.
    if (Move && Move->IsFalling() && bCanDoubleJump)
    {
        DoubleJump();
        return;
    }
    if (!bCanJumpFromGround)
    {
        return;
    }
    // Cleared at the press rather than at take-off, so a second press on the ground while the
    // delay runs is turned away by the check above.
    bCanJumpFromGround = false;
    if (JumpDelay > 0.f)
    {
        if (Anim)
        {
            Anim->bIsJumpStarting = true;
        }
        ArmTimer(DelayedJumpTimerHandle, &ACharacterSelvane::Jump, JumpDelay);
    }
    else
    {
        Jump();
    }
}

void ACharacterSelvane::Jump()
{
    // Tested again at take-off because the character can die between the press and the end of the
    // delay.
    if (!bIsAlive)
    {
        return;
    }
    Super::Jump();
    if (USelvaneAnimInstance* Anim = GetSelvaneAnimInstance())
    {
        Anim->bIsJumping = true;
        Anim->bIsJumpStarting = false;
        Anim->bIsIdling = false;
    }
    // The air slam becomes available a moment after take-off.
    bCanHeavyAttack = false;
    ArmTimer(AirSlamEnableTimerHandle, &ACharacterSelvane::AllowHeavyAttack, HeavyAirSlamStats.JumpDelay);
}

void ACharacterSelvane::AllowHeavyAttack()
{
    bCanHeavyAttack = true;
}

void ACharacterSelvane::DoubleJump()
{
    if (USelvaneAnimInstance* Anim = GetSelvaneAnimInstance())
    {
        Anim->bIsJumping = true;
        Anim->bIsDoubleJumping = true;
    }
    const UCharacterMovementComponent* Move = GetCharacterMovement();
    // The vertical speed is replaced and the horizontal speed kept. Falling at 600 with a
    // JumpZVelocity of 420, the character leaves at 420 upwards, not at 180 downwards.
    LaunchCharacter(FVector(0.f, 0.f, Move ? Move->JumpZVelocity : 0.f), false, true);
    bCanDoubleJump = false;
    SpawnBodyEffect(DoubleJumpParticle, BodyEffectOffset());
}

// Straight up by the capsule's half height with its scale applied: 88 at a scale of 1.5 gives 132.
// Without a capsule the offset is zero.
FVector ACharacterSelvane::BodyEffectOffset() const
{
    const UCapsuleComponent* Capsule = GetCapsuleComponent();
    return FVector(0.f, 0.f, Capsule ? Capsule->GetScaledCapsuleHalfHeight() : 0.f);
}

void ACharacterSelvane::Landed(const FHitResult& Hit)
{
    Super::Landed(Hit);
    if (USelvaneAnimInstance* Anim = GetSelvaneAnimInstance())
    {
        Anim->bIsJumping = false;
        Anim->bIsDoubleJumping = false;
        Anim->bIsJumpStarting = false;
        Anim->bIsIdling = false;
        Anim->bLanded = true;
        bCanDoubleJump = true;
        // A slam still in progress is handed to LandAirSlam with its recovery timer untouched; any
        // other landing clears that timer.
        if (Anim->bHeavyAirSlamming)
        {
            LandAirSlam();
        }
        else
        {
            ClearTimer(AirFullRecoveryTimerHandle);
        }
        ArmTimer(IdleRecoverTimerHandle, &ACharacterSelvane::ReturnToIdle, Anim->idleRecoverDuration);
        bCanLightAirAttack = true;
    }
    LandedNotify();
}

// Landed and EndDash both arm this callback on the same timer handle, so idling resumes
// idleRecoverDuration after either of them.
void ACharacterSelvane::ReturnToIdle()
{
    if (USelvaneAnimInstance* Anim = GetSelvaneAnimInstance())
    {
        Anim->bIsIdling = true;
    }
}

// ----- dash -----

void ACharacterSelvane::GetIsDashing(bool& isDashing) const
{
    const USelvaneAnimInstance* Anim = GetSelvaneAnimInstance();
    isDashing = Anim && Anim->bIsDashing;
}

void ACharacterSelvane::StartDash()
{
    USelvaneAnimInstance* Anim = GetSelvaneAnimInstance();
    // An ordinary ground or air attack is not in this list: a dash may break out of one, and the
    // calls below end it. DelayedJump, by contrast, waits for recovery from a ground attack.
    if (!bIsAlive || !bCanDash || !Anim || Anim->bHeavyAirSlamming || Anim->bIsDoingSpecial ||
        Anim->bIsInConduit || Anim->bIsHitStunned)
    {
        return;
    }
    // A dash needs a direction; with the stick at rest it does not even spend the cooldown.
    if (GetMovementDirection().SizeSquared() == 0.f)
    {
        return;
    }
    // Set again only after EndDash has armed the cooldown, so the cooldown counts from the end of
    // the dash: an EndTime of 0.5 and a Cooldown of 1 allow the next dash 1.5 s after the press.
    bCanDash = false;

    DeactivateAttackHitbox();
    EndGroundAttack();
    EndAirAttack();
    // Given back even in mid-air, without waiting for Landed.
    bCanLightAirAttack = true;

    Anim->bIsDashStarting = true;
    Anim->bIsDashing = true;
    Anim->bIsIdling = false;
    EnterLightForm();

    // Fixed for the whole dash, since DashTick reads this copy and not the stick. Normalising
    // makes the speed independent of how far the stick is pushed: (0.3, 0.4, 0) becomes (0.6, 0.8,
    // 0).
    DashDirection = GetMovementDirection();
    DashDirection.Normalize(1e-8f);
    if (UCharacterMovementComponent* Move = GetCharacterMovement())
    {
        // The dash starts from rest and travels level. Turning towards movement is switched off
        // because DashTick sets the rotation itself; EndDash restores both settings.
        Move->GravityScale = 0.f;
        Move->Velocity = FVector();
        Move->bOrientRotationToMovement = false;
    }

    // The three phase ends count from the press, each on its own.
    ArmTimer(DashStartupTimerHandle, &ACharacterSelvane::DashStartupEnd, DashTiming.StartupTime);
    // The times must rise from startup to effect to end. With EffectDuration below StartupTime,
    // the mesh would be shown before it is hidden.
    ArmTimer(DashEffectTimerHandle, &ACharacterSelvane::DashEffectEnd, DashTiming.EffectDuration);
    ArmTimer(DashEndTimerHandle, &ACharacterSelvane::EndDash, DashTiming.EndTime);
    BeginDashNotify();
}

// Writes the full velocity on each call, so whatever slowed or deflected the body since the last
// one does not add up.
void ACharacterSelvane::DashTick()
{
    if (UCharacterMovementComponent* Move = GetCharacterMovement())
    {
        Move->Velocity = DashDirection * DashStrength;
    }
    SetActorRotation(DashDirection.Rotation());
}

void ACharacterSelvane::DashStartupEnd()
{
    if (USelvaneAnimInstance* Anim = GetSelvaneAnimInstance())
    {
        Anim->bIsDashStarting = false;
    }
    // The body turns into light: the mesh goes, the particle takes its place.
    if (USkeletalMeshComponent* Body = GetMesh())
    {
        // The second argument leaves attached child components out, so they keep their own
        // visibility.
        Body->SetHiddenInGame(true, false);
    }
    SpawnBodyEffect(DashParticle, BodyEffectOffset());
    PlaySoundAtOrigin(DashSFX);
}

// The body is visible again from here, but bIsDashing stays set and gravity stays off until
// EndDash.
void ACharacterSelvane::DashEffectEnd()
{
    if (USelvaneAnimInstance* Anim = GetSelvaneAnimInstance())
    {
        Anim->bIsDashEnding = true;
    }
    if (USkeletalMeshComponent* Body = GetMesh())
    {
        Body->SetHiddenInGame(false, false);
    }
    EndDashNotify();
}

void ACharacterSelvane::EndDash()
{
    if (USelvaneAnimInstance* Anim = GetSelvaneAnimInstance())
    {
        Anim->bIsDashing = false;
        Anim->bIsDashStarting = false;
        Anim->bIsDashEnding = false;
        ArmTimer(IdleRecoverTimerHandle, &ACharacterSelvane::ReturnToIdle, Anim->idleRecoverDuration);
    }
    EnterHumanForm();
    if (UCharacterMovementComponent* Move = GetCharacterMovement())
    {
        // Drops the dash speed, so the character stops short, and a dash that ends in the air goes
        // into its fall from rest.
        Move->Velocity = FVector();
        Move->bOrientRotationToMovement = true;
        Move->GravityScale = DefaultGravityScale;
    }
    ArmTimer(DashCooldownTimerHandle, &ACharacterSelvane::ResetDashCooldown, DashTiming.Cooldown);
}

void ACharacterSelvane::ResetDashCooldown()
{
    bCanDash = true;
}
