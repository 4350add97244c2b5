/*
 * Builds the 3D picture of a snapshot as triangle lists, and the camera and floating labels that
 * go with it. WorldCameraOf comes first, as BuildWorld and WorldLabels both take the camera it
 * makes. BuildWorld empties the batch, sets up a sightline from the eye to the player, then adds
 * characters, pickups, level pieces, the special attack's area and effects. The sightline decides
 * which bodies and boxes are drawn faint because they stand in front of the player. Shadows and
 * ground rings find their height by searching the level's boxes.
 */
#include "Window/SceneWorld.h"

#include "Window/Figure.h"
#include "Window/Palette.h"

#include <algorithm>
#include <cmath>

namespace
{
float TopOf(const FSnapShape& S)
{
    return S.Center.Z + (S.Kind == FSnapShape::EKind::Box ? S.Extent.Z : S.HalfHeight);
}

// ---------------------------------------------------------------------------------------------
// The game's camera

FRgba8 Rgba8(FRgb C, uint8_t A = 255)
{
    return {C.R, C.G, C.B, A};
}

// A level frame turned about the vertical, with Z left at its default of straight up. A yaw of 90
// gives X = (0, 1, 0) and Y = (-1, 0, 0).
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
    // Only turned and shifted, not scaled, so Extent and Margin apply unchanged.
    const auto Local = [&F](const FVector& P)
    {
        const FVector D = P - F.Origin;
        return FVector(FVector::Dot(D, F.X), FVector::Dot(D, F.Y), D.Z);
    };
    const FVector La = Local(A), Lb = Local(B);
    // T0 to T1 is the stretch of the segment still inside every slab tested so far, as fractions
    // from A to B. Starting at 0 and 1 ignores hits beyond the ends, and an end inside the box
    // counts as a crossing.
    float T0 = 0.f, T1 = 1.f;
    for (int Axis = 0; Axis < 3; ++Axis)
    {
        const float E = Box.Extent[Axis] + Margin;
        const float From = La[Axis], Delta = Lb[Axis] - La[Axis];
        // A segment parallel to this slab would divide by almost zero. It is either outside for
        // its whole length, or the slab puts no limit on it.
        if (std::abs(Delta) < 1e-6f)
        {
            if (std::abs(From) > E)
            {
                return false;
            }
            continue;
        }
        // With E = 50, From = -200 and Delta = 400 the segment enters at 0.375 and leaves at
        // 0.625. A negative Delta gives the two in reverse, hence the swap.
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
    // The last sample is at 23/24 of the way, so B itself is never tested. On a 1200 unit segment
    // the samples are 50 units apart.
    for (int I = 0; I < Steps; ++I)
    {
        const FVector P = A + D * (static_cast<float>(I) / Steps);
        // Height beyond the straight part of the capsule, zero alongside it. With HalfHeight 88
        // and Radius 34 the straight part reaches 54 from the centre, so a point 70 above has Dz
        // 16; at 30 sideways its distance is 34.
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
    // Stays at this value when no box lies below. Callers compare with -1e29 to recognise that, so
    // the two numbers belong together.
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
            // The ten units of slack still find a floor that the point has sunk into slightly.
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
    // Feet a little below the floor count as standing on it.
    const float Height = std::max(0.f, Feet.Z - Ground);
    // Fades with height down to a quarter, reached at 525 units. At 350 units K is 0.5, which
    // makes the disc 1.1 times the radius and its darkness 0.31.
    const float K = std::clamp(1.f - Height / 700.f, 0.25f, 1.f);
    // Raised half a unit so the disc does not lie in the same plane as the floor and flicker
    // against it.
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
    // The live hitbox gives the true reach; between pulses there is none to measure, so a fixed
    // 320 stands in.
    const float Reach = bPulse ? std::max(P.Hitbox->Extent.X, P.Hitbox->Extent.Y) : 320.f;
    // Swings between 0 and 1 a little over six times a second, taking the column's alpha from 50
    // to 110. The sine is taken in double, so a long running time does not make it jerky.
    const float Beat = 0.5f + 0.5f * static_cast<float>(std::sin(Time * 40.0));
    const float Ground = GroundBelow(Level, Player.Location);
    // One unit above the ground keeps the ring over the shadows, which lie at half a unit. With no
    // box below, the bottom of the player's shape is used.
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
        // Sounds get no ring in the world; the top-down view does mark them.
        if (E.Effect.bSound)
        {
            continue;
        }
        const float K = static_cast<float>(std::clamp(E.Age / EffectMarkerSeconds, 0.0, 1.0));
        // Grows from 30 to 150 units while the alpha falls from 220 to 0; halfway it is 90 units
        // at alpha 110.
        const float R = 30.f + 120.f * K;
        Batch.Ring(Batch.Translucent, E.Effect.Location, R * 0.8f, R,
                   {255, 170, 60, static_cast<uint8_t>(220.f * (1.f - K))});
    }
}
} // namespace

