// A box of the level's static geometry in the form that movement and navigation read it: its
// centre, its three unit axes and half sizes, its world bounds and its uppermost face. Boxes may
// be turned any way: a pitched box is a ramp, a yawed one a slanted wall.
#pragma once
#include "Collision/Shapes.h"

// What a character walks on and steps up, one definition for movement and for navigation: a
// surface no steeper than the walkable floor angle is stood on, and a ledge no higher than the
// step height is stepped up. Both limits are themselves inside: a ramp of exactly the angle is
// walked and a ledge of exactly the height stepped, whatever the rounding of the box's turn.
namespace WalkableLimits
{
inline constexpr float DefaultFloorAngle = 45.f; // degrees from level
inline constexpr float DefaultStepHeight = 45.f; // cm
// A face's normal, worked out from its box's turn, is off by a few float roundings; this is far
// below a thousandth of a degree at any angle.
inline constexpr float NormalTolerance = 1e-5f;
// Heights are sums and differences of box centres and sizes: a ledge off by this is the same ledge.
inline constexpr float HeightTolerance = 0.01f;

// Can a surface whose normal points this far up (its Z) be stood on, given FloorZ (see
// WalkableFloorZFromAngle)?
inline bool IsWalkableNormal(float NormalZ, float FloorZ)
{
    return NormalZ >= FloorZ - NormalTolerance;
}
// The highest rise a step of StepHeight climbs.
inline float StepReach(float StepHeight)
{
    return StepHeight + HeightTolerance;
}
// Can a character step up (or down) Rise with a step of StepHeight?
inline bool IsWithinStep(float Rise, float StepHeight)
{
    return Rise <= StepReach(StepHeight);
}
} // namespace WalkableLimits

class AActor;

struct FStaticBox
{
    FVector Center;
    FVector Axes[3]; // unit axes in world space
    FVector Extent;  // half sizes along the axes
    FVector BoundsMin, BoundsMax;
    // The face whose outward normal points most upward: the only face that can be stood on.
    FVector TopNormal;
    int TopAxis = 2;
    AActor* Actor = nullptr;

    // The point of the box nearest to P (P itself when inside).
    FVector ClosestPoint(const FVector& P) const;
    // The nearest pair of points between the segment [A, B] and the box; the distance between them.
    float ClosestToSegment(const FVector& A, const FVector& B, FVector& OnSegment, FVector& OnBox) const;
    // The highest point of the top face within Radius of (X, Y) on the floor plane: the height under
    // (X, Y) when the face covers it, else the height at the face's nearest edge. False when the
    // face lies further than Radius away on the floor plane.
    bool TopHeightNear(float X, float Y, float Radius, float& OutZ) const;
    // Where the vertical line through (X, Y) leaves the box at the top; false when it misses.
    bool TopAlongVertical(float X, float Y, float& OutZ) const;
    bool IsTopWalkable(float WalkableFloorZ) const
    {
        return WalkableLimits::IsWalkableNormal(TopNormal.Z, WalkableFloorZ);
    }
};

FStaticBox MakeStaticBox(const FWorldShape& Box, AActor* Actor);

// cos(angle): a surface whose normal's Z is at least this (WalkableLimits::IsWalkableNormal) may
// be walked on.
float WalkableFloorZFromAngle(float AngleDegrees);
