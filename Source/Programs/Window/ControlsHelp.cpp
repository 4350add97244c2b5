/*
 * Builds the help's rows by going from a table of things to do to the mappings bound to them. A
 * binding's key is turned into its screen name and joined to the row's keyboard or gamepad text.
 * Inputs looked up are noted in a list, so that a second pass over the mappings can add a row for
 * those the table does not name. Fixed rows for the window's own keys close the result.
 */
#include "Window/ControlsHelp.h"

#include <algorithm>

namespace
{
struct FKeyDisplay
{
    const char* Key;
    const char* Shown;
};
// The four movement keys read as one group, and so do a stick's two axes.
constexpr FKeyDisplay KeyDisplays[] = {
    {"W", "W A S D"},
    {"A", "W A S D"},
    {"S", "W A S D"},
    {"D", "W A S D"},
    {"SpaceBar", "Space"},
    {"LeftShift", "Left Shift"},
    {"LeftMouseButton", "left click"},
    {"RightMouseButton", "right click"},
    {"MouseX", "mouse"},
    {"MouseY", "mouse"},
    {"Gamepad_FaceButton_Bottom", "A"},
    {"Gamepad_FaceButton_Left", "X"},
    {"Gamepad_FaceButton_Top", "Y"},
    {"Gamepad_FaceButton_Right", "B"},
    {"Gamepad_LeftShoulder", "LB"},
    {"Gamepad_RightShoulder", "RB"},
    {"Gamepad_LeftTrigger", "LT"},
    {"Gamepad_RightTrigger", "RT"},
    {"Gamepad_LeftX", "left stick"},
    {"Gamepad_LeftY", "left stick"},
    {"Gamepad_RightX", "right stick"},
    {"Gamepad_RightY", "right stick"},
};

struct FRowOf
{
    const char* What;
    std::vector<const char*> Inputs; // action and axis names
};
const std::vector<FRowOf>& RowsOf()
{
    static const std::vector<FRowOf> Rows = {
        {"Move", {"MoveForward", "MoveRight"}},
        {"Look around", {"Turn", "LookUp", "TurnRate", "LookUpRate"}},
        {"Jump, double jump", {"Jump"}},
        {"Dash as light", {"Dash"}},
        {"Light attack", {"Light Attack"}},
        {"Heavy attack, slam", {"Heavy Attack"}},
        {"Special offensive", {"Special Offensive"}},
        {"Special heal", {"Special Heal"}},
    };
    return Rows;
}

// Appends Shown to a list parted by " / " unless it is there already as a whole entry. Looking for
// the bare text is not enough: in "Space / Left Shift" a key shown as "Left" is found at 8, but
// what follows it is not a separator, so it is still added.
void AddShown(std::string& To, const std::string& Shown)
{
    // Each name once: "W A S D" stands for all four keys.
    for (size_t At = 0; (At = To.find(Shown, At)) != std::string::npos; At += Shown.size())
    {
        const bool bStart = At == 0 || (At >= 3 && To.compare(At - 3, 3, " / ") == 0);
        const bool bEnd = At + Shown.size() == To.size() || To.compare(At + Shown.size(), 3, " / ") == 0;
        if (bStart && bEnd)
        {
            return;
        }
    }
    To += (To.empty() ? "" : " / ") + Shown;
}

void AddKey(FControlsRow& Row, const FKey& Key)
{
    AddShown(IsGamepadKey(Key) ? Row.Gamepad : Row.Keyboard, KeyDisplayName(Key));
}
} // namespace

std::string KeyDisplayName(const FKey& Key)
{
    const std::string& Name = Key.GetFName().ToString();
    for (const FKeyDisplay& D : KeyDisplays)
    {
        if (Name == D.Key)
        {
            return D.Shown;
        }
    }
    return Name;
}

bool IsGamepadKey(const FKey& Key)
{
    return Key.GetFName().ToString().starts_with("Gamepad_");
}

std::vector<FControlsRow> ControlsHelpRows(const FInputMappings& Mappings)
{
    std::vector<FControlsRow> Rows;
    std::vector<std::string> Listed;
    const auto KeysOf = [&](FControlsRow& Row, const std::string& Input)
    {
        // A name is looked for among axes and actions alike, as the table does not say which it
        // is.
        for (const FInputAxisKeyMapping& M : Mappings.AxisMappings)
        {
            if (M.AxisName.ToString() == Input)
            {
                AddKey(Row, M.Key);
            }
        }
        for (const FInputActionKeyMapping& M : Mappings.ActionMappings)
        {
            if (M.ActionName.ToString() == Input)
            {
                AddKey(Row, M.Key);
            }
        }
        // Noting the name here also serves Unlisted: an input bound to three keys gets its row,
        // with all three, at the first mapping, and the other two are passed over.
        Listed.push_back(Input);
    };
    for (const FRowOf& Of : RowsOf())
    {
        FControlsRow Row{Of.What, {}, {}};
        for (const char* Input : Of.Inputs)
        {
            KeysOf(Row, Input);
        }
        // A row with neither keyboard nor gamepad text has nothing bound and is left out.
        if (!Row.Keyboard.empty() || !Row.Gamepad.empty())
        {
            Rows.push_back(std::move(Row));
        }
    }
    // Whatever else the mappings bind is told under its own name.
    const auto Unlisted = [&](const std::string& Input)
    {
        if (std::find(Listed.begin(), Listed.end(), Input) == Listed.end())
        {
            FControlsRow Row{Input, {}, {}};
            KeysOf(Row, Input);
            Rows.push_back(std::move(Row));
        }
    };
    // Actions go first, so extra actions stand above extra axes.
    for (const FInputActionKeyMapping& M : Mappings.ActionMappings)
    {
        Unlisted(M.ActionName.ToString());
    }
    for (const FInputAxisKeyMapping& M : Mappings.AxisMappings)
    {
        Unlisted(M.AxisName.ToString());
    }
    // The window's own keys.
    Rows.push_back({"Pause menu", "Esc", "Start"});
    Rows.push_back({"Camera view", "C", ""});
    Rows.push_back({"These controls", "F1", "Back"});
    return Rows;
}
