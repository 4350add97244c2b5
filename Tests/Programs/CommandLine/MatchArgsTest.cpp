// The match's options as every command takes them: what each command offers, what a player choice
// and a list of difficulties read as, and what a prepared match holds.
#include "CommandLine/MatchArgs.h"

#include <CLI/CLI.hpp>
#include <gtest/gtest.h>

#include <sstream>

namespace
{
using namespace PalecrestHost;

// Parses Args (after the command's name) into a command holding the chosen options. Empty when
// the command line refused them; then Problem holds CLI11's message.
std::optional<FMatchArgs> Parsed(const FMatchOptionChoice& Choice, std::vector<std::string> Args,
                                 FMatchArgs Defaults = {}, std::string* Problem = nullptr)
{
    // Options are bound to Out, which starts as a copy of Defaults, so an option the command line
    // leaves out keeps the value the caller put there. Choice decides which options App knows at
    // all; one it does not know makes the parse throw.
    CLI::App App;
    FMatchArgs Out = Defaults;
    AddMatchOptions(App, Out, Choice);
    std::reverse(Args.begin(), Args.end()); // CLI11 reads a vector from its back
    try
    {
        App.parse(Args);
    }
    catch (const CLI::ParseError& E)
    {
        // A caller that tests just for refusal passes no Problem, so the pointer must be checked
        // before the message is stored.
        if (Problem)
        {
            *Problem = E.what();
        }
        return std::nullopt;
    }
    return Out;
}

TEST(MatchArgs, EachCommandOffersItsPlayerKindsWithTheFirstAsDefault)
{
    // A choice with nothing set stands for `run`: the cases below expect it to take auto, idle and
    // bot and to refuse human. Play names human first, NoBots leaves bot out.
    const FMatchOptionChoice Run{};
    const FMatchOptionChoice Play{.Players = {"human", "auto", "idle", "bot"}};
    const FMatchOptionChoice NoBots{.Players = {"auto", "idle"}};
    struct FCase
    {
        // A reference, so the choices must outlive the table; they are declared before it for that
        // reason.
        const FMatchOptionChoice& Choice;
        std::string Given;
        std::optional<EPlayerDriver> Driver; // empty: refused
        std::string Problem = {};
    };
    const FCase Cases[] = {
        {Run, "auto", EPlayerDriver::Auto},
        {Run, "idle", EPlayerDriver::Idle},
        {Run, "human", std::nullopt, "expected auto, idle, bot or bot:PERSONA:SKILL, got \"human\""},
        {Play, "human", EPlayerDriver::Human},
        {Run, "bot", EPlayerDriver::Bot},
        {Run, "bot:survivor:novice", EPlayerDriver::Bot},
        {Run, "bot:nobody:novice", std::nullopt, "persona"},
        {NoBots, "bot", std::nullopt, "expected auto or idle"},
        {Run, "auto:fast", std::nullopt, "expected auto, idle"},
        {Run, "", std::nullopt, "expected auto, idle"},
    };
    for (const FCase& C : Cases)
    {
        std::string Problem;
        const std::optional<FPlayerChoice> Spec = ParsePlayerChoice(C.Given, C.Choice.Players, Problem);
        // Asserted, not just expected: once both sides agree on having a value, the dereference of
        // C.Driver below is good whenever Spec holds one.
        ASSERT_EQ(Spec.has_value(), C.Driver.has_value()) << "--player " << C.Given << ": " << Problem;
        if (Spec)
        {
            EXPECT_EQ(Spec->Driver, *C.Driver) << C.Given;
        }
        // An accepted case leaves Problem at its default, which is found in any text, so this
        // check bites on the refused cases.
        EXPECT_NE(Problem.find(C.Problem), std::string::npos) << C.Given << ": " << Problem;
    }
    // A bot's persona and skill reach the match.
    const FMatchOptions Bot = MatchOptionsOf(*Parsed(Run, {"--player", "bot:survivor:novice"}), Run);
    EXPECT_EQ(Bot.Player, EPlayerDriver::Bot);
    EXPECT_EQ(Bot.Bot.Name(), "bot:survivor:novice");
    // Not given: the command's first kind, and the match may fall back to the level's driver.
    const FMatchOptions Default = MatchOptionsOf(*Parsed(Run, {}), Run);
    // bPlayerChosen is what tells the two apart: a defaulted auto leaves it false, and naming a
    // player with --player sets it, as the idle match below shows.
    EXPECT_EQ(Default.Player, EPlayerDriver::Auto);
    EXPECT_FALSE(Default.bPlayerChosen);
    const FMatchOptions Chosen = MatchOptionsOf(*Parsed(Run, {"--player", "idle"}), Run);
    EXPECT_EQ(Chosen.Player, EPlayerDriver::Idle);
    EXPECT_TRUE(Chosen.bPlayerChosen);
}

TEST(MatchArgs, TheOptionsOfAMatchReadAsTheCommandLineGaveThem)
{
    const FMatchOptionChoice Run{};
    const std::optional<FMatchArgs> Args = Parsed(
        Run, {"Somewhere", "--seed", "18446744073709551615", "--fps", "120", "--seconds", "9.5",
              "--difficulty", "hard", "--strict", "--set", "BP_Doctor.HealthComponent.MaxHealthAllowed=1"});
    ASSERT_TRUE(Args);
    EXPECT_EQ(Args->Level, "Somewhere");
    EXPECT_TRUE(Args->bStrict);
    // The assignment is kept as the text that was typed. Parsing does not look up the class or the
    // property, so a wrong name is not found at this stage.
    EXPECT_EQ(Args->Tuning.Sets, std::vector<std::string>{"BP_Doctor.HealthComponent.MaxHealthAllowed=1"});
    const FMatchOptions Options = MatchOptionsOf(*Args, Run);
    // The seed is text in FMatchArgs and becomes a number here. 18446744073709551615 is 2^64 - 1,
    // the largest 64-bit value, which a signed integer or a double on the way could not carry
    // exactly.
    EXPECT_EQ(Options.Seed, UINT64_MAX);
    EXPECT_EQ(Options.Fps, 120.0);
    EXPECT_EQ(Options.Seconds, 9.5);
    EXPECT_EQ(Options.Difficulty, std::optional<std::string>("hard"));

    // Refused before anything loads, naming the option.
    for (const std::vector<std::string>& Bad : {std::vector<std::string>{"--difficulty", "brutal"},
                                                {"--fps", "0.5"},
                                                {"--seconds", "0"},
                                                {"--seed", "-1"},
                                                {"--player", "nobody"}})
    {
        // Made anew for each pair, so a message left by an earlier refusal cannot satisfy the
        // search for this option's name.
        std::string Problem;
        EXPECT_FALSE(Parsed(Run, Bad, {}, &Problem)) << Bad[0] << " " << Bad[1];
        EXPECT_NE(Problem.find(Bad[0]), std::string::npos) << Problem;
    }
    // A command without an option refuses it.
    const FMatchOptionChoice TuningOnly{.bLevel = false,
                                        .bSeed = false,
                                        .bSeconds = false,
                                        .bFps = false,
                                        .bDifficulty = false,
                                        .bPlayer = false,
                                        .bStrict = false};
    // With bSeed off the option is never added, so CLI11 refuses --seed as an argument it does not
    // know. The choice has no switch set here for --tuning, and that option stays available.
    EXPECT_FALSE(Parsed(TuningOnly, {"--seed", "2"}));
    EXPECT_TRUE(Parsed(TuningOnly, {"--tuning", "file.json"}));
}

TEST(MatchArgs, DifficultiesAreListedEasiestFirstAndEachOnce)
{
    struct FCase
    {
        std::string Given;
        std::optional<std::vector<std::string>> Expected; // empty: refused
        std::string Problem = {};
    };
    const FCase Cases[] = {
        {"", std::vector<std::string>{""}},
        {"hard", std::vector<std::string>{"hard"}},
        {"hard,easy,normal", std::vector<std::string>{"easy", "normal", "hard"}},
        // An unknown name sorts last, for the match to refuse against the level.
        {"brutal,hard", std::vector<std::string>{"hard", "brutal"}},
        {"hard,easy,hard", std::nullopt, "hard is given twice"},
        {"easy,,hard", std::nullopt, "an empty name between commas"},
        {"easy,", std::nullopt, "an empty name between commas"},
    };
    for (const FCase& C : Cases)
    {
        FMatchArgs Args;
        Args.Difficulty = C.Given;
        std::string Problem;
        // Compares presence and contents at once: a refused list must equal nullopt. The order is
        // by difficulty, not by alphabet or by typing: "hard,easy,normal" gives easy, normal,
        // hard, where sorting by letters would put hard before normal.
        EXPECT_EQ(Args.Difficulties(Problem), C.Expected) << C.Given;
        EXPECT_NE(Problem.find(C.Problem), std::string::npos) << C.Given << ": " << Problem;
    }
    // Several difficulties leave the match's own unset: each fight sets its own.
    FMatchArgs Several;
    Several.Difficulty = "easy,hard";
    EXPECT_FALSE(MatchOptionsOf(Several, {}).Difficulty);
}

TEST(MatchArgs, PreparingRefusesWhatTheLevelCannotHonourAndSaysWhy)
{
    std::ostringstream Out, Err;
    const FConsole Console{Out, Err};
    FMatchArgs Args;
    Args.Difficulty = "easy,brutal";
    // bDifficultyList lets --difficulty hold several names. One bad name is enough to refuse the
    // whole list, as "easy,brutal" shows.
    const FMatchOptionChoice Batch{.bSeed = false, .bDifficultyList = true};
    FPrepareResult Refused = PrepareMatch(Args, Batch, Console);
    EXPECT_FALSE(Refused.Match);
    EXPECT_EQ(Refused.Exit, ExitUsage);
    EXPECT_NE(Err.str().find("--difficulty must be easy, normal or hard"), std::string::npos) << Err.str();

    Args.Level = "NoSuchLevel";
    Args.Difficulty.clear();
    // Both refusals write to the same stream. Emptying it makes sure the next search finds the
    // message of the missing level and not text from the first call; the difficulty is cleared so
    // that the level is the one thing wrong.
    Err.str("");
    EXPECT_EQ(PrepareMatch(Args, {}, Console).Exit, ExitUsage);
    EXPECT_NE(Err.str().find("no level named \"NoSuchLevel\""), std::string::npos) << Err.str();

    Args.Level = "Arena";
    Args.Difficulty = "normal,hard";
    // Set on the arguments directly although Batch offers no --seed. The choice governs what the
    // command line may say; a seed already in the arguments still reaches the match, as the last
    // check shows.
    Args.Seed = "7";
    const FPrepareResult Prepared = PrepareMatch(Args, Batch, Console);
    // The lines below dereference Match, so a refused preparation has to end the test here, with
    // its message.
    ASSERT_TRUE(Prepared.Match) << Err.str();
    EXPECT_EQ(Prepared.Match->Difficulties, (std::vector<std::string>{"normal", "hard"}));
    EXPECT_FALSE(Prepared.Match->Level.Actors.empty());
    EXPECT_EQ(Prepared.Match->Options.Seed, 7u);
}
} // namespace
