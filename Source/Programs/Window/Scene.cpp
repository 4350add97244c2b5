#include "Window/Scene.h"

#include "Window/Figure.h"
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
// The game's camera

FRgba8 Rgba8(FRgb C, uint8_t A = 255)
{
    return {C.R, C.G, C.B, A};
}

FFrame3 YawFrame(const FVector& Origin, float YawDegrees)
{
    const float A = YawDegrees * FMath::Pi / 180.f;
    FFrame3 F;
    F.Origin = Origin;
    F.X = FVector(std::cos(A), std::sin(A), 0.f);
    F.Y = FVector(-std::sin(A), std::cos(A), 0.f);
    return F;
}

// Whether the segment from A to B passes through the box (in the box's own frame, slab by slab).
bool SegmentCrossesBox(const FVector& A, const FVector& B, const FSnapShape& Box, float Margin)
{
    const FFrame3 F = YawFrame(Box.Center, Box.Yaw);
    const auto Local = [&F](const FVector& P)
    {
        const FVector D = P - F.Origin;
        return FVector(FVector::Dot(D, F.X), FVector::Dot(D, F.Y), D.Z);
    };
    const FVector La = Local(A), Lb = Local(B);
    float T0 = 0.f, T1 = 1.f;
    for (int Axis = 0; Axis < 3; ++Axis)
    {
        const float E = Box.Extent[Axis] + Margin;
        const float From = La[Axis], Delta = Lb[Axis] - La[Axis];
        if (std::abs(Delta) < 1e-6f)
        {
            if (std::abs(From) > E)
            {
                return false;
            }
            continue;
        }
        float Near = (-E - From) / Delta, Far = (E - From) / Delta;
        if (Near > Far)
        {
            std::swap(Near, Far);
        }
        T0 = std::max(T0, Near);
        T1 = std::min(T1, Far);
        if (T0 > T1)
        {
            return false;
        }
    }
    return true;
}

// Whether a standing capsule comes within its radius of the segment from A to B, short of B.
bool SegmentNearCapsule(const FVector& A, const FVector& B, const FSnapShape& Capsule, float Margin)
{
    const FVector D = B - A;
    const float L2 = FVector::Dot(D, D);
    if (L2 < 1e-6f)
    {
        return false;
    }
    // The nearest approach of the segment to the capsule's axis, sampled finely enough for bodies.
    constexpr int Steps = 24;
    for (int I = 0; I < Steps; ++I)
    {
        const FVector P = A + D * (static_cast<float>(I) / Steps);
        const float Dz =
            std::max(0.f, std::abs(P.Z - Capsule.Center.Z) - (Capsule.HalfHeight - Capsule.Radius));
        const float Dxy = std::hypot(P.X - Capsule.Center.X, P.Y - Capsule.Center.Y);
        if (std::hypot(Dxy, Dz) < Capsule.Radius + Margin)
        {
            return true;
        }
    }
    return false;
}

// The top of the highest static box under a point, no higher than the point itself.
float GroundBelow(const FSnapLevel& Level, const FVector& P)
{
    float Best = -1e30f;
    for (const auto& Piece : Level.Geometry)
    {
        const FSnapShape& S = Piece.Shape;
        if (S.Kind != FSnapShape::EKind::Box)
        {
            continue;
        }
        const FFrame3 F = YawFrame(S.Center, S.Yaw);
        const FVector D = P - F.Origin;
        if (std::abs(FVector::Dot(D, F.X)) <= S.Extent.X && std::abs(FVector::Dot(D, F.Y)) <= S.Extent.Y)
        {
            const float Top = TopOf(S);
            if (Top <= P.Z + 10.f && Top > Best)
            {
                Best = Top;
            }
        }
    }
    return Best;
}

// A soft shadow under a body, smaller and fainter the higher it is off the ground.
void AddShadow(const FSnapLevel& Level, const FVector& Feet, float Radius, FWorldBatch& Batch)
{
    const float Ground = GroundBelow(Level, Feet);
    if (Ground < -1e29f)
    {
        return;
    }
    const float Height = std::max(0.f, Feet.Z - Ground);
    const float K = std::clamp(1.f - Height / 700.f, 0.25f, 1.f);
    Batch.Blob(FVector(Feet.X, Feet.Y, Ground + 0.5f), Radius * (0.8f + 0.6f * K), 0.62f * K);
}

