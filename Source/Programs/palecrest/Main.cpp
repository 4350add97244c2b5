// The `palecrest` program: plays, checks and documents the game's levels from a terminal.
#include "palecrest/Commands.h"

#include <iostream>
#include <unistd.h>

int main(int Argc, char** Argv)
{
    const PalecrestHost::FConsole Console{std::cout, std::cerr, isatty(STDERR_FILENO) == 1};
    return PalecrestHost::RunCommandLine(Argc, Argv, Console);
}
