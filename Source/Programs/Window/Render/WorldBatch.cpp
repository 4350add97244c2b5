#include "Window/Render/WorldBatch.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float DegToRad = FMath::Pi / 180.f;

void Push(std::vector<FVertex3>& To, const FVector& P, const FVector& N, FRgba8 C, EMaterial M)
{
    To.push_back({P.X, P.Y, P.Z, static_cast<float>(M), N.X, N.Y, N.Z, C.R, C.G, C.B, C.A});
}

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
    const float Fov = std::clamp(FieldOfView, 10.f, 170.f) * DegToRad;
    return static_cast<float>(Width) * 0.5f / std::tan(Fov * 0.5f);
}

bool FWorldCamera::Project(const FVector& P, float& OutX, float& OutY, float& OutDepth) const
{
    const FVector D = P - Eye;
    OutDepth = FVector::Dot(D, Forward);
    if (OutDepth < 1.f)
    {
        return false;
    }
    const float F = Focal();
    OutX = static_cast<float>(Width) * 0.5f + FVector::Dot(D, Right) / OutDepth * F;
    OutY = static_cast<float>(Height) * 0.5f - FVector::Dot(D, Up) / OutDepth * F;
    return true;
}

void FWorldBatch::Box(std::vector<FVertex3>& To, const FFrame3& F, const FVector& E, FRgba8 Colour,
                      EMaterial M)
{
    const FVector X = F.X * E.X, Y = F.Y * E.Y, Z = F.Z * E.Z;
    const FVector O = F.Origin;
    const FVector Nx = Unit(F.X), Ny = Unit(F.Y), Nz = Unit(F.Z);
    Quad(To, O + X - Y - Z, O + X + Y - Z, O + X + Y + Z, O + X - Y + Z, Nx, Colour, M);
    Quad(To, O - X + Y - Z, O - X - Y - Z, O - X - Y + Z, O - X + Y + Z, -Nx, Colour, M);
    Quad(To, O + Y + X - Z, O + Y - X - Z, O + Y - X + Z, O + Y + X + Z, Ny, Colour, M);
    Quad(To, O - Y - X - Z, O - Y + X - Z, O - Y + X + Z, O - Y - X + Z, -Ny, Colour, M);
    Quad(To, O + Z - X - Y, O + Z + X - Y, O + Z + X + Y, O + Z - X + Y, Nz, Colour, M);
    Quad(To, O - Z - X + Y, O - Z + X + Y, O - Z + X - Y, O - Z - X - Y, -Nz, Colour, M);
}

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
        const FVector N = Unit(F.X * std::cos(Am) + F.Y * std::sin(Am));
        const FVector O = F.Origin;
        Quad(To, O + R0, O + R1, O + R1 + Top, O + R0 + Top, N, Colour, M);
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

void FWorldBatch::Blob(const FVector& Centre, float Radius, float Darkness)
{
    // Dark over most of its width, then fading to nothing at the rim: a contact shadow.
    constexpr int Sides = 16;
    constexpr float Core = 0.55f;
    const auto Alpha = [](float D) { return static_cast<uint8_t>(std::clamp(D, 0.f, 1.f) * 255.f); };
    const FRgba8 Middle{0, 0, 0, Alpha(Darkness)};
    const FRgba8 Edge{0, 0, 0, Alpha(Darkness * 0.85f)};
    const FRgba8 Rim{0, 0, 0, 0};
    const FVector Up(0.f, 0.f, 1.f);
    for (int I = 0; I < Sides; ++I)
    {
        const float A0 = 2.f * FMath::Pi * static_cast<float>(I) / Sides;
        const float A1 = 2.f * FMath::Pi * static_cast<float>(I + 1) / Sides;
        const FVector D0(std::cos(A0), std::sin(A0), 0.f), D1(std::cos(A1), std::sin(A1), 0.f);
        const FVector In0 = Centre + D0 * (Radius * Core), In1 = Centre + D1 * (Radius * Core);
        const FVector Out0 = Centre + D0 * Radius, Out1 = Centre + D1 * Radius;
        Push(Shadows, Centre, Up, Middle, EMaterial::Shadow);
        Push(Shadows, In0, Up, Edge, EMaterial::Shadow);
        Push(Shadows, In1, Up, Edge, EMaterial::Shadow);
        for (const auto& [P, C] :
             {std::pair{In0, Edge}, {Out0, Rim}, {Out1, Rim}, {In0, Edge}, {Out1, Rim}, {In1, Edge}})
        {
            Push(Shadows, P, Up, C, EMaterial::Shadow);
        }
    }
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
        Quad(To, Centre + D0 * Inner, Centre + D0 * Outer, Centre + D1 * Outer, Centre + D1 * Inner, Up,
             Colour, EMaterial::Glow);
    }
}

void FWorldBatch::Clear()
{
    Opaque.clear();
    Shadows.clear();
    Translucent.clear();
}
