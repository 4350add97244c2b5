// Flat drawing in screen pixels on the window's renderer: filled convex polygons, circles, lines
// and outlines. Shapes are batched and drawn in the order given.
#pragma once
#include "Window/Flat.h"
#include "Window/Render/Renderer.h"

#include <vector>

class FCanvas
{
public:
    FCanvas(FGlRenderer& InRenderer, int InWidth, int InHeight)
        : Renderer(InRenderer), Width(InWidth), Height(InHeight)
    {
    }

    FGlRenderer& GetRenderer() const { return Renderer; }
    int GetWidth() const { return Width; }
    int GetHeight() const { return Height; }

    void Clear(FRgba Colour);
    // A convex polygon, filled.
    void FillPolygon(const std::vector<FPoint2>& Points, FRgba Colour);
    void OutlinePolygon(const std::vector<FPoint2>& Points, FRgba Colour);
    void FillCircle(FPoint2 Centre, float Radius, FRgba Colour);
    void OutlineCircle(FPoint2 Centre, float Radius, FRgba Colour);
    // A line one pixel wide (or Thickness).
    void Line(FPoint2 A, FPoint2 B, FRgba Colour, float Thickness = 1.f);

private:
    FGlRenderer& Renderer;
    int Width;
    int Height;
    std::vector<FVertex2> Vertices;
};
