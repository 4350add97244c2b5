// What the 3D view draws, as plain triangles: lit solids, translucent solids (faded occluders,
// attack areas), faded bodies and the soft shadows on the floor. Built from a frame snapshot by
// the scene code and drawn by the renderer; nothing here needs a GL context, so tests read it.
#pragma once
#include "Core/Math.h"

#include <cstdint>
#include <optional>
#include <vector>

// How a surface is shaded.
enum class EMaterial : uint8_t
{
    Lit,     // sun and sky
    Gridded, // lit, with the floor grid on faces turned up
    Glow,    // its own colour, unlit (the light form, attack areas, flashes)
    Shadow,  // darkens what is under it
};

struct FVertex3
{
    float X = 0.f, Y = 0.f, Z = 0.f, Material = 0.f;
    float NX = 0.f, NY = 0.f, NZ = 1.f;
    uint8_t R = 0, G = 0, B = 0, A = 255;
};

struct FRgba8
{
    uint8_t R = 0, G = 0, B = 0, A = 255;
};

// A placed frame: origin and three axes (unit, or scaled for a stretched part).
struct FFrame3
{
    FVector Origin;
    FVector X{1.f, 0.f, 0.f}, Y{0.f, 1.f, 0.f}, Z{0.f, 0.f, 1.f};

    FVector At(const FVector& Local) const { return Origin + X * Local.X + Y * Local.Y + Z * Local.Z; }
    FVector Dir(const FVector& Local) const { return X * Local.X + Y * Local.Y + Z * Local.Z; }
    FFrame3 Moved(const FVector& Local) const
    {
        FFrame3 F = *this;
        F.Origin = At(Local);
        return F;
    }
    // Turned about one of its own axes by degrees (0: X, 1: Y, 2: Z).
    FFrame3 Turned(int Axis, float Degrees) const;
};

struct FWorldCamera
{
    FVector Eye;
    FVector Forward{1.f, 0.f, 0.f}, Right{0.f, 1.f, 0.f}, Up{0.f, 0.f, 1.f};
    float FieldOfView = 90.f; // horizontal, degrees
    int Width = 1280, Height = 720;
    float FogStart = 2500.f, FogEnd = 9000.f;

    // Screen pixel of a world point; false behind the camera.
    bool Project(const FVector& P, float& OutX, float& OutY, float& OutDepth) const;
    float Focal() const; // pixels per unit at depth 1
    // Whether any of a ball can show in the picture (it is not wholly behind, beside, above or
    // below the view).
    bool Sees(const FVector& Centre, float Radius) const;
    // How far ahead of the camera a point lies.
    float DepthOf(const FVector& P) const { return FVector::Dot(P - Eye, Forward); }
};

struct FWorldBatch
{
    std::vector<FVertex3> Opaque;
    std::vector<FVertex3> Shadows;
    std::vector<FVertex3> Translucent;
    // Translucent solids that hide what is behind them (faded bodies), added nearest first.
    std::vector<FVertex3> Ghosts;
    FRgba8 Sky{34, 38, 50, 255};
    // When set, the faces of boxes turned away from this point are left out: a box is closed, so
    // they never show, and the driver is spared transforming them.
    std::optional<FVector> CullFrom;

    // A box of half sizes Extent around the frame's origin.
    void Box(std::vector<FVertex3>& To, const FFrame3& Frame, const FVector& Extent, FRgba8 Colour,
             EMaterial Material = EMaterial::Lit);
    // A prism of Sides around the frame's Z axis, from Z 0 to Height.
    void Prism(std::vector<FVertex3>& To, const FFrame3& Frame, float Radius, float Height, int Sides,
               FRgba8 Colour, EMaterial Material = EMaterial::Lit);
    // A soft dark disc lying at Centre, darkest in the middle: one square whose corners carry their
    // place across the disc, the fall-off worked out where it is drawn.
    void Blob(const FVector& Centre, float Radius, float Darkness);
    // A flat ring on the ground, Glow material.
    void Ring(std::vector<FVertex3>& To, const FVector& Centre, float Inner, float Outer, FRgba8 Colour);
    void Clear();
};
