#include "Window/Scene.h"

#include "Window/Palette.h"

#include <algorithm>
#include <cmath>

namespace
{
FRgba Rgba(FRgb C, Uint8 A = 255)
{
    return {C.R, C.G, C.B, A};
}

FRgba Scaled(FRgba C, float K)
{
    const auto S = [K](Uint8 V)
    { return static_cast<Uint8>(std::clamp(static_cast<float>(V) * K, 0.f, 255.f)); };
    return {S(C.R), S(C.G), S(C.B), C.A};
}

// A dead doctor's body fades out over its last seconds before removal.
Uint8 ActorAlpha(const FSnapActor& A)
{
    if (!A.Doctor || A.Doctor->State != EDoctorState::Dead)
    {
        return 255;
    }
    constexpr float FadeSeconds = 3.f;
    const float Left = A.Doctor->RemovedIn > 0.f ? std::min(A.Doctor->RemovedIn, FadeSeconds) : FadeSeconds;
    return static_cast<Uint8>(40.f + 160.f * Left / FadeSeconds);
}

FRgb ActorColour(const FSnapActor& A)
{
    if (A.Player)
    {
        return A.Player->bLightForm ? Palette::PlayerLight : Palette::PlayerHuman;
    }
    if (A.Doctor)
    {
        return Palette::DoctorColour(A.Doctor->State);
    }
    return {170, 170, 120};
}

// The four corners of a box's footprint, turned by its yaw.
std::vector<FVector> BoxCorners2D(const FSnapShape& S, float Z)
{
    const FRotator R(0.f, S.Yaw, 0.f);
    const FVector F = R.GetForwardVector() * S.Extent.X;
    const FVector Rt = R.GetRightVector() * S.Extent.Y;
    FVector C = S.Center;
    C.Z = Z;
    return {C + F + Rt, C + F - Rt, C - F - Rt, C - F + Rt};
}

float TopOf(const FSnapShape& S)
{
    return S.Center.Z + (S.Kind == FSnapShape::EKind::Box ? S.Extent.Z : S.HalfHeight);
}

// ---------------------------------------------------------------------------------------------
// Top-down

struct FTopDown
{
    FCanvas& Canvas;
    const FTopDownView& View;

    FPoint2 At(const FVector& P) const
    {
        FPoint2 S;
        View.ToScreen(P, S.X, S.Y);
        return S;
    }

    std::vector<FPoint2> Footprint(const FSnapShape& S) const
    {
        std::vector<FPoint2> Out;
        for (const FVector& C : BoxCorners2D(S, S.Center.Z))
        {
            Out.push_back(At(C));
        }
        return Out;
    }

    void Geometry(const FSnapLevel& Level) const
    {
        std::vector<const FSnapLevel::FPiece*> Pieces;
        for (const auto& P : Level.Geometry)
        {
            Pieces.push_back(&P);
        }
        // Lower tops first, so that what stands higher is drawn over what it stands on.
        std::stable_sort(Pieces.begin(), Pieces.end(),
                         [](const auto* A, const auto* B) { return TopOf(A->Shape) < TopOf(B->Shape); });
        for (const auto* P : Pieces)
        {
            const FRgba Shade = Rgba(Palette::GeometryShade(TopOf(P->Shape)));
            if (P->Shape.Kind == FSnapShape::EKind::Box)
            {
                const std::vector<FPoint2> Corners = Footprint(P->Shape);
                Canvas.FillPolygon(Corners, Shade);
                Canvas.OutlinePolygon(Corners, Scaled(Shade, 1.3f));
            }
            else
            {
                Canvas.FillCircle(At(P->Shape.Center), P->Shape.Radius * View.Scale, Shade);
            }
        }
        for (const auto& Gate : Level.Spawns)
        {
            const FPoint2 C = At(Gate.Location);
            Canvas.OutlineCircle(C, 60.f * View.Scale, Rgba(Palette::Gate));
            Canvas.OutlineCircle(C, 45.f * View.Scale, Rgba(Palette::Gate, 160));
        }
    }