bool IsCharacter(const FSnapActor& A)
{
    return (A.Player || A.Doctor) && !A.Text && A.Shape.Kind != FSnapShape::EKind::None;
}

// The special offensive's reach while its pulses run: a glowing column and a ring on the ground.
void AddSpecialArea(const FSnapLevel& Level, const FSnapActor& Player, double Time, FWorldBatch& Batch)
{
    const FSnapPlayer& P = *Player.Player;
    const bool bOffensive = Player.Flags && std::find(Player.Flags->begin(), Player.Flags->end(),
                                                      "bIsDoingSpecialOffensive") != Player.Flags->end();
    const bool bPulse = P.Hitbox && P.HitboxKind == EAttackKind::SpecialOffensive;
    if (!bOffensive && !bPulse)
    {
        return;
    }
    const FRgb C = Palette::AttackColour(EAttackKind::SpecialOffensive);
    const float Reach = bPulse ? std::max(P.Hitbox->Extent.X, P.Hitbox->Extent.Y) : 320.f;
    const float Beat = 0.5f + 0.5f * static_cast<float>(std::sin(Time * 40.0));
    const float Ground = GroundBelow(Level, Player.Location);
    const FVector Foot(Player.Location.X, Player.Location.Y,
                       Ground > -1e29f ? Ground + 1.f : Player.Location.Z - Player.Shape.HalfHeight);
    Batch.Ring(Batch.Translucent, Foot, Reach * 0.92f, Reach, Rgba8(C, bPulse ? 220 : 120));
    if (bPulse)
    {
        FFrame3 Column = YawFrame(P.Hitbox->Center, P.Hitbox->Yaw);
        Batch.Box(Batch.Translucent, Column, P.Hitbox->Extent, Rgba8(C, static_cast<uint8_t>(50 + 60 * Beat)),
                  EMaterial::Glow);
    }
}

void AddEffects(const std::vector<FRecentEffect>& Effects, FWorldBatch& Batch)
{
    for (const FRecentEffect& E : Effects)
    {
        if (E.Effect.bSound)
        {
            continue;
        }
        const float K = static_cast<float>(std::clamp(E.Age / EffectMarkerSeconds, 0.0, 1.0));
        const float R = 30.f + 120.f * K;
        Batch.Ring(Batch.Translucent, E.Effect.Location, R * 0.8f, R,
                   {255, 170, 60, static_cast<uint8_t>(220.f * (1.f - K))});
    }
}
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

FWorldCamera WorldCameraOf(const FSnapCamera& Camera, int Width, int Height)
{
    FWorldCamera C;
    C.Eye = Camera.Location;
    C.Forward = Camera.Rotation.GetForwardVector();
    C.Right = Camera.Rotation.GetRightVector();
    C.Up = Camera.Rotation.GetUpVector();
    C.FieldOfView = Camera.FieldOfView;
    C.Width = Width;
    C.Height = Height;
    return C;
}

