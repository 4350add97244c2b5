/*
 * Keeps an energy pool in which added, spent and regenerated energy all pass through one clamp.
 */
#include "Palecrest/Combat/EnergyComponent.h"

#include "Palecrest/Palecrest.h"

IMPLEMENT_CLASS(UEnergyComponent, PalecrestPackage)
{
    C.Property("CurrentEnergy", &UEnergyComponent::CurrentEnergy, EEditAccess::Anywhere,
               EScriptAccess::ReadWrite);
    C.Property("EnergyRegenPerSecond", &UEnergyComponent::EnergyRegenPerSecond, EEditAccess::Anywhere,
               EScriptAccess::ReadWrite);
    C.Property("MaxEnergy", &UEnergyComponent::MaxEnergy, EEditAccess::Anywhere, EScriptAccess::ReadWrite);
    C.Function("AddEnergy", &UEnergyComponent::AddEnergy, FUNC_ScriptCallable, {"Amount"});
}

UEnergyComponent::UEnergyComponent()
{
    // Without this flag the engine would not call TickComponent, and nothing would regenerate.
    PrimaryComponentTick.bCanEverTick = true;
}

void UEnergyComponent::ClampEnergy()
{
    if (CurrentEnergy > MaxEnergy)
    {
        CurrentEnergy = MaxEnergy;
    }
    else if (CurrentEnergy < 0.f)
    {
        CurrentEnergy = 0.f;
    }
}

void UEnergyComponent::AddEnergy(float Amount)
{
    CurrentEnergy += Amount;
    ClampEnergy();
}

void UEnergyComponent::TickComponent(float DeltaTime)
{
    Super::TickComponent(DeltaTime);
    // Scaling by frame time makes regeneration independent of frame rate: at 1 per second, a 0.5 s
    // frame takes 99.8 to 100.3, which the clamp cuts to 100.
    CurrentEnergy = EnergyRegenPerSecond * DeltaTime + CurrentEnergy;
    ClampEnergy();
}