    void Slots(const FFrameSnapshot& Frame) const
    {
        for (size_t I = 0; I < Frame.PassiveSlots.size(); ++I)
        {
            const FPoint2 C = At(Frame.PassiveSlots[I]);
            Canvas.OutlineCircle(C, 14.f * View.Scale, Rgba(Palette::Slot, 150));
            const int32 H = I < Frame.SlotHolders.size() ? Frame.SlotHolders[I] : -1;
            if (H >= 0 && static_cast<size_t>(H) < Frame.Actors.size())
            {
                Canvas.Line(C, At(Frame.Actors[H].Location), Rgba(Palette::Slot, 70));
            }
        }
    }

    // Each moving doctor's way ahead (replays written with --debug paths): from where it stands
    // through the points it still walks through, a dot on each.
    void Paths(const FFrameSnapshot& Frame) const
    {
        for (const FSnapActor& A : Frame.Actors)
        {
            FPoint2 From = At(A.Location);
            for (const FVector& P : A.Path)
            {
                const FPoint2 To = At(P);
                Canvas.Line(From, To, Rgba(Palette::Path, 200));
                Canvas.FillCircle(To, 3.f, Rgba(Palette::Path, 220));
                From = To;
            }
        }
    }

    // A pickup not yet collected: a diamond of its kind's colour.
    void Pickup(const FSnapActor& A) const
    {
        const FPoint2 C = At(A.Location);
        const float R = std::max(4.f, 35.f * View.Scale);
        const std::vector<FPoint2> Diamond = {{C.X, C.Y - R}, {C.X + R, C.Y}, {C.X, C.Y + R}, {C.X - R, C.Y}};
        const FRgba Colour = Rgba(A.Pickup->bEnergy ? Palette::EnergyPickup : Palette::HealthPickup);
        Canvas.FillPolygon(Diamond, Colour);
        Canvas.OutlinePolygon(Diamond, Scaled(Colour, 0.6f));
    }

    void Actor(const FSnapActor& A) const
    {
        if (A.Pickup)
        {
            if (A.Pickup->bActive)
            {
                Pickup(A);
            }
            return;
        }
        if (A.Text || A.Shape.Kind == FSnapShape::EKind::None || (!A.Player && !A.Doctor))
        {
            return;
        }
        const FPoint2 C = At(A.Location);
        const float R = std::max(3.f, A.Shape.Radius * View.Scale);
        const FRgba Colour = Rgba(ActorColour(A), ActorAlpha(A));
        Canvas.FillCircle(C, R, Colour);
        Canvas.OutlineCircle(C, R, Scaled(Colour, 0.6f));
        if (A.Player && A.Player->bLightForm)
        {
            Canvas.OutlineCircle(C, R * 1.5f, Rgba(Palette::PlayerLight, 200));
        }
        // The facing mark: from the centre to the rim, along the actor's yaw.
        const FVector Tip =
            A.Location + FRotator(0.f, A.Yaw, 0.f).GetForwardVector() * (A.Shape.Radius * 1.4f);
        Canvas.Line(C, At(Tip), Rgba(Palette::Facing));
        if (A.Player && A.Player->Hitbox)
        {
            Canvas.OutlinePolygon(Footprint(*A.Player->Hitbox),
                                  Rgba(Palette::AttackColour(A.Player->HitboxKind)));
        }
    }

    void Effects(const std::vector<FRecentEffect>& Effects) const
    {
        for (const FRecentEffect& E : Effects)
        {
            const float K = static_cast<float>(std::clamp(E.Age / EffectMarkerSeconds, 0.0, 1.0));
            const FRgba Colour = E.Effect.bSound ? FRgba{220, 220, 255, static_cast<Uint8>(200 * (1.f - K))}
                                                 : FRgba{255, 170, 60, static_cast<Uint8>(230 * (1.f - K))};
            Canvas.OutlineCircle(At(E.Effect.Location), (20.f + 60.f * K) * View.Scale, Colour);
        }
    }

