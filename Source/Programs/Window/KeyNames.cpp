/*
 * Translates SDL events into the game's named key records. For picks a translator by event type:
 * buttons and keys are looked up in the tables below, while mouse and stick movements become axis
 * values. An event without an entry yields an empty list. The right trigger alone needs memory
 * between events, so one FGameKeys must see the whole stream of events.
 */
#include "Window/KeyNames.h"

#include <cmath>

namespace
{
struct FKeyName
{
    SDL_Scancode Code;
    const char* Name;
};
// Physical positions: W A S D stay where they are on any keyboard layout.
constexpr FKeyName Keys[] = {
    {SDL_SCANCODE_W, "W"},
    {SDL_SCANCODE_A, "A"},
    {SDL_SCANCODE_S, "S"},
    {SDL_SCANCODE_D, "D"},
    {SDL_SCANCODE_SPACE, "SpaceBar"},
    {SDL_SCANCODE_LSHIFT, "LeftShift"},
    {SDL_SCANCODE_F, "F"},
    {SDL_SCANCODE_R, "R"},
};

struct FButtonName
{
    Uint8 Code;
    const char* Name;
};
constexpr FButtonName MouseButtons[] = {{SDL_BUTTON_LEFT, "LeftMouseButton"},
                                        {SDL_BUTTON_RIGHT, "RightMouseButton"}};
// Start and Back have no entry, so they produce no game key; FPlayScreen handles them itself.
constexpr FButtonName PadButtons[] = {
    {SDL_CONTROLLER_BUTTON_A, "Gamepad_FaceButton_Bottom"},
    {SDL_CONTROLLER_BUTTON_X, "Gamepad_FaceButton_Left"},
    {SDL_CONTROLLER_BUTTON_Y, "Gamepad_FaceButton_Top"},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, "Gamepad_LeftShoulder"},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, "Gamepad_RightShoulder"},
};

struct FAxisName
{
    Uint8 Axis;
    const char* Name;
    float Sign; // SDL's sticks read down as positive; the game's up is positive
};
constexpr FAxisName PadAxes[] = {
    {SDL_CONTROLLER_AXIS_LEFTX, "Gamepad_LeftX", 1.f},
    {SDL_CONTROLLER_AXIS_LEFTY, "Gamepad_LeftY", -1.f},
    {SDL_CONTROLLER_AXIS_RIGHTX, "Gamepad_RightX", 1.f},
    {SDL_CONTROLLER_AXIS_RIGHTY, "Gamepad_RightY", -1.f},
};

// The frame number is not set here, because it is known only when FPlayScreen::StepOnce plays the
// key.
FRecordedKey Key(const char* Name, EInputEvent Event, float Amount = 1.f, bool bGamepad = false)
{
    FRecordedKey K;
    K.Key = Name;
    K.Event = Event;
    K.Amount = Amount;
    K.bGamepad = bGamepad;
    return K;
}

// The key a table names for Code, pressed or released; none when the table does not name it.
template <typename FTable, typename FCode>
std::vector<FRecordedKey> PressOf(const FTable& Table, FCode Code, bool bPressed, bool bGamepad)
{
    // One template serves both the keyboard and the button tables, since it needs only their Code
    // and Name; the first match wins.
    for (const auto& Entry : Table)
    {
        if (Code == Entry.Code)
        {
            return {Key(Entry.Name, bPressed ? IE_Pressed : IE_Released, 1.f, bGamepad)};
        }
    }
    return {};
}

std::vector<FRecordedKey> KeyboardKeys(const SDL_KeyboardEvent& E)
{
    // A held key makes the system send repeated key-down events. Dropping them leaves one press
    // and one release per hold.
    if (E.repeat)
    {
        return {};
    }
    return PressOf(Keys, E.keysym.scancode, E.type == SDL_KEYDOWN, false);
}

std::vector<FRecordedKey> MouseMotionKeys(const SDL_MouseMotionEvent& E)
{
    std::vector<FRecordedKey> Out;
    // One event can move both axes or just one, and an axis that did not move gets no record. A
    // motion of 10 right and 5 up (yrel -5) gives MouseX 2 and MouseY 1.
    if (E.xrel != 0)
    {
        Out.push_back(Key("MouseX", IE_Axis, static_cast<float>(E.xrel) * MouseAxisPerPixel));
    }
    if (E.yrel != 0)
    {
        // Screen y grows downwards; moving the mouse up looks up.
        Out.push_back(Key("MouseY", IE_Axis, static_cast<float>(-E.yrel) * MouseAxisPerPixel));
    }
    return Out;
}

std::vector<FRecordedKey> StickKeys(const SDL_ControllerAxisEvent& E)
{
    // SDL's values run from -32768 to 32767, so a full push lands at about -1 or at 1.
    const float Value = static_cast<float>(E.value) / 32767.f;
    for (const FAxisName& A : PadAxes)
    {
        if (E.axis == A.Axis)
        {
            // A small dead zone, so a resting stick reads zero.
            const float V = std::fabs(Value) < 0.15f ? 0.f : Value * A.Sign;
            // Inside the dead zone a zero is still sent, so letting go of the stick replaces its
            // last value. A raw 3000 is 0.09 and becomes 0; a raw -16384 on the left stick's Y is
            // -0.5 and becomes 0.5.
            return {Key(A.Name, IE_Axis, V, true)};
        }
    }
    return {};
}
} // namespace

std::vector<FRecordedKey> FGameKeys::For(const SDL_Event& E)
{
    switch (E.type)
    {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return KeyboardKeys(E.key);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return PressOf(MouseButtons, E.button.button, E.type == SDL_MOUSEBUTTONDOWN, false);
    case SDL_MOUSEMOTION:
        return MouseMotionKeys(E.motion);
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        return PressOf(PadButtons, E.cbutton.button, E.type == SDL_CONTROLLERBUTTONDOWN, true);
    case SDL_CONTROLLERAXISMOTION:
        // SDL reports the right trigger as an axis while the game wants a button; the left trigger
        // falls to StickKeys, which has no entry for it.
        return E.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT ? TriggerKeys(E.caxis) : StickKeys(E.caxis);
    default:
        return {};
    }
}

std::vector<FRecordedKey> FGameKeys::TriggerKeys(const SDL_ControllerAxisEvent& E)
{
    const bool bDown = static_cast<float>(E.value) / 32767.f > 0.5f;
    // A slow pull sends many motion events, but only crossing the half-way point makes a key: a
    // raw 16383 is still up, 16384 is down, and further values while down give nothing.
    if (bDown == bTriggerDown)
    {
        return {};
    }
    bTriggerDown = bDown;
    return {Key("Gamepad_RightTrigger", bDown ? IE_Pressed : IE_Released, 1.f, true)};
}
