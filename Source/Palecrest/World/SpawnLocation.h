// ASpawnLocation: a spawn region. The shape class picks how points spread (sphere, capsule, or a
// box for anything else) over fixed sizes; the actor's own scale, rotation and location size,
// turn and place the region. It also gives a launch direction for scripts.
#pragma once
#include "Collision/PrimitiveComponent.h"
#include "World/Actor.h"

class ASpawnLocation : public AActor
{
    DECLARE_CLASS(ASpawnLocation, AActor)
    ASpawnLocation() = default;

    // Only the class counts, never any dimension.
    TSubclassOf<UShapeComponent> SpawnShape;

    // A new random world-space point of the region on every call.
    FVector GetSpawnLocation() const;
    // The actor's forward axis in the world: unit length, whatever the scale.
    FVector GetLaunchDirection() const;

    // The fixed sizes of the unscaled regions.
    static constexpr float SphereRadius = 32.f;
    static constexpr float CapsuleRadius = 22.f;
    static constexpr float CapsuleHalfSpread = 44.f;
    static constexpr float BoxHalfExtent = 32.f;

private:
    FVector PickLocalPoint() const;
};
