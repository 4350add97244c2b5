// `palecrest play` with no level: the title menu, in a window, or off screen for a screenshot
// after scripted menu keys.
#pragma once
#include "Window/PlayScreen.h"
#include "Window/WindowApp.h"
#include "palecrest/Commands.h"

#include <SDL.h>

#include <string>
#include <vector>

struct FFrontEndRun
{
    FPlaySetup Fight; // the options of the fights the menus start
    FWindowSize Size;
    std::string Screenshot;        // off screen: the picture after the keys and At seconds
    double At = 0.0;               // seconds of frames (at 60 a second) between the keys and the picture
    std::vector<SDL_Keycode> Keys; // sent to the menus first, one a frame
    std::string AudioCapture;      // a WAV file of everything heard
};

int RunFrontEnd(const FFrontEndRun& Run, const PalecrestHost::FConsole& Console);

// "down,down,right,enter": up, down, left, right, enter, escape, space, w, a, s, d. False with the
// bad name in Error.
bool ParseMenuKeys(const std::string& List, std::vector<SDL_Keycode>& Out, std::string& Error);
