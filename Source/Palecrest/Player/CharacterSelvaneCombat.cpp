// The two attack inputs, the ground combo, the light air combo, the air slam, the hitbox in use,
// the hit scan, cancelling and being hit.
#include "Palecrest/Player/CharacterSelvane.h"

#include "Collision/PrimitiveComponent.h"
#include "GameFramework/GameplayStatics.h"
#include "Palecrest/Combat/EnergyComponent.h"
#include "Palecrest/Combat/SelvaneAnimInstance.h"

namespace
{
// The slam drops forty times as fast as the character falls by default.
constexpr float AirSlamGravityScale = 200.f;
// The slam's strike lasts this long after landing, whatever the stats.
constexpr float AirSlamStrikeDuration = 0.1f;

// Entry Step of a three-step table, or null for a spent combo (3) and anything beyond, so that a
// counter never indexes past the table.
template <class T> const T* StepEntry(const T (&Table)[ACharacterSelvane::NumComboSteps], uint8 Step)
{
    return Step < ACharacterSelvane::NumComboSteps ? &Table[Step] : nullptr;
}
// Uses the same bound as StepEntry: a combo count of 3 yields null, so GetHitboxInUse reports no
// box and a scan finds nobody to hit.
UBoxComponent* StepBox(UBoxComponent* One, UBoxComponent* Two, UBoxComponent* Three, uint8 Step)
{
    UBoxComponent* const Boxes[ACharacterSelvane::NumComboSteps] = {One, Two, Three};
    return Step < ACharacterSelvane::NumComboSteps ? Boxes[Step] : nullptr;
}
} // namespace

// ----- attack inputs -----

void ACharacterSelvane::OnLightAttackPressed()
{
    if (!bIsAlive || !bCanAttack)
    {
        return;
    }
    USelvaneAnimInstance* Anim = GetSelvaneAnimInstance();
    // With no animation instance the press is still reported through the event, but no attack
    // starts, because every later choice is read from the animation flags.
    if (!Anim)
    {
        LightAttackNotify();
        return;
    }
    // These states swallow the press without an event. A dash, tested next, also refuses the
    // attack but does report the press.
    if (Anim->bHeavyAirSlamming || Anim->bIsDoingSpecial || Anim->bIsJumpStarting || Anim->bIsHitStunned ||
        Anim->bIsInConduit)
    {
        return;
    }
    if (Anim->bIsDashing)
    {
        LightAttackNotify();
        return;
    }
    // Air or ground is decided by the animation flags, not by asking the movement code, so the two
    // must agree for the right combo to start.
    const bool bInAir = Anim->bIsJumping || Anim->bIsFalling;
    if (!bInAir && bCanGroundAttack)
    {
        // Closes the gate until AdvanceGroundCombo or EndGroundAttack opens it again. A press made
        // in between starts nothing and is not queued.
        bCanGroundAttack = false;
        // A count of 3 means all steps are spent. The press then shuts the gate without starting a
        // step, and the combo can begin again once EndGroundAttack has set the count back to 0.
        if (CurrentLightGroundAttackCombo < NumComboSteps)
        {
            TargFacing = ComputeTargetFacing();
            StartLightGroundAttack();
        }
    }
    else if (bInAir && bCanLightAirAttack)
    {
        // A light press in the air spends the air jump, whether or not a step is left.
        bCanLightAirAttack = false;
        // The slam is barred while the step's early part runs. AdvanceAirCombo lifts the bar when
        // the next step opens up, and EndAirAttack does so when the combo ends.
        bCanHeavyAttack = false;
        bCanDoubleJump = false;
        if (CurrentLightAirAttackCombo < NumComboSteps)
        {
            TargFacing = ComputeTargetFacing();
            StartLightAirAttack();
        }
    }
    // Also reached by presses that a closed gate or a spent combo turned down. This event reports
    // the press; LightGroundAttackNotify and LightAirAttackNotify report a step that really
    // started.
    LightAttackNotify();
}

