// The window program's command line: `play [LEVEL]` plays a level in a window, `view REPLAY`
// watches a replay; both can instead render one frame to a PNG (--screenshot) or measure the
// drawing rate (--measure) without a display. Exit codes as the host's: 0, 1, 2.
#pragma once
#include "CommandLine/Console.h"

namespace PalecrestWindow
{
int RunCommandLine(int Argc, const char* const* Argv, const PalecrestHost::FConsole& Console);
}
