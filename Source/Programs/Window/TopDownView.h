// The tactical view's mapping from the world to the screen: centred on a point, turned so that a
// chosen yaw points up the screen, at a number of pixels per world unit.
#pragma once
#include "Core/Math.h"

#include <algorithm>
#include <cmath>

struct FTopDownView
{
    FVector Centre;
    float UpYaw = 0.f; // the world yaw that points up the screen
    float Scale = 1.f; // pixels per centimetre
    int Width = 1280;
    int Height = 720;

    // At zoom 1 the screen's shorter side spans 24 metres.
    static float ScaleFor(int Width, int Height, float Zoom)
    {
        return Zoom * static_cast<float>(std::min(Width, Height)) / 2400.f;
    }

    void ToScreen(const FVector& P, float& OutX, float& OutY) const
    {
        const float A = UpYaw * FMath::Pi / 180.f;
        const float Dx = P.X - Centre.X, Dy = P.Y - Centre.Y;
        const float Forward = Dx * std::cos(A) + Dy * std::sin(A);
        const float Right = -Dx * std::sin(A) + Dy * std::cos(A);
        OutX = static_cast<float>(Width) * 0.5f + Right * Scale;
        OutY = static_cast<float>(Height) * 0.5f - Forward * Scale;
    }

    FVector ToWorld(float X, float Y, float Z) const
    {
        const float A = UpYaw * FMath::Pi / 180.f;
        const float Right = (X - static_cast<float>(Width) * 0.5f) / Scale;
        const float Forward = (static_cast<float>(Height) * 0.5f - Y) / Scale;
        return FVector(Centre.X + Forward * std::cos(A) - Right * std::sin(A),
                       Centre.Y + Forward * std::sin(A) + Right * std::cos(A), Z);
    }
};
