// `play` and `view` run in the window program built beside the host (palecrest-window), which
// alone links the window system: the headless commands never load it.
#pragma once
#include <ostream>
#include <string>

namespace PalecrestHost
{
bool IsWindowCommand(const std::string& Command);
// Replaces this process with the window program given the same arguments; returns the exit code
// only when it cannot be started.
int LaunchWindowProgram(int Argc, const char* const* Argv, std::ostream& Err);
} // namespace PalecrestHost
