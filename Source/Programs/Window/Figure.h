// The characters as articulated figures: a torso, a head, two arms and two legs of two parts
// each, posed from what the frame snapshot says of them (their animation flags, state, speed and
// the game's timers) and the game time alone. A pose is a pure function of the snapshot, so a
// replay shows the poses the fight had.
#pragma once
#include "Match/FrameSnapshot.h"
#include "Window/Render/WorldBatch.h"

#include <deque>
#include <string>
#include <unordered_map>

// Degrees at a shoulder or a hip: forward swing (0 hangs down, 90 points ahead, 180 straight
// up), spread away from the body, and the bend of the elbow or knee.
struct FLimbPose
{
    float Swing = 0.f;
    float Spread = 0.f;
    float Bend = 0.f;
    bool operator==(const FLimbPose&) const = default;
};

struct FFigurePose
{
    float Lean = 0.f;      // the torso forward (negative: back), degrees
    float Turn = 0.f;      // the torso about its spine, degrees
    float BodyPitch = 0.f; // the whole figure about its feet: a body falling backward goes to -90
    float Spin = 0.f;      // added to the facing, degrees
    float Lift = 0.f;      // cm off the feet's place (a crouch is negative)
    float HeadPitch = 0.f;
    float Stretch = 1.f; // along the facing: the dash as light
    FLimbPose Arm[2];    // left, right
    FLimbPose Leg[2];
    bool operator==(const FFigurePose&) const = default;
};

// How the figure looks beside its pose.
struct FFigureLook
{
    FRgba8 Body, Limbs, Head;
    bool bGlow = false; // its own light, unlit (the light form, a struck flash)
    float Alpha = 1.f;  // below 1: fading
    float Flash = 0.f;  // 0 to 1: struck this moment
};

// The pose of a character in this frame; Time is the frame's game time (cycles of walking and
// breathing run on it).
FFigurePose PoseOf(const FSnapActor& Actor, double Time);
FFigureLook LookOf(const FSnapActor& Actor);

// The poses of the last few frames, so that a change of pose is blended in over them instead of
// snapping: what a frame shows is a weighted mean of its own pose and the poses of the frames just
// before it (the newest weighing most). It depends on those frames alone, never on what was drawn
// before, so a replay viewed at any frame shows the pose the fight showed there.
class FPoseHistory
{
public:
    // The frames a change of pose takes to show in full.
    static constexpr int BlendFrames = 6;

    // The frame after the newest (or any frame, after a jump: what came before is let go).
    void Add(const FFrameSnapshot& Frame);
    void Clear() { Frames.clear(); }
    // The frame number Add expects next, for a caller that must fill the frames before a jump.
    bool Follows(uint64 Frame) const { return !Frames.empty() && Frames.back().Frame + 1 == Frame; }

    // The pose a character shows at the newest frame added; its own pose when that frame is not
    // the one given (a branch drawn over the fight, say).
    FFigurePose Shown(const FSnapActor& Actor, const FFrameSnapshot& Frame) const;

private:
    struct FEntry
    {
        uint64 Frame = 0;
        std::unordered_map<std::string, FFigurePose> Poses; // by actor name
    };
    std::deque<FEntry> Frames; // oldest first, consecutive
};
// True when the character shows the player's struck flash in this frame.
bool ShowsStruckFlash(const FSnapActor& Actor);

// How finely a figure is built: far off, the hands, the visor and the pelvis are a few pixels the
// fog greys, and each limb is one part along the line from its joint to its end.
enum class EFigureDetail : uint8_t
{
    Full,
    Far,
};
// The detail a figure needs where the camera sees it, by how tall it shows on the screen.
EFigureDetail FigureDetailAt(const FWorldCamera& Camera, const FSnapActor& Actor);

// Adds the figure's parts to the batch: opaque, or translucent when it fades or is cut away for
// the camera (bFaded).
void AddFigure(const FSnapActor& Actor, const FFigurePose& Pose, const FFigureLook& Look, bool bFaded,
               FWorldBatch& Batch, EFigureDetail Detail = EFigureDetail::Full);
