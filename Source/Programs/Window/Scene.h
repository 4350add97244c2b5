// Drawing one frame snapshot: the top-down tactical view and the perspective view from the game's
// active camera. Everything comes from the snapshot and the level's static parts; the floating
// texts come back as labels for the text pass.
#pragma once
#include "Match/FrameSnapshot.h"
#include "Window/Canvas.h"
#include "Window/Render/WorldBatch.h"
#include "Window/TopDownView.h"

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

// The levels' north is +Y: north-up turns that yaw up the screen.
inline constexpr float NorthYaw = 90.f;

struct FSceneOptions
{
    bool bPerspective = false;
    bool bNorthUp = false;
    float Zoom = 1.f;
};

// The top-down view of a frame: centred on the player (or the level) and turned with the control.
FTopDownView TopDownViewOf(const FSnapLevel& Level, const FFrameSnapshot& Frame, const FSceneOptions& Options,
                           int Width, int Height);

// The game's camera as the renderer takes it.
FWorldCamera WorldCameraOf(const FSnapCamera& Camera, int Width, int Height);
// The 3D world of a frame seen from the camera: the level lit and gridded, the characters as posed
// figures with their shadows, pickups, effects and the special offensive's area. What stands
// between the camera and the player is made translucent.
void BuildWorld(const FSnapLevel& Level, const FFrameSnapshot& Frame,
                const std::vector<FRecentEffect>& Effects, const FWorldCamera& Camera, FWorldBatch& Batch);
// The floating texts of a frame where the camera sees them, sized for reading at their distance.
std::vector<FLabel> WorldLabels(const FFrameSnapshot& Frame, const FWorldCamera& Camera);

// Draws the frame and returns the texts to write on top.
std::vector<FLabel> DrawScene(FCanvas& Canvas, const FSnapLevel& Level, const FFrameSnapshot& Frame,
                              const std::vector<FRecentEffect>& Effects, const FSceneOptions& Options);

// The actor drawn under a screen point in the top-down view, or -1.
int PickActor(const FSnapLevel& Level, const FFrameSnapshot& Frame, const FSceneOptions& Options, int Width,
              int Height, float X, float Y);

// How long an effect's marker stays.
inline constexpr double EffectMarkerSeconds = 0.5;
