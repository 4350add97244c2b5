// The controls as a player reads them: one row per thing to do, with its keys and its gamepad
// buttons, made from the input mappings the game plays through (so the help cannot tell of a key
// that does nothing), and the window's own keys after them.
#pragma once
#include "Input/InputSettings.h"

#include <string>
#include <vector>

struct FControlsRow
{
    std::string What;     // "Light attack"
    std::string Keyboard; // "left click"
    std::string Gamepad;  // "X"
};

// What a key is called on the screen: "Space", "left stick", "A"; a key the table does not know
// keeps its own name.
std::string KeyDisplayName(const FKey& Key);
bool IsGamepadKey(const FKey& Key);

std::vector<FControlsRow> ControlsHelpRows(const FInputMappings& Mappings);
