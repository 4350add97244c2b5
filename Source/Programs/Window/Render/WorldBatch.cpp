/*
 * Turns boxes, prisms, discs and rings into plain triangles, and does the camera arithmetic that
 * says where a point lands in the picture and whether a ball can show there. Box, Prism and Ring
 * append to the list the caller picks, while Blob writes to Shadows. Solids are placed by a frame
 * whose axes may be stretched, so their normals pass through Unit before they are stored. Project
 * and Sees both take their scale from Focal, which keeps placing and culling in step. Triangles
 * pile up in the lists until Clear.
 */
#include "Window/Render/WorldBatch.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float DegToRad = FMath::Pi / 180.f;

// The values are given by position and must keep the field order of FVertex3: the material comes
// fourth, between the place and the normal.
void Push(std::vector<FVertex3>& To, const FVector& P, const FVector& N, FRgba8 C, EMaterial M)
{
    To.push_back({P.X, P.Y, P.Z, static_cast<float>(M), N.X, N.Y, N.Z, C.R, C.G, C.B, C.A});
}

// A vector too short to have a direction gives straight up, which avoids dividing by almost
// nothing.
FVector Unit(const FVector& V)
{
    const float S = V.Size();
    return S > 1e-6f ? V / S : FVector(0.f, 0.f, 1.f);
}

// A quad as two triangles, corners in order round its edge.
void Quad(std::vector<FVertex3>& To, const FVector& A, const FVector& B, const FVector& C, const FVector& D,
          const FVector& N, FRgba8 Colour, EMaterial M)
{
    for (const FVector* P : {&A, &B, &C, &A, &C, &D})
    {
        Push(To, *P, N, Colour, M);
    }
}
} // namespace

FFrame3 FFrame3::Turned(int Axis, float Degrees) const
{
    const float A = Degrees * DegToRad;
    const float C = std::cos(A), S = std::sin(A);
    // Both new axes are worked out from the unturned ones of this frame, so the second line must
    // not read what the first wrote to F. Turning 90 degrees about Z gives X the old Y, and Y the
    // old X reversed.
    FFrame3 F = *this;
    switch (Axis)
    {
    case 0: // about X: Y toward Z
        F.Y = Y * C + Z * S;
        F.Z = Z * C - Y * S;
        break;
    case 1: // about Y: Z toward X (a positive pitch leans forward)
        F.Z = Z * C + X * S;
        F.X = X * C - Z * S;
        break;
    default: // about Z: X toward Y
        F.X = X * C + Y * S;
        F.Y = Y * C - X * S;
        break;
    }
    return F;
}

float FWorldCamera::Focal() const
{
    // The limits keep the half angle between 5 and 85 degrees, where the tangent is neither zero
    // nor huge. A width of 1280 at 90 degrees gives 640 / 1 = 640.
    const float Fov = std::clamp(FieldOfView, 10.f, 170.f) * DegToRad;
    return static_cast<float>(Width) * 0.5f / std::tan(Fov * 0.5f);
}

bool FWorldCamera::Project(const FVector& P, float& OutX, float& OutY, float& OutDepth) const
{
    const FVector D = P - Eye;
    OutDepth = FVector::Dot(D, Forward);
    // Stopping at one unit keeps the divisions below well behaved. OutDepth is written even on
    // failure, OutX and OutY are not.
    if (OutDepth < 1.f)
    {
        return false;
    }
    const float F = Focal();
    OutX = static_cast<float>(Width) * 0.5f + FVector::Dot(D, Right) / OutDepth * F;
    OutY = static_cast<float>(Height) * 0.5f - FVector::Dot(D, Up) / OutDepth * F;
    return true;
}

bool FWorldCamera::Sees(const FVector& Centre, float Radius) const
{
    const FVector D = Centre - Eye;
    const float Depth = FVector::Dot(D, Forward);
    if (Depth < -Radius)
    {
        return false;
    }
    // The four side planes of the view, each through the eye; a ball outside one is not seen.
    const float F = Focal();
    const auto Inside = [&](const FVector& Axis, float HalfPixels)
    {
        const float Across = std::abs(FVector::Dot(D, Axis));
        const float Slope = HalfPixels / F; // tangent of the half angle
        // The distance to the slanted plane is (Across - Depth * Slope) divided by the root, so
        // the root moves to the radius side. With Slope 1, a ball 120 across at depth 100 is 20
        // over: radius 10 allows 14.1 and fails, radius 15 allows 21.2 and passes.
        return Across - Depth * Slope <= Radius * std::sqrt(1.f + Slope * Slope);
    };
    return Inside(Right, static_cast<float>(Width) * 0.5f) && Inside(Up, static_cast<float>(Height) * 0.5f);
}

