// The health pool of a fighting character: an integer between a minimum and a maximum, with a
// coarse status recomputed after each AddHealth. It knows nothing of damage or death; the owner
// polls GetHealth to decide when it dies.
#pragma once
#include "Palecrest/Combat/CombatTypes.h"
#include "World/ActorComponent.h"

class UHealthComponent : public UActorComponent
{
    DECLARE_CLASS(UHealthComponent, UActorComponent)
    UHealthComponent();

    // Adds (negative to damage), clamps into the bounds and returns the new status.
    HealthStatus AddHealth(int32 ToBeAdded);
    int32 GetHealth() const { return CurrentHealth; }
    HealthStatus GetHealthStatus() const { return CurrentStatus; }
    int32 GetMaxHealthAllowed() const { return MaxHealthAllowed; }
    int32 GetMinHealthAllowed() const { return MinHealthAllowed; }
    // The three setters keep Min <= Health <= Max; the bound being set wins over the other.
    // None of them touches the status.
    void SetHealth(int32 Health);
    void SetMaxHealthAllowed(int32 MaxHealth);
    void SetMinHealthAllowed(int32 MinHealth);

    // Every registration starts the pool full.
    void OnRegister() override;

    int32 CurrentHealth = 100;
    int32 MinHealthAllowed = 0;
    int32 MaxHealthAllowed = 100;
    HealthStatus CurrentStatus = HealthStatus::S_FullHealth;

private:
    void ClampHealthIntoBounds();
};
