/*
 * Draws a frame snapshot either as a 3D world or as a flat map, and finds which actor lies under a
 * point of that map. DrawScene chooses the way: the 3D one fills a world batch and hands it to the
 * canvas's renderer, the flat one paints layer by layer through FTopDown. Later layers cover
 * earlier ones, so the order of the calls decides what stays visible. TopDownViewOf is shared by
 * drawing and picking, which makes a click land on what was painted as long as both get the same
 * options and size. Texts are returned as labels and not drawn here.
 */
#include "Window/Scene.h"

#include "Window/Palette.h"

#include <algorithm>
#include <cmath>

namespace
{
FRgba Rgba(FRgb C, uint8_t A = 255)
{
    return {C.R, C.G, C.B, A};
}

// Brightens or darkens the colour and leaves its alpha alone. The clamp comes before the cast
// because a float beyond 255 has no defined value as a byte: 200 * 1.3 = 260 becomes 255.
FRgba Scaled(FRgba C, float K)
{
    const auto S = [K](uint8_t V)
    { return static_cast<uint8_t>(std::clamp(static_cast<float>(V) * K, 0.f, 255.f)); };
    return {S(C.R), S(C.G), S(C.B), C.A};
}

// A dead doctor's body fades out over its last seconds before removal.
uint8_t ActorAlpha(const FSnapActor& A)
{
    if (!A.Doctor || A.Doctor->State != EDoctorState::Dead)
    {
        return 255;
    }
    constexpr float FadeSeconds = 3.f;
    // A time of zero or less counts as the full three seconds, so such a body does not fade. Alpha
    // runs from 200 at three seconds or more, through 120 at 1.5, towards 40 at the end.
    const float Left = A.Doctor->RemovedIn > 0.f ? std::min(A.Doctor->RemovedIn, FadeSeconds) : FadeSeconds;
    return static_cast<uint8_t>(40.f + 160.f * Left / FadeSeconds);
}

// The player's colour depends on the form and a doctor's on its state; the last line serves an
// actor that is neither.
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
    // The corners run round the edge, as the polygon calls need; swapping two of them would cross
    // the outline over itself.
    return {C + F + Rt, C + F - Rt, C - F - Rt, C - F + Rt};
}

// The highest point of a shape, used both to order the pieces and to shade them. Anything but a
// box is measured by HalfHeight.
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
        // The level is const, so pointers to its pieces are sorted instead of the pieces
        // themselves.
        std::vector<const FSnapLevel::FPiece*> Pieces;
        for (const auto& P : Level.Geometry)
        {
            Pieces.push_back(&P);
        }
        // Lower tops first, so that what stands higher is drawn over what it stands on.
        std::stable_sort(Pieces.begin(), Pieces.end(),
                         [](const auto* A, const auto* B) { return TopOf(A->Shape) < TopOf(B->Shape); });
        // The stable sort keeps pieces with equal tops in the level's own order, so overlapping
        // ones do not swap places between frames.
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
        // Gates come after all the geometry, so no floor or wall paints over their rings.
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
            // The holder list may be shorter than the slot list, and a slot past its end counts as
            // free. The index is checked for being negative before it is cast, as -1 would turn
            // into a huge unsigned number.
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
                // The dot is three pixels at any zoom, unlike the world-sized marks that are
                // multiplied by View.Scale.
                Canvas.FillCircle(To, 3.f, Rgba(Palette::Path, 220));
                From = To;
            }
        }
    }

    // A pickup not yet collected: a diamond of its kind's colour.
    void Pickup(const FSnapActor& A) const
    {
        const FPoint2 C = At(A.Location);
        // At least four pixels from centre to tip, so a pickup can still be found when zoomed far
        // out: at scale 0.1 the 35 units would be only 3.5 pixels.
        const float R = std::max(4.f, 35.f * View.Scale);
        const std::vector<FPoint2> Diamond = {{C.X, C.Y - R}, {C.X + R, C.Y}, {C.X, C.Y + R}, {C.X - R, C.Y}};
        const FRgba Colour = Rgba(A.Pickup->bEnergy ? Palette::EnergyPickup : Palette::HealthPickup);
        Canvas.FillPolygon(Diamond, Colour);
        Canvas.OutlinePolygon(Diamond, Scaled(Colour, 0.6f));
    }

    // Callers may pass any actor: pickups are dealt with first and return even when inactive, then
    // texts, shapeless actors and those that are neither player nor doctor are dropped. Pickup
    // relies on this check before it reads A.Pickup.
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
        // The tip is computed in the world and then projected, so the mark turns along with the
        // view.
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
            // K goes from 0 for a new effect to 1 at EffectMarkerSeconds. Halfway the ring has
            // grown from 20 to 50 units and an orange one has alpha 115; an older effect is held
            // at 1, where alpha is 0.
            const float K = static_cast<float>(std::clamp(E.Age / EffectMarkerSeconds, 0.0, 1.0));
            const FRgba Colour = E.Effect.bSound ? FRgba{220, 220, 255, static_cast<uint8_t>(200 * (1.f - K))}
                                                 : FRgba{255, 170, 60, static_cast<uint8_t>(230 * (1.f - K))};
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
            // A text with no lifetime stays solid and the division is skipped. With Life 2 and Age
            // 0.5 the fade is 0.75, giving alpha 191.
            const float Fade =
                A.Text->Life > 0.f ? std::clamp(1.f - A.Text->Age / A.Text->Life, 0.f, 1.f) : 1.f;
            FPoint2 P = At(A.Location);
            // Height shows as a rise up the screen.
            P.Y -= std::max(0.f, A.Location.Z) * View.Scale * 0.5f;
            const FColor C = A.Text->Colour;
            Out.push_back({P, A.Text->Value, {C.R, C.G, C.B, static_cast<uint8_t>(255.f * Fade)}});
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
    // The player comes first, then the first piece of the level facing north. With neither, the
    // view keeps its default centre and turn.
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
                              const std::vector<FRecentEffect>& Effects, const FSceneOptions& Options,
                              const FPoseHistory* Poses)
{
    Canvas.Clear(Rgba(Palette::Background));
    std::vector<FLabel> Labels;
    // Perspective needs a camera in the snapshot; a frame without one falls through to the map
    // even when perspective was asked for.
    if (Options.bPerspective && Frame.Camera)
    {
        const FWorldCamera Camera = WorldCameraOf(*Frame.Camera, Canvas.GetWidth(), Canvas.GetHeight());
        // Each thread has its own batch. BuildWorld empties it before filling it, so nothing of
        // the last frame remains.
        static thread_local FWorldBatch Batch; // keeps its storage from frame to frame
        BuildWorld(Level, Frame, Effects, Camera, Batch, Poses);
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
        // The player is skipped here because it is drawn on its own below.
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
        // Small actors get a generous target: the radius counts as at least 30 units and the
        // result as at least 8 pixels. At scale 0.1 a radius of 34 gives 3.4, raised to 8.
        const float Reach = std::max(8.f, std::max(A.Shape.Radius, 30.f) * View.Scale);
        // The nearest centre wins among overlapping actors, and on an exact tie the earlier index
        // stays. The result is an index into Frame.Actors, good for this snapshot only.
        if (D <= Reach && D < BestDistance)
        {
            Best = static_cast<int>(I);
            BestDistance = D;
        }
    }
    return Best;
}