void ACharacterSelvane::OnHeavyAttackPressed()
{
    if (!bIsAlive || !bCanHeavyAttack || !bCanAttack)
    {
        return;
    }
    USelvaneAnimInstance* Anim = GetSelvaneAnimInstance();
    if (!Anim)
    {
        HeavyAttackNotify();
        return;
    }
    if (Anim->bIsDoingSpecial || Anim->bIsJumpStarting || Anim->bIsHitStunned || Anim->bIsInConduit)
    {
        return;
    }
    if (Anim->bIsDashing)
    {
        HeavyAttackNotify();
        return;
    }
    const bool bInAir = Anim->bIsJumping || Anim->bIsFalling;
    // The ground branch leaves bCanHeavyAttack alone, since bCanGroundAttack already holds back
    // the next press. Unlike a light step, a heavy one does not recompute TargFacing.
    if (!bInAir && bCanGroundAttack)
    {
        bCanGroundAttack = false;
        if (CurrentHeavyGroundAttackCombo < NumComboSteps)
        {
            StartHeavyGroundAttack();
        }
    }
    else if (bInAir)
    {
        // GetHitboxInUse and GetHitValues read a false bCanHeavyAttack as part of what marks a
        // slam. If it were true again before the strike, the slam would have no box and no damage.
        bCanHeavyAttack = false;
        bCanLightAirAttack = false;
        StartHeavyAirSlam();
    }
    HeavyAttackNotify();
}

// ----- ground combo -----

void ACharacterSelvane::StartLightGroundAttack()
{
    const uint8 Step = CurrentLightGroundAttackCombo;
    if (const FAttackStatsStruct* Stats = StepEntry(LightGroundAttackStats, Step))
    {
        StartGroundStep(*Stats, Step, true);
    }
}

void ACharacterSelvane::StartHeavyGroundAttack()
{
    const uint8 Step = CurrentHeavyGroundAttackCombo;
    if (const FAttackStatsStruct* Stats = StepEntry(HeavyGroundAttackStats, Step))
    {
        StartGroundStep(*Stats, Step, false);
    }
}

// Runs one step of either ground combo. The flags and the four timers are the same for both;
// bLight picks the animation flag, the step number to publish and the event.
void ACharacterSelvane::StartGroundStep(const FAttackStatsStruct& Stats, uint8 Step, bool bLight)
{
    // Must come before the flags below: it clears bIsAttacking and sets bCanMove to true, which
    // would undo the start of this step.
    EndAirAttack();
    // EndAirAttack leaves this false unless a slam was ending, so it is granted again here for a
    // character that is attacking from the ground.
    bCanLightAirAttack = true;
    USelvaneAnimInstance* Anim = GetSelvaneAnimInstance();
    if (!Anim)
    {
        return;
    }
    Anim->bIsAttacking = true;
    Anim->bIsGroundAttacking = true;
    Anim->bRecoveredFromGroundAttack = false;
    Anim->bLightGroundAttacking = bLight;
    Anim->bHeavyGroundAttacking = !bLight;
    bCanMove = false;

    // All four delays count from the start of the step, not from one another. With 0.1, 0.3, 0.5
    // and 0.9 seconds, the hitbox is open from 0.1 to 0.3, a press between 0.5 and 0.9 continues
    // the combo, and a press after 0.9 begins again at step 0.
    ArmTimer(ActivateHitboxTimerHandle, &ACharacterSelvane::ActivateAttackHitbox, Stats.AttackStart);
    ArmTimer(DeactivateHitboxTimerHandle, &ACharacterSelvane::DeactivateAttackHitbox, Stats.AttackEnd);
    ArmTimer(GroundComboRecoveryTimerHandle, &ACharacterSelvane::AdvanceGroundCombo,
             Stats.AttackComboRecovery);
    ArmTimer(GroundFullRecoveryTimerHandle, &ACharacterSelvane::EndGroundAttack, Stats.AttackFullRecovery);

    (bLight ? Anim->CurrLightGroundAttack : Anim->CurrHeavyGroundAttack) = Step;
    CurrentAttackFullRecovery = Stats.AttackFullRecovery;
    if (bLight)
    {
        LightGroundAttackNotify();
    }
    else
    {
        HeavyGroundAttackNotify();
    }
}

// Opens the window for the next step. As both counts rise together, light, heavy, light uses light
// entry 0, heavy entry 1 and light entry 2, after which the count is 3. Hitbox and damage are
// looked up by this count, so a step's AttackEnd should not come later than its
// AttackComboRecovery, or the open window would switch to the next step's values.
void ACharacterSelvane::AdvanceGroundCombo()
{
    USelvaneAnimInstance* Anim = GetSelvaneAnimInstance();
    if (!Anim)
    {
        return;
    }
    Anim->bRecoveredFromGroundAttack = true;
    // Light and heavy steps share one count: the step number is the presses accepted so far.
    ++CurrentLightGroundAttackCombo;
    ++CurrentHeavyGroundAttackCombo;
    bCanGroundAttack = true;
    bCanMove = true;
    Anim->CurrLightGroundAttack = CurrentLightGroundAttackCombo;
    Anim->CurrHeavyGroundAttack = CurrentHeavyGroundAttackCombo;
}

