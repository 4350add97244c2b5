// What the commands share, for the commands that live in files of their own: the checks of
// numeric options, the lookup and loading of a level named on the command line, and the check
// that everything printed reached standard output.
#pragma once
#include "LevelLoader/LevelFile.h"
#include "palecrest/Commands.h"

#include <CLI/CLI.hpp>

#include <optional>
#include <string>

namespace PalecrestHost
{
// A finite number above 0 (MinIncluded unset) or from MinIncluded, and at most Max; What names it
// in the message ("a frame rate").
CLI::Validator BoundedNumber(const char* What, double Max, std::optional<double> MinIncluded = {});

// A level named without a path ("Arena") is looked up among the game's levels.
std::string ResolveLevelPath(const std::string& Given);
// The level, or empty after its refusal was printed on Err.
std::optional<FLevel> LoadOrReport(const std::string& Path, const FConsole& Console);

// Exit, unless what the command printed did not reach standard output (then a failure, said on Err).
int CheckedOutput(int Exit, const FConsole& Console);

// The soak command (Soak.cpp).
struct FSoakArgs
{
    std::string Level = "Arena";
    double Minutes = 60.0;
    unsigned Seed = 1;
};
CLI::App* AddSoakCommand(CLI::App& App, FSoakArgs& Args);
int Soak(const FSoakArgs& Args, const FConsole& Console);
} // namespace PalecrestHost
