// Playing a level in the window: the match runs at its fixed frame (1/fps, the frames `run`
// plays) from an accumulator of real time, whatever the drawing rate. The person's keys reach the
// player controller before the next frame, and can be recorded for `run --inputs`.
#pragma once
#include "Match/Match.h"
#include "Serialization/WholeFile.h"
#include "Window/DesignerPanel.h"
#include "Window/FightView.h"
#include "Window/KeyNames.h"
#include "Window/Screen.h"

#include <functional>
#include <memory>
#include <ostream>

struct FPlaySetup
{
    FLevel Level;
    FMatchOptions Options;
    std::string RecordPath; // empty: nothing recorded
    std::string ReplayPath; // empty: no replay written
    std::string Difficulty; // as given on the command line, for the recording
    // The first fight of the game shows the controls for its first seconds.
    bool bControlsAtStart = true;
};

// How long the first fight shows the controls, and how long they then take to fade, in game
// seconds.
inline constexpr double ControlsShownSeconds = 5.0;
inline constexpr double ControlsFadeSeconds = 1.0;

class FPlayScreen : public FScreen
{
public:
    // Summary receives the summary when the fight ends (or the person quits).
    FPlayScreen(FPlaySetup Setup, std::ostream& Summary);
    ~FPlayScreen() override;

    // Starts (or starts again) the match; false with Error when a file cannot be written.
    bool Start(std::string& Error);
    // Gives the replay and the recording their names with what was played so far (the end of the
    // fight does it too); false with the path and the reason when either could not be written.
    bool FinishFiles(std::string& Error);
    // Plays on without real time until the game time reaches Seconds or the match ends.
    void AdvanceTo(double Seconds);
    bool IsOver() const { return bOver; }
    double StepSeconds() const { return LastStepSeconds; }
    FFightView& View() { return FightView; }
    void SetPaused(bool bInPaused) { bPaused = bInPaused; }
    // The person left in mid-fight: the fight ends as quit, and its summary is printed.
    void EndAsQuit() { EndFight("quit"); }
    // The end screen's text of the fight that ended (meaningful once IsOver).
    std::string EndScreenText() const;
    // The match being played; null before Start.
    const FMatchSession* GetSession() const { return Session.get(); }

    // Screens stacked on top hook in here: Escape asks OnEscape (a pause menu) instead of quitting,
    // and every frame the match runs is passed to OnFrame with its length in game seconds.
    std::function<void(FPlayScreen&, FWindowApp&)> OnEscape;
    std::function<void(const FFrameSnapshot&, double)> OnFrame;
    // Escape on the end screen of a fight that came from the title goes back to it.
    std::function<void(FWindowApp&)> OnLeave;

    void HandleEvent(const SDL_Event& Event, FWindowApp& App) override;
    void Update(double RealSeconds, FWindowApp& App) override;
    void Draw(FCanvas& Canvas, FWindowApp& App) override;

    // The designer's panel on the fight so far (paused: H holds it at the frame shown, B branches);
    // the keys played so far go with it, so the fight is played again as it went.
    FDesignerPanel& OpenDesigner();
    FDesignerPanel* Designer() { return DesignerPanel.get(); }
    uint64 ShownFrame() const { return Session->Snapshot().Frame; }

private:
    // The steps of HandleEvent; the two presses say whether they took the event.
    bool PressPadButton(uint8 Button, FWindowApp& App);
    bool PressKey(SDL_Keycode Key, FWindowApp& App);
    void ToggleControls();
    void PressEscape(FWindowApp& App);
    void TogglePause();
    void PlayAgain(FWindowApp& App);
    void PassToFight(const SDL_Event& E, FWindowApp& App);
    void StepOnce();
    float ControlsOpacity() const;
    void EndFight(const char* Reason);

    FPlaySetup Setup;
    std::ostream& SummaryOut;
    std::unique_ptr<FMatchSession> Session;
    FWholeFileWriter ReplayFile;
    FWholeFileWriter RecordFile;
    std::string FileError; // why a file of the last fight could not be written
    FFightView FightView;
    FGameKeys GameKeys;
    std::vector<FRecordedKey> Pending;
    std::vector<FRecordedKey> Played; // every key delivered since the start, with its frame
    std::unique_ptr<FDesignerPanel> DesignerPanel;
    std::vector<SDL_GameController*> Pads;
    double Accumulator = 0.0;
    double StartedAt = 0.0;
    double LastStepSeconds = 0.0;
    bool bPaused = false;
    bool bOver = false;
    bool bConfirmQuit = false; // the end screen asked "Escape again to quit"
    bool bStarted = false;
    bool bControlsAtStart = false; // this start shows the controls first
    bool bControlsPinned = false;  // F1
    std::string SummaryText;
    FMatchSummary Final; // the summary of the fight that ended
    int BestCombo = 0;   // the longest chain of combo steps reached so far
};
