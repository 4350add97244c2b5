/*
 * Keeps shapes and components in two parallel arrays sorted by order, so one index names the same
 * entry in both. Adding an entry or marking it moved leaves its world-space data stale behind
 * flags. GetShapes, and QueryBounds through it, runs Refresh first, which recomputes just the
 * flagged entries.
 */
#include "Collision/StaticGeometry.h"

#include "World/Actor.h"

#include "Collision/PrimitiveComponent.h"

#include <algorithm>
#include <cmath>

void FStaticGeometry::Add(const UPrimitiveComponent* Component, uint64 Order)
{
    FStaticShape Entry;
    Entry.Component = Component;
    Entry.Owner = Component->GetOwner();
    Entry.Order = Order;
    // Equal orders keep their arrival order: with 10, 20, 20 held, another 20 goes in at index 3.
    const auto At = std::upper_bound(Shapes.begin(), Shapes.end(), Order,
                                     [](uint64 O, const FStaticShape& S) { return O < S.Order; });
    // This insert comes first because inserting into Shapes invalidates At, which gives the index.
    Components.insert(Components.begin() + (At - Shapes.begin()), Component);
    Shapes.insert(At, Entry);
    // The entry's own bMoved starts true, so raising this flag is enough to get it computed.
    bAnyMoved = true;
}

void FStaticGeometry::Remove(const UPrimitiveComponent* Component)
{
    const auto It = std::find(Components.begin(), Components.end(), Component);
    if (It == Components.end())
    {
        return;
    }
    // The index comes from It, so Components, which It points into, is erased last.
    Shapes.erase(Shapes.begin() + (It - Components.begin()));
    Components.erase(It);
}

void FStaticGeometry::MarkMoved(const UPrimitiveComponent* Component)
{
    const auto It = std::find(Components.begin(), Components.end(), Component);
    if (It != Components.end())
    {
        Shapes[static_cast<size_t>(It - Components.begin())].bMoved = true;
        bAnyMoved = true;
    }
}

void FStaticGeometry::Refresh() const
{
    if (!bAnyMoved)
    {
        return;
    }
    bAnyMoved = false;
    for (FStaticShape& S : Shapes)
    {
        if (!S.bMoved)
        {
            continue;
        }
        S.bMoved = false;
        S.Shape = S.Component->GetWorldShape();
        S.Axes = FRotationAxes(S.Shape.Rotation);
        const FVector Half = ShapeMath::BoundsHalfSize(S.Shape, S.Axes);
        S.BoundsMin = S.Shape.Center - Half;
        S.BoundsMax = S.Shape.Center + Half;
        if (S.Shape.Kind == FWorldShape::EKind::Box)
        {
            S.Box = MakeStaticBox(S.Shape, S.Owner);
        }
    }
}

const std::vector<FStaticShape>& FStaticGeometry::GetShapes() const
{
    Refresh();
    return Shapes;
}

const std::vector<const UPrimitiveComponent*>& FStaticGeometry::GetComponents() const
{
    return Components;
}

void FStaticGeometry::QueryBounds(const FVector& Min, const FVector& Max,
                                  std::vector<const FStaticShape*>& Out) const
{
    Out.clear();
    for (const FStaticShape& S : GetShapes())
    {
        // Bounds that merely touch count as meeting.
        if (S.BoundsMin.X <= Max.X && S.BoundsMax.X >= Min.X && S.BoundsMin.Y <= Max.Y &&
            S.BoundsMax.Y >= Min.Y && S.BoundsMin.Z <= Max.Z && S.BoundsMax.Z >= Min.Z)
        {
            // The pointer leads into Shapes, so it holds only until the next Add or Remove.
            Out.push_back(&S);
        }
    }
}
