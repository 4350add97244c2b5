/*
 * Plays one fight in a window at a fixed step of 1/Fps. HandleEvent first serves the screen's own
 * keys, then the view, and queues the remaining game keys in Pending. Update turns real time into
 * whole steps, and StepOnce hands the queued keys to the session and passes its new snapshot to
 * the view and to OnFrame. EndFight completes the files and the summary once. Start must have
 * succeeded before events, updates or drawing, as they use Session; paused or over, the designer's
 * panel can take over the display.
 */
#include "Window/PlayScreen.h"

#include "Window/EndScreen.h"
#include "Window/WindowApp.h"

#include <algorithm>
#include <chrono>
#include <sstream>

namespace
{
// A slow machine drops real time rather than falling ever further behind.
constexpr int MaxStepsPerUpdate = 8;

// A steady clock, unaffected by changes to the system time; only differences between two readings
// mean anything.
double NowSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
} // namespace

FPlayScreen::FPlayScreen(FPlaySetup InSetup, std::ostream& Summary)
    : Setup(std::move(InSetup)), SummaryOut(Summary)
{
    // Forced on whatever the caller chose, because drawing, sound and combo counting here all read
    // the session's snapshots.
    Setup.Options.bSnapshots = true;
}

FPlayScreen::~FPlayScreen()
{
    // A window closed in mid-fight keeps what was played.
    std::string Ignored;
    // The error is dropped because nobody is left to receive it.
    FinishFiles(Ignored);
    for (SDL_GameController* Pad : Pads)
    {
        SDL_GameControllerClose(Pad);
    }
}

bool FPlayScreen::Start(std::string& Error)
{
    // The old session goes first, since it was given a pointer to the replay file's stream, which
    // is abandoned next.
    Session.reset();
    // Starting again drops the files of the fight left unfinished.
    ReplayFile.Abandon();
    RecordFile.Abandon();
    FileError.clear();
    // Both files are opened before the session is made, so a path that cannot be written stops the
    // start with no session, and the error names the option at fault.
    if (!Setup.ReplayPath.empty() && !ReplayFile.Open(Setup.ReplayPath, Error))
    {
        Error = "--replay " + Error;
        return false;
    }
    if (!Setup.RecordPath.empty())
    {
        if (!RecordFile.Open(Setup.RecordPath, Error))
        {
            Error = "--record " + Error;
            return false;
        }
        // The header must lead the stream; StepOnce appends the keys after it as they are played.
        FInputRecording Header;
        Header.Level = Setup.Level.File;
        Header.Seed = Setup.Options.Seed;
        Header.Difficulty = Setup.Difficulty;
        Header.Fps = Setup.Options.Fps;
        Header.Seconds = Setup.Options.Seconds;
        WriteInputRecordingHeader(Header, RecordFile.Stream());
    }
    Session = std::make_unique<FMatchSession>(Setup.Level, Setup.Options,
                                              ReplayFile.IsOpen() ? &ReplayFile.Stream() : nullptr);
    Session->Start();
    // Effects of the previous fight are removed before those of the new opening snapshot are
    // added.
    FightView.ClearEffects();
    FightView.AddEffects(Session->Snapshot());
    Pending.clear();
    Played.clear();
    DesignerPanel.reset();
    Accumulator = 0.0;
    bOver = false;
    bConfirmQuit = false;
    BestCombo = 0;
    // Only the first start: playing again needs no reminder.
    bControlsAtStart = Setup.bControlsAtStart && !bStarted;
    // Set only after the line above has read it; set earlier, even the first start would show no
    // reminder.
    bStarted = true;
    SummaryText.clear();
    StartedAt = NowSeconds();
    return true;
}

bool FPlayScreen::FinishFiles(std::string& Error)
{
    const auto Finish = [this](FWholeFileWriter& File, const char* Option)
    {
        // Both files are tried even if the first fails, but only the first failure is kept.
        // FileError outlasts the call, so a later call reports it again.
        if (std::string Why; File.IsOpen() && !File.Commit(Why) && FileError.empty())
        {
            FileError = std::string(Option) + " " + Why;
        }
    };
    Finish(ReplayFile, "--replay");
    Finish(RecordFile, "--record");
    Error = FileError;
    return FileError.empty();
}

