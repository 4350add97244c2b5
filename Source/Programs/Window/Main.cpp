// The window program: `palecrest play` and `palecrest view` run here, so that the headless host
// never loads a window system.
#include "Window/WindowCommands.h"

#include <iostream>

int main(int Argc, char** Argv)
{
    const PalecrestHost::FConsole Console{std::cout, std::cerr, false};
    return PalecrestWindow::RunCommandLine(Argc, Argv, Console);
}
