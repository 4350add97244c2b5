// Flat drawing on an SDL renderer: filled polygons (as triangle fans through SDL_RenderGeometry),
// circles, lines and outlines, in screen pixels.
#pragma once
#include <SDL.h>

#include <vector>

struct FPoint2
{
    float X = 0.f;
    float Y = 0.f;
};

struct FRgba
{
    Uint8 R = 0, G = 0, B = 0, A = 255;
};

class FCanvas
{
public:
    FCanvas(SDL_Renderer* InRenderer, int InWidth, int InHeight)
        : Renderer(InRenderer), Width(InWidth), Height(InHeight)
    {
    }

    SDL_Renderer* GetRenderer() const { return Renderer; }
    int GetWidth() const { return Width; }
    int GetHeight() const { return Height; }

    void Clear(FRgba Colour);
    // A convex polygon, filled.
    void FillPolygon(const std::vector<FPoint2>& Points, FRgba Colour);
    void OutlinePolygon(const std::vector<FPoint2>& Points, FRgba Colour);
    void FillCircle(FPoint2 Centre, float Radius, FRgba Colour);
    void OutlineCircle(FPoint2 Centre, float Radius, FRgba Colour);
    void Line(FPoint2 A, FPoint2 B, FRgba Colour);

private:
    SDL_Renderer* Renderer;
    int Width;
    int Height;
    std::vector<SDL_Vertex> Vertices;
    std::vector<int> Indices;
};
