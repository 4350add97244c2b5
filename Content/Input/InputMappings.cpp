// The project's input mappings: the game's six actions and six axes on keyboard, mouse and
// gamepad. The random input driver's keys (W A S D, LeftShift, SpaceBar, the mouse buttons, F, R)
// play the game through these.
#include "Input/InputSettings.h"

namespace
{
const bool bMappingsInstalled = [] {
    FInputMappings& M = DefaultInputMappings();
    M = FInputMappings();
    M.Action("Jump", "SpaceBar")
        .Action("Jump", "Gamepad_FaceButton_Bottom")
        .Action("Dash", "LeftShift")
        .Action("Dash", "Gamepad_RightTrigger")
        .Action("Light Attack", "LeftMouseButton")
        .Action("Light Attack", "Gamepad_FaceButton_Left")
        .Action("Heavy Attack", "RightMouseButton")
        .Action("Heavy Attack", "Gamepad_FaceButton_Top")
        .Action("Special Offensive", "F")
        .Action("Special Offensive", "Gamepad_LeftShoulder")
        .Action("Special Heal", "R")
        .Action("Special Heal", "Gamepad_RightShoulder");
    M.Axis("MoveForward", "W", 1.f)
        .Axis("MoveForward", "S", -1.f)
        .Axis("MoveForward", "Gamepad_LeftY", 1.f)
        .Axis("MoveRight", "D", 1.f)
        .Axis("MoveRight", "A", -1.f)
        .Axis("MoveRight", "Gamepad_LeftX", 1.f)
        .Axis("Turn", "MouseX", 1.f)
        .Axis("LookUp", "MouseY", -1.f)
        .Axis("TurnRate", "Gamepad_RightX", 1.f)
        .Axis("LookUpRate", "Gamepad_RightY", 1.f);
    return true;
}();
} // namespace
