// A box of the level's static geometry in the form that movement and navigation read it: its
// centre, its three unit axes and half sizes, its world bounds and its uppermost face. Boxes may
// be turned any way: a pitched box is a ramp, a yawed one a slanted wall.
#pragma once
#include "Collision/Shapes.h"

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
    bool IsTopWalkable(float WalkableFloorZ) const { return TopNormal.Z >= WalkableFloorZ; }
};

FStaticBox MakeStaticBox(const FWorldShape& Box, AActor* Actor);

// cos(angle): a surface whose normal's Z is at least this may be walked on.
float WalkableFloorZFromAngle(float AngleDegrees);
