// The window's keys, buttons and gamepad under the key names the game's input mappings use, so
// that a person plays through exactly the bindings the headless runs use.
#pragma once
#include "Match/InputRecording.h"

#include <SDL.h>

#include <vector>

// Degrees of turn per pixel of mouse movement, as the mouse axes' values.
inline constexpr float MouseAxisPerPixel = 0.2f;

class FGameKeys
{
public:
    // The game's key events for one window event (none for events the game does not use).
    std::vector<FRecordedKey> For(const SDL_Event& Event);

private:
    std::vector<FRecordedKey> TriggerKeys(const SDL_ControllerAxisEvent& Event);

    // The trigger acts as a button: pressed past half way.
    bool bTriggerDown = false;
};