    void Texts(const FFrameSnapshot& Frame, std::vector<FLabel>& Out) const
    {
        for (const FSnapActor& A : Frame.Actors)
        {
            if (!A.Text)
            {
                continue;
            }
            const float Fade =
                A.Text->Life > 0.f ? std::clamp(1.f - A.Text->Age / A.Text->Life, 0.f, 1.f) : 1.f;
            FPoint2 P = At(A.Location);
            // Height shows as a rise up the screen.
            P.Y -= std::max(0.f, A.Location.Z) * View.Scale * 0.5f;
            const FColor C = A.Text->Colour;
            Out.push_back({P, A.Text->Value, {C.R, C.G, C.B, static_cast<Uint8>(255.f * Fade)}});
        }
    }
};

// ---------------------------------------------------------------------------------------------
// Perspective

struct FFace
{
    std::vector<FVector> Points; // world space
    FRgba Colour;
};

struct FPerspective
{
    FCanvas& Canvas;
    FVector Eye;
    FVector Forward, Right, Up;
    float Focal = 1.f;
    static constexpr float Near = 5.f;

    FPerspective(FCanvas& InCanvas, const FSnapCamera& Camera) : Canvas(InCanvas), Eye(Camera.Location)
    {
        Forward = Camera.Rotation.GetForwardVector();
        Right = Camera.Rotation.GetRightVector();
        Up = Camera.Rotation.GetUpVector();
        const float Fov = std::clamp(Camera.FieldOfView, 10.f, 170.f) * FMath::Pi / 180.f;
        Focal = static_cast<float>(Canvas.GetWidth()) * 0.5f / std::tan(Fov * 0.5f);
    }

    FVector ToCamera(const FVector& P) const
    {
        const FVector D = P - Eye;
        return FVector(FVector::Dot(D, Forward), FVector::Dot(D, Right), FVector::Dot(D, Up));
    }

    FPoint2 Project(const FVector& C) const
    {
        return {static_cast<float>(Canvas.GetWidth()) * 0.5f + C.Y / C.X * Focal,
                static_cast<float>(Canvas.GetHeight()) * 0.5f - C.Z / C.X * Focal};
    }

    // Keeps the part of a polygon (camera space) where Side(P) >= 0.
    template <class FSide> static std::vector<FVector> Clip(const std::vector<FVector>& In, FSide Side)
    {
        std::vector<FVector> Out;
        for (size_t I = 0; I < In.size(); ++I)
        {
            const FVector& A = In[I];
            const FVector& B = In[(I + 1) % In.size()];
            const float Da = Side(A), Db = Side(B);
            if (Da >= 0.f)
            {
                Out.push_back(A);
            }
            if ((Da >= 0.f) != (Db >= 0.f))
            {
                Out.push_back(A + (B - A) * (Da / (Da - Db)));
            }
        }
        return Out;
    }

    // Clips a face to the near plane and to a little more than the view (the software rasteriser
    // is not given points far off the screen) and fills what is left.
    void Fill(const FFace& Face) const
    {
        std::vector<FVector> Poly;
        for (const FVector& P : Face.Points)
        {
            Poly.push_back(ToCamera(P));
        }
        const float Kx = 1.25f * static_cast<float>(Canvas.GetWidth()) * 0.5f / Focal;
        const float Ky = 1.25f * static_cast<float>(Canvas.GetHeight()) * 0.5f / Focal;
        Poly = Clip(Poly, [](const FVector& P) { return P.X - Near; });
        Poly = Clip(Poly, [Kx](const FVector& P) { return P.X * Kx - P.Y; });
        Poly = Clip(Poly, [Kx](const FVector& P) { return P.X * Kx + P.Y; });
        Poly = Clip(Poly, [Ky](const FVector& P) { return P.X * Ky - P.Z; });
        Poly = Clip(Poly, [Ky](const FVector& P) { return P.X * Ky + P.Z; });
        if (Poly.size() < 3)
        {
            return;
        }
        std::vector<FPoint2> Screen;
        for (const FVector& C : Poly)
        {
            Screen.push_back(Project(C));
        }
        Canvas.FillPolygon(Screen, Face.Colour);
    }

