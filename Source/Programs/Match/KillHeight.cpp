/*
 * Works out the height below which things count as fallen, and deals with one actor that may be
 * below it. For needs a world that already holds its static geometry, and the height it returns is
 * what Apply takes for each actor. Apply leaves characters to GameObservation and destroys only
 * what that call reports as no character.
 */
#include "Match/KillHeight.h"

#include "Collision/PrimitiveComponent.h"
#include "World/World.h"

#include "Palecrest/Observation/Observation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double FallBelowGeometry = 1000.0;

double LowestPoint(const FWorldShape& Shape)
{
    switch (Shape.Kind)
    {
    case FWorldShape::EKind::Box:
    {
        // The box's lowest corner: each of its axes can reach down by its half size.
        double Down = 0.0;
        const FVector Axes[3] = {FVector(1.f, 0.f, 0.f), FVector(0.f, 1.f, 0.f), FVector(0.f, 0.f, 1.f)};
        for (int I = 0; I < 3; ++I)
        {
            // A cube with half sizes of 100, turned 45 degrees about X, reaches down 0 + 70.7 +
            // 70.7 = 141.4 below its centre.
            Down += std::fabs(Shape.Rotation.RotateVector(Axes[I]).Z) * Shape.BoxExtent[I];
        }
        return Shape.Center.Z - Down;
    }
    case FWorldShape::EKind::Sphere:
        return Shape.Center.Z - Shape.Radius;
    case FWorldShape::EKind::Capsule:
        return Shape.Center.Z - std::max(Shape.Radius, Shape.HalfHeight);
    default:
        return Shape.Center.Z;
    }
}

bool IsLevelGeometry(const AActor& Actor)
{
    const auto* Prim = dynamic_cast<const UPrimitiveComponent*>(Actor.GetRootComponent());
    return Prim && Prim->GetCollisionObjectType() == ECC_WorldStatic;
}
} // namespace

namespace KillHeight
{
double For(const FLevel& Level, const UWorld& World)
{
    if (Level.KillZ)
    {
        return *Level.KillZ;
    }
    double Lowest = std::numeric_limits<double>::infinity();
    for (const UPrimitiveComponent* Static : World.GetStaticGeometry())
    {
        Lowest = std::min(Lowest, LowestPoint(Static->GetWorldShape()));
    }
    // Lowest is still infinite when there is no static geometry, which gives -1000; a lowest point
    // of -250 gives -1250.
    return (std::isfinite(Lowest) ? Lowest : 0.0) - FallBelowGeometry;
}

EFell Apply(AActor& Actor, double KillZ)
{
    // An actor exactly at KillZ has not fallen, and one already being removed is not reported
    // twice.
    if (!Actor.GetRootComponent() || Actor.IsPendingKill() || Actor.GetActorLocation().Z >= KillZ ||
        IsLevelGeometry(Actor))
    {
        return EFell::No;
    }
    switch (GameObservation::DrainForFall(Actor))
    {
    case GameObservation::EFallDrain::Drained:
        return EFell::Character;
    case GameObservation::EFallDrain::AlreadyDown:
        return EFell::No;
    case GameObservation::EFallDrain::NotACharacter:
        break;
    }
    Actor.Destroy();
    return EFell::Other;
}
} // namespace KillHeight
