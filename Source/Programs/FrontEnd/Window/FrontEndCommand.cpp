/*
 * Runs the title menu either in a window until the user leaves, or off screen through a fixed
 * script that ends in a picture. A screenshot path selects the script: a first frame, one frame
 * for each key, then the requested seconds in fixed steps, one more draw and the PNG. Both ways
 * build the same FFrontEnd and end by closing it, whose result decides the exit code.
 */
#include "FrontEnd/Window/FrontEndCommand.h"

#include "FrontEnd/LevelList.h"
#include "FrontEnd/Window/FrontEndScreens.h"
#include "Media/MoviePlayer.h"

#include <cstdlib>
#include <sstream>

namespace
{
// A fixed step, so the same keys and seconds give the same number of updates however fast the
// machine is.
constexpr double ScriptedFrameSeconds = 1.0 / 60.0;

struct FKeyName
{
    const char* Name;
    SDL_Keycode Key;
};
// The message in ParseMenuKeys lists these names by hand, so a new row has to be added there as
// well.
constexpr FKeyName KeyNames[] = {{"up", SDLK_UP},        {"down", SDLK_DOWN},     {"left", SDLK_LEFT},
                                 {"right", SDLK_RIGHT},  {"enter", SDLK_RETURN},  {"escape", SDLK_ESCAPE},
                                 {"space", SDLK_SPACE},  {"w", SDLK_w},           {"a", SDLK_a},
                                 {"s", SDLK_s},          {"d", SDLK_d}};

// One frame as the window's loop runs it: the top screen updates, then the stack is drawn.
void OneFrame(FWindowApp& App)
{
    if (FScreen* Top = App.Top())
    {
        Top->Update(ScriptedFrameSeconds, App);
    }
    App.DrawOnce();
}
} // namespace

// Keys are appended to Out, and those before a bad name stay there when it returns false. Names
// must match exactly. "up,,down" is refused for its empty name, while "up," passes, because
// getline gives nothing after a final comma.
bool ParseMenuKeys(const std::string& List, std::vector<SDL_Keycode>& Out, std::string& Error)
{
    std::stringstream In(List);
    std::string Name;
    while (std::getline(In, Name, ','))
    {
        bool bFound = false;
        for (const FKeyName& K : KeyNames)
        {
            if (Name == K.Name)
            {
                Out.push_back(K.Key);
                bFound = true;
            }
        }
        if (!bFound)
        {
            Error = "--keys: \"" + Name + "\" is not a menu key (up, down, left, right, enter, escape, space, w, a, s, d)";
            return false;
        }
    }
    return true;
}

int RunFrontEnd(const FFrontEndRun& Run, const PalecrestHost::FConsole& Console)
{
    using namespace PalecrestHost;
    FLevelList Levels = FindLevels(std::string(PALECREST_CONTENT_DIR) + "/Levels");
    for (const FLevelError& E : Levels.Refused)
    {
        Console.Err << "palecrest: left out of the menu: " << E.ToString() << "\n";
    }
    const bool bOffscreen = !Run.Screenshot.empty();
    std::string Error;
    std::unique_ptr<FWindowApp> App = bOffscreen ? FWindowApp::CreateOffscreen(Run.Size, Error)
                                                 : FWindowApp::CreateWindow("Palecrest", Run.Size, Error);
    if (!App)
    {
        Console.Err << "palecrest: " << Error << "\n";
        return bOffscreen ? ExitFailure : ExitUsage;
    }
    FFrontEndSetup Setup;
    Setup.Fight = Run.Fight;
    Setup.Levels = std::move(Levels.Levels);
    Setup.AudioCapturePath = Run.AudioCapture;
    // Off screen, sound goes to a device only when one is asked for (SDL's disk driver in tests).
    const char* Driver = std::getenv("SDL_AUDIODRIVER");
    Setup.bAudioDevice = !bOffscreen || (Driver && *Driver);
    std::ostringstream Discarded;
    // Off screen the running summary is thrown away, so standard output carries just the closing
    // line for scripts. Discarded is declared before FrontEnd and so outlives it.
    std::ostream& Summary = bOffscreen ? static_cast<std::ostream&>(Discarded) : Console.Out;
    std::shared_ptr<FFrontEnd> FrontEnd = FFrontEnd::Create(*App, std::move(Setup), Summary, Console.Err, Error);
    if (!FrontEnd)
    {
        Console.Err << "palecrest: " << Error << "\n";
        return ExitUsage;
    }
    FrontEnd->ShowTitle(*App);
    if (!bOffscreen)
    {
        App->Run();
        return FrontEnd->Close() ? ExitSuccess : ExitFailure;
    }

    App->DrawOnce();
    for (const SDL_Keycode Key : Run.Keys)
    {
        SDL_Event E{};
        E.type = SDL_KEYDOWN;
        E.key.keysym.sym = Key;
        // The top screen is looked up again for each key, since the key before may have opened or
        // closed one.
        if (FScreen* Top = App->Top())
        {
            Top->HandleEvent(E, *App);
        }
        if (App->IsQuitting())
        {
            break;
        }
        App->DrawOnce();
    }
    // Adding 0.5 rounds to the nearest frame: 0.5 s gives 30 frames, and 1.01 s is 60.6 frames and
    // gives 61.
    const int Frames = static_cast<int>(Run.At / ScriptedFrameSeconds + 0.5);
    // Stops early once the menus quit or the stack is empty.
    for (int I = 0; I < Frames && !App->IsQuitting() && App->Top(); ++I)
    {
        OneFrame(*App);
    }
    // Panels that size themselves are measured in their first frame and shown from the second.
    App->DrawOnce();
    if (!App->SavePng(Run.Screenshot, Error))
    {
        Console.Err << "palecrest: --screenshot " << Error << "\n";
        return ExitUsage;
    }
    if (!FrontEnd->Close())
    {
        Console.Err << "palecrest: --audio-capture " << Run.AudioCapture << ": cannot finish the file\n";
        return ExitFailure;
    }
    // What the menus started, for scripts: the fight on when the picture was taken.
    if (const FPlayScreen* Fight = FrontEnd->GetFight(); Fight && Fight->GetSession())
    {
        const FSnapLevel& L = Fight->GetSession()->Level();
        // A limit that the level does not have is printed as "-", so the line keeps the same
        // fields for a script to read.
        Console.Out << "fight: " << L.Level << ", difficulty " << L.Difficulty << ", aggressive limit "
                    << (L.NumAggressive ? std::to_string(*L.NumAggressive) : "-") << ", attacking "
                    << (L.NumAttacking ? std::to_string(*L.NumAttacking) : "-") << ", at "
                    << Fight->GetSession()->Snapshot().Time << " s\n";
    }
    else if (App->Top())
    {
        Console.Out << "screen: " << (GetMoviePlayer().IsMovieCurrentlyPlaying() ? "loading" : "menu") << "\n";
    }
    return ExitSuccess;
}
