/*
 * Brings shapes down to triangles: a circle becomes a 24-cornered polygon, an outline a line per
 * edge, a line a thin quad, and FillPolygon cuts what reaches it into triangles for the renderer.
 * Vertices is shared scratch space, refilled per polygon to reuse its memory.
 */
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

FVertex2 Vertex(FPoint2 P, FRgba C)
{
    return {P.X, P.Y, C.R, C.G, C.B, C.A};
}
} // namespace

void FCanvas::Clear(FRgba C)
{
    Renderer.Clear(C.R, C.G, C.B);
}

void FCanvas::FillPolygon(const std::vector<FPoint2>& Points, FRgba C)
{
    if (Points.size() < 3)
    {
        return;
    }
    Vertices.clear();
    // A fan around the first point: n points give n - 2 triangles, so a quad 0 1 2 3 becomes 0 1 2
    // and 0 2 3.
    for (size_t I = 1; I + 1 < Points.size(); ++I)
    {
        Vertices.push_back(Vertex(Points[0], C));
        Vertices.push_back(Vertex(Points[I], C));
        Vertices.push_back(Vertex(Points[I + 1], C));
    }
    Renderer.AddTriangles2D(Vertices.data(), Vertices.size());
}

void FCanvas::OutlinePolygon(const std::vector<FPoint2>& Points, FRgba C)
{
    for (size_t I = 0; I < Points.size(); ++I)
    {
        // The modulo closes the shape: with 4 points the last edge runs from 3 to 0.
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

void FCanvas::Line(FPoint2 A, FPoint2 B, FRgba C, float Thickness)
{
    const float Dx = B.X - A.X, Dy = B.Y - A.Y;
    const float L = std::hypot(Dx, Dy);
    // Written as a negation so that a NaN length is turned away too; zero would divide by zero
    // below.
    if (!(L > 0.f) || !std::isfinite(L))
    {
        return;
    }
    // A quad across the line, centred on it.
    const float Nx = -Dy / L * Thickness * 0.5f, Ny = Dx / L * Thickness * 0.5f;
    FillPolygon({{A.X + Nx, A.Y + Ny}, {B.X + Nx, B.Y + Ny}, {B.X - Nx, B.Y - Ny}, {A.X - Nx, A.Y - Ny}}, C);
}
