// UPrimitiveComponent: a scene component that takes part in collision (an object channel, a
// response per channel, whether collision is on) and, optionally, in simple rigid-body physics.
// The shape subclasses say what volume they occupy.
#pragma once
#include "Collision/CollisionTypes.h"
#include "Collision/Shapes.h"
#include "World/SceneComponent.h"

#include <vector>

class UPrimitiveComponent : public USceneComponent
{
    DECLARE_CLASS(UPrimitiveComponent, USceneComponent)

    UPrimitiveComponent() = default;
    ~UPrimitiveComponent() override;

    UPrimitiveComponent* AsPrimitive() override { return this; }
    const UPrimitiveComponent* AsPrimitive() const override { return this; }

    void SetCollisionEnabled(ECollisionEnabled::Type NewType)
    {
        CollisionEnabled = NewType;
        UpdateStaticGeometry();
    }
    ECollisionEnabled::Type GetCollisionEnabled() const { return CollisionEnabled; }
    bool IsQueryCollisionEnabled() const
    {
        return CollisionEnabled == ECollisionEnabled::QueryOnly ||
               CollisionEnabled == ECollisionEnabled::QueryAndPhysics;
    }
    void SetCollisionObjectType(ECollisionChannel Channel)
    {
        ObjectType = Channel;
        UpdateStaticGeometry();
    }
    ECollisionChannel GetCollisionObjectType() const { return ObjectType; }
    void SetCollisionResponseToChannel(ECollisionChannel Channel, ECollisionResponse Response)
    {
        Responses.SetResponse(Channel, Response);
    }
    void SetCollisionResponseToAllChannels(ECollisionResponse Response)
    {
        Responses.SetAllChannels(Response);
    }
    void SetCollisionResponseToChannels(const FCollisionResponseContainer& NewResponses)
    {
        Responses = NewResponses;
    }
    ECollisionResponse GetCollisionResponseToChannel(ECollisionChannel Channel) const
    {
        return Responses.GetResponse(Channel);
    }
    const FCollisionResponseContainer& GetCollisionResponseToChannels() const { return Responses; }

    // A component that asks what overlaps it but is never found by anyone else's query (a
    // character's attack box, which strikes bodies only): it stays out of the world's broad phase,
    // so its moves cost nothing until its owner asks, and other components' overlap tests pass it by.
    void SetQueriedByOwnerOnly(bool bOwnerOnly);
    bool IsQueriedByOwnerOnly() const { return bQueriedByOwnerOnly; }

    // The volume this component occupies now, in world space (None for shapeless primitives).
    virtual FWorldShape GetWorldShape() const { return {}; }
    // False for a kind of primitive whose shape is always None (a character's mesh): it stays out
    // of the world's broad phase, where it could never be found, so its moves cost nothing there.
    virtual bool CanEverHaveShape() const { return true; }

    // The weaker of the two components' responses to each other (ignore < overlap < block), or
    // ignore when either has query collision off.
    static ECollisionResponse MutualResponse(const UPrimitiveComponent& A, const UPrimitiveComponent& B);
    bool OverlapsComponent(const UPrimitiveComponent& Other) const;

    // Actors with a component overlapping this one now, in the world's actor order, each once;
    // the owner is left out. With a class filter, only actors of that class.
    void GetOverlappingActors(std::vector<AActor*>& OutActors, UClass* ClassFilter = nullptr) const;

    // ----- simple physics -----
    // A simulating component moves on its own in world space: gravity x GravityScale, forces
    // added for one step, velocity-change impulses; it bounces off what it blocks among static
    // geometry and passes through the rest. Switched on before registration (in a constructor),
    // the body starts where the component stands when it registers, so it leaves its parent from
    // the spawn location rather than from the origin.
    void SetSimulatePhysics(bool bSimulate);
    bool IsSimulatingPhysics() const { return bSimulatePhysics; }
    void SetPhysicsLinearVelocity(const FVector& V) { LinearVelocity = V; }
    FVector GetPhysicsLinearVelocity() const { return LinearVelocity; }
    void AddForce(const FVector& Force, FName BoneName = {}, bool bAccelChange = false);
    void AddImpulse(const FVector& Impulse, FName BoneName = {}, bool bVelChange = false);
    // Mass in kg: Mass when it is positive, otherwise the volume of the shape at the density of
    // water (1 g/cm^3), so that forces act on a big body less than on a small one.
    float GetMass() const;
    // Advances the body by one step (the world calls it for simulating components).
    void StepPhysics(float DeltaTime);
    void OnRegister() override;
    void OnUnregister() override;

