// Command-line pieces the host's programs share: checked numbers and level names.
#pragma once
#include <CLI/CLI.hpp>

#include <optional>
#include <string>

namespace PalecrestHost
{
// A finite number above 0 (MinIncluded unset) or from MinIncluded, and at most Max, with a message
// that says so.
CLI::Validator BoundedNumber(const char* What, double Max, std::optional<double> MinIncluded = {});

// A level named without a path ("Arena") is looked up among the game's levels.
std::string ResolveLevelPath(const std::string& Given);
} // namespace PalecrestHost
