#include "Collision/Shapes.h"

#include <algorithm>
#include <cmath>

namespace
{
void CapsuleSegment(const FWorldShape& C, FVector& A, FVector& B)
{
    const float Axis = std::max(0.f, C.HalfHeight - C.Radius);
    const FVector Up = C.Rotation.GetUpVector();
    A = C.Center - Up * Axis;
    B = C.Center + Up * Axis;
}

bool BoxBoxOverlap(const FWorldShape& A, const FWorldShape& B, float Tol)
{
    const FVector AX[3] = {A.Rotation.GetForwardVector(), A.Rotation.GetRightVector(), A.Rotation.GetUpVector()};
    const FVector BX[3] = {B.Rotation.GetForwardVector(), B.Rotation.GetRightVector(), B.Rotation.GetUpVector()};
    const FVector D = B.Center - A.Center;
    auto Separated = [&](const FVector& Axis) {
        if (Axis.SizeSquared() < 1e-8f)
        {
            return false;
        }
        const FVector N = Axis.GetSafeNormal();
        float RA = 0.f, RB = 0.f;
        for (int I = 0; I < 3; ++I)
        {
            RA += A.BoxExtent[I] * std::fabs(FVector::Dot(AX[I], N));
            RB += B.BoxExtent[I] * std::fabs(FVector::Dot(BX[I], N));
        }
        return std::fabs(FVector::Dot(D, N)) >= RA + RB - Tol;
    };
    for (int I = 0; I < 3; ++I)
    {
        if (Separated(AX[I]) || Separated(BX[I]))
        {
            return false;
        }
    }
    for (int I = 0; I < 3; ++I)
    {
        for (int J = 0; J < 3; ++J)
        {
            if (Separated(FVector::Cross(AX[I], BX[J])))
            {
                return false;
            }
        }
    }
    return true;
}

// Distance from a point to a box centred at the origin along the axes, with half sizes E.
float LocalPointBoxDistance(const FVector& L, const FVector& E)
{
    FVector Out;
    for (int I = 0; I < 3; ++I)
    {
        const float V = L[I];
        Out[I] = V > E[I] ? V - E[I] : (V < -E[I] ? -E[I] - V : 0.f);
    }
    return Out.Size();
}

// No point of the shape is further than this from its centre.
float BoundingRadius(const FWorldShape& S)
{
    switch (S.Kind)
    {
    case FWorldShape::EKind::Box:
        return S.BoxExtent.Size();
    case FWorldShape::EKind::Sphere:
        return S.Radius;
    case FWorldShape::EKind::Capsule:
        return std::max(S.HalfHeight, S.Radius);
    case FWorldShape::EKind::None:
        break;
    }
    return 0.f;
}
} // namespace