void FPlayScreen::StepOnce()
{
    const auto Start = std::chrono::steady_clock::now();
    const uint64 Frame = Session->NextFrameNumber();
    // Keys that arrived since the last step all get the number of the step about to run: with 120
    // next, two waiting keys are both stamped 120. Played keeps them even when no file is
    // recorded, because the designer's panel is built from them.
    for (FRecordedKey& K : Pending)
    {
        K.Frame = Frame;
        Played.push_back(K);
        if (RecordFile.IsOpen())
        {
            WriteRecordedKey(K, RecordFile.Stream());
        }
    }
    Session->Step(Pending);
    Pending.clear();
    FightView.AddEffects(Session->Snapshot());
    if (const FSnapActor* Player = Session->Snapshot().PlayerActor(); Player && Player->Player)
    {
        const FSnapPlayer& P = *Player->Player;
        BestCombo = std::max({BestCombo, static_cast<int>(P.LightGroundCombo),
                              static_cast<int>(P.LightAirCombo), static_cast<int>(P.HeavyGroundCombo)});
    }
    if (OnFrame)
    {
        // The listener is told the fixed length of a frame, not the real time spent, so sound
        // stays in step with the fight.
        OnFrame(Session->Snapshot(), 1.0 / Setup.Options.Fps);
    }
    LastStepSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    // Checked last, so the final frame's effects, combo and sounds are taken in before the fight
    // closes.
    if (Session->Ended())
    {
        EndFight(nullptr);
    }
}

void FPlayScreen::EndFight(const char* Reason)
{
    // Makes ending happen once: quitting from the end screen calls this again, but must neither
    // print a second summary nor turn the real end reason into "quit".
    if (bOver)
    {
        return;
    }
    bOver = true;
    FMatchSummary Summary = Session->Summary();
    if (Reason)
    {
        Summary.EndReason = Reason;
    }
    Final = Summary;
    // A file that could not be completed is reported, and the summary still follows.
    if (std::string Error; !FinishFiles(Error))
    {
        SummaryOut << "palecrest: " << Error << "\n";
    }
    std::ostringstream Text;
    PrintSummary(Summary, NowSeconds() - StartedAt, Text);
    SummaryText = Text.str();
    SummaryOut << SummaryText << std::flush;
}

void FPlayScreen::AdvanceTo(double Seconds)
{
    // The tolerance keeps rounding from adding a step: a snapshot at 0.9999999999 already counts
    // as having reached 1.0.
    while (!bOver && Session->Snapshot().Time + 1e-9 < Seconds)
    {
        // Effects are aged by one step here because no real time passes, and before the step, so
        // that the new frame's effects are not aged at once.
        FightView.AgeEffects(1.0 / Setup.Options.Fps);
        StepOnce();
    }
}

void FPlayScreen::HandleEvent(const SDL_Event& E, FWindowApp& App)
{
    // SDL sends button and stick events only for controllers that have been opened. The handles
    // are kept so the destructor can close them.
    if (E.type == SDL_CONTROLLERDEVICEADDED)
    {
        if (SDL_GameController* Pad = SDL_GameControllerOpen(E.cdevice.which))
        {
            Pads.push_back(Pad);
        }
        return;
    }
    if (E.type == SDL_CONTROLLERBUTTONDOWN && !bOver && PressPadButton(E.cbutton.button, App))
    {
        return;
    }
    if (E.type == SDL_KEYDOWN && !E.key.repeat && PressKey(E.key.keysym.sym, App))
    {
        return;
    }
    PassToFight(E, App);
}

bool FPlayScreen::PressPadButton(uint8 Button, FWindowApp& App)
{
    // The pad's Start is the pause menu's Escape, its Back the controls' F1.
    if (Button == SDL_CONTROLLER_BUTTON_START && OnEscape)
    {
        OnEscape(*this, App);
        return true;
    }
    if (Button == SDL_CONTROLLER_BUTTON_BACK)
    {
        ToggleControls();
        return true;
    }
    return false;
}

// True means the key belongs to this screen, even when it does nothing at the moment: H during a
// running fight is swallowed and never reaches the game.
bool FPlayScreen::PressKey(SDL_Keycode Key, FWindowApp& App)
{
    switch (Key)
    {
    case SDLK_F1:
        ToggleControls();
        return true;
    case SDLK_ESCAPE:
        PressEscape(App);
        return true;
    case SDLK_p:
        TogglePause();
        return true;
    case SDLK_h:
        if (bPaused || bOver)
        {
            OpenDesigner().HoldAfter(ShownFrame());
        }
        return true;
    case SDLK_b:
        if ((bPaused || bOver) && DesignerPanel && DesignerPanel->IsHeld())
        {
            DesignerPanel->Branch();
        }
        return true;
    case SDLK_BACKSPACE:
        PlayAgain(App);
        return true;
    default:
        return false;
    }
}

