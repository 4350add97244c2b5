/*
 * Turns a command line into one of three runs: playing a level, watching a replay or editing a
 * level, in a window or off screen. RunCommandLine binds the options to plain argument structs,
 * parses them, checks the window size and hands the structs to Play, View or Edit, whose return
 * value is the exit code. The off-screen runs here advance or seek a screen, then draw it through
 * SaveScreenshot or a measuring loop. Designer changes go through RunDesigner, which needs the
 * screen already brought to the wanted time. The helpers that work on the designer's panel return
 * a problem as text, empty meaning success, and leave the printing to their callers.
 */
#include "Window/WindowCommands.h"

#include "Audio/GameSounds.h"
#include "CommandLine/HostSupport.h"
#include "CommandLine/MatchArgs.h"
#include "Match/InputRecording.h"
#include "Window/EditScreen.h"
#include "Window/FrontEnd/FrontEndCommand.h"
#include "Window/FrontEnd/SoundOutput.h"
#include "Window/PlayScreen.h"
#include "Window/ViewScreen.h"
#include "Window/WindowApp.h"

#include "Serialization/WholeFile.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>

namespace PalecrestWindow
{
namespace
{
using PalecrestHost::ExitFailure;
using PalecrestHost::ExitSuccess;
using PalecrestHost::ExitUsage;
using PalecrestHost::FConsole;
using PalecrestHost::FMatchArgs;

// What to show and how, filled by the parser. An empty Screenshot and a Measure of 0 mean "not
// asked for", and the code that chooses between a window and off-screen work tests exactly those
// values.
struct FPictureArgs
{
    std::string Screenshot;
    double At = 0.0;
    // Kept as text until RunCommandLine passes it to ParseSize, so a bad size gets one message
    // whichever command was given.
    std::string Size = "1280x720";
    std::string Camera = "top-down";
    bool bNorthUp = false;
    float Zoom = 1.f;
    double Measure = 0.0;
};

// The parser writes straight into Args when it runs, so Args must outlive the parse. The defaults
// named in the help texts are typed by hand: change them together with the initializers in
// FPictureArgs.
void AddPictureOptions(CLI::App& Command, FPictureArgs& Args)
{
    Command.add_option("--screenshot", Args.Screenshot, "Render the frame at --at to this PNG file and exit");
    Command.add_option("--at", Args.At, "Game time of the screenshot, in seconds (default 0)")
        ->check(CLI::Range(0.0, 86400.0));
    Command.add_option("--size", Args.Size, "Size of the window or the screenshot, WxH (default 1280x720)");
    // SceneOptions compares this text with "game" and takes anything else as top-down, so a new
    // camera name needs a case there as well as an entry in this list.
    Command.add_option("--camera", Args.Camera, "top-down (the default) or game: the game's active camera")
        ->check(CLI::IsMember({"top-down", "game"}));
    Command.add_flag("--north-up", Args.bNorthUp,
                     "Top-down view with north up instead of the control's forward");
    Command.add_option("--zoom", Args.Zoom, "Zoom of the top-down view (default 1: 24 m across)")
        ->check(CLI::Range(0.1, 10.0));
    Command
        .add_option("--measure", Args.Measure,
                    "Draw every frame of this much game time off screen and print the drawing rate")
        ->check(PalecrestHost::BoundedNumber("a number of seconds", 86400.0));
}

// Reads WIDTHxHEIGHT, each from 16 to 8192, and leaves Out untouched when the text is refused.
bool ParseSize(const std::string& Text, FWindowSize& Out)
{
    int W = 0, H = 0;
    char X = 0, Extra = 0;
    // Exactly three conversions must succeed. "1280x720" gives 1280, 'x' and 720 and then runs
    // out, so the count is 3; "1280x720p" also fills Extra, making 4, and is refused; "1280" stops
    // at 1.
    if (std::sscanf(Text.c_str(), "%d%c%d%c", &W, &X, &H, &Extra) != 3 || X != 'x' || W < 16 || H < 16 ||
        W > 8192 || H > 8192)
    {
        return false;
    }
    Out = {W, H};
    return true;
}

// Shared by view and by off-screen play, so the same options frame the scene the same way in both.
FSceneOptions SceneOptions(const FPictureArgs& Args)
{
    FSceneOptions O;
    O.bPerspective = Args.Camera == "game";
    O.bNorthUp = Args.bNorthUp;
    O.Zoom = Args.Zoom;
    return O;
}

// Off-screen work: a screenshot, or a measurement of drawing every frame.
std::unique_ptr<FWindowApp> OffscreenApp(FWindowSize Size, const FConsole& Console)
{
    std::string Error;
    std::unique_ptr<FWindowApp> App = FWindowApp::CreateOffscreen(Size, Error);
    if (!App)
    {
        // Printed here, so callers have just to turn the null into an exit code without a second
        // message.
        Console.Err << "palecrest: " << Error << "\n";
    }
    return App;
}

// Draws the app's current screen and writes it to Path. The screen must already be pushed and
// brought to the moment wanted, since nothing here moves time on deliberately.
int SaveScreenshot(FWindowApp& App, const std::string& Path, const FConsole& Console)
{
    // A path that cannot be written is a bad argument; a write that fails later is a failure.
    if (std::string Error; !FWholeFileWriter().Open(Path, Error))
    {
        // The writer opened above is a temporary that is gone by now; it tested the path before
        // any time was spent drawing, and SavePng does the real write below.
        Console.Err << "palecrest: --screenshot " << Error << "\n";
        return ExitUsage;
    }
    // Panels that size themselves are measured in their first frame, sized in the second, and
    // those hung from the bottom (their height known) placed in the third.
    App.DrawOnce();
    App.DrawOnce();
    App.DrawOnce();
    // A new Error, since the one tested above lives just as long as its if statement.
    std::string Error;
    if (!App.SavePng(Path, Error))
    {
        Console.Err << "palecrest: --screenshot " << Error << "\n";
        return ExitFailure;
    }
    return ExitSuccess;
}

// Prints totals and averages for a measured run. For 120 frames with 0.6 s of drawing and 0.2 s of
// game it reports 0.80 s in all, 200.0 frames/s drawn, 75% of a frame spent drawing, 5.00 ms
// drawing and 1.67 ms game.
void PrintMeasure(const char* What, int Frames, double DrawSeconds, double StepSeconds, FWindowSize Size,
                  const FConsole& Console)
{
    // The frame rate below divides by the drawing time alone, not by this total, so a slow game
    // step does not lower the drawing rate. The tiny divisor there stands in when no drawing time
    // was measured.
    const double Total = DrawSeconds + StepSeconds;
    char Line[256];
    std::snprintf(Line, sizeof(Line),
                  "%s: %d frames drawn at %dx%d in %.2f s: %.1f frames/s drawn; drawing %.0f%% of a frame "
                  "(%.2f ms drawing, %.2f ms game)\n",
                  What, Frames, Size.Width, Size.Height, Total,
                  Frames / (DrawSeconds > 0 ? DrawSeconds : 1e-9),
                  Total > 0 ? 100.0 * DrawSeconds / Total : 0.0, 1000.0 * DrawSeconds / Frames,
                  1000.0 * StepSeconds / Frames);
    Console.Out << Line;
}

// ---------------------------------------------------------------------------------------------
// view

// The designer's work done from the command line, through the panel the window shows: hold the
// fight at the frame shown, select an actor, change values, branch, save.
struct FDesignerArgs
{
    // Used while the replay is opened, before any panel exists, unlike the other fields, which
    // RunDesigner and its helpers act on.
    std::string InputsPath;
    std::string Select;
    std::vector<std::string> Edits;        // PATH=VALUE on the selected actor
    std::vector<std::string> DefaultEdits; // PATH=VALUE on its class's defaults
    std::string BranchReplay;
    std::string SaveTuning;
    // Optional rather than a plain number, because 0 is a valid time and must differ from the
    // option not being given.
    std::optional<double> ShowBranchAt; // seconds

