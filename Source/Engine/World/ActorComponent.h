// UActorComponent: a piece of an actor with its own registration and optional per-frame tick.
// Components are sub-objects of their actor, which owns them.
#pragma once
#include "Object/Reflection.h"

class AActor;

struct FTickFunction
{
    bool bCanEverTick = false;
    bool bStartWithTickEnabled = true;
    bool bTickEnabled = true;
};

class UActorComponent : public UObject
{
    DECLARE_CLASS(UActorComponent, UObject)

    UActorComponent() = default;

    AActor* GetOwner() const;
    UWorld* GetWorld() const override;

    bool IsRegistered() const { return bRegistered; }
    // Registration with the owner's world: runs OnRegister (or OnUnregister) each time.
    void RegisterComponent();
    void UnregisterComponent();

    virtual void OnRegister() {}
    virtual void OnUnregister() {}
    virtual void BeginPlay() { bHasBegunPlay = true; }
    virtual void EndPlay() {}
    virtual void TickComponent(float /*DeltaTime*/) {}

    bool IsComponentTickEnabled() const { return PrimaryComponentTick.bCanEverTick && PrimaryComponentTick.bTickEnabled; }
    void SetComponentTickEnabled(bool bEnabled) { PrimaryComponentTick.bTickEnabled = bEnabled; }
    bool HasBegunPlay() const { return bHasBegunPlay; }

    FTickFunction PrimaryComponentTick;

private:
    bool bRegistered = false;
    bool bHasBegunPlay = false;
};
