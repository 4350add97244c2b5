// Overlap tests between the collision shapes of the runtime (oriented boxes, spheres, capsules
// standing along their local Z axis), all in world space.
#pragma once
#include "Core/Math.h"

struct FWorldShape
{
    enum class EKind : uint8
    {
        None,
        Box,
        Sphere,
        Capsule,
    };
    EKind Kind = EKind::None;
    FVector Center;
    FRotator Rotation;
    FVector BoxExtent;      // half sizes, scaled
    float Radius = 0.f;     // sphere and capsule, scaled
    float HalfHeight = 0.f; // capsule, scaled, including the hemispheres
};

namespace ShapeMath
{
// True when the shapes intersect by more than Tolerance (touching surfaces do not count).
bool Overlaps(const FWorldShape& A, const FWorldShape& B, float Tolerance = 0.01f);
// Distance from a point to an oriented box (0 inside).
float PointBoxDistance(const FVector& P, const FWorldShape& Box);
// Smallest distance between segment [A0, A1] and an oriented box.
float SegmentBoxDistance(const FVector& A0, const FVector& A1, const FWorldShape& Box);
float SegmentSegmentDistance(const FVector& P0, const FVector& P1, const FVector& Q0, const FVector& Q1);
// Half sizes of the world-aligned box around a shape whose rotation has the given axes (zero for
// a shapeless one).
FVector BoundsHalfSize(const FWorldShape& S, const FRotationAxes& Axes);
} // namespace ShapeMath
