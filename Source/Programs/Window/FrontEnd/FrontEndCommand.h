// `palecrest play` with no level: the title menu, in a window, or off screen for a screenshot
// after scripted menu keys.
#pragma once
#include "CommandLine/Console.h"
#include "Window/PlayScreen.h"
#include "Window/WindowApp.h"

#include <SDL.h>

#include <string>
#include <vector>

// A scripted menu key, or a pause of some seconds of frames.
struct FMenuScriptStep
{
    SDL_Keycode Key = SDLK_UNKNOWN;
    double Seconds = 0.0;
};

struct FFrontEndRun
{
    FPlaySetup Fight;     // the options of the fights the menus start (with bDirect, the fight itself)
    bool bDirect = false; // Fight.Level is played at once, with no title
    std::string Title = "Palecrest";
    FWindowSize Size;
    std::string Screenshot; // off screen: the picture after the script and At seconds
    double At = 0.0;        // seconds of frames (at 60 a second) after the script
    // Played first, one key a frame. In a window, a script is a test run: it plays, tells what is
    // on screen and where the cursor is, and ends.
    std::vector<FMenuScriptStep> Script;
    std::string AudioCapture; // a WAV file of everything heard
};

int RunFrontEnd(const FFrontEndRun& Run, const PalecrestHost::FConsole& Console);

// "down,right,right,enter,2s,escape": up, down, left, right, enter, escape, space, w, a, s, d, or a
// number of seconds to play on. False with the bad step in Error.
bool ParseMenuScript(const std::string& List, std::vector<FMenuScriptStep>& Out, std::string& Error);