    float Mass = 0.f;
    float PhysicsGravityScale = 1.f;
    float Restitution = 0.3f;
    float Friction = 0.5f;

protected:
    // The shape's size changed: a kept static shape is formed again.
    void NotifyShapeChanged() { OnWorldTransformChanged(); }
    void OnWorldTransformChanged() override;

    ECollisionEnabled::Type CollisionEnabled = ECollisionEnabled::QueryAndPhysics;
    ECollisionChannel ObjectType = ECC_WorldDynamic;
    FCollisionResponseContainer Responses{ECR_Block};

private:
    // Joins or leaves the world's static geometry when what makes a component part of it changed
    // (registration, channel, query collision).
    void UpdateStaticGeometry();
    bool IsStaticGeometry() const
    {
        return IsRegistered() && ObjectType == ECC_WorldStatic && IsQueryCollisionEnabled();
    }
    bool bInStaticGeometry = false;
    bool bQueriedByOwnerOnly = false;
    // Where the world's broad phase keeps this component (-1: not kept).
    friend class FBroadPhase;
    int32 BroadPhaseIndex = -1;
    // The world this component registered with; it keeps the component's shape until then.
    UWorld* RegisteredWorld = nullptr;
    void LeaveWorldStructures();

    // Takes the current world transform as the body's own.
    void StartBody();
    // Where a body arriving at Next ends up, pushed out of (and bounced off) the static geometry
    // it blocks.
    FVector ResolveStaticContacts(FVector Next, float Radius);

    bool bSimulatePhysics = false;
    FVector LinearVelocity;
    FVector PendingForce;
};

// UShapeComponent: a primitive whose volume is a simple shape. Shapes start as overlap-all
// dynamic objects.
class UShapeComponent : public UPrimitiveComponent
{
    DECLARE_CLASS(UShapeComponent, UPrimitiveComponent)
    UShapeComponent();
};

class UBoxComponent : public UShapeComponent
{
    DECLARE_CLASS(UBoxComponent, UShapeComponent)
    UBoxComponent() = default;

    void SetBoxExtent(const FVector& Extent, bool /*bUpdateOverlaps*/ = true)
    {
        BoxExtent = Extent;
        NotifyShapeChanged();
    }
    FVector GetUnscaledBoxExtent() const { return BoxExtent; }
    FVector GetScaledBoxExtent() const { return BoxExtent * GetComponentScale(); }
    FWorldShape GetWorldShape() const override;

    FVector BoxExtent{32.f, 32.f, 32.f};
};

class USphereComponent : public UShapeComponent
{
    DECLARE_CLASS(USphereComponent, UShapeComponent)
    USphereComponent() = default;

    void SetSphereRadius(float Radius, bool /*bUpdateOverlaps*/ = true)
    {
        SphereRadius = Radius;
        NotifyShapeChanged();
    }
    float GetUnscaledSphereRadius() const { return SphereRadius; }
    float GetScaledSphereRadius() const;
    FWorldShape GetWorldShape() const override;

    float SphereRadius = 32.f;
};

class UCapsuleComponent : public UShapeComponent
{
    DECLARE_CLASS(UCapsuleComponent, UShapeComponent)
    UCapsuleComponent() = default;

    void InitCapsuleSize(float Radius, float HalfHeight)
    {
        CapsuleRadius = Radius;
        CapsuleHalfHeight = std::max(HalfHeight, Radius);
        NotifyShapeChanged();
    }
    void SetCapsuleSize(float Radius, float HalfHeight) { InitCapsuleSize(Radius, HalfHeight); }
    float GetUnscaledCapsuleRadius() const { return CapsuleRadius; }
    float GetUnscaledCapsuleHalfHeight() const { return CapsuleHalfHeight; }
    float GetScaledCapsuleRadius() const;
    float GetScaledCapsuleHalfHeight() const;
    FWorldShape GetWorldShape() const override;

    float CapsuleRadius = 22.f;
    float CapsuleHalfHeight = 44.f;
};

// A rendered mesh; it has no collision volume of its own unless it simulates physics, when it
// moves as a small sphere.
class UStaticMeshComponent : public UPrimitiveComponent
{
    DECLARE_CLASS(UStaticMeshComponent, UPrimitiveComponent)
    UStaticMeshComponent();
    FWorldShape GetWorldShape() const override;

    FName StaticMesh;
    float PhysicsRadius = 10.f;
};