void FPlayScreen::ToggleControls()
{
    // Shown (or first seen) it stays until F1 again; shown, F1 hides it.
    bControlsPinned = ControlsOpacity() <= 0.f;
    // Cleared only after ControlsOpacity() was read; done earlier, F1 during the opening reminder
    // would pin the controls instead of hiding them.
    bControlsAtStart = false;
}

// The callbacks decide first: OnLeave for a finished fight, OnEscape for one still going. Without
// a fitting callback, Escape pauses a running fight, quits a paused one, and needs a second press
// once the fight is over.
void FPlayScreen::PressEscape(FWindowApp& App)
{
    if (bOver && OnLeave)
    {
        OnLeave(App);
        return;
    }
    if (OnEscape && !bOver)
    {
        OnEscape(*this, App);
        return;
    }
    // A level played directly: Escape pauses the fight, and a second Escape quits.
    if (bPaused || bOver)
    {
        if (bOver && !bConfirmQuit)
        {
            bConfirmQuit = true;
            return;
        }
        // Does nothing if the fight is already over; a paused one gets its files and summary here
        // with the reason "quit".
        EndFight("quit");
        App.Quit();
        return;
    }
    bPaused = true;
}

void FPlayScreen::TogglePause()
{
    bPaused = !bPaused;
    bConfirmQuit = false;
    if (!bPaused)
    {
        // Playing on leaves the held moment behind.
        DesignerPanel.reset();
    }
}

void FPlayScreen::PlayAgain(FWindowApp& App)
{
    // Start drops the old session before it can fail, so after a failure there is no fight to
    // return to and the program quits.
    if (std::string Error; !Start(Error))
    {
        SummaryOut << "palecrest: " << Error << "\n";
        App.Quit();
    }
}

void FPlayScreen::PassToFight(const SDL_Event& E, FWindowApp& App)
{
    const FWindowSize S = App.Size();
    // While the fight runs the mouse belongs to the game; paused or over, a click inspects.
    const bool bInspecting = bPaused || bOver;
    // The view is asked first, and an event it takes does not become a game key as well.
    if (FightView.HandleEvent(E, Session->Level(), Session->Snapshot(), S.Width, S.Height, bInspecting))
    {
        return;
    }
    if (Setup.Options.Player == EPlayerDriver::Human && !bInspecting)
    {
        for (FRecordedKey& K : GameKeys.For(E))
        {
            // Keys only wait here. StepOnce plays them at the next step, so input takes effect on
            // frame boundaries and can be recorded by frame number.
            Pending.push_back(std::move(K));
        }
    }
}

void FPlayScreen::Update(double RealSeconds, FWindowApp& App)
{
    // A person playing turns the camera with the mouse; paused or over, the pointer comes back.
    if (!App.IsOffscreen())
    {
        const bool bCaptured = Setup.Options.Player == EPlayerDriver::Human && !bPaused && !bOver;
        // Checked on every update, but SDL is told only when the mode has to change.
        if (static_cast<bool>(SDL_GetRelativeMouseMode()) != bCaptured)
        {
            SDL_SetRelativeMouseMode(bCaptured ? SDL_TRUE : SDL_FALSE);
        }
    }
    if (bPaused || bOver)
    {
        // Time spent paused must not pile up, or playing on would begin with a burst of steps. A
        // branch in the designer's panel still advances in real time.
        Accumulator = 0.0;
        if (DesignerPanel)
        {
            DesignerPanel->Playback().Advance(RealSeconds);
        }
        return;
    }
    FightView.AgeEffects(RealSeconds);
    const double Step = 1.0 / Setup.Options.Fps;
    // What is left after whole steps carries over: at 60 frames per second, an update of 0.040
    // seconds runs two steps and keeps about 0.0067 for the next one.
    Accumulator += RealSeconds;
    int Steps = 0;
    while (Accumulator >= Step && !bOver && Steps < MaxStepsPerUpdate)
    {
        StepOnce();
        Accumulator -= Step;
        ++Steps;
    }
    // At 60 frames per second, a stall of 0.5 seconds runs 8 steps, about 0.133 seconds of fight,
    // and the rest is dropped here.
    if (Steps == MaxStepsPerUpdate)
    {
        Accumulator = 0.0;
    }
}