    float Depth(const FFace& Face) const
    {
        FVector Sum;
        for (const FVector& P : Face.Points)
        {
            Sum += P;
        }
        return ToCamera(Sum / static_cast<float>(Face.Points.size())).X;
    }

    // Light from above and a little from the side: faces facing up are brightest.
    static FRgba Shade(FRgba Base, const FVector& Normal)
    {
        const FVector Light = FVector(0.3f, 0.5f, 0.81f);
        return Scaled(Base, 0.45f + 0.55f * std::max(0.f, FVector::Dot(Normal, Light)));
    }

    // A box as its six faces, or a capsule as an eight-sided prism.
    void AddSolid(const FSnapShape& S, FRgba Base, std::vector<FFace>& Faces) const
    {
        std::vector<FVector> Bottom, Top;
        if (S.Kind == FSnapShape::EKind::Box)
        {
            Bottom = BoxCorners2D(S, S.Center.Z - S.Extent.Z);
            Top = BoxCorners2D(S, S.Center.Z + S.Extent.Z);
        }
        else if (S.Kind == FSnapShape::EKind::Capsule || S.Kind == FSnapShape::EKind::Sphere)
        {
            const float H = S.Kind == FSnapShape::EKind::Capsule ? S.HalfHeight : S.Radius;
            for (int I = 0; I < 8; ++I)
            {
                const float A = 6.2831853f * static_cast<float>(I) / 8.f;
                const FVector Off(S.Radius * std::cos(A), S.Radius * std::sin(A), 0.f);
                Bottom.push_back(S.Center + Off - FVector(0.f, 0.f, H));
                Top.push_back(S.Center + Off + FVector(0.f, 0.f, H));
            }
        }
        else
        {
            return;
        }
        const size_t N = Bottom.size();
        // Corners run clockwise seen from above, so each side's outward normal is (B - A) x up.
        for (size_t I = 0; I < N; ++I)
        {
            const size_t J = (I + 1) % N;
            FVector Normal = FVector::Cross(FVector(0.f, 0.f, 1.f), Bottom[J] - Bottom[I]);
            Normal = Normal.Size() > 0.f ? Normal / Normal.Size() : Normal;
            if (FVector::Dot(Normal, S.Center - Bottom[I]) > 0.f)
            {
                Normal = -Normal;
            }
            AddFacing({Bottom[I], Bottom[J], Top[J], Top[I]}, Normal, Base, Faces);
        }
        AddFacing(std::move(Top), FVector(0.f, 0.f, 1.f), Base, Faces);
        AddFacing(std::move(Bottom), FVector(0.f, 0.f, -1.f), Base, Faces);
    }

    // A face turned away from the eye is hidden behind its own solid: it is not drawn at all.
    void AddFacing(std::vector<FVector> Points, const FVector& Normal, FRgba Base,
                   std::vector<FFace>& Faces) const
    {
        if (FVector::Dot(Normal, Points.front() - Eye) < 0.f)
        {
            Faces.push_back({std::move(Points), Shade(Base, Normal)});
        }
    }

    void Draw(std::vector<FFace>& Faces) const
    {
        std::vector<std::pair<float, size_t>> Order;
        for (size_t I = 0; I < Faces.size(); ++I)
        {
            Order.push_back({Depth(Faces[I]), I});
        }
        // Farthest first; ties keep their order.
        std::stable_sort(Order.begin(), Order.end(),
                         [](const auto& A, const auto& B) { return A.first > B.first; });
        for (const auto& [D, I] : Order)
        {
            Fill(Faces[I]);
        }
    }
};
} // namespace

FTopDownView TopDownViewOf(const FSnapLevel& Level, const FFrameSnapshot& Frame, const FSceneOptions& Options,
                           int Width, int Height)
{
    FTopDownView View;
    View.Width = Width;
    View.Height = Height;
    View.Scale = FTopDownView::ScaleFor(Width, Height, Options.Zoom);
    if (const FSnapActor* Player = Frame.PlayerActor())
    {
        View.Centre = Player->Location;
        View.UpYaw = Options.bNorthUp ? NorthYaw : Player->Player->ControlYaw;
    }
    else if (!Level.Geometry.empty())
    {
        View.Centre = Level.Geometry.front().Shape.Center;
        View.UpYaw = NorthYaw;
    }
    return View;
}

