// Command-line pieces the host's programs share: checked numbers and level names.
#pragma once
#include <CLI/CLI.hpp>

#include <string>

namespace PalecrestHost
{
// A number above 0 and at most Max, with a message that says so.
CLI::Validator PositiveNumber(const char* What, double Max);

// A level named without a path ("Arena") is looked up among the game's levels.
std::string ResolveLevelPath(const std::string& Given);
} // namespace PalecrestHost
