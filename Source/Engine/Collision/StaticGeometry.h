// The level's static blocking shapes (registered primitives on the WorldStatic channel with query
// collision on), kept by the world as they register, change, move and leave, so that movement and
// physics never search the actors for them. Each shape keeps its world-space form, its axes and
// its world-aligned bounds (a box also its movement form), worked out again only after it moved. Shapes are
// kept in the world's actor order (then component order), the order every caller walks them in.
#pragma once
#include "Collision/StaticBox.h"

#include <vector>

class AActor;
class UPrimitiveComponent;

struct FStaticShape
{
    const UPrimitiveComponent* Component = nullptr;
    AActor* Owner = nullptr;
    FWorldShape Shape;
    FRotationAxes Axes;
    // A box shape as movement and navigation read it (its actor the owner); unused for others.
    FStaticBox Box;
    // World-aligned bounds that hold the whole shape.
    FVector BoundsMin;
    FVector BoundsMax;
    uint64 Order = 0;
    bool bMoved = true;
};

class FStaticGeometry
{
public:
    // Order: where the component comes in the world's actor and component order.
    void Add(const UPrimitiveComponent* Component, uint64 Order);
    void Remove(const UPrimitiveComponent* Component);
    // The component's transform or size changed: its shape is worked out again before next use.
    void MarkMoved(const UPrimitiveComponent* Component);

    // Every kept shape, in order.
    const std::vector<FStaticShape>& GetShapes() const;
    // The kept components, in the same order.
    const std::vector<const UPrimitiveComponent*>& GetComponents() const;
    // The shapes whose bounds meet the box [Min, Max], in order, written into Out (cleared first).
    void QueryBounds(const FVector& Min, const FVector& Max, std::vector<const FStaticShape*>& Out) const;

private:
    void Refresh() const;

    mutable std::vector<FStaticShape> Shapes;
    std::vector<const UPrimitiveComponent*> Components;
    mutable bool bAnyMoved = false;
};
