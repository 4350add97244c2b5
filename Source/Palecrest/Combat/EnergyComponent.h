// The energy pool that pays for the player's specials: a float between 0 and MaxEnergy that
// regenerates linearly every frame, whatever its owner is doing.
#pragma once
#include "World/ActorComponent.h"

class UEnergyComponent : public UActorComponent
{
    DECLARE_CLASS(UEnergyComponent, UActorComponent)
    UEnergyComponent();

    // Adds (negative to spend) and clamps into [0, MaxEnergy].
    void AddEnergy(float Amount);

    void TickComponent(float DeltaTime) override;

    float CurrentEnergy = 0.f;
    float EnergyRegenPerSecond = 1.f;
    float MaxEnergy = 100.f;

private:
    void ClampEnergy();
};