    // Tells whether there is designer work to run. InputsPath and ShowBranchAt do not count: the
    // first changes how the replay is opened, the second how a branch is shown. So `view` with
    // --inputs alone still opens a window.
    bool Any() const
    {
        return !Select.empty() || !Edits.empty() || !DefaultEdits.empty() || !BranchReplay.empty() ||
               !SaveTuning.empty();
    }
};

// With bInputs false the --inputs option is not offered. play passes false, since its fight is
// being played now and has no earlier recording to read.
void AddDesignerOptions(CLI::App& Command, FDesignerArgs& Args, bool bInputs = true)
{
    if (bInputs)
    {
        Command.add_option(
            "--inputs", Args.InputsPath,
            "The keys recorded with the fight (play --record), to play a person's fight again");
    }
    Command.add_option("--select", Args.Select, "Select this actor and hold the fight at the frame of --at");
    Command.add_option("--edit", Args.Edits, "PATH=VALUE: change the selected actor (repeatable)");
    Command.add_option(
        "--edit-default", Args.DefaultEdits,
        "PATH=VALUE: change the selected actor's class defaults from the next frame (repeatable)");
    Command.add_option(
        "--branch-replay", Args.BranchReplay,
        "Branch from the frame after --at, print both summaries and their difference, and write "
        "the branch's replay here");
    Command.add_option("--save-tuning", Args.SaveTuning, "Write the changed class defaults as a tuning file");
    // The check refuses negative times; whether --branch-replay came along is checked later, in
    // DesignerArgsProblem.
    Command
        .add_option("--show-branch-at", Args.ShowBranchAt,
                    "With --branch-replay and --screenshot: show the branch at this time (seconds), the "
                    "original's characters as rings over it")
        ->check(CLI::NonNegativeNumber);
}

// Each PATH=VALUE of Edits applied to the selected actor, or to its class's defaults; empty on
// success, otherwise the first that was refused and why.
std::string ApplyEdits(FDesignerPanel& Panel, const std::string& Select,
                       const std::vector<std::string>& Edits, bool bDefaults)
{
    // Applied in the order given, stopping at the first refusal. Edits before the refused one stay
    // applied to the panel, so the caller must give up the run rather than carry on with part of
    // them.
    for (const std::string& E : Edits)
    {
        // The first '=' splits the text, so a value may itself contain one: "A.B=x=y" changes A.B
        // to "x=y". An '=' at the very start would leave no path and is refused.
        const size_t Equals = E.find('=');
        if (Equals == std::string::npos || Equals == 0)
        {
            return E + ": expected PATH=VALUE";
        }
        if (std::string Why = Panel.Edit(Select, E.substr(0, Equals), E.substr(Equals + 1), bDefaults);
            !Why.empty())
        {
            return (bDefaults ? "--edit-default " : "--edit ") + E + ": " + Why;
        }
    }
    return {};
}

// The branch played and its replay written, both summaries and their difference printed.
std::string BranchAsAsked(FDesignerPanel& Panel, const FDesignerArgs& Args, const FConsole& Console)
{
    // Branch comes first because saving, reporting and seeking all work on the branch it makes.
    if (std::string Why = Panel.Branch(); !Why.empty())
    {
        return Why;
    }
    // Written before the report is printed, so a branch file that cannot be written ends in an
    // error and not in a report followed by one.
    if (std::string Why = Panel.SaveBranch(Args.BranchReplay); !Why.empty())
    {
        return "--branch-replay " + Why;
    }
    Console.Out << Panel.Report();
    if (Args.ShowBranchAt)
    {
        // Moves the panel's own playback. The screen's time is separate, and ViewOffscreen seeks
        // it to the same moment afterwards.
        Panel.Playback().SeekTo(*Args.ShowBranchAt);
    }
    return {};
}

// What is asked of the designer's arguments together that no one of them checks.
std::string DesignerArgsProblem(const FDesignerArgs& Args)
{
    // The edits are passed to the panel with the name from --select, so without one there is no
    // actor or class to apply them to.
    if (Args.Select.empty() && (!Args.Edits.empty() || !Args.DefaultEdits.empty()))
    {
        return "--edit and --edit-default change the actor given with --select";
    }
    if (Args.ShowBranchAt && Args.BranchReplay.empty())
    {
        return "--show-branch-at shows a branch: give --branch-replay too";
    }
    return {};
}

// Empty on success, otherwise what failed.
std::string RunDesigner(FDesignerPanel* Panel, uint64 ShownFrame, FFightView& View, const FDesignerArgs& Args,
                        const FConsole& Console)
{
    // A replay's screen may have no panel, while play passes the address of one it has just
    // opened. This test must stay ahead of every use of Panel.
    if (!Panel)
    {
        return "the replay's fight cannot be played again here";
    }
    // Checked before the panel is touched, so arguments that do not fit together change nothing.
    if (std::string Why = DesignerArgsProblem(Args); !Why.empty())
    {
        return Why;
    }
    // Holding the fight comes before looking up the actor and editing, so that both refer to the
    // frame shown and not to wherever the fight had got to.
    if (std::string Why = Panel->HoldAfter(ShownFrame); !Why.empty())
    {
        return Why;
    }
    if (!Args.Select.empty())
    {
        // Looks the actor up first, so a misspelt name gets this message instead of a refusal from
        // the first edit, or silence when there are no edits.
        if (!Panel->Details(Args.Select))
        {
            return "--select: no actor named \"" + Args.Select + "\" is in the fight at frame " +
                   std::to_string(ShownFrame);
        }
        // Marks the actor in the scene as well, so a screenshot taken afterwards shows the
        // selection.
        View.Select(Args.Select);
    }
    // Changes to the actor go first, then those to its class's defaults; within each list the
    // order of the command line is kept.
    if (std::string Why = ApplyEdits(*Panel, Args.Select, Args.Edits, false); !Why.empty())
    {
        return Why;
    }
    if (std::string Why = ApplyEdits(*Panel, Args.Select, Args.DefaultEdits, true); !Why.empty())
    {
        return Why;
    }
    // After the default edits, so the file holds them, and before the branch, so a branch that
    // fails does not cost the tuning file.
    if (!Args.SaveTuning.empty())
    {
        if (std::string Why = Panel->SaveTuning(Args.SaveTuning); !Why.empty())
        {
            return "--save-tuning " + Why;
        }
    }
    // Last, because the branch has to be played with the edits above already made.
    return Args.BranchReplay.empty() ? std::string() : BranchAsAsked(*Panel, Args, Console);
}

// The replay's screen, with the designer's panel on it when the fight can be played again; null
// when the replay or the recorded keys cannot be read (said on the console).
std::unique_ptr<FViewScreen> OpenReplayView(const std::string& Path, const FPictureArgs& Args,
                                            const FDesignerArgs& DesignerArgs, const FConsole& Console)
{
    auto Replay = std::make_unique<FReplayStream>();
    if (const std::string Error = Replay->Open(Path); !Error.empty())
    {
        Console.Err << "palecrest: " << Error << "\n";
        return nullptr;
    }
    // Stays empty without --inputs; the panel is then made from the replay alone.
    std::vector<FRecordedKey> Inputs;
    if (!DesignerArgs.InputsPath.empty())
    {
        FInputRecordingReadResult Keys = ReadInputRecording(DesignerArgs.InputsPath);
        if (!Keys.Recording)
        {
            Console.Err << "palecrest: --inputs " << Keys.Error << "\n";
            return nullptr;
        }
        Inputs = std::move(Keys.Recording->Keys);
    }
    // Header and LastFrame are both read before the stream is moved into the screen; after the
    // move Replay is null.
    const FSnapLevel Header = Replay->Level();
    // Seeks to the end just to learn the number of the last recorded frame, which need not equal
    // its index in the stream. The callers choose the time to show afterwards.
    Replay->Seek(Replay->NumFrames() - 1);
    const uint64 LastFrame = Replay->Frame().Frame;
    auto Screen = std::make_unique<FViewScreen>(std::move(Replay));
    Screen->View().Options = SceneOptions(Args);
    std::string DesignerError;
    Screen->SetDesigner(DesignerPanelForReplay(Header, LastFrame, Path, Inputs, DesignerError));
    // A replay that cannot be played again can still be watched, so a missing panel is an error
    // just when designer work was asked for. Otherwise DesignerError is dropped.
    if (DesignerArgs.Any() && !Screen->Designer())
    {
        Console.Err << "palecrest: " << DesignerError << "\n";
        return nullptr;
    }
    return Screen;
}

// Every frame of --measure seconds of the replay drawn off screen, with the drawing rate.
int MeasureView(FWindowApp& App, FViewScreen& View, const std::string& Path, const FPictureArgs& Args,
                FWindowSize Size, const FConsole& Console)
{
    // The step between drawn frames, in replay time. It is fixed here and does not depend on the
    // rate the replay was recorded at.
    const double Fps = 60.0;
    int Frames = 0;
    double Drawing = 0.0;
    // Both ends count, so --measure 1 from 0 draws about 61 frames, at 0, 1/60, 2/60 and so on up
    // to 1. The range is cut at the replay's end, and the number really drawn is what gets
    // reported.
    for (double T = Args.At; T <= std::min(View.Duration(), Args.At + Args.Measure); T += 1.0 / Fps)
    {
        // Seeking is not timed: just the draw is added up, and PrintMeasure is given 0 for the
        // game's share.
        View.SeekTo(T);
        App.DrawOnce(true);
        Drawing += App.LastDrawSeconds();
        ++Frames;
    }
    PrintMeasure(Path.c_str(), Frames, Drawing, 0.0, Size, Console);
    return ExitSuccess;
}

// The replay held at --at: the designer's changes made, then a screenshot or a measurement.
int ViewOffscreen(std::unique_ptr<FViewScreen> Screen, const std::string& Path, const FPictureArgs& Args,
                  const FDesignerArgs& DesignerArgs, FWindowSize Size, const FConsole& Console)
{
    // The small allowance lets --at name the end itself even when rounding puts it a hair past the
    // duration.
    if (Args.At > Screen->Duration() + 1e-6)
    {
        char Text[128];
        std::snprintf(Text, sizeof(Text), "--at %g is after the replay's end at %.2f s", Args.At,
                      Screen->Duration());
        Console.Err << "palecrest: " << Text << "\n";
        return ExitUsage;
    }
    // Screen is moved into the app further down, and the measurement still needs the view after
    // that, so a plain pointer is kept.
    FViewScreen* View = Screen.get();
    // Paused first, so that drawing several frames for a screenshot does not carry the replay past
    // --at.
    View->SetPlaying(false);
    View->SeekTo(Args.At);
    if (DesignerArgs.Any())
    {
        if (std::string Why =
                RunDesigner(View->Designer(), View->ShownFrame(), View->View(), DesignerArgs, Console);
            !Why.empty())
        {
            Console.Err << "palecrest: " << Why << "\n";
            return ExitUsage;
        }
        if (DesignerArgs.ShowBranchAt)
        {
            // After RunDesigner, which needs the view at --at to hold the right frame. From here
            // the picture shows the branch's time instead.
            View->SeekTo(*DesignerArgs.ShowBranchAt);
        }
        // Designer work without a picture, such as writing a tuning file, ends here and never
        // creates an app to draw with.
        if (Args.Screenshot.empty() && Args.Measure <= 0.0)
        {
            return ExitSuccess;
        }
    }
    std::unique_ptr<FWindowApp> App = OffscreenApp(Size, Console);
    if (!App)
    {
        return ExitFailure;
    }
    App->Push(std::move(Screen));
    // When both a screenshot and a measurement are asked for, the screenshot wins.
    return Args.Screenshot.empty() ? MeasureView(*App, *View, Path, Args, Size, Console)
                                   : SaveScreenshot(*App, Args.Screenshot, Console);
}

int View(const std::string& Path, const FPictureArgs& Args, const FDesignerArgs& DesignerArgs,
         FWindowSize Size, const FConsole& Console)
{
    std::unique_ptr<FViewScreen> Screen = OpenReplayView(Path, Args, DesignerArgs, Console);
    if (!Screen)
    {
        return ExitUsage;
    }
    // Designer arguments count as off-screen work even without a picture, so such a run ends by
    // itself instead of waiting in a window.
    if (!Args.Screenshot.empty() || Args.Measure > 0.0 || DesignerArgs.Any())
    {
        return ViewOffscreen(std::move(Screen), Path, Args, DesignerArgs, Size, Console);
    }
    std::string Error;
    std::unique_ptr<FWindowApp> App = FWindowApp::CreateWindow("Palecrest: " + Path, Size, Error);
    if (!App)
    {
        Console.Err << "palecrest: " << Error << "\n";
        return ExitUsage;
    }
    App->Push(std::move(Screen));
    App->Run();
    return ExitSuccess;
}

// ---------------------------------------------------------------------------------------------
// edit

struct FEditArgs
{
    std::string Level;
    std::vector<std::string> Moves; // NAME=X,Y,Z
    bool bSave = false;
};

// Opens the level, makes the moves, saves if asked, and then shows the result. Any refused move
// ends the run before the save, so the level's file is not written with half of the moves.
int Edit(const FEditArgs& Args, const FPictureArgs& Picture, FWindowSize Size, const FConsole& Console)
{
    // Turns a bare level name into a path. A name that matches nothing comes back as given, and
    // opening it then reports the problem.
    const std::string Path = PalecrestHost::ResolveLevelPath(Args.Level);
    std::string Error;
    std::optional<FLevelEditor> Editor = FLevelEditor::Open(Path.empty() ? Args.Level : Path, Error);
    if (!Editor)
    {
        Console.Err << "palecrest: " << Error << "\n";
        return ExitUsage;
    }
    for (const std::string& Move : Args.Moves)
    {
        const size_t Equals = Move.find('=');
        float X = 0.f, Y = 0.f, Z = 0.f;
        char Extra = 0;
        // As in ParseSize, the extra character catches trailing text: "Door=1,2,3" converts three
        // values and passes, "Door=1,2,3m" converts four and "Door=1,2" two, and both are refused.
        if (Equals == std::string::npos ||
            std::sscanf(Move.c_str() + Equals + 1, "%f,%f,%f%c", &X, &Y, &Z, &Extra) != 3)
        {
            Console.Err << "palecrest: --move " << Move << ": expected NAME=X,Y,Z\n";
            return ExitUsage;
        }
        if (std::string Why = Editor->Move(Move.substr(0, Equals), FVector(X, Y, Z)); !Why.empty())
        {
            Console.Err << "palecrest: --move " << Move << ": " << Why << "\n";
            return ExitUsage;
        }
    }
    // The editor now belongs to the screen. Code below must reach it through Screen->Editor(), as
    // *Editor has been moved from.
    auto Screen = std::make_unique<FEditScreen>(std::move(*Editor));
    if (!Args.Moves.empty())
    {
        // Selects the actor moved last, so the window or the picture opens with it marked. The '='
        // is certain to be there, because the loop above returned on any move without one.
        const std::string& Last = Args.Moves.back();
        Screen->Select(Last.substr(0, Last.find('=')));
    }
    for (const std::string& W : Screen->Editor().Warnings())
    {
        Console.Err << "palecrest: warning: " << W << "\n";
    }
    if (Args.bSave)
    {
        if (std::string Why = Screen->Save(); !Why.empty())
        {
            Console.Err << "palecrest: " << Why << "\n";
            return ExitUsage;
        }
        Console.Out << Screen->Status() << "\n";
    }
    const bool bOffscreen = !Picture.Screenshot.empty();
    // --save alone is a batch job: the file is written and no window opens. With --screenshot the
    // run goes on to draw the saved level.
    if (!bOffscreen && Args.bSave)
    {
        return ExitSuccess;
    }
    std::unique_ptr<FWindowApp> App =
        bOffscreen ? OffscreenApp(Size, Console)
                   : FWindowApp::CreateWindow("Palecrest: edit " + Args.Level, Size, Error);
    if (!App)
    {
        // OffscreenApp has already printed its own error; CreateWindow leaves it in Error for this
        // function to print.
        if (!bOffscreen)
        {
            Console.Err << "palecrest: " << Error << "\n";
        }
        return bOffscreen ? ExitFailure : ExitUsage;
    }
    App->Push(std::move(Screen));
    if (bOffscreen)
    {
        return SaveScreenshot(*App, Picture.Screenshot, Console);
    }
    App->Run();
    return ExitSuccess;
}

// ---------------------------------------------------------------------------------------------
// play

struct FPlayArgs
{
    // Starts from PlayDefaults rather than the host's own defaults, so options not given on the
    // command line keep the values set there.
    FMatchArgs Match = PlayDefaults();
    std::string ReplayPath;
    std::string RecordPath;
    std::string Keys;
    std::string AudioCapture;

