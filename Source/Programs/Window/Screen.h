// The window's seam: a screen draws itself and handles the window's events. The fight (live or
// from a replay) is one screen; menus and splashes are others, stacked on top of it.
#pragma once
#include "Window/Canvas.h"

#include <SDL.h>

#include <memory>

class FWindowApp;

class FScreen
{
public:
    virtual ~FScreen() = default;

    // An event the window received while this screen was on top.
    virtual void HandleEvent(const SDL_Event& Event, FWindowApp& App) = 0;
    // Real time passed since the last update (seconds), for the screen on top only.
    virtual void Update(double RealSeconds, FWindowApp& App) = 0;
    // Draws the screen's picture on the canvas, then its panels with Dear ImGui.
    virtual void Draw(FCanvas& Canvas, FWindowApp& App) = 0;
    // A screen that covers only part of the window lets the one below be drawn first.
    virtual bool IsOverlay() const { return false; }
};
