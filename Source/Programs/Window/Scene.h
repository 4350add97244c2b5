// Drawing one frame snapshot: the top-down tactical view and the perspective view from the game's
// active camera. Everything comes from the snapshot and the level's static parts; the floating
// texts come back as labels for the text pass.
#pragma once
#include "Match/FrameSnapshot.h"
#include "Window/Canvas.h"
#include "Window/SceneWorld.h"
#include "Window/TopDownView.h"

#include <string>
#include <vector>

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

// Draws the frame and returns the texts to write on top.
std::vector<FLabel> DrawScene(FCanvas& Canvas, const FSnapLevel& Level, const FFrameSnapshot& Frame,
                              const std::vector<FRecentEffect>& Effects, const FSceneOptions& Options,
                              const FPoseHistory* Poses = nullptr);

// The actor drawn under a screen point in the top-down view, or -1.
int PickActor(const FSnapLevel& Level, const FFrameSnapshot& Frame, const FSceneOptions& Options, int Width,
              int Height, float X, float Y);
