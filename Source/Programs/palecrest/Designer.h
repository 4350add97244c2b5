// The designer's commands: `batch` (many fights on worker processes, with shards and a merge),
// `rules` (the game's numbers as the content tunes them, read through the reflection) and the
// tuning-file check.
#pragma once
#include "CommandLine/HostSupport.h"
#include "CommandLine/LevelWarnings.h"
#include "CommandLine/MatchArgs.h"
#include "LevelLoader/LevelFile.h"
#include "palecrest/Commands.h"

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <vector>

namespace PalecrestHost
{
const std::vector<std::string>& DesignerCommandNames();
// Validates a tuning file and says what it sets; empty after saying what is wrong.
std::optional<FTuning> CheckTuningFile(const std::string& Path, const FConsole& Console);
// `palecrest rules [CLASS]`, after the tuning given with it.
int Rules(const std::string& ClassName, const FTuningArgs& Tuning, const FConsole& Console);
// The value of a property on a defaults object as `classes` and `rules` show it: struct values
// field by field, arrays element by element.
std::string PropertyValueText(const UObject* Defaults, const FProperty& P);

struct FBatchArgs
{
    FMatchArgs Match; // its seed unused: the fights' seeds are Seeds
    std::string Seeds = "1-100";
    unsigned Jobs = 0; // 0: one worker per core
    std::string Shard; // "K/N"
    std::string JsonPath;
    std::string CsvPath;
    double StallSeconds = 0; // 0: 300 s more than the fight's time limit
    std::vector<std::string> MergeFiles;
    // Studies: two players or tunings over the same seeds; one batch per value of a path; a page.
    std::vector<std::string> Compare;
    std::string Sweep;
    std::string ReportDir;
};
// The match options batch takes: several difficulties, no single seed.
extern const FMatchOptionChoice BatchOptions;
int Batch(const FBatchArgs& Args, const FConsole& Console);
int BatchMerge(const std::vector<std::string>& Files, const std::string& CsvPath, const FConsole& Console);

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
    std::string MergeCsvPath;
    std::string RulesClass;
    FMatchArgs RulesArgs;
    CLI::App* BatchCommand = nullptr;
    CLI::App* MergeCommand = nullptr;
    CLI::App* RulesCommand = nullptr;
};
} // namespace PalecrestHost
