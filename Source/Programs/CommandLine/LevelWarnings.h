// What a level is likely to get wrong without being invalid, said before it is played, and the
// check that the summary's reads still find the game's names.
#pragma once
#include "CommandLine/Console.h"
#include "LevelLoader/LevelFile.h"

#include <string>
#include <vector>

namespace PalecrestHost
{
// One line each ("<place>: <what>").
std::vector<std::string> LevelWarnings(const FLevel& Level);
// Prints the warnings on standard error; false when Strict makes them errors.
bool ReportLevelWarnings(const FLevel& Level, bool bStrict, const FConsole& Console);
// False (after naming them) when the summary's probes read names the game no longer declares.
bool CheckProbeNames(const FConsole& Console);
} // namespace PalecrestHost
