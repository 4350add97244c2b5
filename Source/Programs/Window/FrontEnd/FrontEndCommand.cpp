/*
 * Runs the front end from the options to an exit code. It lists the levels, makes a window or an
 * off-screen app, creates the shared front end and starts with the title or the level played
 * directly. A window without a script is left to the app's own loop. Otherwise the parsed steps
 * are played in frames of fixed length, the picture is saved if off screen, and the state of the
 * top screen is printed. Unless an error returns early, both ways end in Finish, which closes the
 * files and can turn success into failure.
 */
#include "Window/FrontEnd/FrontEndCommand.h"

#include "Media/MoviePlayer.h"
#include "Window/FrontEnd/FrontEndScreens.h"
#include "Window/FrontEnd/LevelList.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace
{
// Scripted frames advance by this step whatever time really passes, so a script covers the same
// game time on a slow machine as on a fast one.
constexpr double ScriptedFrameSeconds = 1.0 / 60.0;

struct FKeyName
{
    const char* Name;
    SDL_Keycode Key;
};
constexpr FKeyName KeyNames[] = {{"up", SDLK_UP},       {"down", SDLK_DOWN},    {"left", SDLK_LEFT},
                                 {"right", SDLK_RIGHT}, {"enter", SDLK_RETURN}, {"escape", SDLK_ESCAPE},
                                 {"space", SDLK_SPACE}, {"w", SDLK_w},          {"a", SDLK_a},
                                 {"s", SDLK_s},         {"d", SDLK_d}};

// One frame as the window's loop runs it: the top screen updates, then the stack is drawn.
void OneFrame(FWindowApp& App)
{
    // The stack can be empty here, as a pause step runs all its frames even if a screen quits
    // partway through.
    if (FScreen* Top = App.Top())
    {
        Top->Update(ScriptedFrameSeconds, App);
    }
    App.DrawOnce();
}
} // namespace

bool ParseMenuScript(const std::string& List, std::vector<FMenuScriptStep>& Out, std::string& Error)
{
    std::stringstream In(List);
    std::string Name;
    // An empty list gives no steps and succeeds, and a comma at the end adds nothing. An empty
    // name between two commas does reach the loop and is refused below.
    while (std::getline(In, Name, ','))
    {
        FMenuScriptStep Step;
        for (const FKeyName& K : KeyNames)
        {
            if (Name == K.Name)
            {
                Step.Key = K.Key;
            }
        }
        // A lone "s" has already matched as a key, so only a longer name ending in s is tried as a
        // pause.
        if (Step.Key == SDLK_UNKNOWN && Name.size() > 1 && Name.back() == 's')
        {
            char* End = nullptr;
            const std::string Number = Name.substr(0, Name.size() - 1);
            Step.Seconds = std::strtod(Number.c_str(), &End);
            // strtod must use up the whole number, so "1.5s" gives 1.5 but "1.5xs" is refused. The
            // range test is written as a negation so that NaN fails it too.
            if (End != Number.c_str() + Number.size() || !(Step.Seconds >= 0.0 && Step.Seconds <= 3600.0))
            {
                Step.Seconds = -1.0;
            }
        }
        // A pause of zero is refused here as well, since "0s" passes the range test above. Steps
        // parsed before the bad one stay in Out.
        if (Step.Key == SDLK_UNKNOWN && !(Step.Seconds > 0.0))
        {
            Error = "--keys: \"" + Name +
                    "\" is neither a menu key (up, down, left, right, enter, escape, space, w, a, s, d) nor "
                    "a pause "
                    "like 1.5s";
            return false;
        }
        Out.push_back(Step);
    }
    return true;
}

namespace
{
void PlayScript(FWindowApp& App, const std::vector<FMenuScriptStep>& Script, double At)
{
    for (const FMenuScriptStep& Step : Script)
    {
        // Checked before each step because the one before may have quit or popped the last screen,
        // and Top() is dereferenced below.
        if (App.IsQuitting() || !App.Top())
        {
            return;
        }
        if (Step.Key == SDLK_UNKNOWN)
        {
            // Adding a half rounds to the nearest frame: 1.5 s gives 90 frames, while 0.005 s (0.3
            // of a frame) gives none.
            for (int I = 0; I < static_cast<int>(Step.Seconds / ScriptedFrameSeconds + 0.5); ++I)
            {
                OneFrame(App);
            }
            continue;
        }
        SDL_Event E{};
        E.type = SDL_KEYDOWN;
        E.key.keysym.sym = Step.Key;
        // The key goes straight to the top screen, past SDL's event queue, and the stack is drawn
        // without an Update. A level chosen with enter therefore needs a pause or some At seconds
        // behind it to get through loading.
        App.Top()->HandleEvent(E, App);
        App.DrawOnce();
    }
    const int Frames = static_cast<int>(At / ScriptedFrameSeconds + 0.5);
    for (int I = 0; I < Frames && !App.IsQuitting() && App.Top(); ++I)
    {
        OneFrame(App);
    }
}

// What is on screen after a script, for the scripts that drive the front end.
void Report(FWindowApp& App, FFrontEnd& FrontEnd, std::ostream& Out)
{
    const FPlayScreen* Fight = FrontEnd.GetFight();
    if (App.IsQuitting() || !App.Top())
    {
        Out << "screen: none (quit)\n";
    }
    else if (Fight && Fight->GetSession() && App.Top() == Fight)
    {
        const FSnapLevel& L = Fight->GetSession()->Level();
        Out << "screen: fight " << std::filesystem::path(L.Level).stem().string() << ", difficulty "
            << L.Difficulty << ", aggressive limit "
            << (L.NumAggressive ? std::to_string(*L.NumAggressive) : "-") << ", attacking "
            << (L.NumAttacking ? std::to_string(*L.NumAttacking) : "-") << ", at "
            << Fight->GetSession()->Snapshot().Time << " s\n";
    }
    else if (dynamic_cast<const FLoadingView*>(App.Top()))
    {
        Out << "screen: loading\n";
    }
    else if (FrontEnd.Menus().IsOpen())
    {
        const PalecrestContent::FMenuScreen& M = FrontEnd.Menus().Current();
        Out << "screen: menu " << M.Title << ", selected " << M.Entries[M.Selected].Text() << "\n";
    }
    if (SDL_Window* Window = App.GetSdlWindow())
    {
        // SDL_GetMouseState returns what SDL knew at the last pump, so events are pumped first to
        // take in any cursor move just made.
        SDL_PumpEvents();
        int X = 0, Y = 0;
        SDL_GetMouseState(&X, &Y);
        const bool bFocus = SDL_GetMouseFocus() == Window;
        Out << "cursor: " << X << " " << Y << (bFocus ? "" : " (window without the pointer)") << "\n";
    }
}
} // namespace

