#include "Window/KeyNames.h"

#include <cmath>

namespace
{
struct FKeyName
{
    SDL_Scancode Scancode;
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
    Uint8 Button;
    const char* Name;
};
constexpr FButtonName MouseButtons[] = {{SDL_BUTTON_LEFT, "LeftMouseButton"},
                                        {SDL_BUTTON_RIGHT, "RightMouseButton"}};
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

FRecordedKey Key(const char* Name, EInputEvent Event, float Amount = 1.f, bool bGamepad = false)
{
    FRecordedKey K;
    K.Key = Name;
    K.Event = Event;
    K.Amount = Amount;
    K.bGamepad = bGamepad;
    return K;
}
} // namespace

std::vector<FRecordedKey> FGameKeys::For(const SDL_Event& E)
{
    switch (E.type)
    {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (E.key.repeat)
        {
            return {};
        }
        for (const FKeyName& K : Keys)
        {
            if (E.key.keysym.scancode == K.Scancode)
            {
                return {Key(K.Name, E.type == SDL_KEYDOWN ? IE_Pressed : IE_Released)};
            }
        }
        return {};
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        for (const FButtonName& B : MouseButtons)
        {
            if (E.button.button == B.Button)
            {
                return {Key(B.Name, E.type == SDL_MOUSEBUTTONDOWN ? IE_Pressed : IE_Released)};
            }
        }
        return {};
    case SDL_MOUSEMOTION:
    {
        std::vector<FRecordedKey> Out;
        if (E.motion.xrel != 0)
        {
            Out.push_back(Key("MouseX", IE_Axis, static_cast<float>(E.motion.xrel) * MouseAxisPerPixel));
        }
        if (E.motion.yrel != 0)
        {
            // Screen y grows downwards; moving the mouse up looks up.
            Out.push_back(Key("MouseY", IE_Axis, static_cast<float>(-E.motion.yrel) * MouseAxisPerPixel));
        }
        return Out;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        for (const FButtonName& B : PadButtons)
        {
            if (E.cbutton.button == B.Button)
            {
                return {
                    Key(B.Name, E.type == SDL_CONTROLLERBUTTONDOWN ? IE_Pressed : IE_Released, 1.f, true)};
            }
        }
        return {};
    case SDL_CONTROLLERAXISMOTION:
    {
        const float Value = static_cast<float>(E.caxis.value) / 32767.f;
        if (E.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT)
        {
            const bool bDown = Value > 0.5f;
            if (bDown == bTriggerDown)
            {
                return {};
            }
            bTriggerDown = bDown;
            return {Key("Gamepad_RightTrigger", bDown ? IE_Pressed : IE_Released, 1.f, true)};
        }
        for (const FAxisName& A : PadAxes)
        {
            if (E.caxis.axis == A.Axis)
            {
                // A small dead zone, so a resting stick reads zero.
                const float V = std::fabs(Value) < 0.15f ? 0.f : Value * A.Sign;
                return {Key(A.Name, IE_Axis, V, true)};
            }
        }
        return {};
    }
    default:
        return {};
    }
}
