// What a level or a tuning is likely to get wrong without being invalid, said before it is played,
// and the check that the summary's reads still find the game's names.
#pragma once
#include "CommandLine/Console.h"
#include "LevelLoader/LevelFile.h"

#include <string>
#include <vector>

namespace PalecrestHost
{
// What a level is likely to get wrong without being invalid, one line each ("<place>: <what>").
std::vector<std::string> LevelWarnings(const FLevel& Level);
// The calls of a game mode (a level's or a tuning's) that set a difficulty pair below 1.
std::vector<std::string> DifficultyPairWarnings(const FLevelObject& GameMode, const std::string& Place);
// Prints the warnings on standard error; false when Strict makes them errors.
bool ReportLevelWarnings(const FLevel& Level, bool bStrict, const FConsole& Console);
// What a tuning (applied) is likely to get wrong without being invalid, one line each
// ("<file>: <place>: <what>"); and the same printed, false when Strict makes them errors.
std::vector<std::string> TuningWarnings(const FTuning& Tuning);
bool ReportTuningWarnings(const FTuning& Tuning, bool bStrict, const FConsole& Console);
// Applies the tuning (its class defaults, and its game-mode calls to the level when one is given,
// File set) and prints its warnings; false when the level cannot take the calls or Strict refuses.
bool ApplyTuningAndReport(const FTuning& Tuning, FLevel& Level, bool bStrict, const FConsole& Console);
// False (after naming them) when the summary's probes read names the game no longer declares.
bool CheckProbeNames(const FConsole& Console);
} // namespace PalecrestHost
