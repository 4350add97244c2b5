// The `palecrest` command line: `run` plays a level and prints its summary, `check` validates a
// level and prints what it holds, `classes` lists the registered classes or one class's
// reflection. Exit codes: 0 success, 2 bad arguments or a bad file, 1 anything else.
#pragma once
#include "CommandLine/Console.h"

#include <string>

namespace PalecrestHost
{
int RunCommandLine(int Argc, const char* const* Argv, const FConsole& Console);

// The level file `run` plays without a LEVEL argument.
std::string DefaultLevelPath();
} // namespace PalecrestHost