// Serves as the full-recovery timer's callback and as the reset used by air attacks, cancelling
// and hit stun. Code that starts an attack has to call it before setting its own flags, because it
// clears bIsAttacking and gives movement back.
void ACharacterSelvane::EndGroundAttack()
{
    // Both are restored ahead of the animation check, so a character without an animation instance
    // is not left unable to move or attack.
    bCanGroundAttack = true;
    bCanMove = true;
    USelvaneAnimInstance* Anim = GetSelvaneAnimInstance();
    if (!Anim)
    {
        return;
    }
    Anim->bIsAttacking = false;
    Anim->bIsGroundAttacking = false;
    Anim->bLightGroundAttacking = false;
    Anim->bHeavyGroundAttacking = false;
    Anim->bIsIdling = true;
    Anim->bRecoveredFromGroundAttack = true;
    CurrentLightGroundAttackCombo = 0;
    CurrentHeavyGroundAttackCombo = 0;
    Anim->CurrLightGroundAttack = 0;
    Anim->CurrHeavyGroundAttack = 0;
}

void ACharacterSelvane::GetLightGroundAttackStats(FAttackStatsStruct& AttackOne,
                                                  FAttackStatsStruct& AttackTwo,
                                                  FAttackStatsStruct& AttackThree) const
{
    AttackOne = LightGroundAttackStats[0];
    AttackTwo = LightGroundAttackStats[1];
    AttackThree = LightGroundAttackStats[2];
}

void ACharacterSelvane::GetHeavyGroundAttackStats(FAttackStatsStruct& AttackOne,
                                                  FAttackStatsStruct& AttackTwo,
                                                  FAttackStatsStruct& AttackThree) const
{
    AttackOne = HeavyGroundAttackStats[0];
    AttackTwo = HeavyGroundAttackStats[1];
    AttackThree = HeavyGroundAttackStats[2];
}

// ----- light air combo -----

void ACharacterSelvane::StartLightAirAttack()
{
    const uint8 Step = CurrentLightAirAttackCombo;
    const FAttackStatsStruct* Stats = StepEntry(LightAirAttackStats, Step);
    // Tested before anything is changed, so a spent combo leaves the ground state, movement and
    // gravity as they were.
    if (!Stats)
    {
        return;
    }
    // Comes first because it sets bCanMove to true and clears bIsAttacking, both of which this
    // step sets the other way below.
    EndGroundAttack();
    USelvaneAnimInstance* Anim = GetSelvaneAnimInstance();
    if (!Anim)
    {
        return;
    }
    Anim->bIsAttacking = true;
    Anim->bIsAirAttacking = true;
    Anim->bLightAirAttacking = true;
    Anim->bRecoveredFromLightAirAttack = false;
    Anim->bHeavyAirSlamming = false;
    // The character hangs in the air for the step.
    bCanMove = false;
    StopMovement();
    SetGravityScale(0.f);

    ArmTimer(ActivateHitboxTimerHandle, &ACharacterSelvane::ActivateAttackHitbox, Stats->AttackStart);
    ArmTimer(DeactivateHitboxTimerHandle, &ACharacterSelvane::DeactivateAttackHitbox, Stats->AttackEnd);
    ArmTimer(AirComboRecoveryTimerHandle, &ACharacterSelvane::AdvanceAirCombo, Stats->AttackComboRecovery);
    ArmTimer(AirFullRecoveryTimerHandle, &ACharacterSelvane::EndAirAttack, Stats->AttackFullRecovery);

    Anim->CurrLightAirAttack = Step;
    CurrentAttackFullRecovery = Stats->AttackFullRecovery;
    LightAirAttackNotify();
}

