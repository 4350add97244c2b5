// The heads-up display: small panels in the screen's corners, never over its middle third where
// the player and the fight are: the player's health, energy and moves (top left), the fight's
// clock and counts (top right), who plays and the view (bottom right), and the controls (bottom
// left) while they are shown. A side panel (the designer's, the level editor's) moves the right
// corners in beside it rather than under it, into the middle third if it must: no fight plays
// then. Drawn with Dear ImGui into the current frame; needs no window.
#pragma once
#include "Match/FrameSnapshot.h"

#include <optional>
#include <string>
#include <vector>

struct FControlsRow;

struct FHudRect
{
    std::string Name;
    float X = 0.f, Y = 0.f, W = 0.f, H = 0.f;
};

struct FHudInput
{
    const FSnapLevel* Level = nullptr;
    const FFrameSnapshot* Frame = nullptr;
    bool bPerspective = false;
    bool bNorthUp = false;
    std::optional<double> FramesPerSecond; // shown when known (a window on screen)
    float ControlsOpacity = 0.f;           // 0: the controls are not shown
    const std::vector<FControlsRow>* Controls = nullptr;
    float BottomInset = 0.f; // pixels at the bottom taken by something else (a replay's timeline)
    float RightInset = 0.f;  // pixels at the right taken by a side panel (the designer's, the editor's)
};

// Margin from the screen's edges, in pixels.
inline constexpr float HudMargin = 8.f;

// The text scale of the panels at a display size: smaller windows get smaller panels.
float HudScale(float Width, float Height);

// Draws the panels and returns where each was drawn (in display pixels), for what goes beside them.
std::vector<FHudRect> DrawHud(const FHudInput& In);
