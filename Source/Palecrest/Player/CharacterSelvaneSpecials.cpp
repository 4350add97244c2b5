// The two energy-paid specials: the delayed heal and the pulsing offensive.
#include "Palecrest/Player/CharacterSelvane.h"

#include "Palecrest/Combat/EnergyComponent.h"
#include "Palecrest/Combat/HealthComponent.h"
#include "Palecrest/Combat/SelvaneAnimInstance.h"

bool ACharacterSelvane::CanStartSpecial() const
{
    const USelvaneAnimInstance* Anim = GetSelvaneAnimInstance();
    return bIsAlive && bCanUseSpecialAbilities && Anim && !Anim->bIsDashing && !Anim->bIsDoingSpecial;
}

bool ACharacterSelvane::CheckSpecialEnergy(float Cost)
{
    const float Energy = EnergyComponent ? EnergyComponent->CurrentEnergy : 0.f;
    if (Energy < Cost)
    {
        // A refused special locks both for a moment; nothing is spent.
        SpecialFailedNotify();
        bCanUseSpecialAbilities = false;
        ArmTimer(SpecialLockoutTimerHandle, &ACharacterSelvane::ReenableSpecials, SpecialFailLockout);
        return false;
    }
    return true;
}

void ACharacterSelvane::SpendEnergy(float Cost)
{
    if (EnergyComponent)
    {
        EnergyComponent->AddEnergy(-Cost);
    }
}

void ACharacterSelvane::ReenableSpecials()
{
    bCanUseSpecialAbilities = true;
}

void ACharacterSelvane::BeginSpecial()
{
    ActivateSpecialNotify();
    bCanUseSpecialAbilities = false;
    CancelAllNonSpecialAttacks();
    // The character holds still where it is, in the air too, until the special ends.
    bCanMove = false;
    StopMovement();
    SetGravityScale(0.f);
    if (USelvaneAnimInstance* Anim = GetSelvaneAnimInstance())
    {
        Anim->bIsDoingSpecial = true;
        Anim->bIsDoingSpecialWindup = true;
        Anim->bRecoveredFromSpecialAbility = false;
    }
}

void ACharacterSelvane::EndSpecial()
{
    if (USelvaneAnimInstance* Anim = GetSelvaneAnimInstance())
    {
        Anim->bIsDoingSpecial = false;
        Anim->bIsDoingSpecialOffensive = false;
        Anim->bIsDoingSpecialHeal = false;
        Anim->bIsDoingSpecialWindup = false;
        Anim->bRecoveredFromSpecialAbility = true;
    }
    bCanUseSpecialAbilities = true;
    bCanMove = true;
    SetGravityScale(DefaultGravityScale);
}

// ----- heal -----

void ACharacterSelvane::OnSpecialHealPressed()
{
    const FSpecialAbilitiesStruct& Stats = SpecialAbilityStats;
    if (!CanStartSpecial() || !CheckSpecialEnergy(Stats.HealEnergyCost))
    {
        return;
    }
    SpecialHealSuccessNotify();
    BeginSpecial();
    SpendEnergy(Stats.HealEnergyCost);
    if (USelvaneAnimInstance* Anim = GetSelvaneAnimInstance())
    {
        Anim->bIsDoingSpecialOffensive = false;
    }
    ArmTimer(HealDelayTimerHandle, &ACharacterSelvane::ApplySpecialHeal, Stats.HealDelay);
    ArmTimer(SpecialRecoveryTimerHandle, &ACharacterSelvane::EndSpecial, Stats.HealRecoveryTime);
}

void ACharacterSelvane::ApplySpecialHeal()
{
    ActivateSpecialHealNotify();
    if (USelvaneAnimInstance* Anim = GetSelvaneAnimInstance())
    {
        Anim->bIsDoingSpecialHeal = true;
        Anim->bIsDoingSpecialWindup = false;
    }
    if (HealthComponent)
    {
        // Whole health points: truncated toward zero, saturating, NaN healing nothing.
        HealthComponent->AddHealth(FMath::TruncToInt32Saturating(SpecialAbilityStats.HealAmount));
    }
}

// ----- offensive -----

void ACharacterSelvane::OnSpecialOffensivePressed()
{
    const FSpecialAbilitiesStruct& Stats = SpecialAbilityStats;
    if (!CanStartSpecial() || !CheckSpecialEnergy(Stats.OffensiveEnergyCost))
    {
        return;
    }
    SpecialOffensiveSuccessNotify();
    BeginSpecial();
    SpendEnergy(Stats.OffensiveEnergyCost);
    if (USelvaneAnimInstance* Anim = GetSelvaneAnimInstance())
    {
        Anim->bIsDoingSpecialHeal = false;
    }
    ArmTimer(OffensivePulseTimerHandle, &ACharacterSelvane::PulseSpecialOffensive,
             Stats.OffensiveDamageStart);
    ArmTimer(OffensiveDamageEndTimerHandle, &ACharacterSelvane::EndSpecialOffensiveDamage,
             Stats.OffensiveDamageEnd);
    ArmTimer(SpecialRecoveryTimerHandle, &ACharacterSelvane::EndSpecial, Stats.OffensiveRecoveryTime);
}

void ACharacterSelvane::PulseSpecialOffensive()
{
    if (USelvaneAnimInstance* Anim = GetSelvaneAnimInstance())
    {
        Anim->bIsDoingSpecialWindup = false;
        if (Anim->bIsDoingSpecial)
        {
            ActivateSpecialOffensiveNotify();
            Anim->bIsDoingSpecialOffensive = true;
        }
    }
    // A new window every pulse: the victims of the last one can be struck again. Opening it
    // arms the next pulse.
    DeactivateAttackHitbox();
    ActivateAttackHitbox();
}

void ACharacterSelvane::EndSpecialOffensiveDamage()
{
    if (USelvaneAnimInstance* Anim = GetSelvaneAnimInstance())
    {
        Anim->bIsDoingSpecialOffensive = false;
    }
    ClearTimer(OffensivePulseTimerHandle);
    // The last pulse's window closes with the pulses. Left open, it would carry its victims into
    // the next attack: that attack would strike before its own window opens and spare them.
    if (bIsHitboxScanActive)
    {
        DeactivateAttackHitbox();
    }
}
