// The game's menus: the title menu (the levels with their descriptions, a difficulty, the
// options, quit), the pause menu of a fight (resume, restart, options, back to the title) and the
// options (a volume slider per sound class). A menu is run for a menu controller: opening one
// places the cursor on its first entry through the controller's SetMousePosition, and the entries
// are laid out in the controller's viewport pixels so a pointer finds them.
//
// The menus only decide; what a choice starts (a level, a resumed fight, leaving the game) is
// handed back as a request for the front end to carry out.
#pragma once
#include "Core/CoreTypes.h"
#include "Media/GameViewport.h"
#include "Object/Object.h"
#include "Palecrest/Combat/CombatTypes.h"

#include <string>
#include <vector>

class AMenuController;
class UClass;
class UWorld;

namespace PalecrestContent
{
UClass* MenuControllerClass(); // BP_MenuController
UClass* MenuGameModeClass();   // BP_MenuGameMode: no pawn, the menu controller

struct FLevelChoice
{
    std::string Name; // "Arena"
    std::string Path; // the level file
    std::string Description;
};

enum class EMenuInput : uint8
{
    Up,
    Down,
    Left,
    Right,
    Confirm,
    Back,
};

enum class EMenuRequest : uint8
{
    None,
    StartLevel, // Level and Difficulty say which
    Resume,
    Restart,
    BackToTitle,
    Quit,
};

struct FMenuRequest
{
    EMenuRequest Kind = EMenuRequest::None;
    std::string Level;
    DifficultySettings Difficulty = DifficultySettings::DS_EASY;
};

struct FMenuEntry
{
    enum class EKind : uint8
    {
        Button,
        Choice, // Left and Right step through Choices
        Slider, // Left and Right step Value by 0.1 between 0 and 1
    };
    EKind Kind = EKind::Button;
    std::string Label;
    std::string Detail;               // shown with the entry while it is selected
    std::vector<std::string> Choices; // Choice
    int32 Choice = 0;
    float Value = 1.f;  // Slider
    std::string Target; // level path (title buttons) or sound-class path (sliders)
    EMenuRequest Request = EMenuRequest::None;
    bool bOpensOptions = false;
    bool bOpensQuitConfirm = false;
    bool bClosesMenu = false; // "Back" of the options

    // The text drawn for it: "Difficulty: Hard", "Effects: 80%".
    std::string Text() const;
};

struct FMenuRect
{
    int32 X = 0, Y = 0, W = 0, H = 0;
    bool Contains(int32 PX, int32 PY) const { return PX >= X && PY >= Y && PX < X + W && PY < Y + H; }
    FIntPoint Centre() const { return {X + W / 2, Y + H / 2}; }
};

struct FMenuScreen
{
    std::string Title;
    std::vector<FMenuEntry> Entries;
    int32 Selected = 0;
};

class FFrontEndMenus
{
public:
    FFrontEndMenus(AMenuController* Controller, std::vector<FLevelChoice> Levels);

    void OpenTitle();
    // The pause menu of a fight: its last entry goes back to the title, or for a level played
    // directly (no title behind it) quits the game after asking.
    void OpenPause(bool bLeaveQuits = false);
    void OpenOptions();     // over the menu that is open; its Back returns there
    void OpenQuitConfirm(); // "Quit" or "Back" (to the menu under it)
    void Close();           // every menu
    bool IsOpen() const { return !Stack.empty(); }
    bool IsPauseMenu() const { return !Stack.empty() && Stack.front().Title == PauseTitle; }
    const FMenuScreen& Current() const { return Stack.back(); }

    FMenuRequest Input(EMenuInput Key);
    // The pointer selects the entry under it; a click also confirms it (a slider takes the
    // value at the click's place).
    void PointerMoved(int32 X, int32 Y);
    FMenuRequest PointerClicked(int32 X, int32 Y);

    // Where entry I of the open menu is drawn, in viewport pixels.
    FMenuRect EntryRect(int32 I) const;
    FIntPoint GetViewportSize() const;

    DifficultySettings GetDifficulty() const { return Difficulty; }

    static constexpr const char* TitleTitle = "PALECREST";
    static constexpr const char* PauseTitle = "PAUSED";
    static constexpr const char* OptionsTitle = "OPTIONS";
    static constexpr const char* QuitTitle = "QUIT THE GAME?";

private:
    void Open(FMenuScreen Screen);
    void PlaceCursorOnFirstEntry();
    void Step(FMenuEntry& Entry, int32 Direction);
    FMenuRequest Activate(FMenuEntry& Entry);
    void PlayMenuSound(const char* Path) const;
    FMenuScreen& Top() { return Stack.back(); }

    TWeakObjectPtr<AMenuController> Controller;
    std::vector<FLevelChoice> Levels;
    std::vector<FMenuScreen> Stack;
    DifficultySettings Difficulty = DifficultySettings::DS_EASY;
};

// The difficulty as the host's options name it ("easy", "normal", "hard"): the level a menu
// starts is played with its game mode's SetDifficultyLevel called with it.
const char* DifficultyOptionName(DifficultySettings Difficulty);
} // namespace PalecrestContent
