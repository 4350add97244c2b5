/*
 * Keeps a whole-number health pool between two adjustable bounds. AddHealth clamps the new total
 * and derives a coarse status from it, while the setters store a value and then pull the pool back
 * into range. The clamp relies on the minimum not exceeding the maximum, so code that changes a
 * bound repairs the pair before clamping.
 */
#include "Palecrest/Combat/HealthComponent.h"

#include "Palecrest/Palecrest.h"

IMPLEMENT_CLASS(UHealthComponent, PalecrestPackage)
{
    // Scripts get no direct access to the fields; they go through the functions below, which keep
    // the bounds.
    C.Property("CurrentHealth", &UHealthComponent::CurrentHealth, EEditAccess::DefaultsOnly,
               EScriptAccess::None);
    C.Property("MinHealthAllowed", &UHealthComponent::MinHealthAllowed, EEditAccess::DefaultsOnly,
               EScriptAccess::None);
    C.Property("MaxHealthAllowed", &UHealthComponent::MaxHealthAllowed, EEditAccess::DefaultsOnly,
               EScriptAccess::None);
    C.Function("AddHealth", &UHealthComponent::AddHealth, FUNC_ScriptCallable, {"ToBeAdded"});
    C.Function("GetHealth", &UHealthComponent::GetHealth, FUNC_ScriptCallable | FUNC_Pure, {});
    C.Function("GetHealthStatus", &UHealthComponent::GetHealthStatus, FUNC_ScriptCallable | FUNC_Pure, {});
    C.Function("GetMaxHealthAllowed", &UHealthComponent::GetMaxHealthAllowed, FUNC_ScriptCallable | FUNC_Pure,
               {});
    C.Function("GetMinHealthAllowed", &UHealthComponent::GetMinHealthAllowed, FUNC_ScriptCallable | FUNC_Pure,
               {});
    C.Function("SetHealth", &UHealthComponent::SetHealth, FUNC_ScriptCallable, {"Health"});
    C.Function("SetMaxHealthAllowed", &UHealthComponent::SetMaxHealthAllowed, FUNC_ScriptCallable,
               {"MaxHealth"});
    C.Function("SetMinHealthAllowed", &UHealthComponent::SetMinHealthAllowed, FUNC_ScriptCallable,
               {"MinHealth"});
}

UHealthComponent::UHealthComponent() = default;

HealthStatus UHealthComponent::AddHealth(int32 ToBeAdded)
{
    // Summed wide: a large gain or loss must clamp, not wrap around.
    const int64 Sum = static_cast<int64>(CurrentHealth) + static_cast<int64>(ToBeAdded);
    // Testing the maximum first settles the case of equal bounds: a sum that meets both reads as
    // full health, not as none.
    if (Sum >= MaxHealthAllowed)
    {
        CurrentHealth = MaxHealthAllowed;
        CurrentStatus = HealthStatus::S_FullHealth;
        return CurrentStatus;
    }
    // No health means reaching the minimum, which need not be 0.
    if (Sum <= MinHealthAllowed)
    {
        CurrentHealth = MinHealthAllowed;
        CurrentStatus = HealthStatus::S_NoHealth;
        return CurrentStatus;
    }
    CurrentHealth = static_cast<int32>(Sum); // strictly between the bounds, so it fits
    if (MaxHealthAllowed == 0)
    {
        // Health lies below a maximum of 0: as low as a ratio can read.
        CurrentStatus = HealthStatus::S_LowHealth;
        return CurrentStatus;
    }
    // The comparisons are strict and ignore the minimum. With bounds 0 and 100, 76 is high, 75 is
    // mid (exactly 0.75) and 25 is low.
    const float Ratio = static_cast<float>(CurrentHealth) / static_cast<float>(MaxHealthAllowed);
    if (Ratio > 0.75f)
    {
        CurrentStatus = HealthStatus::S_HighHealth;
    }
    else if (Ratio > 0.25f)
    {
        CurrentStatus = HealthStatus::S_MidHealth;
    }
    else
    {
        CurrentStatus = HealthStatus::S_LowHealth;
    }
    return CurrentStatus;
}

void UHealthComponent::ClampHealthIntoBounds()
{
    if (CurrentHealth < MinHealthAllowed)
    {
        CurrentHealth = MinHealthAllowed;
    }
    else if (CurrentHealth > MaxHealthAllowed)
    {
        CurrentHealth = MaxHealthAllowed;
    }
}

void UHealthComponent::SetHealth(int32 Health)
{
    CurrentHealth = Health;
    ClampHealthIntoBounds();
}

void UHealthComponent::SetMaxHealthAllowed(int32 MaxHealth)
{
    MaxHealthAllowed = MaxHealth;
    // The bound just set wins and drags the other along: with bounds 10 and 100, a new maximum of
    // 5 makes both 5, and the clamp then brings health to 5.
    if (MinHealthAllowed > MaxHealthAllowed)
    {
        MinHealthAllowed = MaxHealthAllowed;
    }
    ClampHealthIntoBounds();
}

void UHealthComponent::SetMinHealthAllowed(int32 MinHealth)
{
    MinHealthAllowed = MinHealth;
    // The mirror case: with bounds 0 and 100, a new minimum of 120 lifts the maximum, and then
    // health, to 120.
    if (MaxHealthAllowed < MinHealthAllowed)
    {
        MaxHealthAllowed = MinHealthAllowed;
    }
    ClampHealthIntoBounds();
}

void UHealthComponent::OnRegister()
{
    Super::OnRegister();
    // The defaults are edited separately and may cross, so the pair is repaired before the maximum
    // is used.
    if (MaxHealthAllowed < MinHealthAllowed)
    {
        MaxHealthAllowed = MinHealthAllowed;
    }
    CurrentStatus = HealthStatus::S_FullHealth;
    // Registration fills the pool, replacing whatever CurrentHealth held before.
    CurrentHealth = MaxHealthAllowed;
}