// The fog distances keep the camera's defaults. Width and Height must be those of the picture
// drawn, since projection and culling depend on them.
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

namespace
{
// What stands between the camera and the player is cut away: drawn faint, so the player shows.
struct FSightline
{
    FVector Eye;
    const FSnapActor* Player = nullptr;
    float PlayerDepth = 0.f;

    // Whether Test holds for a point low, in the middle or high on the player's body.
    template <typename FTest> bool Hides(const FTest& Test) const
    {
        if (!Player)
        {
            return false;
        }
        const float Half = Player->Shape.Kind == FSnapShape::EKind::Capsule ? Player->Shape.HalfHeight : 50.f;
        for (const float Up : {-0.6f, 0.f, 0.8f})
        {
            if (Test(Player->Location + FVector(0.f, 0.f, Up * Half)))
            {
                return true;
            }
        }
        return false;
    }
};

struct FSeen
{
    const FSnapActor* Actor;
    float Depth;
};

// The characters the camera sees, nearest first.
const std::vector<FSeen>& SeenCharacters(const FFrameSnapshot& Frame, const FWorldCamera& Camera)
{
    // The caller gets a reference to this storage, so the result holds until the next call on the
    // same thread, and its pointers only as long as the frame.
    static thread_local std::vector<FSeen> Seen;
    Seen.clear();
    for (const FSnapActor& A : Frame.Actors)
    {
        if (!IsCharacter(A))
        {
            continue;
        }
        const float Half = A.Shape.Kind == FSnapShape::EKind::Capsule ? A.Shape.HalfHeight : 90.f;
        // A raised arm and baton reach well over the capsule; a body falling backward lies beside it.
        if (Camera.Sees(A.Location, 1.6f * Half + A.Shape.Radius))
        {
            Seen.push_back({&A, Camera.DepthOf(A.Location)});
        }
    }
    std::sort(Seen.begin(), Seen.end(), [](const FSeen& L, const FSeen& R) { return L.Depth < R.Depth; });
    return Seen;
}

// Nearest first: what they cover is then never shaded twice, and the floor, drawn after them, is
// spared where they stand.
void AddCharacters(const FSnapLevel& Level, const FFrameSnapshot& Frame, const FWorldCamera& Camera,
                   const FSightline& Sight, FWorldBatch& Batch, const FPoseHistory* Poses)
{
    for (const FSeen& S : SeenCharacters(Frame, Camera))
    {
        const FSnapActor& A = *S.Actor;
        // The player itself never fades. The depth comparison is cheap and rules out bodies
        // clearly behind the player before the sampled test runs.
        const bool bFaded =
            &A != Sight.Player && S.Depth < Sight.PlayerDepth + A.Shape.Radius + 10.f &&
            Sight.Hides([&](const FVector& To) { return SegmentNearCapsule(Sight.Eye, To, A.Shape, 10.f); });
        const float Half = A.Shape.Kind == FSnapShape::EKind::Capsule ? A.Shape.HalfHeight : 0.f;
        // A pose history supplies the pose when there is one; otherwise it is worked out from this
        // frame alone.
        const FFigurePose Pose = Poses ? Poses->Shown(A, Frame) : PoseOf(A, Frame.Time);
        AddFigure(A, Pose, LookOf(A), bFaded, Batch, FigureDetailAt(Camera, A));
        // The shadow is measured from the feet, so a capsule's half height is taken off its
        // centre. Thin bodies still get a disc for a radius of 30.
        AddShadow(Level, A.Location - FVector(0.f, 0.f, Half), std::max(A.Shape.Radius, 30.f), Batch);
    }
}

void AddPickups(const FSnapLevel& Level, const FFrameSnapshot& Frame, const FWorldCamera& Camera,
                FWorldBatch& Batch)
{
    for (const FSnapActor& A : Frame.Actors)
    {
        // The 60 units cover the gem however it is turned: a cube of half size 22 has its corners
        // about 38 from the centre.
        if (A.Pickup && A.Pickup->bActive && Camera.Sees(A.Location, 60.f))
        {
            // A turning gem over its own shadow.
            FFrame3 Gem = YawFrame(A.Location, static_cast<float>(std::fmod(Frame.Time * 90.0, 360.0)));
            // Each tilt is about the gem's own axes as the step before left them, so changing the
            // order changes the pose.
            Gem = Gem.Turned(0, 45.f).Turned(1, 35.f);
            const FRgb C = A.Pickup->bEnergy ? Palette::EnergyPickup : Palette::HealthPickup;
            Batch.Box(Batch.Opaque, Gem, FVector(22.f, 22.f, 22.f), Rgba8(C));
            AddShadow(Level, A.Location, 30.f, Batch);
        }
    }
}

void AddGeometry(const FSnapLevel& Level, const FSightline& Sight, FWorldBatch& Batch)
{
    for (const auto& Piece : Level.Geometry)
    {
        const FSnapShape& S = Piece.Shape;
        // Only boxes are tested, so pillars and other round pieces stay solid even in front of the
        // player.
        const bool bBetween =
            S.Kind == FSnapShape::EKind::Box &&
            Sight.Hides([&](const FVector& To) { return SegmentCrossesBox(Sight.Eye, To, S, 0.f); });
        const FRgba8 Shade = Rgba8(Palette::GeometryShade(TopOf(S)), bBetween ? 70 : 255);
        if (S.Kind == FSnapShape::EKind::Box)
        {
            // The list and the alpha of 70 go together through bBetween: a faint box has to be
            // among the translucent triangles to let the player show.
            Batch.Box(bBetween ? Batch.Translucent : Batch.Opaque, YawFrame(S.Center, S.Yaw), S.Extent, Shade,
                      EMaterial::Gridded);
        }
        else if (S.Kind != FSnapShape::EKind::None)
        {
            const float Half = S.Kind == FSnapShape::EKind::Capsule ? S.HalfHeight : S.Radius;
            // A prism grows upward from its origin, so the base is set half the height below the
            // centre. A shape that is not a capsule uses its radius as that half.
            Batch.Prism(Batch.Opaque, YawFrame(S.Center - FVector(0.f, 0.f, Half), S.Yaw), S.Radius,
                        2.f * Half, 12, Shade, EMaterial::Gridded);
        }
    }
}
} // namespace

