// The `palecrest` program: plays, checks and documents the game's levels from a terminal.
#include "palecrest/Commands.h"

#include <fcntl.h>
#include <iostream>
#include <unistd.h>

int main(int Argc, char** Argv)
{
    // With standard output closed, the next file opened (a replay) would take its descriptor and
    // receive the summary; nothing the program prints could be seen, so it refuses to start.
    if (fcntl(STDOUT_FILENO, F_GETFD) == -1)
    {
        std::cerr << "palecrest: standard output is closed; nothing could be printed\n";
        return PalecrestHost::ExitFailure;
    }
    const PalecrestHost::FConsole Console{std::cout, std::cerr, isatty(STDERR_FILENO) == 1};
    return PalecrestHost::RunCommandLine(Argc, Argv, Console);
}
