// Screen points and colours of flat drawing.
#pragma once
#include <cstdint>

struct FPoint2
{
    float X = 0.f;
    float Y = 0.f;
};

struct FRgba
{
    uint8_t R = 0, G = 0, B = 0, A = 255;
};