// Opens the window for the next air step or for a slam out of the combo. Unlike AdvanceGroundCombo
// it does not give movement back, nor does it touch gravity; EndAirAttack restores those.
void ACharacterSelvane::AdvanceAirCombo()
{
    if (USelvaneAnimInstance* Anim = GetSelvaneAnimInstance())
    {
        Anim->bRecoveredFromLightAirAttack = true;
    }
    ++CurrentLightAirAttackCombo;
    bCanLightAirAttack = true;
    bCanHeavyAttack = true;
}

void ACharacterSelvane::EndAirAttack()
{
    bCanHeavyAttack = true;
    bCanMove = true;
    USelvaneAnimInstance* Anim = GetSelvaneAnimInstance();
    if (!Anim)
    {
        // With no animation instance there is no slam flag to consult, so the light air attack is
        // simply granted.
        bCanLightAirAttack = true;
        return;
    }
    // Only an ending slam (which has landed) gives the light air attack back; a light air combo
    // that ends in the air leaves it refused until the next landing.
    bCanLightAirAttack = Anim->bHeavyAirSlamming;
    Anim->bIsAttacking = false;
    Anim->bIsAirAttacking = false;
    // Cleared after bCanLightAirAttack has been taken from it; the other order would refuse the
    // light air attack after a slam too.
    Anim->bHeavyAirSlamming = false;
    Anim->bLightAirAttacking = false;
    Anim->bIsIdling = true;
    Anim->bRecoveredFromAirSlamAttack = true;
    // During a dash the gravity scale is left as it stands, so an attack ending then does not
    // change gravity in the middle of the dash.
    if (!Anim->bIsDashing)
    {
        SetGravityScale(DefaultGravityScale);
    }
    CurrentLightAirAttackCombo = 0;
    Anim->CurrLightAirAttack = 0;
}

// ----- air slam -----

void ACharacterSelvane::StartHeavyAirSlam()
{
    // The slam arms no timers here, since the length of the fall is not known in advance. The
    // strike and the recovery both begin in LandAirSlam.
    EndGroundAttack();
    if (USelvaneAnimInstance* Anim = GetSelvaneAnimInstance())
    {
        Anim->bRecoveredFromLightAirAttack = false;
        Anim->bRecoveredFromAirSlamAttack = false;
        Anim->bIsAirAttacking = true;
        Anim->bIsAttacking = true;
        Anim->bHeavyAirSlamming = true;
        Anim->bLightAirAttacking = false;
    }
    bCanMove = false;
    StopMovement();
    SetGravityScale(AirSlamGravityScale);
    EnterLightForm();
    HeavyAirSlamAttackStartNotify();
}

// The landing half of the slam. It relies on the flags set by StartHeavyAirSlam still standing,
// because the box and the hit values are found through them.
void ACharacterSelvane::LandAirSlam()
{
    ActivateAttackHitbox();
    PlayAirSlamEffects();
    EnterHumanForm();
    ArmTimer(DeactivateHitboxTimerHandle, &ACharacterSelvane::DeactivateAttackHitbox, AirSlamStrikeDuration);
    // RecoveryTime should be at least the 0.1 second strike. A shorter one would run EndAirAttack
    // first, which clears the slam flags and so leaves the rest of the strike without a box.
    ArmTimer(AirFullRecoveryTimerHandle, &ACharacterSelvane::EndAirAttack, HeavyAirSlamStats.RecoveryTime);
    HeavyAirSlamAttackLandNotify();
}

void ACharacterSelvane::PlayAirSlamEffects()
{
    // The zero offset puts the effect at the body's origin rather than at the raised point used
    // for jumps and dashes.
    SpawnBodyEffect(AirSlamParticle, FVector());
    PlaySoundAtOrigin(AirSlamSFX);
}

// ----- hit detection -----