namespace ShapeMath
{
float PointBoxDistance(const FVector& P, const FWorldShape& Box)
{
    return LocalPointBoxDistance(Box.Rotation.UnrotateVector(P - Box.Center), Box.BoxExtent);
}

float SegmentBoxDistance(const FVector& A0, const FVector& A1, const FWorldShape& Box)
{
    // The distance from a point moving along the segment to a convex set is convex in the
    // segment parameter, so a ternary search finds its minimum. The search runs in the box's own
    // frame, where the box is axis-aligned and each step needs no trigonometry.
    const FVector L0 = Box.Rotation.UnrotateVector(A0 - Box.Center);
    const FVector Dir = Box.Rotation.UnrotateVector(A1 - Box.Center) - L0;
    const FVector& E = Box.BoxExtent;
    float Lo = 0.f, Hi = 1.f;
    for (int I = 0; I < 60; ++I)
    {
        const float M1 = Lo + (Hi - Lo) / 3.f, M2 = Hi - (Hi - Lo) / 3.f;
        const float D1 = LocalPointBoxDistance(L0 + Dir * M1, E);
        const float D2 = LocalPointBoxDistance(L0 + Dir * M2, E);
        if (D1 <= D2)
        {
            Hi = M2;
        }
        else
        {
            Lo = M1;
        }
    }
    const float T = (Lo + Hi) * 0.5f;
    return std::min(
        {LocalPointBoxDistance(L0 + Dir * T, E), LocalPointBoxDistance(L0, E), LocalPointBoxDistance(L0 + Dir, E)});
}

float SegmentSegmentDistance(const FVector& P0, const FVector& P1, const FVector& Q0, const FVector& Q1)
{
    const FVector D1 = P1 - P0, D2 = Q1 - Q0, R = P0 - Q0;
    const float A = FVector::Dot(D1, D1), E = FVector::Dot(D2, D2), F = FVector::Dot(D2, R);
    float S = 0.f, T = 0.f;
    if (A <= 1e-8f && E <= 1e-8f)
    {
        return (P0 - Q0).Size();
    }
    if (A <= 1e-8f)
    {
        T = FMath::Clamp(F / E, 0.f, 1.f);
    }
    else
    {
        const float C = FVector::Dot(D1, R);
        if (E <= 1e-8f)
        {
            S = FMath::Clamp(-C / A, 0.f, 1.f);
        }
        else
        {
            const float B = FVector::Dot(D1, D2);
            const float Denom = A * E - B * B;
            S = Denom != 0.f ? FMath::Clamp((B * F - C * E) / Denom, 0.f, 1.f) : 0.f;
            T = (B * S + F) / E;
            if (T < 0.f)
            {
                T = 0.f;
                S = FMath::Clamp(-C / A, 0.f, 1.f);
            }
            else if (T > 1.f)
            {
                T = 1.f;
                S = FMath::Clamp((B - C) / A, 0.f, 1.f);
            }
        }
    }
    return ((P0 + D1 * S) - (Q0 + D2 * T)).Size();
}

bool Overlaps(const FWorldShape& A, const FWorldShape& B, float Tol)
{
    using K = FWorldShape::EKind;
    if (A.Kind == K::None || B.Kind == K::None)
    {
        return false;
    }
    // Most pairs are far apart: shapes whose bounding spheres do not meet cannot overlap.
    const float Reach = BoundingRadius(A) + BoundingRadius(B);
    if ((A.Center - B.Center).SizeSquared() > Reach * Reach)
    {
        return false;
    }
    if (A.Kind == K::Box && B.Kind == K::Box)
    {
        return BoxBoxOverlap(A, B, Tol);
    }
    if (B.Kind == K::Box)
    {
        return Overlaps(B, A, Tol);
    }
    // A is a box, sphere or capsule; B is a sphere or capsule: both reduce to a segment (a sphere
    // is a segment of length 0) with a radius.
    FVector B0 = B.Center, B1 = B.Center;
    if (B.Kind == K::Capsule)
    {
        CapsuleSegment(B, B0, B1);
    }
    if (A.Kind == K::Box)
    {
        return SegmentBoxDistance(B0, B1, A) < B.Radius - Tol;
    }
    FVector A0 = A.Center, A1 = A.Center;
    if (A.Kind == K::Capsule)
    {
        CapsuleSegment(A, A0, A1);
    }
    return SegmentSegmentDistance(A0, A1, B0, B1) < A.Radius + B.Radius - Tol;
}

FVector BoundsHalfSize(const FWorldShape& S, const FRotationAxes& Axes)
{
    switch (S.Kind)
    {
    case FWorldShape::EKind::Box:
    {
        const FVector Ax[3] = {Axes.X, Axes.Y, Axes.Z};
        FVector Half;
        for (int I = 0; I < 3; ++I)
        {
            Half[I] = std::fabs(Ax[0][I]) * S.BoxExtent.X + std::fabs(Ax[1][I]) * S.BoxExtent.Y +
                      std::fabs(Ax[2][I]) * S.BoxExtent.Z;
        }
        return Half;
    }
    case FWorldShape::EKind::Sphere:
        return FVector(S.Radius, S.Radius, S.Radius);
    case FWorldShape::EKind::Capsule:
    {
        // The segment between the hemisphere centres runs along the local Z axis.
        const float Segment = std::max(0.f, S.HalfHeight - S.Radius);
        return FVector(std::fabs(Axes.Z.X) * Segment + S.Radius, std::fabs(Axes.Z.Y) * Segment + S.Radius,
                       std::fabs(Axes.Z.Z) * Segment + S.Radius);
    }
    case FWorldShape::EKind::None:
        break;
    }
    return FVector();
}
} // namespace ShapeMath
