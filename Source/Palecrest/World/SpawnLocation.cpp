#include "Palecrest/World/SpawnLocation.h"

#include "Palecrest/Palecrest.h"

IMPLEMENT_CLASS(ASpawnLocation, PalecrestPackage)
{
    C.Property("SpawnShape", &ASpawnLocation::SpawnShape, EEditAccess::Anywhere, EScriptAccess::None);
    C.Function("GetSpawnLocation", &ASpawnLocation::GetSpawnLocation, FUNC_ScriptCallable | FUNC_Pure);
    C.Function("GetLaunchDirection", &ASpawnLocation::GetLaunchDirection, FUNC_ScriptCallable | FUNC_Pure);
}

namespace
{
float SignedFRand()
{
    return FMath::FRand() * 2.f - 1.f;
}

// A random unit vector: a point drawn in the cube, redrawn until it lies in the ball and is not
// too short to normalise. The radius is drawn separately by the callers, so points crowd towards
// the centre rather than fill the ball evenly.
FVector RandomUnitDirection()
{
    for (;;)
    {
        const float X = SignedFRand();
        const float Y = SignedFRand();
        const float Z = SignedFRand();
        const FVector D(X, Y, Z);
        const float Sq = D.SizeSquared();
        if (Sq <= 1.f && Sq >= 0.0001f)
        {
            return D * (1.f / std::sqrt(Sq));
        }
    }
}
} // namespace

FVector ASpawnLocation::PickLocalPoint() const
{
    UClass* Shape = SpawnShape.Get();
    if (Shape && Shape->IsChildOf(USphereComponent::StaticClass()))
    {
        const FVector D = RandomUnitDirection();
        return D * (SphereRadius * FMath::FRand());
    }
    if (Shape && Shape->IsChildOf(UCapsuleComponent::StaticClass()))
    {
        const FVector D = RandomUnitDirection();
        const FVector Q = D * (CapsuleRadius * FMath::FRand());
        const float Axial = 2.f * CapsuleHalfSpread * FMath::FRand() - CapsuleHalfSpread;
        return {Q.X, Q.Y, Q.Z + Axial};
    }
    // The draw order (Z, then Y, then X) keeps the sequence of points the same for a given seed.
    const float Z = FMath::FRandRange(-BoxHalfExtent, BoxHalfExtent);
    const float Y = FMath::FRandRange(-BoxHalfExtent, BoxHalfExtent);
    const float X = FMath::FRandRange(-BoxHalfExtent, BoxHalfExtent);
    return {X, Y, Z};
}

FVector ASpawnLocation::GetSpawnLocation() const
{
    return GetActorTransform().TransformPosition(PickLocalPoint());
}

FVector ASpawnLocation::GetLaunchDirection() const
{
    return GetActorRotation().RotateVector(FVector(1.f, 0.f, 0.f));
}
