// The window program: `palecrest play` and `palecrest view` run here, so that the headless host
// never loads a window system.
#include "Window/WindowCommands.h"

#include <iostream>

#if defined(__SANITIZE_ADDRESS__)
// The window program loads the system's X, D-Bus and GL libraries, whose drivers keep memory to
// the end and are unloaded before the leak check could name them; its leak check is off (the
// window's own code is leak-checked in the test binary, which links it without a display).
extern "C" int __lsan_is_turned_off()
{
    return 1;
}
#endif

int main(int Argc, char** Argv)
{
    const PalecrestHost::FConsole Console{std::cout, std::cerr, false};
    return PalecrestWindow::RunCommandLine(Argc, Argv, Console);
}
