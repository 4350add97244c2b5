// What a command line says of the match to play (level, tuning, difficulty, seed, frame rate, time
// limit, player), the options that fill it, and the one road from there to a level loaded, checked
// and tuned with the options of the match. `run`, `batch`, `soak` and `rules` (in palecrest) and
// `play` (in the window program) all take their match this way.
#pragma once
#include "CommandLine/Console.h"
#include "CommandLine/HostSupport.h"
#include "LevelLoader/LevelFile.h"
#include "Match/Match.h"

#include <optional>
#include <string>
#include <vector>

namespace CLI
{
class App;
}

namespace PalecrestHost
{
// The player as --player names it: a kind, and what follows the kind after colons
// ("KIND:SETTING:SETTING"), for kinds that carry settings of their own (a playtesting bot's persona
// and skill). A new kind is a row of the match's PlayerDriverNames, with its note in PlayerKinds()
// and, when it has settings, their reading in ParsePlayerChoice.
struct FPlayerChoice
{
    std::string Kind; // "auto", "idle", "human", "bot"
    EPlayerDriver Driver = EPlayerDriver::Auto;
    FPlaytesterKind Bot; // when Kind is "bot"
};

// One way of writing a kind, and what help says of it.
struct FPlayerForm
{
    std::string Text; // "bot:PERSONA:SKILL"
    std::string Note; // "plays by itself"; may be empty
};

struct FPlayerKind
{
    std::string Name;
    EPlayerDriver Driver;
    std::vector<FPlayerForm> Forms; // the bare name first
};
const std::vector<FPlayerKind>& PlayerKinds();

// The player Text names among the kinds a command offers; empty with Problem when it names none of them.
std::optional<FPlayerChoice> ParsePlayerChoice(const std::string& Text,
                                               const std::vector<std::string>& Offered, std::string& Problem);

struct FMatchArgs
{
    std::string Level = "Arena";
    FTuningArgs Tuning;
    // One of the difficulty names; for a command that plays several, a comma-separated list. Empty:
    // the level's own.
    std::string Difficulty;
    std::string Seed = "1";
    double Fps = 60.0;
    double Seconds = 60.0;
    // As given; empty: the command's first offered kind, not counted as chosen.
    std::string Player;
    bool bStrict = false;
    // The tuning waits for a branch of the fight (run --branch-at) instead of applying before
    // play, and may then also name actors.
    bool bTuningAtBranch = false;

    // The difficulties given, easiest first; {""} (the level's) when none is. Empty, with Problem,
    // for a list with an empty name or a name given twice.
    std::optional<std::vector<std::string>> Difficulties(std::string& Problem) const;
};

// Which of the options a command takes, and what it says of the ones that differ.
struct FMatchOptionChoice
{
    bool bLevel = true;
    const char* LevelHelp = "Level file to play, or the name of one of the game's levels (default: Arena)";
    bool bSeed = true;
    bool bSeconds = true;
    bool bFps = true;
    bool bDifficulty = true;
    bool bDifficultyList = false; // several at once ("easy,hard")
    bool bPlayer = true;
    bool bPlayerList = false; // several, separated by commas (each checked; the command plays them)
    // The player kinds offered, the default first.
    std::vector<std::string> Players = {"auto", "idle", "bot"};
    bool bTuning = true;
    bool bStrict = true;
};

// Adds the chosen options (LEVEL, --seconds, --seed, --difficulty, --player, --fps, --strict,
// --tuning, --set) to Command, each filling Args.
void AddMatchOptions(CLI::App& Command, FMatchArgs& Args, const FMatchOptionChoice& Choice = {});

struct FPreparedMatch
{
    FLevel Level;
    // The seed, frame rate, time limit, player and (first) difficulty of Args.
    FMatchOptions Options;
    // What Args.Difficulties() gives, each checked against the level.
    std::vector<std::string> Difficulties;
    FPlayerChoice Player;
    // What --tuning and --set gave: applied already, unless bTuningAtBranch.
    FTuning Tuning;
};

struct FPrepareResult
{
    std::optional<FPreparedMatch> Match;
    int Exit = ExitSuccess; // when Match is empty: ExitUsage, or ExitFailure for a build that
                            // lacks what the summary reads
};

// Checks that the summary's reads find the game's names, loads the level (its warnings said, and
// refused under --strict), applies the tuning (its warnings said too) and fills the options,
// checked against the level. On any failure, says why on Console.Err.
FPrepareResult PrepareMatch(const FMatchArgs& Args, const FMatchOptionChoice& Choice,
                            const FConsole& Console);

// The seed, frame rate, time limit, player and (only) difficulty of Args, unchecked.
FMatchOptions MatchOptionsOf(const FMatchArgs& Args, const FMatchOptionChoice& Choice);

// Reads the tuning of Args, applies it to the class defaults and says its warnings; empty after
// saying why it cannot.
std::optional<FTuning> ApplyTuningArgs(const FTuningArgs& Args, const FConsole& Console);
} // namespace PalecrestHost