    // An empty Level is what Play tests to choose the title menu, so it has to be cleared here and
    // not left at whatever FMatchArgs starts with.
    static FMatchArgs PlayDefaults()
    {
        FMatchArgs M;
        M.Level.clear(); // none: the title menu
        M.Player = "human";
        return M;
    }
};

// Used both to register the match options and to turn the parsed values into a match, so the
// parser and the preparation work from the same list of players.
const PalecrestHost::FMatchOptionChoice PlayOptions{
    .LevelHelp = "Level file to play, or the name of one of the game's levels (default: the title menu)",
    .Players = {"human", "auto", "idle", "bot"},
};

// The front end run with the window size, picture, sound capture and scripted keys the command
// line asked for.
int RunFrontEndAsAsked(FFrontEndRun Run, const FPlayArgs& Args, const FPictureArgs& Picture, FWindowSize Size,
                       const FConsole& Console)
{
    // Run arrives with its fight and title already set by the caller. What is added here is common
    // to the title menu and to a level played directly.
    Run.Size = Size;
    Run.Screenshot = Picture.Screenshot;
    Run.At = Picture.At;
    Run.AudioCapture = Args.AudioCapture;
    std::string Error;
    // The script is read before the front end starts, so a misspelt key is a usage error and no
    // window flashes up.
    if (!ParseMenuScript(Args.Keys, Run.Script, Error))
    {
        Console.Err << "palecrest: " << Error << "\n";
        return ExitUsage;
    }
    return RunFrontEnd(Run, Console);
}

// The title menu, in a window or off screen after scripted menu keys.
int PlayFromTitle(const FPlayArgs& Args, const FPictureArgs& Picture, FWindowSize Size,
                  const FConsole& Console)
{
    // This path never reaches PrepareMatch, so the tuning files are applied here, before the menu
    // can start a fight.
    if (!PalecrestHost::ApplyTuningArgs(Args.Match.Tuning, Console))
    {
        return ExitUsage;
    }
    FFrontEndRun Run;
    Run.Fight.Options = PalecrestHost::MatchOptionsOf(Args.Match, PlayOptions);
    Run.Fight.Options.Difficulty.reset(); // the menu chooses it
    return RunFrontEndAsAsked(std::move(Run), Args, Picture, Size, Console);
}

// The level given, loaded and tuned, with the files the fight writes checked before any window
// opens; nullopt with Exit set when it cannot be played.
std::optional<FPlaySetup> PrepareDirectPlay(const FPlayArgs& Args, const FPictureArgs& Picture,
                                            const FConsole& Console, int& Exit)
{
    // Set first so that the early returns below need just return nullopt; a match that cannot be
    // prepared replaces it with its own code.
    Exit = ExitUsage;
    // Compared with the length of the fight and not of a recording, as nothing has been played
    // yet. The allowance is for rounding when --at equals --seconds.
    if (Picture.At > Args.Match.Seconds + 1e-9)
    {
        Console.Err << "palecrest: --at " << Picture.At << " is after the fight's end (--seconds "
                    << Args.Match.Seconds << ")\n";
        return std::nullopt;
    }
    for (const auto& [Option, Path] :
         {std::pair{"--replay", &Args.ReplayPath}, {"--record", &Args.RecordPath}})
    {
        // Opens a writer and drops it again to learn whether the path can be written, before the
        // fight is played. An empty path means the option was not given and is skipped.
        if (std::string Error; !Path->empty() && !FWholeFileWriter().Open(*Path, Error))
        {
            Console.Err << "palecrest: " << Option << " " << Error << "\n";
            return std::nullopt;
        }
    }
    PalecrestHost::FPrepareResult Prepared = PalecrestHost::PrepareMatch(Args.Match, PlayOptions, Console);
    if (!Prepared.Match)
    {
        Exit = Prepared.Exit;
        return std::nullopt;
    }
    // The options are copied and the level is moved out, so Prepared.Match must not be used for
    // its level after this.
    FPlaySetup Setup;
    Setup.Options = Prepared.Match->Options;
    Setup.Level = std::move(Prepared.Match->Level);
    Setup.ReplayPath = Args.ReplayPath;
    Setup.RecordPath = Args.RecordPath;
    Setup.Difficulty = Args.Match.Difficulty;
    return Setup;
}

// A level played directly as from the title: its loading card while its sounds are made, the
// pause menu on Escape (with Options, and Quit after asking). In a window, or off screen after
// scripted keys.
int PlayThroughFrontEnd(FPlaySetup Setup, const FPlayArgs& Args, const FPictureArgs& Picture,
                        FWindowSize Size, const FConsole& Console)
{
    FFrontEndRun Run;
    Run.Title = "Palecrest: " + Args.Match.Level;
    Run.Fight = std::move(Setup);
    Run.bDirect = true;
    return RunFrontEndAsAsked(std::move(Run), Args, Picture, Size, Console);
}

// Every frame of --measure seconds drawn and presented off screen, with the drawing rate.
int MeasurePlay(FWindowApp& App, FPlayScreen& Screen, const FPlayArgs& Args, const FPictureArgs& Picture,
                FWindowSize Size, const FConsole& Console)
{
    // Plays up to --at before the count starts. The time this takes is left out of the figures, as
    // Stepping is first added to inside the loop.
    Screen.AdvanceTo(Picture.At);
    // Rounded down to whole frames: --measure 2 at 60 frames a second asks for 120.
    const int Frames = static_cast<int>(Picture.Measure * Args.Match.Fps);
    double Drawing = 0.0, Stepping = 0.0;
    int Drawn = 0;
    for (; Drawn < Frames && !Screen.IsOver(); ++Drawn)
    {
        // Worked out from the frame count each time instead of adding a step to a running time, so
        // rounding errors do not pile up over a long measurement.
        Screen.AdvanceTo(Picture.At + (Drawn + 1) / Args.Match.Fps);
        Stepping += Screen.StepSeconds();
        App.DrawOnce(true);
        Drawing += App.LastDrawSeconds();
    }
    // Drawn and not Frames, because a fight that ends early stops the loop and the averages must
    // be over what was really drawn.
    PrintMeasure(Args.Match.Level.c_str(), Drawn, Drawing, Stepping, Size, Console);
    return ExitSuccess;
}

// The picture at --at, after the designer's changes when asked for.
int ScreenshotPlay(FWindowApp& App, FPlayScreen& Screen, const FPictureArgs& Picture,
                   const FDesignerArgs& DesignerArgs, const FConsole& Console)
{
    // The fight is played to --at without drawing; the frames drawn are those SaveScreenshot
    // needs.
    Screen.AdvanceTo(Picture.At);
    if (DesignerArgs.Any())
    {
        // Paused at --at, as a person would pause before asking "what if".
        Screen.SetPaused(true);
        if (std::string Why = RunDesigner(&Screen.OpenDesigner(), Screen.ShownFrame(), Screen.View(),
                                          DesignerArgs, Console);
            !Why.empty())
        {
            Console.Err << "palecrest: " << Why << "\n";
            return ExitUsage;
        }
    }
    return SaveScreenshot(App, Picture.Screenshot, Console);
}

// A screenshot or a measurement of a level played directly: the fight starts at once (its
// sounds made first, so a capture hears them) with no card to show.
int PlayOffscreen(FPlaySetup Setup, const FPlayArgs& Args, const FPictureArgs& Picture,
                  const FDesignerArgs& DesignerArgs, FWindowSize Size, const FConsole& Console)
{
    std::unique_ptr<FWindowApp> App = OffscreenApp(Size, Console);
    if (!App)
    {
        return ExitFailure;
    }
    // Neither prints the summary.
    std::ostringstream Discarded;
    auto Screen = std::make_unique<FPlayScreen>(std::move(Setup), Discarded);
    // The app takes the screen over below, but its files are finished at the end of this function,
    // so a pointer is kept.
    FPlayScreen* PlayScreen = Screen.get();
    // Off screen the fight is heard only through a driver asked for (as SDL's disk driver).
    auto Sound = std::make_shared<FSoundOutput>();
    const char* AudioDriver = std::getenv("SDL_AUDIODRIVER");
    std::string Error;
    // A driver variable that is set but empty counts as not set. The sound is opened before the
    // fight starts, so a capture file that cannot be opened stops the run early.
    if (!Sound->Open(Args.AudioCapture, AudioDriver && *AudioDriver, Console.Err, Error))
    {
        Console.Err << "palecrest: " << Error << "\n";
        return ExitUsage;
    }
    // Attached before Start, so the sounds of the first frame are not lost.
    FSoundOutput::Attach(*Screen, Sound);
    PalecrestContent::LoadAllSounds();
    Screen->View().Options = SceneOptions(Picture);
    if (!Screen->Start(Error))
    {
        Console.Err << "palecrest: " << Error << "\n";
        return ExitUsage;
    }
    App->Push(std::move(Screen));
    int Exit = Picture.Screenshot.empty() ? MeasurePlay(*App, *PlayScreen, Args, Picture, Size, Console)
                                          : ScreenshotPlay(*App, *PlayScreen, Picture, DesignerArgs, Console);
    // The replay, the recording and the sound captured are whole (with what was played) or the
    // run fails.
    std::string Problem;
    // Done even when the picture or the designer work failed, so what was played is still written.
    // A problem here replaces the earlier exit code.
    if (!PlayScreen->FinishFiles(Problem))
    {
        Console.Err << "palecrest: " << Problem << "\n";
        Exit = ExitFailure;
    }
    if (!Sound->Close(&Problem))
    {
        Console.Err << "palecrest: --audio-capture " << Problem << "\n";
        Exit = ExitFailure;
    }
    return Exit;
}

// Chooses the way to play. No level leads to the title menu. A level with a screenshot and no
// keys, or with a measurement, is stepped directly by PlayOffscreen; the rest goes through the
// front end, whose loading card and menus scripted keys need.
int Play(const FPlayArgs& Args, const FPictureArgs& Picture, const FDesignerArgs& DesignerArgs,
         FWindowSize Size, const FConsole& Console)
{
    const bool bOffscreen = !Picture.Screenshot.empty() || Picture.Measure > 0.0;
    // Designer work in play is carried out by ScreenshotPlay alone, so any combination that would
    // not reach it is refused here instead of being ignored.
    if (DesignerArgs.Any() && (Picture.Screenshot.empty() || !Args.Keys.empty()))
    {
        Console.Err
            << "palecrest: play takes --select, --edit, --edit-default, --branch-replay and --save-tuning "
               "with --screenshot and without --keys (in a window: pause, click an actor, H and B)\n";
        return ExitUsage;
    }
    if (Args.Match.Level.empty())
    {
        return PlayFromTitle(Args, Picture, Size, Console);
    }
    int Exit = ExitUsage;
    std::optional<FPlaySetup> Setup = PrepareDirectPlay(Args, Picture, Console, Exit);
    if (!Setup)
    {
        return Exit;
    }
    // For example, --screenshot a.png on its own is drawn by PlayOffscreen, while adding --keys
    // 2s,escape sends it through the front end so that the pause menu can be in the picture.
    if (bOffscreen && (Args.Keys.empty() || Picture.Measure > 0.0))
    {
        return PlayOffscreen(std::move(*Setup), Args, Picture, DesignerArgs, Size, Console);
    }
    return PlayThroughFrontEnd(std::move(*Setup), Args, Picture, Size, Console);
}
} // namespace

namespace
{
// Binds each option to a field of the structs passed in. They are filled during App.parse, so the
// caller must keep them alive until the run is over.
CLI::App* AddPlayCommand(CLI::App& App, FPlayArgs& Args, FPictureArgs& Picture, FDesignerArgs& Designer)
{
    CLI::App* Command =
        App.add_subcommand("play", "Play a level in a window with keyboard, mouse or gamepad.");
    PalecrestHost::AddMatchOptions(*Command, Args.Match, PlayOptions);
    Command->add_option("--replay", Args.ReplayPath, "Write the replay of the fight to this file");
    Command->add_option("--record", Args.RecordPath,
                        "Write the key events with their frames to this file, for `run --inputs`");
    Command->add_option(
        "--keys", Args.Keys,
        "Menu and fight keys to press first and pauses, like down,right,enter,2s,escape (with LEVEL "
        "they start behind its loading card); in a window the run then reports what is on screen "
        "and ends");
    Command->add_option("--audio-capture", Args.AudioCapture, "Write everything heard to this WAV file");
    AddPictureOptions(*Command, Picture);
    AddDesignerOptions(*Command, Designer, false);
    return Command;
}

CLI::App* AddViewCommand(CLI::App& App, std::string& ReplayPath, FPictureArgs& Picture,
                         FDesignerArgs& Designer)
{
    CLI::App* Command =
        App.add_subcommand("view", "Watch a replay written by `run --replay` or `play --replay`.");
    Command->add_option("REPLAY", ReplayPath, "Replay file")->required();
    AddPictureOptions(*Command, Picture);
    AddDesignerOptions(*Command, Designer);
    return Command;
}

// Takes just the screenshot and size from the picture options. The other fields of Picture keep
// their defaults, as Edit does not read them.
CLI::App* AddEditCommand(CLI::App& App, FEditArgs& Args, FPictureArgs& Picture)
{
    CLI::App* Command = App.add_subcommand(
        "edit",
        "Edit a level in the top-down view: select, move, turn, scale, duplicate, delete, place, save.");
    Command->add_option("LEVEL", Args.Level, "Level file, or the name of one of the game's levels")
        ->required();
    Command->add_option("--move", Args.Moves, "NAME=X,Y,Z: move a placed actor first (repeatable)");
    Command->add_flag("--save", Args.bSave, "Save the level over its file, its comments kept");
    Command->add_option("--screenshot", Picture.Screenshot, "Render the editor to this PNG file and exit");
    Command->add_option("--size", Picture.Size,
                        "Size of the window or the screenshot, WxH (default 1280x720)");
    return Command;
}
} // namespace

// Parses, checks what the commands share, and runs one of them. Every path ends in an exit code,
// with parse errors and standard exceptions turned into messages on the console.
int RunCommandLine(int Argc, const char* const* Argv, const FConsole& Console)
{
    CLI::App App{"Watches and plays Palecrest in a window.", "palecrest"};
    // Exactly one command must be given. The choices below rely on it: when neither play nor edit
    // was parsed, it was view.
    App.require_subcommand(1);
    FPlayArgs PlayArgs;
    // Each command has its own picture and designer structs, so options registered under one can
    // never write into another's.
    FPictureArgs PlayPicture;
    FDesignerArgs PlayDesigner;
    CLI::App* PlayCommand = AddPlayCommand(App, PlayArgs, PlayPicture, PlayDesigner);
    std::string ReplayPath;
    FPictureArgs ViewPicture;
    FDesignerArgs ViewDesigner;
    AddViewCommand(App, ReplayPath, ViewPicture, ViewDesigner);
    FEditArgs EditArgs;
    FPictureArgs EditPicture;
    CLI::App* EditCommand = AddEditCommand(App, EditArgs, EditPicture);
    try
    {
        App.parse(Argc, Argv);
    }
    catch (const CLI::ParseError& E)
    {
        // Asking for help also arrives as a ParseError. App.exit prints the text and returns 0 for
        // it, which is success; any other code becomes a usage error.
        return App.exit(E, Console.Out, Console.Err) == 0 ? ExitSuccess : ExitUsage;
    }
    const FPictureArgs& Picture = PlayCommand->parsed()   ? PlayPicture
                                  : EditCommand->parsed() ? EditPicture
                                                          : ViewPicture;
    FWindowSize Size;
    if (!ParseSize(Picture.Size, Size))
    {
        Console.Err << "palecrest: --size " << Picture.Size
                    << ": expected WIDTHxHEIGHT, each 16 to 8192, like 1280x720\n";
        return ExitUsage;
    }
    // Catches what the commands let through, so an exception ends in a message and a failure code
    // instead of ending the program abruptly.
    try
    {
        if (EditCommand->parsed())
        {
            return Edit(EditArgs, Picture, Size, Console);
        }
        return PlayCommand->parsed() ? Play(PlayArgs, Picture, PlayDesigner, Size, Console)
                                     : View(ReplayPath, Picture, ViewDesigner, Size, Console);
    }
    catch (const std::exception& E)
    {
        Console.Err << "palecrest: " << E.what() << "\n";
        return ExitFailure;
    }
}
} // namespace PalecrestWindow