FDesignerPanel& FPlayScreen::OpenDesigner()
{
    // Built on first need from the keys played so far. Playing on or restarting discards the
    // panel, so the next one is built from the keys played by then.
    if (!DesignerPanel)
    {
        DesignerPanel = std::make_unique<FDesignerPanel>(Setup.Level, Setup.Options, Played, std::string());
    }
    return *DesignerPanel;
}

std::string FPlayScreen::EndScreenText() const
{
    const FEndScreen E = EndScreenOf(Final, std::min(BestCombo, 3));
    std::string Text;
    for (const std::string& Line : E.Lines)
    {
        // The line break goes before every line but the first, so the text does not end in one.
        Text += (Text.empty() ? "" : "\n") + Line;
    }
    return Text;
}

float FPlayScreen::ControlsOpacity() const
{
    if (bControlsPinned)
    {
        return 1.f;
    }
    if (!bControlsAtStart || !Session)
    {
        return 0.f;
    }
    // Counted in fight time, so a pause also holds the fade. If the controls showed for 5 seconds
    // and faded for 1, a time of 5.25 would give 0.75.
    const double Left = ControlsShownSeconds + ControlsFadeSeconds - Session->Snapshot().Time;
    return static_cast<float>(std::clamp(Left / ControlsFadeSeconds, 0.0, 1.0));
}

void FPlayScreen::Draw(FCanvas& Canvas, FWindowApp& App)
{
    FightView.bControlsKnown = true;
    FightView.ControlsOpacity = ControlsOpacity();
    // Paused, a selection (or a held fight) opens the designer's panel in the inspector's place.
    const bool bPanel = (bPaused || bOver) && (!FightView.SelectedName().empty() || DesignerPanel);
    // These settings are renewed each frame and must be in place before FightView.Draw, which lays
    // out the view around them.
    FightView.bShowInspector = !bPanel;
    FightView.RightInset = bPanel ? FDesignerPanel::RightInset : 0.f;
    // After a branch, its frames are drawn with the original's characters as ghosts over them.
    FBranchPlayback* Branch =
        bPanel && DesignerPanel && DesignerPanel->bShowBranch && DesignerPanel->Playback().IsSet()
            ? &DesignerPanel->Playback()
            : nullptr;
    // The heads-up display's lower corners sit above the branch's timeline (as tall as last frame's).
    FightView.BottomInset = Branch ? DesignerPanel->BranchTimelineSize() + 8.f : 0.f;
    // A branch only replaces the frame that is drawn; the session and its snapshot stay as they
    // are.
    FightView.Draw(Canvas, Session->Level(), Branch ? Branch->BranchFrame() : Session->Snapshot(), App);
    if (Branch)
    {
        const FWindowSize S = App.Size();
        DesignerPanel->DrawGhosts(Session->Level(), Branch->OriginalFrame(), Branch->BranchFrame(),
                                  FightView.Options, S.Width, S.Height);
        DesignerPanel->DrawBranchTimeline(App);
    }
    if (bPanel)
    {
        // A selection alone creates the panel here. From then on the panel itself keeps bPanel
        // true, even with nothing selected, until the fight plays on or restarts. The return
        // leaves out the end and pause panels meanwhile.
        OpenDesigner().Draw(App, FightView.SelectedName(), ShownFrame());
        return;
    }
    if (bOver)
    {
        // The wording follows PressEscape: leave if there is a title to go to, otherwise quit on
        // the second press.
        const char* Leave = OnLeave ? "back to the title" : (bConfirmQuit ? "again to quit" : "quit");
        DrawEndPanel(EndScreenOf(Final, std::min(BestCombo, 3)).Headline,
                     EndScreenText() + "\n\nBackspace: play again   Escape: " + Leave);
    }
    else if (bPaused)
    {
        DrawCentrePanel("Paused", std::string("P: play on   a click: details   H: hold for \"what if\"   "
                                              "Backspace: restart   Escape: ") +
                                      (OnEscape ? "the menu" : "quit"));
    }
}
