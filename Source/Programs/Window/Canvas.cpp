#include "Window/Canvas.h"

#include <cmath>

namespace
{
constexpr int CircleSegments = 24;

std::vector<FPoint2> CirclePoints(FPoint2 C, float R)
{
    std::vector<FPoint2> P;
    P.reserve(CircleSegments);
    for (int I = 0; I < CircleSegments; ++I)
    {
        const float A = 6.2831853f * static_cast<float>(I) / CircleSegments;
        P.push_back({C.X + R * std::cos(A), C.Y + R * std::sin(A)});
    }
    return P;
}
} // namespace

void FCanvas::Clear(FRgba C)
{
    SDL_SetRenderDrawColor(Renderer, C.R, C.G, C.B, C.A);
    SDL_RenderClear(Renderer);
}

void FCanvas::FillPolygon(const std::vector<FPoint2>& Points, FRgba C)
{
    if (Points.size() < 3)
    {
        return;
    }
    Vertices.clear();
    Indices.clear();
    const SDL_Color Colour{C.R, C.G, C.B, C.A};
    for (const FPoint2& P : Points)
    {
        Vertices.push_back({{P.X, P.Y}, Colour, {0.f, 0.f}});
    }
    for (int I = 1; I + 1 < static_cast<int>(Points.size()); ++I)
    {
        Indices.insert(Indices.end(), {0, I, I + 1});
    }
    SDL_SetRenderDrawBlendMode(Renderer, C.A == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(Renderer, nullptr, Vertices.data(), static_cast<int>(Vertices.size()), Indices.data(),
                       static_cast<int>(Indices.size()));
}

void FCanvas::OutlinePolygon(const std::vector<FPoint2>& Points, FRgba C)
{
    for (size_t I = 0; I < Points.size(); ++I)
    {
        Line(Points[I], Points[(I + 1) % Points.size()], C);
    }
}

void FCanvas::FillCircle(FPoint2 Centre, float Radius, FRgba C)
{
    FillPolygon(CirclePoints(Centre, Radius), C);
}

void FCanvas::OutlineCircle(FPoint2 Centre, float Radius, FRgba C)
{
    OutlinePolygon(CirclePoints(Centre, Radius), C);
}

void FCanvas::Line(FPoint2 A, FPoint2 B, FRgba C)
{
    SDL_SetRenderDrawBlendMode(Renderer, C.A == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(Renderer, C.R, C.G, C.B, C.A);
    SDL_RenderDrawLineF(Renderer, A.X, A.Y, B.X, B.Y);
}