std::vector<FLabel> DrawScene(FCanvas& Canvas, const FSnapLevel& Level, const FFrameSnapshot& Frame,
                              const std::vector<FRecentEffect>& Effects, const FSceneOptions& Options)
{
    Canvas.Clear(Rgba(Palette::Background));
    std::vector<FLabel> Labels;
    if (Options.bPerspective && Frame.Camera)
    {
        const FPerspective View(Canvas, *Frame.Camera);
        // Static geometry is drawn first: the characters always stand on or inside it.
        std::vector<FFace> Static;
        for (const auto& P : Level.Geometry)
        {
            View.AddSolid(P.Shape, Rgba(Palette::GeometryShade(TopOf(P.Shape))), Static);
        }
        View.Draw(Static);
        std::vector<FFace> Actors;
        for (const FSnapActor& A : Frame.Actors)
        {
            if ((A.Player || A.Doctor) && !A.Text)
            {
                View.AddSolid(A.Shape, Rgba(ActorColour(A), ActorAlpha(A)), Actors);
            }
            else if (A.Pickup && A.Pickup->bActive)
            {
                FSnapShape Gem;
                Gem.Kind = FSnapShape::EKind::Box;
                Gem.Center = A.Location;
                Gem.Yaw = 45.f;
                Gem.Extent = FVector(25.f, 25.f, 25.f);
                View.AddSolid(Gem, Rgba(A.Pickup->bEnergy ? Palette::EnergyPickup : Palette::HealthPickup),
                              Actors);
            }
        }
        View.Draw(Actors);
        for (const FSnapActor& A : Frame.Actors)
        {
            const FVector C = View.ToCamera(A.Location);
            if (A.Text && C.X > FPerspective::Near)
            {
                const FColor Colour = A.Text->Colour;
                const float Fade =
                    A.Text->Life > 0.f ? std::clamp(1.f - A.Text->Age / A.Text->Life, 0.f, 1.f) : 1.f;
                Labels.push_back({View.Project(C),
                                  A.Text->Value,
                                  {Colour.R, Colour.G, Colour.B, static_cast<Uint8>(255.f * Fade)}});
            }
        }
        return Labels;
    }
    const FTopDownView View = TopDownViewOf(Level, Frame, Options, Canvas.GetWidth(), Canvas.GetHeight());
    const FTopDown Draw{Canvas, View};
    Draw.Geometry(Level);
    Draw.Slots(Frame);
    Draw.Paths(Frame);
    for (const FSnapActor& A : Frame.Actors)
    {
        if (!A.Player)
        {
            Draw.Actor(A);
        }
    }
    // The player last, over everything near it.
    if (const FSnapActor* Player = Frame.PlayerActor())
    {
        Draw.Actor(*Player);
    }
    Draw.Effects(Effects);
    Draw.Texts(Frame, Labels);
    return Labels;
}

int PickActor(const FSnapLevel& Level, const FFrameSnapshot& Frame, const FSceneOptions& Options, int Width,
              int Height, float X, float Y)
{
    const FTopDownView View = TopDownViewOf(Level, Frame, Options, Width, Height);
    int Best = -1;
    float BestDistance = 1e30f;
    for (size_t I = 0; I < Frame.Actors.size(); ++I)
    {
        const FSnapActor& A = Frame.Actors[I];
        float Sx = 0.f, Sy = 0.f;
        View.ToScreen(A.Location, Sx, Sy);
        const float D = std::hypot(Sx - X, Sy - Y);
        const float Reach = std::max(8.f, std::max(A.Shape.Radius, 30.f) * View.Scale);
        if (D <= Reach && D < BestDistance)
        {
            Best = static_cast<int>(I);
            BestDistance = D;
        }
    }
    return Best;
}