UBoxComponent* ACharacterSelvane::GetHitboxInUse() const
{
    // Worked out afresh on each call from the animation flags and the combo counts, so a change of
    // either during an open window changes the box at once.
    const USelvaneAnimInstance* Anim = GetSelvaneAnimInstance();
    if (!Anim)
    {
        return nullptr;
    }
    // A special outranks any attack flags still set. A heal therefore has no hitbox at all.
    if (Anim->bIsDoingSpecial)
    {
        return Anim->bIsDoingSpecialOffensive ? SpecialOffensiveHitbox : nullptr;
    }
    if (Anim->bIsGroundAttacking)
    {
        if (Anim->bLightGroundAttacking)
        {
            return StepBox(LightGroundAttackOneHitbox, LightGroundAttackTwoHitbox,
                           LightGroundAttackThreeHitbox, CurrentLightGroundAttackCombo);
        }
        if (Anim->bHeavyGroundAttacking)
        {
            return StepBox(HeavyGroundAttackOneHitbox, HeavyGroundAttackTwoHitbox,
                           HeavyGroundAttackThreeHitbox, CurrentHeavyGroundAttackCombo);
        }
        return nullptr;
    }
    if (Anim->bIsAirAttacking)
    {
        if (Anim->bLightAirAttacking)
        {
            return StepBox(LightAirAttackOneHitbox, LightAirAttackTwoHitbox, LightAirAttackThreeHitbox,
                           CurrentLightAirAttackCombo);
        }
        // An air attack without the light flag is taken as the slam, provided bCanHeavyAttack is
        // still false.
        return bCanHeavyAttack ? nullptr : HeavyAirSlamAttackHitbox;
    }
    return nullptr;
}

void ACharacterSelvane::GetAttackHitboxOverlaps(std::vector<AActor*>& OutActors)
{
    // Emptied first, so that a state with no hitbox returns an empty list and not the caller's old
    // contents.
    OutActors.clear();
    if (const UBoxComponent* Box = GetHitboxInUse())
    {
        Box->GetOverlappingActors(OutActors);
    }
}

// Follows the same flags as GetHitboxInUse, and the two must be changed together, or a box would
// strike with another attack's values. A state that matches no branch keeps the defaults: no
// damage, no energy, 0.1 seconds of stun and 0.5 in the air.
ACharacterSelvane::FHitValues ACharacterSelvane::GetHitValues() const
{
    FHitValues Values;
    const USelvaneAnimInstance* Anim = GetSelvaneAnimInstance();
    if (!Anim)
    {
        return Values;
    }
    const auto FromStep = [&Values](const FAttackStatsStruct(&Stats)[NumComboSteps],
                                    USoundCue* const(&Sounds)[NumComboSteps], uint8 Step)
    {
        if (const FAttackStatsStruct* S = StepEntry(Stats, Step))
        {
            Values.Damage = S->AttackDamage;
            Values.Energy = S->AttackEnergyIncrease;
            Values.HitStun = S->HitStunDuration;
            Values.AirHitStun = S->AirHitStunDuration;
            // The dereference cannot meet null: Step has just passed the same bound, and both
            // tables have NumComboSteps entries.
            Values.Sound = *StepEntry(Sounds, Step);
        }
    };
    if (Anim->bIsDoingSpecial && Anim->bIsDoingSpecialOffensive)
    {
        // Pulses give no energy and make no impact sound.
        Values.Damage = SpecialAbilityStats.OffensiveDamageAmount;
        Values.HitStun = SpecialAbilityStats.OffensiveHitStunDurationPerHit;
        Values.AirHitStun = SpecialAbilityStats.OffensiveAirHitStunDurationPerHit;
    }
    else if (Anim->bIsGroundAttacking)
    {
        if (Anim->bLightGroundAttacking)
        {
            FromStep(LightGroundAttackStats, LightGroundAttackImpactSFX, CurrentLightGroundAttackCombo);
        }
        else if (Anim->bHeavyGroundAttacking)
        {
            FromStep(HeavyGroundAttackStats, HeavyGroundAttackImpactSFX, CurrentHeavyGroundAttackCombo);
        }
    }
    else if (Anim->bIsAirAttacking)
    {
        if (Anim->bLightAirAttacking)
        {
            // Air steps have their own stats but share the impact sounds of the light ground
            // combo, step for step.
            FromStep(LightAirAttackStats, LightGroundAttackImpactSFX, CurrentLightAirAttackCombo);
        }
        else if (!bCanHeavyAttack)
        {
            Values.Damage = HeavyAirSlamStats.Damage;
            Values.Energy = HeavyAirSlamStats.EnergyIncrease;
            Values.HitStun = HeavyAirSlamStats.HitStunDuration;
            Values.AirHitStun = HeavyAirSlamStats.AirHitStunDuration;
            Values.Sound = HeavyGroundAttackImpactSFX[0];
            Values.bKnockUp = true;
        }
    }
    return Values;
}

