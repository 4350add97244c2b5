/*
 * Turns the match options of a command line into a loaded, tuned and checked match.
 * AddMatchOptions binds the options to an FMatchArgs while the command is built; once that is
 * filled, PrepareMatch goes through player, difficulties, level, tuning and options, stopping at
 * the first failure with an exit code. ParsePlayerChoice serves the option validator, PrepareMatch
 * and MatchOptionsOf, so the three agree on what a player text means. A tuning that is applied
 * changes the class defaults, shared state that lies outside the match returned.
 */
#include "CommandLine/MatchArgs.h"

#include "CommandLine/LevelWarnings.h"
#include "Palecrest/Observation/DifficultyNames.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <sstream>

namespace PalecrestHost
{
namespace
{

// Two names of the same rank are ordered by their text, so std::sort gets a strict order and the
// result does not depend on how the list was typed.
bool DifficultyBefore(const std::string& A, const std::string& B)
{
    const size_t RA = DifficultyRank(A);
    const size_t RB = DifficultyRank(B);
    return RA != RB ? RA < RB : A < B;
}

// The pointer leads into the static table of PlayerKinds(), so it stays valid for the rest of the
// program. The match is exact, case included, and null means that no kind has this name.
const FPlayerKind* FindPlayerKind(const std::string& Name)
{
    for (const FPlayerKind& K : PlayerKinds())
    {
        if (Name == K.Name)
        {
            return &K;
        }
    }
    return nullptr;
}

// Every form of the offered kinds, with their notes: "auto (plays by itself, the default), idle,
// bot (a skilled brawler) or ...".
std::string PlayerHelp(const std::vector<std::string>& Offered)
{
    std::vector<std::string> Described;
    for (size_t I = 0; I < Offered.size(); ++I)
    {
        const FPlayerKind* Kind = FindPlayerKind(Offered[I]);
        for (size_t F = 0; Kind && F < Kind->Forms.size(); ++F)
        {
            std::string Note = Kind->Forms[F].Note;
            // Marks the first form of the first offered kind. The note "plays by itself" becomes
            // "plays by itself, the default"; if "idle", which has no note, came first, it would
            // read "idle (the default)".
            if (I == 0 && F == 0)
            {
                Note += Note.empty() ? "the default" : ", the default";
            }
            Described.push_back(Kind->Forms[F].Text + (Note.empty() ? "" : " (" + Note + ")"));
        }
    }
    return JoinedNames(Described);
}

// "auto, idle, bot or bot:PERSONA:SKILL".
std::string PlayerForms(const std::vector<std::string>& Offered)
{
    std::vector<std::string> Forms;
    for (const std::string& Name : Offered)
    {
        if (const FPlayerKind* Kind = FindPlayerKind(Name))
        {
            for (const FPlayerForm& F : Kind->Forms)
            {
                Forms.push_back(F.Text);
            }
        }
    }
    return JoinedNames(Forms);
}

// The lambda keeps its own copy of Offered because it runs when the command line is parsed, after
// AddMatchOptions has returned. CLI11 takes an empty string as "valid". With bList the items
// between commas are checked one by one and the first bad one is reported.
CLI::Validator PlayerValidator(std::vector<std::string> Offered, bool bList)
{
    return CLI::Validator(
        [Offered, bList](std::string& Text) -> std::string
        {
            std::string Problem;
            for (const std::string& One : bList ? Split(Text + ",", ',') : std::vector<std::string>{Text})
            {
                if (!ParsePlayerChoice(One, Offered, Problem))
                {
                    return Problem;
                }
            }
            return {};
        },
        "PLAYER");
}

CLI::Validator DifficultyValidator()
{
    return CLI::Validator(
        [](std::string& Text) -> std::string
        {
            return FindDifficulty(Text)
                       ? std::string()
                       : "expected " + DifficultyChoicesText() + ", got " + QuotedForMessage(Text);
        },
        "DIFFICULTY");
}

} // namespace

const std::vector<FPlayerKind>& PlayerKinds()
{
    // What help says of each of the match's players, and the forms a kind takes beyond its name.
    const auto NoteOf = [](EPlayerDriver Driver) -> std::string
    {
        switch (Driver)
        {
        case EPlayerDriver::Auto:
            return "plays by itself";
        case EPlayerDriver::Bot:
            return "a playtesting bot: a skilled brawler";
        default:
            return "";
        }
    };
    // Built on the first call and then kept. The lambda runs during that call, so its reference to
    // the local NoteOf is used while NoteOf still exists.
    static const std::vector<FPlayerKind> Kinds = [&NoteOf]
    {
        std::vector<FPlayerKind> Out;
        for (const FPlayerDriverName& D : PlayerDriverNames)
        {
            Out.push_back({D.Name, D.Driver, {{D.Name, NoteOf(D.Driver)}}});
            if (D.Driver == EPlayerDriver::Bot)
            {
                Out.back().Forms.push_back({"bot:PERSONA:SKILL", "PERSONA " + JoinedNames(PersonaNames()) +
                                                                     "; SKILL " + JoinedNames(SkillNames())});
            }
        }
        return Out;
    }();
    return Kinds;
}

std::optional<FPlayerChoice> ParsePlayerChoice(const std::string& Text,
                                               const std::vector<std::string>& Offered, std::string& Problem)
{
    // Without a colon, find gives npos and substr keeps the whole text: "idle" gives the kind
    // "idle", and "bot:A:B" gives "bot".
    const std::string Kind = Text.substr(0, Text.find(':'));
    const FPlayerKind* Known = FindPlayerKind(Kind);
    const bool bOffered = Known && std::find(Offered.begin(), Offered.end(), Kind) != Offered.end();
    // An empty Why asks for the general message that lists the offered forms; a reason from
    // PlaytesterNamed is passed on as it is. Problem is written here alone, so a success leaves
    // its old content in place.
    const auto Refuse = [&](const std::string& Why)
    {
        Problem = Why.empty() ? "expected " + PlayerForms(Offered) + ", got " + QuotedForMessage(Text) : Why;
        return std::nullopt;
    };
    if (!bOffered)
    {
        return Refuse("");
    }
    FPlayerChoice Spec{Kind, Known->Driver, {}};
    if (Known->Driver == EPlayerDriver::Bot)
    {
        std::string Why;
        const std::optional<FPlaytesterKind> Bot = PlaytesterNamed(Text, &Why);
        if (!Bot)
        {
            return Refuse(Why);
        }
        Spec.Bot = *Bot;
    }
    else if (Kind != Text)
    {
        // A kind without settings must be the whole text. "idle:fast" gives the kind "idle", which
        // differs from the text, so it is refused instead of having its tail ignored.
        return Refuse("");
    }
    return Spec;
}

std::optional<std::vector<std::string>> FMatchArgs::Difficulties(std::string& Problem) const
{
    if (Difficulty.empty())
    {
        // One empty entry, not an empty list: a caller that loops over the difficulties still goes
        // round once, for the level's own.
        return std::vector<std::string>{""};
    }
    std::vector<std::string> Out;
    for (const std::string& D : Split(Difficulty + ",", ','))
    {
        if (D.empty())
        {
            Problem = "--difficulty " + Difficulty + ": an empty name between commas; expected " +
                      DifficultyChoicesText();
            return std::nullopt;
        }
        if (std::find(Out.begin(), Out.end(), D) != Out.end())
        {
            Problem =
                "--difficulty " + Difficulty + ": " + D + " is given twice; expected each difficulty once";
            return std::nullopt;
        }
        Out.push_back(D);
    }
    std::sort(Out.begin(), Out.end(), DifficultyBefore);
    return Out;
}

// Parses the same texts as PrepareMatch but drops the problems: a player that cannot be read
// becomes Auto, a bad seed 0, a bad difficulty list no difficulty. PrepareMatch has refused a bad
// player or list before it calls this. Choice.Players must hold at least one kind when no player
// was given, because front() is taken.
FMatchOptions MatchOptionsOf(const FMatchArgs& Args, const FMatchOptionChoice& Choice)
{
    std::string Ignored;
    const std::optional<FPlayerChoice> Player = ParsePlayerChoice(
        Args.Player.empty() ? Choice.Players.front() : Args.Player, Choice.Players, Ignored);
    FMatchOptions Options;
    Options.Seconds = Args.Seconds;
    Options.Seed = ParseSeed(Args.Seed).value_or(0);
    Options.Fps = Args.Fps;
    const std::optional<std::vector<std::string>> Difficulties = Args.Difficulties(Ignored);
    // With two or more difficulties Options.Difficulty stays unset; PrepareMatch fills it in on a
    // copy for each one it checks.
    if (Difficulties && Difficulties->size() == 1 && !Difficulties->front().empty())
    {
        Options.Difficulty = Difficulties->front();
    }
    Options.bPlayerChosen = Choice.bPlayer && !Args.Player.empty();
    Options.Player = Player ? Player->Driver : EPlayerDriver::Auto;
    Options.Bot = Player ? Player->Bot : FPlaytesterKind{};
    return Options;
}
// CLI11 keeps references to the fields of Args and writes to them during the parse, so Args must
// outlive that parse and stay where it is.
void AddMatchOptions(CLI::App& Command, FMatchArgs& Args, const FMatchOptionChoice& Choice)
{
    if (Choice.bLevel)
    {
        Command.add_option("LEVEL", Args.Level, Choice.LevelHelp);
    }
    if (Choice.bSeconds)
    {
        Command
            .add_option("--seconds", Args.Seconds,
                        "The longest game time to play, in seconds, at most 86400 (default 60); the fight "
                        "ends sooner when the player dies or the level is cleared")
            ->check(BoundedNumber("a number of seconds", 86400.0));
    }
    if (Choice.bSeed)
    {
        Command.add_option("--seed", Args.Seed, "Seed of the random numbers, 0 to 2^64-1 (default 1)")
            ->check(SeedValidator());
    }
    // No validator is attached to the list form: PrepareMatch splits it through Difficulties and
    // then checks each name against the level.
    if (Choice.bDifficulty && Choice.bDifficultyList)
    {
        std::string Names;
        for (const FDifficultyName& D : DifficultyNames)
        {
            Names += (Names.empty() ? "" : ",") + std::string(D.Option);
        }
        Command.add_option("--difficulty", Args.Difficulty,
                           "Comma-separated difficulties to play each seed at: " + Names +
                               " (default: the level's)");
    }
    else if (Choice.bDifficulty)
    {
        Command
            .add_option("--difficulty", Args.Difficulty, DifficultyChoicesText() + " (default: the level's)")
            ->check(DifficultyValidator());
    }
    if (Choice.bPlayer)
    {
        Command.add_option("--player", Args.Player, PlayerHelp(Choice.Players))
            ->check(PlayerValidator(Choice.Players, Choice.bPlayerList));
    }
    if (Choice.bFps)
    {
        Command.add_option("--fps", Args.Fps, "Frames per second of game time (default 60)")
            ->check(BoundedNumber("a frame rate", MaxFps, MinFps));
    }
    if (Choice.bStrict)
    {
        Command.add_flag("--strict", Args.bStrict, "Refuse a level that has warnings (exit 2)");
    }
    if (Choice.bTuning)
    {
        AddTuningOptions(&Command, Args.Tuning);
    }
}

// The values go in before the warnings are collected, because TuningWarnings reads them back from
// the class defaults. Strictness is off, so warnings never empty the result; a failed load does.
std::optional<FTuning> ApplyTuningArgs(const FTuningArgs& Args, const FConsole& Console)
{
    std::optional<FTuning> Tuning = LoadTuningArgs(Args, Console);
    if (Tuning)
    {
        ApplyTuning(*Tuning);
        ReportTuningWarnings(*Tuning, false, Console);
    }
    return Tuning;
}

// The player and the difficulty list are checked before a file is opened. The level comes before
// the tuning because ApplyTuningAndReport needs both.
FPrepareResult PrepareMatch(const FMatchArgs& Args, const FMatchOptionChoice& Choice, const FConsole& Console)
{
    if (!CheckProbeNames(Console))
    {
        return {std::nullopt, ExitFailure};
    }
    std::string Problem;
    const std::string PlayerText = Args.Player.empty() ? Choice.Players.front() : Args.Player;
    const std::optional<FPlayerChoice> Player = ParsePlayerChoice(PlayerText, Choice.Players, Problem);
    if (!Player)
    {
        Console.Err << "palecrest: --player: " << Problem << "\n";
        return {std::nullopt, ExitUsage};
    }
    const std::optional<std::vector<std::string>> Difficulties = Args.Difficulties(Problem);
    if (!Difficulties)
    {
        Console.Err << "palecrest: " << Problem << "\n";
        return {std::nullopt, ExitUsage};
    }
    std::optional<FLevel> Level = LoadOrReport(Args.Level, Console);
    if (!Level || !ReportLevelWarnings(*Level, Args.bStrict, Console))
    {
        return {std::nullopt, ExitUsage};
    }
    std::optional<FTuning> Tuning = LoadTuningArgs(Args.Tuning, Console, Args.bTuningAtBranch);
    if (!Tuning || (!Args.bTuningAtBranch && !ApplyTuningAndReport(*Tuning, *Level, Args.bStrict, Console)))
    {
        return {std::nullopt, ExitUsage};
    }
    // Braced initializers run from left to right, so the level has been moved out by the time the
    // later fields are made; they must not read *Level.
    FPreparedMatch Prepared{std::move(*Level), MatchOptionsOf(Args, Choice), *Difficulties, *Player,
                            std::move(*Tuning)};
    // Each difficulty is tried on its own copy of the options. The single empty entry becomes
    // nullopt, so the level's own difficulty is checked too.
    for (const std::string& D : Prepared.Difficulties)
    {
        FMatchOptions Options = Prepared.Options;
        Options.Difficulty = D.empty() ? std::nullopt : std::optional<std::string>(D);
        if (const std::string Why = CheckMatchOptions(Prepared.Level, Options); !Why.empty())
        {
            Console.Err << "palecrest: " << Why << "\n";
            return {std::nullopt, ExitUsage};
        }
    }
    return {std::move(Prepared), ExitSuccess};
}
} // namespace PalecrestHost
