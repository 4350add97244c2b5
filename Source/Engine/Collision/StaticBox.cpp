#include "Collision/StaticBox.h"

#include <algorithm>
#include <cmath>

namespace
{
FVector ToLocal(const FStaticBox& B, const FVector& P)
{
    const FVector D = P - B.Center;
    return {FVector::Dot(D, B.Axes[0]), FVector::Dot(D, B.Axes[1]), FVector::Dot(D, B.Axes[2])};
}

FVector ToWorld(const FStaticBox& B, const FVector& L)
{
    return B.Center + B.Axes[0] * L.X + B.Axes[1] * L.Y + B.Axes[2] * L.Z;
}

FVector ClampLocal(const FVector& L, const FVector& E)
{
    return {FMath::Clamp(L.X, -E.X, E.X), FMath::Clamp(L.Y, -E.Y, E.Y), FMath::Clamp(L.Z, -E.Z, E.Z)};
}
} // namespace

FStaticBox MakeStaticBox(const FWorldShape& S, AActor* Actor)
{
    FStaticBox B;
    B.Center = S.Center;
    const FRotationAxes Axes(S.Rotation);
    B.Axes[0] = Axes.X;
    B.Axes[1] = Axes.Y;
    B.Axes[2] = Axes.Z;
    B.Extent = FVector(std::fabs(S.BoxExtent.X), std::fabs(S.BoxExtent.Y), std::fabs(S.BoxExtent.Z));
    B.Actor = Actor;
    for (int I = 0; I < 3; ++I)
    {
        const float Half = std::fabs(B.Axes[0][I]) * B.Extent.X + std::fabs(B.Axes[1][I]) * B.Extent.Y +
                           std::fabs(B.Axes[2][I]) * B.Extent.Z;
        B.BoundsMin[I] = B.Center[I] - Half;
        B.BoundsMax[I] = B.Center[I] + Half;
    }
    // Of the six face normals (+-axes), the one most upward. A tie (a box pitched exactly to 45
    // degrees has two faces as upward as each other) keeps the box's own Z face: a ramp turned to
    // the walkable limit is walked on its long face, not on its end.
    float Best = -2.f;
    for (const int I : {2, 0, 1})
    {
        const float Z = std::fabs(B.Axes[I].Z);
        if (Z > Best + 1e-6f)
        {
            Best = Z;
            B.TopAxis = I;
            B.TopNormal = B.Axes[I].Z >= 0.f ? B.Axes[I] : B.Axes[I] * -1.f;
        }
    }
    return B;
}

float WalkableFloorZFromAngle(float AngleDegrees)
{
    return std::cos(FMath::Clamp(AngleDegrees, 0.f, 90.f) * FMath::DegToRad);
}

FVector FStaticBox::ClosestPoint(const FVector& P) const
{
    return ToWorld(*this, ClampLocal(ToLocal(*this, P), Extent));
}

float FStaticBox::ClosestToSegment(const FVector& A, const FVector& B, FVector& OnSegment,
                                   FVector& OnBox) const
{
    // The distance from a point moving along the segment to a convex set is convex in the
    // segment parameter, so a ternary search finds its minimum; it runs in the box's own frame.
    const FVector L0 = ToLocal(*this, A);
    const FVector Dir = ToLocal(*this, B) - L0;
    auto DistSq = [&](float T)
    {
        const FVector L = L0 + Dir * T;
        return (L - ClampLocal(L, Extent)).SizeSquared();
    };
    float Lo = 0.f, Hi = 1.f;
    for (int I = 0; I < 28; ++I)
    {
        const float M1 = Lo + (Hi - Lo) / 3.f, M2 = Hi - (Hi - Lo) / 3.f;
        if (DistSq(M1) <= DistSq(M2))
        {
            Hi = M2;
        }
        else
        {
            Lo = M1;
        }
    }
    float T = (Lo + Hi) * 0.5f;
    // The ends are checked too: a segment standing in the box from one end is found there.
    if (DistSq(0.f) <= DistSq(T))
    {
        T = 0.f;
    }
    if (DistSq(1.f) < DistSq(T))
    {
        T = 1.f;
    }
    const FVector L = L0 + Dir * T;
    OnSegment = A + (B - A) * T;
    OnBox = ToWorld(*this, ClampLocal(L, Extent));
    return std::sqrt(DistSq(T));
}

bool FStaticBox::TopHeightNear(float X, float Y, float Radius, float& OutZ) const
{
    const FVector& N = TopNormal;
    if (N.Z <= 1e-4f)
    {
        return false;
    }
    const int U = (TopAxis + 1) % 3, V = (TopAxis + 2) % 3;
    const FVector FaceCenter = Center + N * Extent[TopAxis];
    // The face's plane under (X, Y), then that point clamped into the face.
    const float PlaneZ = FaceCenter.Z - (N.X * (X - FaceCenter.X) + N.Y * (Y - FaceCenter.Y)) / N.Z;
    const FVector OnPlane = FVector(X, Y, PlaneZ) - FaceCenter;
    const float Cu = FMath::Clamp(FVector::Dot(OnPlane, Axes[U]), -Extent[U], Extent[U]);
    const float Cv = FMath::Clamp(FVector::Dot(OnPlane, Axes[V]), -Extent[V], Extent[V]);
    const FVector Q = FaceCenter + Axes[U] * Cu + Axes[V] * Cv;
    if (FMath::Square(Q.X - X) + FMath::Square(Q.Y - Y) >= Radius * Radius && Radius > 0.f)
    {
        return false;
    }
    if (Radius <= 0.f && (std::fabs(Q.X - X) > 1e-3f || std::fabs(Q.Y - Y) > 1e-3f))
    {
        return false;
    }
    OutZ = Q.Z;
    return true;
}

bool FStaticBox::TopAlongVertical(float X, float Y, float& OutZ) const
{
    // Slabs in the box's frame: the line P(t) = (X, Y, t).
    const FVector L0 = ToLocal(*this, FVector(X, Y, 0.f));
    float TMin = -1e30f, TMax = 1e30f;
    for (int I = 0; I < 3; ++I)
    {
        const float D = Axes[I].Z; // d(local I)/dt
        if (std::fabs(D) < 1e-7f)
        {
            if (std::fabs(L0[I]) > Extent[I])
            {
                return false;
            }
            continue;
        }
        float T0 = (-Extent[I] - L0[I]) / D, T1 = (Extent[I] - L0[I]) / D;
        if (T0 > T1)
        {
            std::swap(T0, T1);
        }
        TMin = std::max(TMin, T0);
        TMax = std::min(TMax, T1);
    }
    if (TMin > TMax)
    {
        return false;
    }
    OutZ = TMax;
    return true;
}
