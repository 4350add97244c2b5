// The windowed front end: the title menu, the options, the pause menu over a fight and the
// loading screen between them, as screens of the window's stack. One FFrontEnd holds what they
// share: the menu world with its menu controller, whose local player, viewport client and
// viewport are this window's; the menus; the sound output that every fight and menu is heard
// through.
#pragma once
#include "Menus/FrontEndMenus.h"
#include "Menus/LevelLoadSequence.h"
#include "Window/FrontEnd/SoundOutput.h"
#include "Window/PlayScreen.h"
#include "Window/Screen.h"

#include <memory>
#include <optional>
#include <ostream>
#include <string>

class UWorld;
class ULocalPlayer;
class UGameViewportClient;

struct FFrontEndSetup
{
    FPlaySetup Fight; // the options of every fight the menus start; the level comes from the menu
    std::vector<PalecrestContent::FLevelChoice> Levels;
    std::string AudioCapturePath; // empty: no capture
    bool bAudioDevice = true;     // play through SDL's audio output
    // A level played directly: Fight.Level (loaded and tuned already) starts at once behind its
    // loading card, with no title behind it; leaving it quits the game, after asking.
    bool bDirect = false;
};

class FFrontEnd
{
public:
    // Error is set when the audio capture cannot be written; a missing sound device only
    // leaves the game silent (and is told on Warnings).
    static std::shared_ptr<FFrontEnd> Create(FWindowApp& App, FFrontEndSetup Setup, std::ostream& Summary,
                                             std::ostream& Warnings, std::string& Error);
    ~FFrontEnd();

    PalecrestContent::FFrontEndMenus& Menus() { return *MenuState; }
    AMenuController* GetMenuController() const;
    FPlayScreen* GetFight() const { return Fight; }

    // The viewport follows the window's size, so the menus lay out (and place the cursor) in it.
    void SyncViewport(FWindowApp& App);
    // The title menu alone on the window.
    void ShowTitle(FWindowApp& App);
    // The level played directly, behind its loading card.
    void StartDirect(FWindowApp& App);
    // A fight that could not start (its files cannot be written); said on Warnings already.
    bool HasFailed() const { return bFailed; }
    // Carries out what a menu asked for.
    void Handle(const PalecrestContent::FMenuRequest& Request, FWindowApp& App);
    // The menu world's frame: its sounds (menu clicks) are heard.
    void TickMenus(double RealSeconds);
    // The loading screen is done: the fight replaces it.
    void BeginFight(FWindowApp& App, const std::string& LevelPath, DifficultySettings Difficulty);
    // Finishes the capture; false when the file could not be completed.
    bool Close(std::string* Error = nullptr);
    // Opens a gamepad the window was told of, so its buttons reach the menus.
    void OpenPad(int DeviceIndex);

private:
    FFrontEnd() = default;
    void OpenPause(FPlayScreen& Screen, FWindowApp& App);
    // What the next fight plays: the level played directly, or the menu's choice loaded now.
    std::optional<FPlaySetup> FightSetup(const std::string& LevelPath, DifficultySettings Difficulty);
    void FightDidNotStart(const std::string& Error, FWindowApp& App);

    std::weak_ptr<FFrontEnd> Self;
    FFrontEndSetup Setup;
    std::ostream* SummaryOut = nullptr;
    std::ostream* WarningsOut = nullptr;
    std::unique_ptr<UWorld> MenuWorld;
    std::unique_ptr<UGameViewportClient> ViewportClient;
    std::unique_ptr<ULocalPlayer> LocalPlayer;
    std::unique_ptr<PalecrestContent::FFrontEndMenus> MenuState;
    std::shared_ptr<FSoundOutput> Sound;
    FPlayScreen* Fight = nullptr; // on the stack while a fight is on
    std::vector<SDL_GameController*> Pads;
    bool bFoughtYet = false; // the first fight shows the controls
    bool bFailed = false;
};

// The title menu (alone) or the pause menu (over the fight).
class FMenuView : public FScreen
{
public:
    FMenuView(std::shared_ptr<FFrontEnd> InFrontEnd, bool bInOverlay)
        : FrontEnd(std::move(InFrontEnd)), bOverlay(bInOverlay)
    {
    }
    void HandleEvent(const SDL_Event& Event, FWindowApp& App) override;
    void Update(double RealSeconds, FWindowApp& App) override;
    void Draw(FCanvas& Canvas, FWindowApp& App) override;
    bool IsOverlay() const override { return bOverlay; }

private:
    std::shared_ptr<FFrontEnd> FrontEnd;
    bool bOverlay;
};

// The loading screen: the movie the movie player was given, while the level's assets stream in.
// It cannot be skipped and ends by itself when loading completes.
class FLoadingView : public FScreen
{
public:
    FLoadingView(std::shared_ptr<FFrontEnd> FrontEnd, std::string LevelPath, DifficultySettings Difficulty);
    void HandleEvent(const SDL_Event&, FWindowApp&) override {}
    void Update(double RealSeconds, FWindowApp& App) override;
    void Draw(FCanvas& Canvas, FWindowApp& App) override;

private:
    std::shared_ptr<FFrontEnd> FrontEnd;
    std::string LevelPath;
    DifficultySettings Difficulty;
    PalecrestContent::FLevelLoadSequence Load;
    bool bShown = false;
};

// The menu input an event stands for (keyboard, gamepad), if any.
std::optional<PalecrestContent::EMenuInput> MenuInputFor(const SDL_Event& Event);
