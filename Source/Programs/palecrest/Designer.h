// The designer's commands: `batch` (many fights on worker processes, with shards and a merge),
// `rules` (the game's numbers as the content tunes them, read through the reflection), the level
// warnings that `check` and `run` print, and the tuning-file check.
#pragma once
#include "LevelLoader/LevelFile.h"
#include "palecrest/Commands.h"
#include "palecrest/HostSupport.h"

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <vector>

namespace PalecrestHost
{
const std::vector<std::string>& DesignerCommandNames();
std::string JoinedNames(const std::vector<std::string>& Names);
CLI::Validator SeedValidator();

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
// False (after naming them) when the summary's probes read names the game no longer declares.
bool CheckProbeNames(const FConsole& Console);
// Validates a tuning file and says what it sets; empty after saying what is wrong.
std::optional<FTuning> CheckTuningFile(const std::string& Path, const FConsole& Console);
// Applies the tuning (its class defaults, and its game-mode calls to the level when one is given,
// File set) and prints its warnings; false when the level cannot take the calls or Strict refuses.
bool ApplyTuningAndReport(const FTuning& Tuning, FLevel& Level, bool bStrict, const FConsole& Console);

// `palecrest rules [CLASS]`, after the tuning given with it.
int Rules(const std::string& ClassName, const FTuningArgs& Tuning, const FConsole& Console);
// The value of a property on a defaults object as `classes` and `rules` show it: struct values
// field by field, arrays element by element.
std::string PropertyValueText(const UObject* Defaults, const FProperty& P);

struct FBatchArgs
{
    std::string Level = "Arena";
    std::string Seeds = "1-100";
    std::string Difficulties;
    std::string Player;
    double Seconds = 60.0;
    double Fps = 60.0;
    unsigned Jobs = 0; // 0: one worker per core
    std::string Shard; // "K/N"
    std::string JsonPath;
    std::string CsvPath;
    std::vector<std::string> MergeFiles;
    bool bStrict = false;
    FTuningArgs Tuning;
    // Studies: two players or tunings over the same seeds; one batch per value of a path; a page.
    std::vector<std::string> Compare;
    std::string Sweep;
    std::string ReportDir;
};
int Batch(const FBatchArgs& Args, const FConsole& Console);
int BatchMerge(const std::vector<std::string>& Files, const FConsole& Console);

// Adds the commands to the command line and runs the one that was parsed.
class FDesignerCommands
{
public:
    explicit FDesignerCommands(CLI::App& App);
    // The exit code of the designer command that was parsed, or empty when another was.
    std::optional<int> RunParsed(const FConsole& Console);

private:
    FBatchArgs BatchArgs;
    std::vector<std::string> MergeFiles;
    std::string RulesClass;
    FTuningArgs RulesTuning;
    CLI::App* BatchCommand = nullptr;
    CLI::App* MergeCommand = nullptr;
    CLI::App* RulesCommand = nullptr;
};
} // namespace PalecrestHost