void BuildWorld(const FSnapLevel& Level, const FFrameSnapshot& Frame,
                const std::vector<FRecentEffect>& Effects, const FWorldCamera& Camera, FWorldBatch& Batch,
                const FPoseHistory* Poses)
{
    Batch.Clear();
    // Must be the eye the batch is later drawn from: seen from elsewhere, boxes would show gaps
    // where faces were left out. Clear does not reset it, so it is set for each picture.
    Batch.CullFrom = Camera.Eye;
    FSightline Sight;
    Sight.Eye = Camera.Eye;
    Sight.Player = Frame.PlayerActor();
    Sight.PlayerDepth = Sight.Player ? Camera.DepthOf(Sight.Player->Location) : 0.f;
    AddCharacters(Level, Frame, Camera, Sight, Batch, Poses);
    AddPickups(Level, Frame, Camera, Batch);
    AddGeometry(Level, Sight, Batch);
    // The sightline may have no player, and the area needs the Player part as well.
    if (Sight.Player && Sight.Player->Player)
    {
        AddSpecialArea(Level, *Sight.Player, Frame.Time, Batch);
    }
    AddEffects(Effects, Batch);
}

std::vector<FLabel> WorldLabels(const FFrameSnapshot& Frame, const FWorldCamera& Camera)
{
    std::vector<FLabel> Labels;
    for (const FSnapActor& A : Frame.Actors)
    {
        float X = 0.f, Y = 0.f, Depth = 0.f;
        // Project fails closer than one unit ahead, which also keeps the division by Depth below
        // from blowing up.
        if (!A.Text || !Camera.Project(A.Location, X, Y, Depth))
        {
            continue;
        }
        const FColor Colour = A.Text->Colour;
        const float Fade = A.Text->Life > 0.f ? std::clamp(1.f - A.Text->Age / A.Text->Life, 0.f, 1.f) : 1.f;
        // A number about 45 cm tall where it floats, never too small to read nor so large it
        // covers the fight; held inside the picture when it rises past its top.
        const float Size = std::clamp(45.f * Camera.Focal() / Depth, 18.f, 42.f);
        // Needs a picture at least twice Size high and wide, 84 pixels at the largest, because
        // clamp requires its lower limit not to exceed the upper.
        Y = std::clamp(Y, Size, static_cast<float>(Camera.Height) - Size);
        // A text ahead of the camera but off to one side is held at that edge instead of being
        // dropped.
        X = std::clamp(X, Size, static_cast<float>(Camera.Width) - Size);
        Labels.push_back({{X, Y},
                          A.Text->Value,
                          {Colour.R, Colour.G, Colour.B, static_cast<uint8_t>(255.f * Fade)},
                          Size});
    }
    return Labels;
}
