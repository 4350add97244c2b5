// What the commands share with the commands that live in files of their own (beyond
// HostSupport.h): the checks of numeric options and the check that everything printed reached
// standard output.
#pragma once
#include "CommandLine/MatchArgs.h"
#include "LevelLoader/LevelFile.h"
#include "palecrest/Commands.h"

#include <CLI/CLI.hpp>

#include <optional>
#include <string>

namespace PalecrestHost
{
// Exit, unless what the command printed did not reach standard output (then a failure, said on Err).
int CheckedOutput(int Exit, const FConsole& Console);

// The soak command (Soak.cpp).
struct FSoakArgs
{
    FMatchArgs Match; // its level and seed
    double Minutes = 60.0;
};
CLI::App* AddSoakCommand(CLI::App& App, FSoakArgs& Args);
int Soak(const FSoakArgs& Args, const FConsole& Console);
} // namespace PalecrestHost
