/*
 * Binds the options of three subcommands to the fields of FDesignerCommands, then hands those
 * fields to the functions that do the work. The order is: construct, let CLI11 parse, call
 * RunParsed. The constructor only registers options, the parse fills the fields, and RunParsed
 * asks which subcommand was parsed. CheckTuningFile stands apart from that path: it loads one
 * tuning file and prints what it holds.
 */
#include "palecrest/Designer.h"
#include "palecrest/BatchStudies.h"
#include "palecrest/CommandHelpers.h"

#include "Object/Reflection.h"

namespace PalecrestHost
{
// bSeed is off because the seeds come from --seeds, which takes a range or a list. The header's
// extern declaration gives this constant external linkage, which a namespace-scope const otherwise
// lacks.
const FMatchOptionChoice BatchOptions{
    .LevelHelp = "Level file, or the name of one of the game's levels (default: Arena)",
    .bSeed = false,
    .bDifficultyList = true,
    .bPlayerList = true, // --report plays each
};

// rules reads class defaults: of a match, only the tuning.
const FMatchOptionChoice RulesOptions{.bLevel = false,
                                      .bSeed = false,
                                      .bSeconds = false,
                                      .bFps = false,
                                      .bDifficulty = false,
                                      .bPlayer = false,
                                      .bStrict = false};

// LoadTuningFile does the validation and the rest only prints. The error goes to Console.Err and
// the listing to Console.Out, so the result is empty exactly when an error was printed.
std::optional<FTuning> CheckTuningFile(const std::string& Path, const FConsole& Console)
{
    FTuningLoadResult Loaded = LoadTuningFile(Path);
    if (!Loaded.Tuning)
    {
        Console.Err << "palecrest: " << Loaded.Error.ToString() << "\n";
        return std::nullopt;
    }
    Console.Out << Path << ": a valid tuning of " << Loaded.Tuning->Entries.size() << " value(s)";
    if (!Loaded.Tuning->Instances.empty())
    {
        Console.Out << " and " << Loaded.Tuning->Instances.size() << " instance value(s)";
    }
    Console.Out << "\n";
    if (!Loaded.Tuning->Description.empty())
    {
        Console.Out << "  " << Loaded.Tuning->Description << "\n";
    }
    for (const FTunedValue& V : Loaded.Tuning->Entries)
    {
        Console.Out << "  " << V.Class->GetName() << "." << V.Path << " = " << ValueToString(V.Value) << "\n";
    }
    for (const FInstanceTunedValue& V : Loaded.Tuning->Instances)
    {
        Console.Out << "  " << V.Actor << " (" << V.Class->GetName() << ")." << V.Path << " = "
                    << ValueToString(V.Value) << "\n";
    }
    if (Loaded.Tuning->GameMode)
    {
        for (size_t I = 0; I < Loaded.Tuning->GameMode->Calls.size(); ++I)
        {
            const FLevelCall& Call = Loaded.Tuning->GameMode->Calls[I];
            std::string Args;
            for (const FLevelValue& A : Call.Args)
            {
                Args += (Args.empty() ? "" : ", ") + ValueToString(A.Value);
            }
            Console.Out << "  gameMode " << Loaded.Tuning->GameMode->Class->GetName() << ": " << Call.Function
                        << "(" << Args << ")\n";
        }
    }
    // Tuning is a member of a local, not a local itself, so without std::move the return would
    // copy it.
    return std::move(Loaded.Tuning);
}

// These strings must equal the names the constructor gives to add_subcommand; nothing ties the two
// lists together at compile time.
const std::vector<std::string>& DesignerCommandNames()
{
    static const std::vector<std::string> Names = {"batch", "batch-merge", "rules"};
    return Names;
}

// CLI11 keeps references to the fields bound here and writes to them during the parse, so this
// object must stay alive at the same address until parsing ends; a copy would not receive the
// values. App owns the subcommands and the stored pointers only borrow them, so App must outlive
// the calls to RunParsed.
FDesignerCommands::FDesignerCommands(CLI::App& App)
{
    BatchCommand = App.add_subcommand(
        "batch", "Play a level over many seeds (and difficulties) on all cores and print the balance table.");
    FBatchArgs& B = BatchArgs;
    AddMatchOptions(*BatchCommand, B.Match, BatchOptions);
    BatchCommand->add_option("--seeds", B.Seeds,
                             "Seeds to play: FIRST-LAST, a seed, or a list (default 1-100)");
    // The range is checked only on a value that was given: --jobs 0 is refused, yet the default 0
    // still reaches Batch as one worker per core.
    BatchCommand->add_option("--jobs", B.Jobs, "Worker processes (default: one per core)")
        ->check(CLI::Range(1u, 4096u));
    BatchCommand->add_option(
        "--shard", B.Shard,
        "K/N: play the K-th of N disjoint slices of the seeds and write its fights as JSON "
        "lines (to standard output, or to --json FILE)");
    BatchCommand->add_option("--json", B.JsonPath,
                             "Write each fight's summary as one JSON line to this file");
    BatchCommand->add_option("--csv", B.CsvPath,
                             "Write one CSV row per fight to this file, a column per field of the record");
    BatchCommand
        ->add_option("--stall-seconds", B.StallSeconds,
                     "End a worker that gives nothing for this many seconds of wall time, and report its "
                     "fight (default: 300 more than --seconds)")
        ->check(CLI::Range(0.001, 1e7));
    BatchCommand->add_option("--merge", B.MergeFiles,
                             "Print the table of these shard files instead of playing (as batch-merge)");
    BatchCommand
        ->add_option("--compare", B.Compare,
                     "A B: play two players (auto, bot:PERSONA:SKILL, ...), tuning files or CLASS.PATH=VALUE "
                     "over the same seeds and print each measure's difference with a paired 95% interval")
        ->expected(2);
    BatchCommand->add_option(
        "--sweep", B.Sweep,
        "CLASS.PATH=V1,V2,...: play each value and print one row per value with intervals");
    BatchCommand->add_option("--report", B.ReportDir,
                             "Write DIR/index.html: SVG charts of the clear rate and the fights still going, "
                             "for each player of a comma-separated --player list (and the --sweep)");

    MergeCommand = App.add_subcommand(
        "batch-merge", "Print the table of the fights of shard files, as one unsharded batch.");
    MergeCommand->add_option("FILES", MergeFiles, "JSON-lines files written by batch --shard")->required();
    MergeCommand->add_option("--csv", MergeCsvPath, "Write one CSV row per fight to this file");

    RulesCommand = App.add_subcommand(
        "rules", "Print the game's numbers as the content tunes them, read through the reflection.");
    RulesCommand->add_option("CLASS", RulesClass, "A class to show alone (default: the game's rules)");
    AddMatchOptions(*RulesCommand, RulesArgs, RulesOptions);
}

std::optional<int> FDesignerCommands::RunParsed(const FConsole& Console)
{
    if (BatchCommand->parsed())
    {
        // Study options are tested first and so win over --merge: --sweep together with --merge
        // runs BatchStudy, which receives all of BatchArgs.
        if (!BatchArgs.Compare.empty() || !BatchArgs.Sweep.empty() || !BatchArgs.ReportDir.empty())
        {
            return BatchStudy(BatchArgs, Console);
        }
        // --merge shares BatchMerge with the batch-merge command. Only the files and the --csv
        // path are passed on, so the other batch options do not affect a merge.
        return BatchArgs.MergeFiles.empty() ? Batch(BatchArgs, Console)
                                            : BatchMerge(BatchArgs.MergeFiles, BatchArgs.CsvPath, Console);
    }
    if (MergeCommand->parsed())
    {
        return BatchMerge(MergeFiles, MergeCsvPath, Console);
    }
    if (RulesCommand->parsed())
    {
        return Rules(RulesClass, RulesArgs.Tuning, Console);
    }
    return std::nullopt;
}
} // namespace PalecrestHost