// Strikes each tagged victim under the current hitbox: knock-up if it is a slam, then damage, then
// stun, then energy and sound. Victims are recorded in HitActors, so a later scan can pass over
// those already struck.
void ACharacterSelvane::ScanAttackHitbox()
{
    if (!GetSelvaneAnimInstance())
    {
        return;
    }
    std::vector<AActor*> Overlaps;
    GetAttackHitboxOverlaps(Overlaps);
    // A victim's damage handling may destroy actors further down the list; hold them weakly.
    std::vector<TWeakObjectPtr<AActor>> Victims;
    Victims.reserve(Overlaps.size());
    for (AActor* Actor : Overlaps)
    {
        if (!Actor)
        {
            break;
        }
        Victims.emplace_back(Actor);
    }
    for (const TWeakObjectPtr<AActor>& Weak : Victims)
    {
        AActor* Victim = Weak.Get();
        // The weak pointer is null here if striking an earlier victim destroyed this one.
        if (!Victim || !Victim->ActorHasTag("Enemy") || WasHitThisWindow(Victim))
        {
            continue;
        }
        // Read again for each victim. If striking one of them ends the attack, those after it get
        // the values of the new state.
        const FHitValues Hit = GetHitValues();
        if (Hit.bKnockUp)
        {
            if (ACharacterBase* Fighter = Cast<ACharacterBase>(Victim))
            {
                // Before the damage, so the victim is already airborne when it reacts to it.
                Fighter->ApplyKnockUp(HeavyAirSlamStats.KnockUpStrength);
            }
        }
        FCustomDamageEvent DamageEvent;
        DamageEvent.HitStunDuration = Hit.HitStun;
        DamageEvent.AirHitStunDuration = Hit.AirHitStun;
        Victim->TakeDamage(Hit.Damage, DamageEvent, GetController(), this);
        // Looked up again through the weak pointer because the damage may have destroyed the
        // victim, in which case no stun is applied. Victims that are not ACharacterBase take
        // damage without stun or knock-up.
        if (ACharacterBase* Fighter = Cast<ACharacterBase>(Weak.Get()))
        {
            const USelvaneAnimInstance* Anim = GetSelvaneAnimInstance();
            const bool bLightAirHit = Anim && Anim->bIsAirAttacking && Anim->bLightAirAttacking;
            // A false bCanJumpFromGround stands for a victim in the air. It is frozen there if a
            // light air step hit it; a slam's victim gets the ordinary stun even when it has just
            // been knocked up.
            if (!Fighter->bCanJumpFromGround && bLightAirHit)
            {
                Fighter->ApplyHitStunAirFreeze(Hit.AirHitStun);
            }
            else
            {
                Fighter->ApplyHitStun(Hit.HitStun);
            }
        }
        if (EnergyComponent)
        {
            // Granted per victim: a step worth 10 energy that strikes three enemies adds 30.
            EnergyComponent->AddEnergy(Hit.Energy);
        }
        HitActors.push_back(Weak);
        PlaySoundAtOrigin(Hit.Sound);
    }
}

// ----- cancelling and being hit -----

void ACharacterSelvane::CancelAllNonSpecialAttacks()
{
    // Sent before anything is reset, so listeners still see the flags and counts of the attack
    // being cancelled.
    CancelAllAttacksNotify();
    DeactivateAttackHitbox();
    EndAirAttack();
    EndGroundAttack();
    // The resets these timers would perform have just been done. Left running, they would end
    // whichever attack the player starts next, as the callbacks do not check which step armed
    // them.
    ClearTimer(AirFullRecoveryTimerHandle);
    ClearTimer(GroundFullRecoveryTimerHandle);
}

void ACharacterSelvane::ApplyHitStun(float StunDuration)
{
    // Without an animation instance the hit has no stun effect at all; the base class is not
    // called either.
    if (!GetSelvaneAnimInstance())
    {
        return;
    }
    Super::ApplyHitStun(StunDuration);
    // The step under way ends, and its hitbox never opens.
    DeactivateAttackHitbox();
    ClearTimer(ActivateHitboxTimerHandle);
    // Both resets run without asking which attack was under way. The air one also brings gravity
    // back for a character hanging in a light air step, unless it is dashing.
    EndAirAttack();
    EndGroundAttack();
    const USelvaneAnimInstance* Anim = GetSelvaneAnimInstance();
    // A hit during a jump stops the character's motion; one taken while bIsJumping is false does
    // not.
    if (Anim && Anim->bIsJumping)
    {
        StopMovement();
    }
}
