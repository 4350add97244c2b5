// What the commands share with the commands that live in files of their own (beyond
// HostSupport.h): the checks of numeric options and the check that everything printed reached
// standard output.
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

// A --player value: the drivers named in Allowed, or a playtesting bot ("bot", "bot:PERSONA:SKILL").
CLI::Validator PlayerValidator(std::vector<std::string> Allowed);

// Exit, unless what the command printed did not reach standard output (then a failure, said on Err).
int CheckedOutput(int Exit, const FConsole& Console);

// The soak command (Soak.cpp).
struct FSoakArgs
{
    std::string Level = "Arena";
    double Minutes = 60.0;
    std::string Seed = "1";
};
CLI::App* AddSoakCommand(CLI::App& App, FSoakArgs& Args);
int Soak(const FSoakArgs& Args, const FConsole& Console);
} // namespace PalecrestHost