namespace
{
// The replay and the recording of a level played directly are whole (with what was played), and
// the sound captured too, or the run fails.
int Finish(FFrontEnd& FrontEnd, int Exit, const PalecrestHost::FConsole& Console)
{
    std::string Error;
    // A failure here does not return, so the sound capture below is still closed and both errors
    // can be told. Fight is null when no fight was started or the player has gone back to the
    // title.
    if (FPlayScreen* Fight = FrontEnd.GetFight(); Fight && !Fight->FinishFiles(Error))
    {
        Console.Err << "palecrest: " << Error << "\n";
        Exit = PalecrestHost::ExitFailure;
    }
    if (!FrontEnd.Close(&Error))
    {
        Console.Err << "palecrest: --audio-capture " << Error << "\n";
        Exit = PalecrestHost::ExitFailure;
    }
    // A fight that could not start outweighs the exit code passed in, even when the files were
    // finished well.
    return FrontEnd.HasFailed() ? PalecrestHost::ExitFailure : Exit;
}
} // namespace

int RunFrontEnd(const FFrontEndRun& Run, const PalecrestHost::FConsole& Console)
{
    using namespace PalecrestHost;
    FLevelList Levels;
    // A level played directly comes loaded in Run.Fight, so the level folder is not searched.
    if (!Run.bDirect)
    {
        Levels = FindLevels(std::string(PALECREST_CONTENT_DIR) + "/Levels");
        for (const FLevelError& E : Levels.Refused)
        {
            Console.Err << "palecrest: left out of the menu: " << E.ToString() << "\n";
        }
    }
    const bool bOffscreen = !Run.Screenshot.empty();
    std::string Error;
    std::unique_ptr<FWindowApp> App = bOffscreen ? FWindowApp::CreateOffscreen(Run.Size, Error)
                                                 : FWindowApp::CreateWindow(Run.Title, Run.Size, Error);
    if (!App)
    {
        Console.Err << "palecrest: " << Error << "\n";
        return bOffscreen ? ExitFailure : ExitUsage;
    }
    FFrontEndSetup Setup;
    Setup.Fight = Run.Fight;
    Setup.bDirect = Run.bDirect;
    Setup.Levels = std::move(Levels.Levels);
    Setup.AudioCapturePath = Run.AudioCapture;
    // Off screen, sound goes to a device only when one is asked for (SDL's disk driver in tests).
    const char* Driver = std::getenv("SDL_AUDIODRIVER");
    Setup.bAudioDevice = !bOffscreen || (Driver && *Driver);
    std::ostringstream Discarded;
    // Off screen, the summary goes to a local stream that is dropped, so it does not mix with the
    // lines Report prints.
    std::ostream& Summary = bOffscreen ? static_cast<std::ostream&>(Discarded) : Console.Out;
    std::shared_ptr<FFrontEnd> FrontEnd =
        FFrontEnd::Create(*App, std::move(Setup), Summary, Console.Err, Error);
    if (!FrontEnd)
    {
        Console.Err << "palecrest: " << Error << "\n";
        return ExitUsage;
    }
    if (Run.bDirect)
    {
        FrontEnd->StartDirect(*App);
    }
    else
    {
        FrontEnd->ShowTitle(*App);
    }
    // At has no effect on this path; only PlayScript uses it.
    if (!bOffscreen && Run.Script.empty())
    {
        App->Run();
        return Finish(*FrontEnd, ExitSuccess, Console);
    }
    // This draw also marks the loading screen of a directly played level as shown, so the first
    // scripted Update can already go on with loading.
    App->DrawOnce();
    PlayScript(*App, Run.Script, Run.At);
    // Panels that size themselves are measured in their first frame and shown from the second;
    // those hung from the bottom are placed in the third.
    App->DrawOnce();
    App->DrawOnce();
    if (bOffscreen && !App->SavePng(Run.Screenshot, Error))
    {
        Console.Err << "palecrest: --screenshot " << Error << "\n";
        return ExitFailure;
    }
    Report(*App, *FrontEnd, Console.Out);
    return Finish(*FrontEnd, ExitSuccess, Console);
}
