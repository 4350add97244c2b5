// UActorComponent: a piece of an actor with its own registration and optional per-frame tick.
// Components are sub-objects of their actor, which owns them.
#pragma once
#include "Object/Reflection.h"

class AActor;
class UPrimitiveComponent;

// Where in the frame a component's tick runs: with its actor's, or in the movement phase that
// follows every actor's tick (character movement).
enum class ETickPhase : uint8
{
    ActorTicks,
    Movement,
};

struct FTickFunction
{
    ETickPhase TickPhase = ETickPhase::ActorTicks;
    bool bCanEverTick = false;
    bool bStartWithTickEnabled = true;
    bool bTickEnabled = true;
};

class UActorComponent : public UObject
{
    DECLARE_CLASS(UActorComponent, UObject)

    UActorComponent() = default;

    // The actor that made this component (its outer), known from its adoption on. Defined with
    // AActor, in World/Actor.h.
    AActor* GetOwner() const;
    UWorld* GetWorld() const override;
    // This component as a primitive, or null: the world's tick asks it of every component.
    virtual UPrimitiveComponent* AsPrimitive() { return nullptr; }
    virtual const UPrimitiveComponent* AsPrimitive() const { return nullptr; }

    bool IsRegistered() const { return bRegistered; }
    // Registration with the owner's world: runs OnRegister (or OnUnregister) each time.
    void RegisterComponent();
    void UnregisterComponent();

    virtual void OnRegister() {}
    virtual void OnUnregister() {}
    virtual void BeginPlay() { bHasBegunPlay = true; }
    virtual void EndPlay() {}
    virtual void TickComponent(float /*DeltaTime*/) {}

    bool IsComponentTickEnabled() const
    {
        return PrimaryComponentTick.bCanEverTick && PrimaryComponentTick.bTickEnabled;
    }
    // Switched here (not through the field) once the owner is in a world, which follows it.
    void SetComponentTickEnabled(bool bEnabled);
    bool HasBegunPlay() const { return bHasBegunPlay; }

    FTickFunction PrimaryComponentTick;

private:
    friend class AActor;
    // The flags share a word with the tick's. The owner is the outer, once an actor adopted this
    // component, so it is not kept twice.
    bool bRegistered = false;
    bool bHasBegunPlay = false;
    bool bOwnedByActor = false;
};