void FWorldBatch::Box(std::vector<FVertex3>& To, const FFrame3& F, const FVector& E, FRgba8 Colour,
                      EMaterial M)
{
    const FVector X = F.X * E.X, Y = F.Y * E.Y, Z = F.Z * E.Z;
    const FVector O = F.Origin;
    const FVector Nx = Unit(F.X), Ny = Unit(F.Y), Nz = Unit(F.Z);
    // A face shows when the eye is on its outer side. Its plane's normal comes from the edges it
    // spans: a stretched part's axes need not stand square.
    const auto Shows =
        [this, &O](const FVector& Centre, const FVector& A, const FVector& B, const FVector& Out)
    {
        if (!CullFrom)
        {
            return true;
        }
        FVector N = FVector::Cross(A, B);
        N = FVector::Dot(N, Out) < 0.f ? -N : N;
        // An eye exactly in the face's plane would see it edge-on, so zero counts as hidden.
        return FVector::Dot(N, *CullFrom - (O + Centre)) > 0.f;
    };
    if (Shows(X, Y, Z, X))
    {
        Quad(To, O + X - Y - Z, O + X + Y - Z, O + X + Y + Z, O + X - Y + Z, Nx, Colour, M);
    }
    if (Shows(-X, Y, Z, -X))
    {
        Quad(To, O - X + Y - Z, O - X - Y - Z, O - X - Y + Z, O - X + Y + Z, -Nx, Colour, M);
    }
    if (Shows(Y, X, Z, Y))
    {
        Quad(To, O + Y + X - Z, O + Y - X - Z, O + Y - X + Z, O + Y + X + Z, Ny, Colour, M);
    }
    if (Shows(-Y, X, Z, -Y))
    {
        Quad(To, O - Y - X - Z, O - Y + X - Z, O - Y + X + Z, O - Y - X + Z, -Ny, Colour, M);
    }
    if (Shows(Z, X, Y, Z))
    {
        Quad(To, O + Z - X - Y, O + Z + X - Y, O + Z + X + Y, O + Z - X + Y, Nz, Colour, M);
    }
    if (Shows(-Z, X, Y, -Z))
    {
        Quad(To, O - Z - X + Y, O - Z + X + Y, O - Z + X - Y, O - Z - X - Y, -Nz, Colour, M);
    }
}

// Each side adds twelve vertices: a wall of two triangles and one slice of each cap. CullFrom is
// not consulted here, so a prism is added whole.
void FWorldBatch::Prism(std::vector<FVertex3>& To, const FFrame3& F, float Radius, float Height, int Sides,
                        FRgba8 Colour, EMaterial M)
{
    Sides = std::clamp(Sides, 3, 32);
    const FVector Top = F.Z * Height;
    const FVector Nz = Unit(F.Z);
    for (int I = 0; I < Sides; ++I)
    {
        const float A0 = 2.f * FMath::Pi * static_cast<float>(I) / static_cast<float>(Sides);
        const float A1 = 2.f * FMath::Pi * static_cast<float>(I + 1) / static_cast<float>(Sides);
        const float Am = 0.5f * (A0 + A1);
        const FVector R0 = (F.X * std::cos(A0) + F.Y * std::sin(A0)) * Radius;
        const FVector R1 = (F.X * std::cos(A1) + F.Y * std::sin(A1)) * Radius;
        // One normal at the middle angle serves the whole wall, which gives flat facets instead of
        // a rounded look.
        const FVector N = Unit(F.X * std::cos(Am) + F.Y * std::sin(Am));
        const FVector O = F.Origin;
        Quad(To, O + R0, O + R1, O + R1 + Top, O + R0 + Top, N, Colour, M);
        // Taking R1 before R0 reverses the winding against the top cap, as this one faces down. O
        // is already a place in the world while the other two are offsets from it, hence the
        // pointer test.
        for (const FVector* P : {&O, &R1, &R0})
        {
            Push(To, P == &O ? O : O + *P, -Nz, Colour, M);
        }
        const FVector T = O + Top;
        Push(To, T, Nz, Colour, M);
        Push(To, T + R0, Nz, Colour, M);
        Push(To, T + R1, Nz, Colour, M);
    }
}

// The square lies level at the height of Centre. A Darkness of 0.62 becomes alpha 158.
void FWorldBatch::Blob(const FVector& Centre, float Radius, float Darkness)
{
    // The normal's first two parts carry the corner's place across the disc (-1 to 1 at the rim);
    // the shader makes it dark over most of the width, fading to nothing at the rim.
    const uint8_t Alpha = static_cast<uint8_t>(std::clamp(Darkness, 0.f, 1.f) * 255.f);
    const auto Corner = [&](float U, float V)
    {
        Shadows.push_back({Centre.X + U * Radius, Centre.Y + V * Radius, Centre.Z,
                           static_cast<float>(EMaterial::Shadow), U, V, 1.f, 0, 0, 0, Alpha});
    };
    Corner(-1.f, -1.f);
    Corner(1.f, -1.f);
    Corner(1.f, 1.f);
    Corner(-1.f, -1.f);
    Corner(1.f, 1.f);
    Corner(-1.f, 1.f);
}

void FWorldBatch::Ring(std::vector<FVertex3>& To, const FVector& Centre, float Inner, float Outer,
                       FRgba8 Colour)
{
    constexpr int Sides = 32;
    const FVector Up(0.f, 0.f, 1.f);
    for (int I = 0; I < Sides; ++I)
    {
        const float A0 = 2.f * FMath::Pi * static_cast<float>(I) / Sides;
        const float A1 = 2.f * FMath::Pi * static_cast<float>(I + 1) / Sides;
        const FVector D0(std::cos(A0), std::sin(A0), 0.f), D1(std::cos(A1), std::sin(A1), 0.f);
        // Inner and outer edges are joined by one quad per step, 32 in all. The colour's alpha is
        // kept, so the caller sets how faint the ring is.
        Quad(To, Centre + D0 * Inner, Centre + D0 * Outer, Centre + D1 * Outer, Centre + D1 * Inner, Up,
             Colour, EMaterial::Glow);
    }
}

// The lists keep their storage for the next picture. Sky and CullFrom stay as they were, so a
// caller that moves the eye has to set CullFrom again.
void FWorldBatch::Clear()
{
    Opaque.clear();
    Shadows.clear();
    Translucent.clear();
    Ghosts.clear();
}
