// The 3D world of a frame as the game's camera sees it, built as plain triangles for the renderer:
// no window and no GL here, so tests read what would be drawn.
#pragma once
#include "Match/FrameSnapshot.h"
#include "Window/Figure.h"
#include "Window/Flat.h"
#include "Window/Render/WorldBatch.h"

#include <string>
#include <vector>

// An effect seen recently, shown as a brief marker.
struct FRecentEffect
{
    FSnapEffect Effect;
    double Age = 0.0; // real seconds since it played
};

struct FLabel
{
    FPoint2 At;
    std::string Text;
    FRgba Colour;
    float Size = 0.f; // pixels; 0: the panels' own size
};

// How long an effect's marker stays.
inline constexpr double EffectMarkerSeconds = 0.5;

// The game's camera as the renderer takes it.
FWorldCamera WorldCameraOf(const FSnapCamera& Camera, int Width, int Height);
// The 3D world of a frame seen from the camera: the level lit and gridded, the characters as posed
// figures with their shadows, pickups, effects and the special offensive's area. What stands
// between the camera and the player is made translucent. With the poses of the frames before, the
// figures blend a change of pose in over them.
void BuildWorld(const FSnapLevel& Level, const FFrameSnapshot& Frame,
                const std::vector<FRecentEffect>& Effects, const FWorldCamera& Camera, FWorldBatch& Batch,
                const FPoseHistory* Poses = nullptr);
// The floating texts of a frame where the camera sees them, sized for reading at their distance.
std::vector<FLabel> WorldLabels(const FFrameSnapshot& Frame, const FWorldCamera& Camera);