void BuildWorld(const FSnapLevel& Level, const FFrameSnapshot& Frame,
                const std::vector<FRecentEffect>& Effects, const FWorldCamera& Camera, FWorldBatch& Batch)
{
    Batch.Clear();
    const FSnapActor* Player = Frame.PlayerActor();
    // What stands between the camera and the player is cut away: drawn faint, so the player shows.
    const FVector Eye = Camera.Eye;
    const auto Hides = [&](const FSnapActor* Target, const auto& Test)
    {
        if (!Target)
        {
            return false;
        }
        const float Half = Target->Shape.Kind == FSnapShape::EKind::Capsule ? Target->Shape.HalfHeight : 50.f;
        for (const float Up : {-0.6f, 0.f, 0.8f})
        {
            if (Test(Target->Location + FVector(0.f, 0.f, Up * Half)))
            {
                return true;
            }
        }
        return false;
    };
    for (const auto& Piece : Level.Geometry)
    {
        const FSnapShape& S = Piece.Shape;
        const bool bBetween =
            S.Kind == FSnapShape::EKind::Box &&
            Hides(Player, [&](const FVector& To) { return SegmentCrossesBox(Eye, To, S, 0.f); });
        const FRgba8 Shade = Rgba8(Palette::GeometryShade(TopOf(S)), bBetween ? 70 : 255);
        if (S.Kind == FSnapShape::EKind::Box)
        {
            Batch.Box(bBetween ? Batch.Translucent : Batch.Opaque, YawFrame(S.Center, S.Yaw), S.Extent, Shade,
                      EMaterial::Gridded);
        }
        else if (S.Kind != FSnapShape::EKind::None)
        {
            const float Half = S.Kind == FSnapShape::EKind::Capsule ? S.HalfHeight : S.Radius;
            Batch.Prism(Batch.Opaque, YawFrame(S.Center - FVector(0.f, 0.f, Half), S.Yaw), S.Radius,
                        2.f * Half, 12, Shade, EMaterial::Gridded);
        }
    }
    for (const FSnapActor& A : Frame.Actors)
    {
        if (IsCharacter(A))
        {
            const bool bFaded = &A != Player && Hides(Player, [&](const FVector& To)
                                                      { return SegmentNearCapsule(Eye, To, A.Shape, 10.f); });
            AddFigure(A, PoseOf(A, Frame.Time), LookOf(A), bFaded, Batch);
            const float Half = A.Shape.Kind == FSnapShape::EKind::Capsule ? A.Shape.HalfHeight : 0.f;
            AddShadow(Level, A.Location - FVector(0.f, 0.f, Half), std::max(A.Shape.Radius, 30.f), Batch);
        }
        else if (A.Pickup && A.Pickup->bActive)
        {
            // A turning gem over its own shadow.
            FFrame3 Gem = YawFrame(A.Location, static_cast<float>(std::fmod(Frame.Time * 90.0, 360.0)));
            Gem = Gem.Turned(0, 45.f).Turned(1, 35.f);
            const FRgb C = A.Pickup->bEnergy ? Palette::EnergyPickup : Palette::HealthPickup;
            Batch.Box(Batch.Opaque, Gem, FVector(22.f, 22.f, 22.f), Rgba8(C));
            AddShadow(Level, A.Location, 30.f, Batch);
        }
    }
    if (Player && Player->Player)
    {
        AddSpecialArea(Level, *Player, Frame.Time, Batch);
    }
    AddEffects(Effects, Batch);
}

std::vector<FLabel> WorldLabels(const FFrameSnapshot& Frame, const FWorldCamera& Camera)
{
    std::vector<FLabel> Labels;
    for (const FSnapActor& A : Frame.Actors)
    {
        float X = 0.f, Y = 0.f, Depth = 0.f;
        if (!A.Text || !Camera.Project(A.Location, X, Y, Depth))
        {
            continue;
        }
        const FColor Colour = A.Text->Colour;
        const float Fade = A.Text->Life > 0.f ? std::clamp(1.f - A.Text->Age / A.Text->Life, 0.f, 1.f) : 1.f;
        // A number about 45 cm tall where it floats, never too small to read nor so large it
        // covers the fight; held inside the picture when it rises past its top.
        const float Size = std::clamp(45.f * Camera.Focal() / Depth, 18.f, 42.f);
        Y = std::clamp(Y, Size, static_cast<float>(Camera.Height) - Size);
        X = std::clamp(X, Size, static_cast<float>(Camera.Width) - Size);
        Labels.push_back(
            {{X, Y}, A.Text->Value, {Colour.R, Colour.G, Colour.B, static_cast<Uint8>(255.f * Fade)}, Size});
    }
    return Labels;
}

std::vector<FLabel> DrawScene(FCanvas& Canvas, const FSnapLevel& Level, const FFrameSnapshot& Frame,
                              const std::vector<FRecentEffect>& Effects, const FSceneOptions& Options)
{
    Canvas.Clear(Rgba(Palette::Background));
    std::vector<FLabel> Labels;
    if (Options.bPerspective && Frame.Camera)
    {
        const FWorldCamera Camera = WorldCameraOf(*Frame.Camera, Canvas.GetWidth(), Canvas.GetHeight());
        static thread_local FWorldBatch Batch; // keeps its storage from frame to frame
        BuildWorld(Level, Frame, Effects, Camera, Batch);
        Canvas.GetRenderer().DrawWorld(Batch, Camera);
        return WorldLabels(Frame, Camera);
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
