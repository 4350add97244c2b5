// What watching a fight and playing one share: the scene in either camera mode, the heads-up
// display, the inspector, the recent effects, and the keys and mouse that change the view.
#pragma once
#include "Window/Scene.h"

#include <SDL.h>

#include <string>

class FWindowApp;

class FFightView
{
public:
    FSceneOptions Options;
    // The small inspector of the selected actor (the designer's panel shows more in its place).
    bool bShowInspector = true;
    // Playing: the controls can be shown (F1 tells so), at this opacity (0: hidden).
    bool bControlsKnown = false;
    float ControlsOpacity = 0.f;
    // Pixels at the bottom of the window the screen keeps for itself (the replay's timeline).
    float BottomInset = 0.f;
    // Pixels at the right the screen keeps for a side panel (the designer's, the level editor's).
    float RightInset = 0.f;
    const std::string& SelectedName() const { return Selected; }
    void Select(std::string Name) { Selected = std::move(Name); }

    // C: camera mode, N: north-up, wheel: zoom, a click: inspect the actor under it. True when the
    // event was the view's.
    bool HandleEvent(const SDL_Event& Event, const FSnapLevel& Level, const FFrameSnapshot& Frame, int Width,
                     int Height, bool bClickSelects);
    // A frame was shown: its effects start their markers, and its poses join those a change of
    // pose is blended over.
    void AddEffects(const FFrameSnapshot& Frame);
    // A frame passed on the way to the one shown after a jump: its poses only.
    void AddPoses(const FFrameSnapshot& Frame) { Poses.Add(Frame); }
    // Markers age in real time (scaled by the playing speed).
    void AgeEffects(double Seconds);
    void ClearEffects()
    {
        Effects.clear();
        Poses.Clear();
    }

    void Draw(FCanvas& Canvas, const FSnapLevel& Level, const FFrameSnapshot& Frame, FWindowApp& App);

private:
    std::vector<FRecentEffect> Effects;
    FPoseHistory Poses;
    std::string Selected; // the inspected actor's name
};

// A panel at the middle of the window: a pause.
void DrawCentrePanel(const char* Title, const std::string& Text);
// The end of a fight: a large headline over its lines.
void DrawEndPanel(const std::string& Headline, const std::string& Text);
