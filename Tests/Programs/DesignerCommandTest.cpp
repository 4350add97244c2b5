// The designer's commands as a person uses them, through the real program: tuning by name,
// balance runs over many seeds (on any number of workers, sharded and merged), the rules in
// numbers, and the warnings a level gets before play.
#include "Palecrest/Observation/GameCounters.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// What one run of the program left behind. Exit stays -1 unless the process ended by exiting, so
// no expected exit code can match a run that was cut off by a signal.
struct FRun
{
    int Exit = -1;
    std::string Out;
    std::string Err;
};

// Reads the bytes as they are. A file that cannot be opened gives an empty string, the same as an
// empty file, so tests that care about the difference must check something else too.
std::string ReadFile(const fs::path& Path)
{
    std::ifstream In(Path, std::ios::binary);
    std::ostringstream S;
    S << In.rdbuf();
    return S.str();
}

// Makes one shell word of S. Inside single quotes the shell changes nothing, so JSON, brackets and
// spaces pass through; a single quote itself closes the word, is added escaped and opens it again:
// it's becomes 'it'\''s'.
std::string Quoted(const std::string& S)
{
    std::string Out = "'";
    for (const char C : S)
    {
        Out += C == '\'' ? std::string("'\\''") : std::string(1, C);
    }
    return Out + "'";
}

// Every line must be a complete JSON value: the parser throws on a half-written or blank one,
// which fails the test. That makes this helper a check that output came in whole lines, and the
// tests of interrupted batches lean on it.
std::vector<Json> JsonLines(const std::string& Text)
{
    std::vector<Json> Out;
    std::istringstream In(Text);
    for (std::string Line; std::getline(In, Line);)
    {
        Out.push_back(Json::parse(Line));
    }
    return Out;
}

// A run's summary as batch records it: without the wall-time fields.
Json FightOf(const std::string& RunJson)
{
    Json J = Json::parse(RunJson);
    // Both depend on how fast the machine was, so two runs of the same fight would differ in them.
    // What remains is expected to be equal field for field.
    J.erase("wall_seconds");
    J.erase("speed");
    return J;
}

// Gives each test a directory of its own and runs the built program through the shell. Tests write
// levels and tunings there, run commands on them and read back exit code, standard output and
// standard error, so they see what a person at a terminal would see.
class DesignerCommand : public ::testing::Test
{
protected:
    fs::path Dir;

    void SetUp() override
    {
        // The test's name and the process id keep tests running at the same time out of each
        // other's files. Process ids are used again, so a directory left by an earlier crashed run
        // is removed before the new one is made.
        const auto* Info = ::testing::UnitTest::GetInstance()->current_test_info();
        Dir = fs::temp_directory_path() /
              ("palecrest-designer-" + std::string(Info->name()) + "-" + std::to_string(getpid()));
        fs::remove_all(Dir);
        fs::create_directories(Dir);
    }
    void TearDown() override { fs::remove_all(Dir); }

    // Writes Text under Name in the test's directory, replacing any file of that name; loops below
    // reuse one name for all their cases.
    fs::path Write(const std::string& Name, const std::string& Text) const
    {
        const fs::path Path = Dir / Name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement. The
        // program started next then reads the whole file.
        std::ofstream(Path, std::ios::binary) << Text;
        return Path;
    }

    // Runs the program to its end and returns its exit code and both outputs. Each argument is
    // quoted on its own, so it arrives as exactly one argument whatever characters it holds.
    FRun Run(const std::vector<std::string>& Args) const
    {
        std::string Command = Quoted(PALECREST_PROGRAM);
        for (const std::string& A : Args)
        {
            Command += " " + Quoted(A);
        }
        // The same two files serve every run in a test: each run overwrites them, and their text
        // is copied into the result before the next can start. Runs must therefore not overlap.
        // Input comes from /dev/null, so the program cannot wait for a terminal.
        const fs::path Out = Dir / "stdout.txt", Err = Dir / "stderr.txt";
        Command += " >" + Quoted(Out.string()) + " 2>" + Quoted(Err.string()) + " </dev/null";
        const int Status = std::system(Command.c_str());
        // std::system returns a wait status, not an exit code; WEXITSTATUS has a meaning only when
        // WIFEXITED holds.
        return FRun{WIFEXITED(Status) ? WEXITSTATUS(Status) : -1, ReadFile(Out), ReadFile(Err)};
    }
};

// ---------------------------------------------------------------------------------------------
// Tuning

TEST_F(DesignerCommand, SetChangesTheFightAndATuningFileDoesTheSame)
{
    const FRun Tuned =
        Run({"run", "--seed", "1", "--json", "--set", "BP_Doctor.HealthComponent.MaxHealthAllowed=1"});
    ASSERT_EQ(Tuned.Exit, 0) << Tuned.Err;
    const Json Fight = FightOf(Tuned.Out);
    // A doctor of health 1 dies at the first hit: each kill costs the player one point of damage.
    EXPECT_GT(Fight["doctors"]["killed"].get<int>(), 0);
    // Overkill is not counted: one hit of a stronger attack on a doctor of health 1 still adds 1,
    // so total damage and kills are the same number.
    EXPECT_EQ(Fight["player"]["damage_dealt"], Fight["doctors"]["killed"]);
    const FRun Plain = Run({"run", "--seed", "1", "--json"});
    EXPECT_NE(FightOf(Plain.Out), Fight);

    const fs::path File = Write("tuning.json", R"({ "description": "fragile doctors",
        "defaults": { "BP_Doctor": { "HealthComponent.MaxHealthAllowed": 1 } } })");
    const FRun FromFile = Run({"run", "--seed", "1", "--json", "--tuning", File.string()});
    ASSERT_EQ(FromFile.Exit, 0) << FromFile.Err;
    // The same value given by file and by option must lead to the same record, field for field.
    EXPECT_EQ(FightOf(FromFile.Out), Fight);

    // --set wins over a tuning file for the same value, wherever it stands on the command line.
    const fs::path Sturdy = Write("sturdy.json", R"({ "defaults": { "BP_Doctor": {
        "HealthComponent.MaxHealthAllowed": 1000 } } })");
    // The file asks for health 1000 and the option for 1. If the later argument won, the second
    // order would play the sturdy doctors and differ from Fight.
    const std::vector<std::string> Orders[] = {
        {"run", "--seed", "1", "--json", "--tuning", Sturdy.string(), "--set",
         "BP_Doctor.HealthComponent.MaxHealthAllowed=1"},
        {"run", "--seed", "1", "--json", "--set", "BP_Doctor.HealthComponent.MaxHealthAllowed=1", "--tuning",
         Sturdy.string()},
    };
    for (const std::vector<std::string>& Args : Orders)
    {
        const FRun Both = Run(Args);
        ASSERT_EQ(Both.Exit, 0) << Both.Err;
        Json Played = FightOf(Both.Out), Expected = Fight;
        Played.erase("provenance"); // names the tuning file too
        Expected.erase("provenance");
        // The fifth argument is --tuning in one order and --set in the other, so it names the
        // order that failed.
        EXPECT_EQ(Played, Expected) << Args[4];
    }
}

TEST_F(DesignerCommand, BadTuningIsRefusedWithThePlaceNamed)
{
    struct FCase
    {
        std::vector<std::string> Args;
        std::string Expected;
    };
    const fs::path BadFile =
        Write("bad.json", R"({ "defaults": { "BP_Selvane": { "DashTiming.Cooldwn": 0.3 } } })");
    const fs::path BadValue =
        Write("value.json", R"({ "defaults": { "BP_Doctor": { "AttackStats.AttackDamage": "six" } } })");
    // Written as raw text because the repeated key is the point: a JSON object built in code would
    // hold the key once.
    const fs::path Twice =
        Write("twice.json", R"({ "defaults": { "BP_Doctor": { "AttackStats.AttackDamage": 6,
        "AttackStats.AttackDamage": 60 } } })");
    // The name is 2^20 = 1048576 characters long. The expected message gives that length and the
    // first 48 characters, so a huge name is described without being echoed.
    const fs::path LongName = Write("long.json", R"({ "defaults": { "BP_Doctor": { ")" +
                                                     std::string(1 << 20, 'H') + R"(": 1 } } })");
    const FCase Cases[] = {
        {{"check", "--tuning", LongName.string()},
         "a property path of 1048576 characters (\"" + std::string(48, 'H') +
             "...\"); no property path is longer than 256"},
        {{"run", "--set", "BP_Doctr.AttackStats.AttackDamage=6"},
         "--set: BP_Doctr: no class named \"BP_Doctr\" (did you mean \"BP_Doctor\"?)"},
        {{"run", "--set", "BP_Doctor.AttackStats.AttackDamag=6"},
         "--set: BP_Doctor.AttackStats.AttackDamag: AttackStats (AttackStatsStruct) has no field AttackDamag "
         "(did you "
         "mean \"AttackDamage\"?)"},
        {{"run", "--set", "BP_Selvane.HealthComponent.MaxHP=60"},
         "no property named MaxHP on UHealthComponent; its properties are CurrentHealth, MinHealthAllowed, "
         "MaxHealthAllowed"},
        {{"run", "--set", "BP_Selvane.LightGroundAttackStats[3].AttackStart=0.1"}, "is out of range"},
        {{"run", "--set", "BP_Selvane.bCanGroundAttack=true"},
         "bCanGroundAttack is not editable on class defaults"},
        {{"batch", "--seeds", "1", "--set", "BP_Selvane.DashTiming=1"},
         "cannot be tuned by name; name one of its fields"},
        {{"run", "--set", "BP_Doctor=1"}, "expected CLASS.PATH=VALUE"},
        {{"check", "--tuning", BadFile.string()},
         BadFile.string() +
             ": defaults.BP_Selvane.DashTiming.Cooldwn: DashTiming (DashTimingStruct) has no field "
             "Cooldwn (did you mean \"Cooldown\"?)"},
        {{"run", "--tuning", BadValue.string()},
         BadValue.string() + ": defaults.BP_Doctor.AttackStats.AttackDamage: expected a number"},
    };
    for (const FCase& Case : Cases)
    {
        // Each of these must end with exit code 2, a message that names the place, and nothing on
        // standard output, so a script reading the output never takes a refused run for a result.
        const FRun R = Run(Case.Args);
        EXPECT_EQ(R.Exit, 2) << Case.Args.back();
        EXPECT_NE(R.Err.find(Case.Expected), std::string::npos) << Case.Args.back() << "\n"
                                                                << R.Err.substr(0, 500);
        // This guards the case of the long name above all: a message that repeated it would be
        // over a megabyte. The failure text before this is cut to 500 characters for the same
        // reason.
        EXPECT_LT(R.Err.size(), 1000u) << "a message is cut to what can be read";
        EXPECT_EQ(R.Out, "") << Case.Args.back();
    }
    // A key given twice is refused with its place, with or without --strict.
    for (const char* Command : {"check", "run"})
    {
        // Twice.json is valid apart from the repeated key. Keeping either 6 or 60 would be a
        // guess, so both commands must stop, not just the one whose task is checking.
        const FRun Refused = Run({Command, "--tuning", Twice.string()});
        EXPECT_EQ(Refused.Exit, 2) << Command;
        EXPECT_NE(
            Refused.Err.find(Twice.string() +
                             ": defaults.BP_Doctor: the key \"AttackStats.AttackDamage\" is given twice"),
            std::string::npos)
            << Command << "\n"
            << Refused.Err;
        EXPECT_EQ(Refused.Out, "") << Command;
    }
}

TEST_F(DesignerCommand, CheckTuningListsWhatAFileSets)
{
    const fs::path File = Write("good.json", R"({ "defaults": {
        "BP_Selvane": { "DashTiming.Cooldown": 0.3, "LightGroundAttackStats[1].AttackStart": 0.12 },
        "BP_Doctor": { "AttackStats.AttackDamage": 6 } } })");
    const FRun R = Run({"check", "--tuning", File.string()});
    ASSERT_EQ(R.Exit, 0) << R.Err;
    // The count is of single values, not classes: two for BP_Selvane and one for BP_Doctor make 3.
    EXPECT_NE(R.Out.find("a valid tuning of 3 value(s)"), std::string::npos) << R.Out;
    EXPECT_NE(R.Out.find("BP_Selvane.LightGroundAttackStats[1].AttackStart = 0.12"), std::string::npos)
        << R.Out;
}

// ---------------------------------------------------------------------------------------------
// Batch

TEST_F(DesignerCommand, BatchGivesTheSameFightsWhateverTheWorkersAndShards)
{
    const std::vector<std::string> Common = {"batch", "--seeds", "1-20", "--seconds", "20"};
    // Appends to a copy of Common, so every variant plays the same seeds under the same time limit
    // and differs just in how the work is divided.
    auto With = [&](std::vector<std::string> More)
    {
        std::vector<std::string> Args = Common;
        Args.insert(Args.end(), More.begin(), More.end());
        return Run(Args);
    };
    const fs::path One = Dir / "one.jsonl", Four = Dir / "four.jsonl";
    const FRun Serial = With({"--jobs", "1", "--json", One.string()});
    const FRun Parallel = With({"--jobs", "4", "--json", Four.string()});
    ASSERT_EQ(Serial.Exit, 0) << Serial.Err;
    ASSERT_EQ(Parallel.Exit, 0) << Parallel.Err;
    // The tables can be compared as text because the number of workers and the speed, which do
    // vary, are written to standard error.
    EXPECT_EQ(Serial.Out, Parallel.Out);
    EXPECT_NE(Serial.Out.find("difficulty easy: 20 fights (seeds 1-20)"), std::string::npos) << Serial.Out;
    EXPECT_NE(Serial.Err.find("fights a second on 1 worker process"), std::string::npos) << Serial.Err;

    const std::vector<Json> Fights = JsonLines(ReadFile(One));
    ASSERT_EQ(Fights.size(), 20u);
    // Compares the lists in order: four workers may finish fights in another sequence, but the
    // records must still come out as one worker writes them.
    EXPECT_EQ(Fights, JsonLines(ReadFile(Four)));
    for (const Json& Fight : Fights)
    {
        const std::string Seed = std::to_string(Fight["seed"].get<uint64_t>());
        // Each recorded fight is played again alone. This shows that a fight depends on its seed
        // and settings and not on the fights played before it or beside it.
        const FRun Alone = Run({"run", "--seed", Seed, "--seconds", "20", "--json"});
        Json Played = Fight;
        // A batch record carries these two fields beyond the summary that a lone run prints, so
        // they are removed before the comparison.
        Played.erase("provenance");
        Played.erase("batch");
        EXPECT_EQ(FightOf(Alone.Out), Played) << "seed " << Seed;
    }

    const fs::path A = Dir / "a.jsonl", B = Dir / "b.jsonl";
    ASSERT_EQ(With({"--shard", "1/2", "--json", A.string()}).Exit, 0);
    // Without --json the records themselves take the place of the table on standard output. Saved
    // to a file, they must merge just like the shard written with --json.
    const FRun Second = With({"--shard", "2/2"}); // to standard output
    ASSERT_EQ(Second.Exit, 0) << Second.Err;
    std::ofstream(B) << Second.Out;
    EXPECT_EQ(JsonLines(ReadFile(A)).size() + JsonLines(Second.Out).size(), 20u);
    // The second shard is given first on purpose: the merged table must not depend on the order of
    // the files.
    const FRun Merged = Run({"batch-merge", B.string(), A.string()});
    ASSERT_EQ(Merged.Exit, 0) << Merged.Err;
    EXPECT_EQ(Merged.Out, Serial.Out);
    // The same fight twice is refused, not counted twice.
    const FRun Twice = Run({"batch-merge", A.string(), A.string()});
    EXPECT_EQ(Twice.Exit, 2);
    EXPECT_NE(Twice.Err.find("shards must not overlap"), std::string::npos) << Twice.Err;
}

// What the README shows: a scheduler runs the shards (here GNU parallel over the local cores; its
// --sshlogin hosts or a cluster's job array run the same command line) and batch-merge tables them.
TEST_F(DesignerCommand, ShardsRunByGnuParallelMergeToTheWholeBatch)
{
    // The shell's own `command -v` looks the tool up on the path. A machine without it skips the
    // test instead of failing it.
    if (std::system("command -v parallel >/dev/null 2>&1") != 0)
    {
        GTEST_SKIP() << "GNU parallel is not installed (scripts/lib.sh installs it)";
    }
    const std::string Shards = (Dir / "shard-{}.jsonl").string();
    // parallel puts 1 to 4 in place of each {}, both in the shard and in the file name, so job 3
    // plays --shard 3/4 into shard-3.jsonl. --halt now,fail=1 stops everything at the first failed
    // job and gives a nonzero exit. With --jobs 1 the parallel work comes from -j 4 alone.
    const std::string Command = "parallel --will-cite --halt now,fail=1 -j 4 " + Quoted(PALECREST_PROGRAM) +
                                " batch --seeds 1-8 --seconds 5 --jobs 1 --shard {}/4 --json " +
                                Quoted(Shards) + " ::: 1 2 3 4 2>/dev/null </dev/null";
    ASSERT_EQ(std::system(Command.c_str()), 0);
    std::vector<std::string> Merge = {"batch-merge"};
    for (int K = 1; K <= 4; ++K)
    {
        Merge.push_back((Dir / ("shard-" + std::to_string(K) + ".jsonl")).string());
    }
    const FRun Merged = Run(Merge);
    ASSERT_EQ(Merged.Exit, 0) << Merged.Err;
    const FRun Whole = Run({"batch", "--seeds", "1-8", "--seconds", "5"});
    ASSERT_EQ(Whole.Exit, 0) << Whole.Err;
    // The whole batch is run without --jobs and the shards with one worker each; the tables must
    // agree all the same.
    EXPECT_EQ(Merged.Out, Whole.Out);
}

// Without --json a shard's fights go to standard output; when that fails, the message names the
// shard, not an option that was never given.
TEST_F(DesignerCommand, AShardsFailureToWriteStandardOutputNamesTheShard)
{
    const fs::path Err = Dir / "stderr.txt";
    // Built by hand because Run sends standard output to a file. Writes to /dev/full fail with "No
    // space left on device", which stands in for a full disk without filling one.
    const std::string Command = Quoted(PALECREST_PROGRAM) +
                                " batch --seeds 1-2 --seconds 1 --shard 1/2 >/dev/full 2>" +
                                Quoted(Err.string()) + " </dev/null";
    const int Status = std::system(Command.c_str());
    // Must come before WEXITSTATUS, which means nothing for a process ended by a signal.
    ASSERT_TRUE(WIFEXITED(Status));
    EXPECT_EQ(WEXITSTATUS(Status), 1);
    const std::string Said = ReadFile(Err);
    EXPECT_NE(
        Said.find("palecrest: --shard 1/2: writing the fights to standard output failed (No space left on "
                  "device)"),
        std::string::npos)
        << Said;
    EXPECT_EQ(Said.find("--json"), std::string::npos) << Said;
}

// Shards of a seed count the shard count does not divide, at two difficulties: together they hold
// every fight once, and merged they give the whole batch's table.
TEST_F(DesignerCommand, UnevenShardsOfATwoDifficultyBatchAreDisjointCoverEverySeedAndMerge)
{
    struct FCase
    {
        const char* Seeds;
        int First, Last, Shards;
    };
    // Seven seeds in three shards, and five seeds in four with a first seed other than 1. At two
    // difficulties that makes 14 and 10 fights, so neither batch of seeds divides evenly.
    const FCase Cases[] = {{"1-7", 1, 7, 3}, {"3-7", 3, 7, 4}};
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Seeds + std::string(" in ") + std::to_string(C.Shards));
        const std::vector<std::string> Batch = {"batch",  "--seeds", C.Seeds,        "--seconds", "1",
                                                "--jobs", "1",       "--difficulty", "easy,hard"};
        std::vector<std::string> Merge = {"batch-merge"};
        // Counts how often each pair of seed and difficulty was played, over all shards of the
        // case.
        std::map<std::pair<int, std::string>, int> Played;
        for (int K = 1; K <= C.Shards; ++K)
        {
            const fs::path File = Dir / ("shard-" + std::to_string(K) + ".jsonl");
            std::vector<std::string> Args = Batch;
            // The shard's options go at the end of a copy, so Batch can be run unchanged below as
            // the whole to compare with. The second case overwrites the files of the first.
            Args.insert(Args.end(), {"--shard", std::to_string(K) + "/" + std::to_string(C.Shards), "--json",
                                     File.string()});
            const FRun R = Run(Args);
            ASSERT_EQ(R.Exit, 0) << R.Err;
            for (const Json& Fight : JsonLines(ReadFile(File)))
            {
                ++Played[{Fight["seed"].get<int>(), Fight["difficulty"].get<std::string>()}];
            }
            Merge.push_back(File.string());
        }
        for (int Seed = C.First; Seed <= C.Last; ++Seed)
        {
            for (const char* Difficulty : {"easy", "hard"})
            {
                // Looking up a missing pair adds it with 0, so a fight that no shard played fails
                // here, and one played twice shows as 2. The extra parentheses keep the macro from
                // splitting its argument at the comma in the braces.
                EXPECT_EQ((Played[{Seed, Difficulty}]), 1) << "seed " << Seed << " " << Difficulty;
            }
        }
        // After the loop the map holds every expected pair, so a larger size means some shard
        // played something else. For seeds 3 to 7 the size must be 2 * 5 = 10.
        EXPECT_EQ(Played.size(), static_cast<size_t>(2 * (C.Last - C.First + 1))) << "a seed not asked for";
        const FRun Merged = Run(Merge);
        ASSERT_EQ(Merged.Exit, 0) << Merged.Err;
        const FRun Whole = Run(Batch);
        ASSERT_EQ(Whole.Exit, 0) << Whole.Err;
        EXPECT_EQ(Merged.Out, Whole.Out);
    }
}

// The table's median and tenth percentiles lie between the ranks, not on the nearest one: fights
// whose damage dealt is set by hand.
TEST_F(DesignerCommand, BatchPercentilesInterpolateBetweenRanks)
{
    struct FCase
    {
        std::vector<int> Damage; // in the order of the seeds
        const char* Row;         // mean, median, p10, p90
    };
    // With N values sorted, a percentile P sits at rank P * (N - 1), counted from 0. For 0, 10,
    // 20, 30, 40 the tenth is at 0.4, which gives 4, and the ninetieth at 3.6, which gives 30 +
    // 0.6 * 10 = 36. For 0, 10, 20, 30 the median is at 1.5, which gives 15, and the others are 3
    // and 27. The nearest rank would give 0 or a multiple of 10.
    const FCase Cases[] = {
        {{30, 0, 40, 10, 20}, "  damage dealt                  20.0    20.0     4.0    36.0\n"},
        {{0, 30, 10, 20}, "  damage dealt                  15.0    15.0     3.0    27.0\n"},
    };
    for (const FCase& C : Cases)
    {
        const fs::path File = Dir / "fights.jsonl";
        const std::string Seeds = "1-" + std::to_string(C.Damage.size());
        // A real batch supplies complete records; only the damage is then replaced. The merge
        // reads them like any other shard and computes the table from the edited numbers.
        const FRun R = Run({"batch", "--seeds", Seeds, "--seconds", "1", "--json", File.string()});
        ASSERT_EQ(R.Exit, 0) << R.Err;
        std::vector<Json> Fights = JsonLines(ReadFile(File));
        ASSERT_EQ(Fights.size(), C.Damage.size());
        std::ofstream Edited(File, std::ios::trunc);
        for (size_t I = 0; I < Fights.size(); ++I)
        {
            Fights[I]["player"]["damage_dealt"] = C.Damage[I];
            Edited << Fights[I].dump() << "\n";
        }
        // Edited lives until the end of the loop body, so it has to be closed by hand or the
        // program could read a file that is still partly in the buffer.
        Edited.close();
        const FRun Merged = Run({"batch-merge", File.string()});
        ASSERT_EQ(Merged.Exit, 0) << Merged.Err;
        EXPECT_NE(Merged.Out.find(C.Row), std::string::npos) << Seeds << "\n" << Merged.Out;
    }
}

TEST_F(DesignerCommand, BatchTablesEachDifficultyWithRatesAndSpreads)
{
    const fs::path Csv = Dir / "fights.csv";
    const FRun R = Run(
        {"batch", "--seeds", "5,9", "--seconds", "5", "--difficulty", "hard,easy", "--csv", Csv.string()});
    ASSERT_EQ(R.Exit, 0) << R.Err;
    // The seeds are a list of two, 5 and 9; the heading gives the lowest and the highest of them,
    // and the count of 2 tells that it is no full range.
    const size_t Easy = R.Out.find("difficulty easy: 2 fights (seeds 5-9)");
    const size_t Hard = R.Out.find("difficulty hard: 2 fights (seeds 5-9)");
    ASSERT_NE(Easy, std::string::npos) << R.Out;
    ASSERT_NE(Hard, std::string::npos) << R.Out;
    // Asked for as "hard,easy", the tables still come easiest first.
    EXPECT_LT(Easy, Hard);
    // Two fights of two ending alike: a rate of 100 % whose 95 % interval still reaches well below.
    EXPECT_NE(R.Out.find("time limit                  100.0%   34.2% - 100.0%"), std::string::npos) << R.Out;
    for (const char* Row : {"time to the end (s)", "doctors killed", "damage dealt", "damage taken", "heals",
                            "specials used", "specials refused", "most aggressive at once"})
    {
        EXPECT_NE(R.Out.find(Row), std::string::npos) << Row;
    }
    const std::string Rows = ReadFile(Csv);
    // One header line and a line for each fight: two seeds at two difficulties make 4 + 1 = 5.
    EXPECT_EQ(std::count(Rows.begin(), Rows.end(), '\n'), 5) << Rows;
    // A column for every field of the record, nested names joined by dots.
    const std::string Header = Rows.substr(0, Rows.find('\n'));
    for (const char* Column : {",seed,", ",difficulty,", ",end,", ",doctors.killed,", ",doctors.fell,",
                               ",player.hits.light ground,", ",player.pickups.health,",
                               ",provenance.level_hash,", ",fell.doctors,"})
    {
        // Commas are added at both ends so that the first and last columns can match as well. With
        // a comma on each side of the name sought, a column whose name merely contains it does not
        // count.
        EXPECT_NE(("," + Header + ",").find(Column), std::string::npos) << Column << "\n" << Header;
    }
}

// A gate over a void: its doctors fall, an idle player strikes nobody, the level is cleared all the
// same; the table keeps falls apart from kills and says how many clears had them.
TEST_F(DesignerCommand, BatchCountsKillsFallsAndDeathsOnArrivalApart)
{
    // The floor is centred at x = -1500 and reaches 1000 each way, so it ends at x = -500 with its
    // top at z = 0. The gate stands at x = 0, past that edge, and a doctor spawned there drops
    // towards the kill height of -500. Equal least and greatest delays fix the spawn times.
    const fs::path Hole = Write("hole.json", R"({"gameMode": {"class": "BP_PalecrestGameMode"}, "killZ": -500,
      "actors": [
        {"class": "ABlockingBox", "name": "West", "location": [-1500, 0, -50], "properties": {"BoxExtent": [1000, 1000, 50]}},
        {"class": "APlayerStart", "name": "Start", "location": [-1500, 0, 110]},
        {"class": "BP_SpawnLocation", "name": "HoleGate", "location": [0, 300, 150]},
        {"class": "BP_Spawner", "name": "HoleSpawner", "location": [0, 300, 150],
         "properties": {"WhereToSpawn": "HoleGate", "WhatToSpawn": "BP_Doctor"},
         "calls": [{"function": "SetMinSpawnDelay", "args": [0.5]}, {"function": "SetMaxSpawnDelay", "args": [0.5]},
                   {"function": "SetNumToSpawn", "args": [2]}, {"function": "SetIsActive", "args": [true]}]}
      ]})");
    const fs::path Fights = Dir / "hole.jsonl";
    const FRun Fell = Run({"batch", Hole.string(), "--seeds", "1-3", "--player", "idle", "--seconds", "10",
                           "--json", Fights.string()});
    ASSERT_EQ(Fell.Exit, 0) << Fell.Err;
    // All three fights were cleared. The lower bound agrees with a 95 % Wilson interval: 3 / (3 +
    // 1.96 * 1.96) = 3 / 6.84, or 43.9 %. Two fights of two give 2 / 5.84, or 34.2 %, as in the
    // test above.
    EXPECT_NE(Fell.Out.find("cleared                     100.0%   43.9% - 100.0%   (3 with doctors fallen)"),
              std::string::npos)
        << Fell.Out;
    // The four numbers are mean, median, tenth and ninetieth percentile. A player who strikes
    // nobody must have no kills, whatever became of the doctors.
    EXPECT_NE(Fell.Out.find("  doctors killed                 0.0     0.0     0.0     0.0\n"),
              std::string::npos)
        << Fell.Out;
    // The second request finds the first doctor still in the gate and is refused: a wave of two
    // cleared with one fall, which the table shows rather than hides.
    EXPECT_NE(Fell.Out.find("  doctors fell                   1.0     1.0     1.0     1.0\n"),
              std::string::npos)
        << Fell.Out;
    EXPECT_NE(Fell.Out.find("  spawns refused                 1.0     1.0     1.0     1.0\n"),
              std::string::npos)
        << Fell.Out;
    // The table holds averages, which could hide one fight with two falls and one with none. The
    // records are checked one by one for that reason.
    for (const Json& Fight : JsonLines(ReadFile(Fights)))
    {
        EXPECT_EQ(Fight["doctors"]["killed"], 0);
        EXPECT_EQ(Fight["doctors"]["fell"], 1);
        EXPECT_EQ(Fight["spawns_refused"][0]["count"], 1);
    }

    // Doctors of no health die as they arrive: not kills either.
    const FRun Doa = Run({"batch", "--seeds", "1-2", "--seconds", "15", "--set",
                          "BP_Doctor.HealthComponent.MaxHealthAllowed=-10", "--json", Fights.string()});
    ASSERT_EQ(Doa.Exit, 0) << Doa.Err;
    for (const Json& Fight : JsonLines(ReadFile(Fights)))
    {
        EXPECT_EQ(Fight["doctors"]["killed"], 0);
        // Without this the equality below would also hold for a fight in which no doctor was
        // spawned, with 0 on both sides.
        EXPECT_GT(Fight["doctors"]["dead_on_arrival"].get<int>(), 0);
        EXPECT_EQ(Fight["doctors"]["dead_on_arrival"], Fight["doctors"]["spawned"]);
    }
    EXPECT_NE(Doa.Out.find("  doctors dead on arrival"), std::string::npos) << Doa.Out;
    EXPECT_NE(Doa.Out.find("  spawns refused"), std::string::npos) << Doa.Out;
}

// Shards are merged only when they come from one batch: the same level's bytes, tuning, player,
// frame rate, time limit, build and seed list; missing seeds are named against what they announce.
TEST_F(DesignerCommand, MergeRefusesShardsOfDifferentBatchesAndNamesMissingSeeds)
{
    const std::vector<std::string> Common = {"batch", "--seeds", "1-6", "--seconds", "2", "--jobs", "2"};
    // Plays shard K of 3 into the file Name and returns its path. More comes last and changes one
    // setting, which is how the mixed shards below come to differ from the others in a single
    // point.
    const auto Shard = [&](const std::string& Name, const std::string& K, std::vector<std::string> More)
    {
        std::vector<std::string> Args = Common;
        Args.insert(Args.end(), {"--shard", K + "/3", "--json", (Dir / Name).string()});
        Args.insert(Args.end(), More.begin(), More.end());
        const FRun R = Run(Args);
        EXPECT_EQ(R.Exit, 0) << Name << "\n" << R.Err;
        return (Dir / Name).string();
    };
    const std::string One = Shard("1.jsonl", "1", {}), Two = Shard("2.jsonl", "2", {}),
                      Three = Shard("3.jsonl", "3", {});
    const fs::path Csv = Dir / "merged.csv";
    const FRun Whole = Run({"batch-merge", One, Two, Three, "--csv", Csv.string()});
    ASSERT_EQ(Whole.Exit, 0) << Whole.Err;
    EXPECT_NE(
        Whole.Out.find("level: Content/Levels/Arena.json (player auto, 60 fps), 6 fights\n  level bytes "),
        std::string::npos)
        << Whole.Out;
    EXPECT_NE(Whole.Out.find("  tuning: none\n"), std::string::npos) << Whole.Out;
    const std::string Rows = ReadFile(Csv);
    // A header and six fights.
    EXPECT_EQ(std::count(Rows.begin(), Rows.end(), '\n'), 7) << Rows;

    const fs::path Other = Write("other.json", R"({"gameMode": {"class": "BP_PalecrestGameMode"},
      "actors": [ {"class": "ABlockingBox", "location": [0, 0, -50], "properties": {"BoxExtent": [500, 500, 50]}},
                  {"class": "APlayerStart", "location": [0, 0, 100]} ]})");
    // Each case replaces the third shard by one played with a single setting changed. The expected
    // text names the field and begins with the value of the unchanged shards: 60 fps, the auto
    // player, an empty tuning, the Arena level.
    const std::pair<std::vector<std::string>, std::string> Mixes[] = {
        {{"--fps", "30"}, "provenance.fps (60.0 in "},
        {{"--player", "idle"}, "provenance.player (\"auto\" in "},
        {{"--set", "BP_Doctor.AttackStats.AttackDamage=8"}, "provenance.tuning ({} in "},
        {{Other.string()}, "provenance.level (\"Content/Levels/Arena.json\" in "},
    };
    for (const auto& [More, Field] : Mixes)
    {
        const std::string Mixed = Shard("mixed.jsonl", "3", More);
        const FRun R = Run({"batch-merge", One, Two, Mixed});
        EXPECT_EQ(R.Exit, 2) << More.front();
        EXPECT_NE(R.Err.find("the fights do not belong to one batch: " + Field), std::string::npos)
            << More.front() << "\n"
            << R.Err;
        // The refusal points at the record that does not fit, here the first line of the third
        // file, so the wrong shard can be found among many.
        EXPECT_NE(R.Err.find(Mixed + ": line 1)"), std::string::npos) << R.Err;
        EXPECT_EQ(R.Out, "");
    }

    const FRun Short = Run({"batch-merge", One, Three});
    // A gap is not treated like a mixture: the table of the fights present is still printed, the
    // missing seeds are listed below it, and the exit code is 1 instead of 2. Six seeds in three
    // shards put 3 and 4 in the second, the one left out.
    EXPECT_EQ(Short.Exit, 1);
    EXPECT_NE(Short.Out.find("missing from the files: the level's difficulty: 2 fight(s), seeds 3-4\n"),
              std::string::npos)
        << Short.Out;

    // An empty shard leaves an empty file, not an older one.
    const fs::path Empty = Write("empty.jsonl", "an older file\n");
    // Three seeds cannot fill eight shards, and the fifth gets none. That is a success, so a
    // scheduler may start more shards than there are fights. The file must be emptied, or a later
    // merge would read what stood there before.
    const FRun None = Run({"batch", "--seeds", "1-3", "--shard", "5/8", "--json", Empty.string()});
    EXPECT_EQ(None.Exit, 0) << None.Err;
    EXPECT_EQ(ReadFile(Empty), "");
}

// A merge reads files written elsewhere: a line that is not a fight record is refused with its place,
// and parts of a record the table does not need (its provenance) are read for what they hold.
TEST_F(DesignerCommand, MergeRefusesLinesThatAreNoFightRecords)
{
    // One record for each way to fail: the seed missing, the seed negative, the difficulty a
    // number, the end null. The three fields are what the merge needs to place a fight in a table.
    const char* const NotFights[] = {
        R"({"difficulty": "easy", "end": "cleared"})",
        R"({"seed": -1, "difficulty": "easy", "end": "cleared"})",
        R"({"seed": 1, "difficulty": 3, "end": "cleared"})",
        R"({"seed": 1, "difficulty": "easy", "end": null})",
    };
    for (const char* Line : NotFights)
    {
        const fs::path File = Write("bad.jsonl", std::string(Line) + "\n");
        const FRun R = Run({"batch-merge", File.string()});
        EXPECT_EQ(R.Exit, 2) << Line << "\n" << R.Err;
        EXPECT_NE(R.Err.find(File.string() +
                             ": line 1: expected a fight record with \"seed\", \"difficulty\" "
                             "and \"end\""),
                  std::string::npos)
            << Line << "\n"
            << R.Err;
    }
    // The three needed fields are sound, but the time is text and the provenance a plain number.
    // The line break stands outside the raw strings, where \n would be two characters and not the
    // end of the line.
    const fs::path Odd = Write("odd.jsonl", R"({"seed": 4, "difficulty": "easy", "end": "cleared",)"
                                            R"( "game_seconds": "12", "provenance": 5})"
                                            "\n");
    const FRun R = Run({"batch-merge", Odd.string()});
    EXPECT_EQ(R.Exit, 0) << R.Err;
    EXPECT_NE(R.Out.find("difficulty easy: 1 fights (seeds 4-4)\n"), std::string::npos) << R.Out;
    // A time that is not a number is left out of the row. With no other fight to supply one the
    // row reads n/a, where 0 would look like a measured time.
    EXPECT_NE(R.Out.find("  time to the end (s)            n/a\n"), std::string::npos) << R.Out;
}

// A program started with fork and not waited for at once, so a test can signal it while it plays.
// Wait blocks until it ends and collects it, after which the Pid must not be used again. It
// returns the exit code, or -1 when a signal ended the process.
struct FBackground
{
    pid_t Pid = -1;
    int Wait()
    {
        int Status = 0;
        waitpid(Pid, &Status, 0);
        return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
    }
};

// Ctrl-C, a worker killed or stopped, and a full disk: every finished fight is kept, in whole lines,
// and the table of what finished says what was not played.
TEST_F(DesignerCommand, ABatchCutShortKeepsEveryFinishedFight)
{
    const fs::path Fights = Dir / "fights.jsonl", Csv = Dir / "fights.csv";
    const fs::path Out = Dir / "out.txt", Err = Dir / "err.txt";
    // Starts a batch of 400 fights, enough that it is still playing when the test steps in, and
    // returns at once.
    const auto Start = [&](const std::string& Extra)
    {
        const std::string Command =
            "exec " + Quoted(PALECREST_PROGRAM) + " batch --seeds 1-400 --seconds 10 --jobs 2 --json " +
            Quoted(Fights.string()) + " --csv " + Quoted(Csv.string()) + " " + Extra + " >" +
            Quoted(Out.string()) + " 2>" + Quoted(Err.string()) + " </dev/null";
        FBackground B;
        B.Pid = fork();
        if (B.Pid == 0)
        {
            // A session of its own: a worker stopped below is then never sent the hang-up the
            // kernel gives the stopped members of a process group left without a parent outside it.
            setsid();
            // On success this does not return. If the shell cannot be started, _exit ends the
            // child at once, without running the test program's exit handlers or flushing a second
            // copy of its buffered output.
            execl("/bin/sh", "sh", "-c", Command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        return B;
    };
    // The fights go to a temporary file beside the name until the batch ends.
    const auto WaitForFights = [&](long Count)
    {
        // Generous, for the sanitizer build on a busy machine.
        for (int I = 0; I < 2400; ++I)
        {
            for (const auto& Entry : fs::directory_iterator(Dir))
            {
                const std::string Name = Entry.path().filename().string();
                // The name between prefix and suffix is not fixed, so the file is recognised by
                // both ends. Other files count as empty text and cannot reach a Count above 0.
                const bool bTemporary = Name.rfind(".fights.jsonl.", 0) == 0 && Name.ends_with(".part");
                const std::string Text = bTemporary ? ReadFile(Entry.path()) : std::string();
                // A fight counts once its line break is written, so a line still being written is
                // left out.
                if (std::count(Text.begin(), Text.end(), '\n') >= Count)
                {
                    return true;
                }
            }
            // 2400 looks with 25 ms between them make at least 60 s before the wait gives up and
            // the caller's assertion fails.
            usleep(25'000);
        }
        return false;
    };
    // The same rules hold however a batch was cut short: some fights but not all were kept, the
    // CSV holds the same number and a header, and the table accounts for the rest. With 5 fights
    // kept the CSV has 6 lines and the table says "not played: 395 of 400 fights", followed by the
    // reason.
    const auto CheckKept = [&](const char* Case, const std::string& Why)
    {
        const std::vector<Json> Kept = JsonLines(ReadFile(Fights));
        const std::string Rows = ReadFile(Csv);
        EXPECT_GT(Kept.size(), 0u) << Case;
        EXPECT_LT(Kept.size(), 400u) << Case;
        EXPECT_EQ(static_cast<size_t>(std::count(Rows.begin(), Rows.end(), '\n')), Kept.size() + 1) << Case;
        const std::string Table = ReadFile(Out);
        EXPECT_NE(Table.find("difficulty easy: " + std::to_string(Kept.size()) + " fights"),
                  std::string::npos)
            << Case << "\n"
            << Table;
        EXPECT_NE(Table.find("not played: " + std::to_string(400 - Kept.size()) + " of 400 fights (" + Why),
                  std::string::npos)
            << Case << "\n"
            << Table;
    };

    // Each fight is a worker process of its own, and a short fight can end between reading the
    // batch's children and signalling one. A worker is taken only once it is seen stopped, so the
    // fight it holds can no longer finish; one that has already ended is passed over for the next.
    const auto StopAWorkerMidFight = [](pid_t Batch) -> pid_t
    {
        const auto StateOf = [](pid_t Pid)
        {
            std::ifstream Stat("/proc/" + std::to_string(Pid) + "/stat");
            const std::string Text((std::istreambuf_iterator<char>(Stat)), std::istreambuf_iterator<char>());
            // The line reads as number, name in parentheses, state letter. The name may itself
            // hold spaces or parentheses, so the last closing one is sought; the state is two
            // characters on: "42 (a b) S 1" gives S. A process that is gone leaves no text, which
            // gives '?'.
            const size_t Close = Text.rfind(')');
            return Close == std::string::npos || Close + 2 >= Text.size() ? '?' : Text[Close + 2];
        };
        // Each round takes the first child listed at that moment. The list is read anew every
        // time, since a worker lives only as long as its fight.
        for (int Try = 0; Try < 400; ++Try)
        {
            std::ifstream Children("/proc/" + std::to_string(Batch) + "/task/" + std::to_string(Batch) +
                                   "/children");
            pid_t Worker = 0;
            // The order matters: kill runs only when a number was read. With Worker still 0 it
            // would send the stop signal to the test's own process group. A child that has ended
            // and been collected makes kill fail, and the next round tries again.
            if (Children >> Worker && kill(Worker, SIGSTOP) == 0)
            {
                for (int Wait = 0; Wait < 50; ++Wait)
                {
                    const char State = StateOf(Worker);
                    // kill returns before the stop has taken effect, so the state is polled. T is
                    // stopped and t is stopped under a tracer; in either the worker can no longer
                    // finish its fight.
                    if (State == 'T' || State == 't')
                    {
                        return Worker;
                    }
                    if (State == 'Z' || State == 'X' || State == '?')
                    {
                        // The worker ended first (Z or X) or has vanished. This leaves just the
                        // inner loop, and the outer one looks for another worker.
                        break;
                    }
                    usleep(1'000);
                }
            }
            usleep(5'000);
        }
        // 0 is no worker's process id, so callers can assert on it; they must do so before they
        // signal the result.
        return 0;
    };

    FBackground Interrupted = Start("");
    ASSERT_TRUE(WaitForFights(3));
    kill(Interrupted.Pid, SIGINT);
    // 128 + 2, the shell's convention for a program ended by SIGINT. Wait gives -1 for a process
    // that a signal killed, so 130 also shows that the batch caught the signal, wrote its files
    // and exited by itself.
    EXPECT_EQ(Interrupted.Wait(), 130);
    CheckKept("SIGINT", "interrupted by Ctrl-C (SIGINT)");

    // A worker stopped (SIGSTOP) makes no progress: the batch ends it after --stall-seconds. The
    // limit leaves room for a sanitizer build's fight on a busy machine, which can take a few
    // seconds of wall time and would otherwise be ended before the worker is stopped.
    fs::remove(Fights);
    FBackground Stalled = Start("--stall-seconds 8");
    ASSERT_TRUE(WaitForFights(3));
    // The stopped worker is never continued by the test. The batch has to notice by itself that a
    // fight stands still, end that worker and then finish.
    ASSERT_NE(StopAWorkerMidFight(Stalled.Pid), 0) << "no worker seen";
    EXPECT_EQ(Stalled.Wait(), 1);
    EXPECT_NE(ReadFile(Err).find("made no progress for 8 s (--stall-seconds); its worker was stopped"),
              std::string::npos)
        << ReadFile(Err);
    CheckKept("a stalled worker", "stopped after a failure: the fight of seed ");

    // A worker killed from outside: reported, and the fights finished before are kept.
    fs::remove(Fights);
    FBackground Killed = Start("");
    ASSERT_TRUE(WaitForFights(3));
    // Stopping the worker first makes sure that it still holds an unfinished fight when it is
    // killed. SIGKILL works on a stopped process too, so it need not be continued.
    const pid_t Worker = StopAWorkerMidFight(Killed.Pid);
    ASSERT_NE(Worker, 0) << "no worker seen";
    kill(Worker, SIGKILL);
    // The worker died of the signal, not the batch: the batch exits by itself with 1 and reports
    // signal 9.
    EXPECT_EQ(Killed.Wait(), 1);
    EXPECT_NE(ReadFile(Err).find("ended its worker abnormally (signal 9)"), std::string::npos)
        << ReadFile(Err);
    CheckKept("a killed worker", "stopped after a failure: the fight of seed ");

    // A full disk: a clear message and exit 1, never half a line.
    const FRun Full = Run({"batch", "--seeds", "1-4", "--seconds", "1", "--json", "/dev/full"});
    // Here the device is named by --json, so the message must give that option and the path,
    // unlike a shard's failure on standard output.
    EXPECT_EQ(Full.Exit, 1);
    EXPECT_NE(Full.Err.find("--json /dev/full: writing the file failed (No space left on device)"),
              std::string::npos)
        << Full.Err;
}

TEST_F(DesignerCommand, BatchRefusesBadRangesBeforePlaying)
{
    // Each case has one mistake: a range that runs backwards, a letter for a number, shard 3 of 2,
    // a seed repeated outright or by lying inside a range (3 in 1-5), a difficulty unknown, empty
    // or repeated, and a file that does not exist. All are errors of usage, hence exit code 2.
    const std::pair<std::vector<std::string>, std::string> Cases[] = {
        {{"batch", "--seeds", "9-1"}, "FIRST at most LAST"},
        {{"batch", "--seeds", "1-x"}, "expected FIRST-LAST"},
        {{"batch", "--shard", "3/2"}, "expected K/N"},
        {{"batch", "--difficulty", "easy,brutal"}, "--difficulty must be easy, normal or hard"},
        {{"batch", "--seeds", "1,1,2"}, "the seed 1 is given twice"},
        {{"batch", "--seeds", "1-5,3"}, "the seed 3 is given twice"},
        {{"batch", "--difficulty", "easy,,hard"}, "an empty name between commas"},
        {{"batch", "--difficulty", "easy,"}, "an empty name between commas"},
        {{"batch", "--difficulty", "hard,easy,hard"}, "hard is given twice"},
        {{"batch-merge", (fs::path("/nonexistent") / "shard.jsonl").string()},
         "/nonexistent/shard.jsonl: cannot read the file (No such file or directory)"},
    };
    for (const auto& [Args, Expected] : Cases)
    {
        const FRun R = Run(Args);
        EXPECT_EQ(R.Exit, 2) << Args.back();
        EXPECT_NE(R.Err.find(Expected), std::string::npos) << Args.back() << "\n" << R.Err;
    }
}

// ---------------------------------------------------------------------------------------------
// Rules and classes

TEST_F(DesignerCommand, RulesReadTheContentsNumbersThroughTheReflection)
{
    const FRun Content = Run({"rules"});
    ASSERT_EQ(Content.Exit, 0) << Content.Err;
    EXPECT_NE(Content.Out.find("BP_Doctor (an enemy, ACharacterDoctor)\n  health 60;"), std::string::npos)
        << Content.Out;
    // The columns are compared with their spacing. The row is counted from 1 while a tuning counts
    // from 0: light ground 1 is LightGroundAttackStats[0], which the tuned run below changes from
    // 8 to 9.5.
    EXPECT_NE(Content.Out.find("    light ground 1      0.1      0.2      0.3      0.7        8"),
              std::string::npos)
        << Content.Out;
    EXPECT_NE(Content.Out.find("DS_EASY: 2 aggressive"), std::string::npos);
    EXPECT_NE(Content.Out.find("spawns -1 (-1: without limit)"), std::string::npos);
    // Change the numbers and the listing follows: nothing in it is written by hand.
    const FRun Tuned = Run({"rules", "--set", "BP_Doctor.HealthComponent.MaxHealthAllowed=77", "--set",
                            "BP_Selvane.LightGroundAttackStats[0].AttackDamage=9.5"});
    ASSERT_EQ(Tuned.Exit, 0) << Tuned.Err;
    EXPECT_NE(Tuned.Out.find("  health 77;"), std::string::npos) << Tuned.Out;
    EXPECT_NE(Tuned.Out.find("    light ground 1      0.1      0.2      0.3      0.7      9.5"),
              std::string::npos)
        << Tuned.Out;

    // The derived numbers: 8 damage over a 0.7 s recovery, 60 health in hits of 8; 12 every
    // 0.95 s from each of the easy pair's 2 doctors against 250 health.
    for (const char* Line :
         {"    light ground 1       11.4      8\n", "    air slam             25.0      3\n",
          "  BP_Doctor: 12.6 damage per second against BP_Selvane (12 every 0.95 s)\n",
          "BP_PalecrestGameMode: DS_EASY 9.9 s (2), DS_NORMAL 4.9 s (4), DS_HARD 2.8 s (7)\n"})
    {
        // Worked through: 8 / 0.7 = 11.4 damage per second, and 60 / 8 = 7.5 is rounded up to 8
        // hits. A doctor deals 12 / 0.95 = 12.6 a second, so 250 health last 250 / (2 * 12.63) =
        // 9.9 s against two, 4.9 s against four and 2.8 s against seven.
        EXPECT_NE(Content.Out.find(Line), std::string::npos) << Line << Content.Out;
    }
    EXPECT_NE(Tuned.Out.find("BP_Selvane's attacks against BP_Doctor (health 77):"), std::string::npos);
    // The derived table follows the tuning as well: 9.5 / 0.7 = 13.6, and 77 / 9.5 = 8.1 needs 9
    // hits.
    EXPECT_NE(Tuned.Out.find("    light ground 1       13.6      9\n"), std::string::npos) << Tuned.Out;
    const FRun Harmless = Run({"rules", "--set", "BP_Doctor.AttackStats.AttackDamage=0"});
    // Doctors that deal no damage give a rate of 0, by which the health cannot be divided; the
    // listing must say never.
    EXPECT_NE(Harmless.Out.find("DS_EASY never (2)"), std::string::npos) << Harmless.Out;
}

TEST_F(DesignerCommand, ClassesShowStructValuesAndWhatALevelMayPlace)
{
    const FRun Doctor = Run({"classes", "BP_Doctor"});
    ASSERT_EQ(Doctor.Exit, 0) << Doctor.Err;
    // The struct's values are listed inside the class, so a designer sees the numbers to tune
    // without a second command. Asking for the struct itself, as below, gives the access and the
    // meaning of each field.
    EXPECT_NE(Doctor.Out.find(
                  "AttackStats: AttackStatsStruct = {AttackStart 0.35, AttackEnd 0.45, AttackComboRecovery "
                  "0.3, AttackFullRecovery 0.95, AttackDamage 12,"),
              std::string::npos)
        << Doctor.Out;
    const FRun Struct = Run({"classes", "AttackStatsStruct"});
    EXPECT_NE(Struct.Out.find(
                  "AttackDamage: float  [edit anywhere, script read-only]  damage dealt to each victim"),
              std::string::npos)
        << Struct.Out;
    const FRun All = Run({"classes"});
    EXPECT_NE(All.Out.find("  BP_Doctor : ACharacterDoctor  (/Game/Scripts, script, placeable)"),
              std::string::npos)
        << All.Out;
    // The game mode is named in a level's gameMode, not placed among its actors, so its line must
    // not call it placeable.
    EXPECT_EQ(All.Out.find("BP_PalecrestGameMode : APalecrestGameMode  (/Game/Scripts, script, placeable)"),
              std::string::npos);
}

// Every event the game counts the fight by must exist, or a counter would silently stay at 0.
TEST(DesignerProbes, EveryEventTheCountsAreKeptByIsDeclared)
{
    // Compared with an empty list, so that a failure prints the names of the events that are not
    // declared. This calls the library directly and needs no scratch directory, hence the plain
    // TEST.
    EXPECT_EQ(FGameCounting::UndeclaredEvents(), std::vector<std::string>{});
}

// ---------------------------------------------------------------------------------------------
// Warnings and names

TEST_F(DesignerCommand, LevelWarningsAreGivenWithoutRefusingUnlessStrict)
{
    // The box is centred at z = -50 with a half height of 50, so its top is at z = 0, and it
    // covers 500 each way in x and y. A start at (700, 0) or a gate at (0, 900) is therefore
    // beside it, and one at z = -200 is below it.
    const std::string Floor =
        R"({ "class": "ABlockingBox", "name": "Floor", "location": [0, 0, -50], "properties": { "BoxExtent": [500, 500, 50] } })";
    const std::string Start = R"({ "class": "APlayerStart", "name": "Start", "location": [0, 0, 100] })";
    // Turned by 45 degrees, the box lies along the diagonal, 1000 each way along it and 100
    // across, and its bounds reach about 778 in x and y. (600, 600) is 849 along the diagonal and
    // 0 across, so it is on the floor. (700, -700) is 990 across, so it is off the floor though
    // within the bounds.
    const std::string YawedFloor =
        R"({ "class": "ABlockingBox", "name": "Long", "location": [0, 0, -50], "rotation": [0, 45, 0], "properties": { "BoxExtent": [1000, 100, 50] } })";
    // Carries its own trailing comma, so that Level can be given either this or nothing and still
    // make valid JSON.
    const std::string Mode = R"("gameMode": { "class": "BP_PalecrestGameMode" }, )";
    const auto Level = [&](const std::string& GameMode, const std::string& Actors)
    { return "{ " + GameMode + R"("actors": [ )" + Actors + " ] }"; };
    // Left open inside its list of calls: a case that uses it must add its calls, if it has any,
    // and close the list and the actor with "] }".
    const std::string Spawner =
        R"({ "class": "BP_Spawner", "name": "S", "location": [0, 0, 100], "properties": { "WhatToSpawn": "BP_Doctor" }, "calls": [ )";
    struct FCase
    {
        const char* Name;
        std::string Text;
        std::string Expected; // empty: no warning
    };
    // Places are counted from 0 in the order written: Floor is actors[0], Start is actors[1], and
    // what a case adds is actors[2], or actors[1] where Start is left out. The negative pair is
    // reported as the game stores it: -2 in 32 unsigned bits is 2^32 - 2 = 4294967294.
    const FCase Cases[] = {
        {"clean", Level(Mode, Floor + ", " + Start), ""},
        {"no game mode", Level("", Floor + ", " + Start), "AGameMode is not an APalecrestGameMode"},
        {"no player start", Level(Mode, Floor), "no APlayerStart"},
        {"start off the floor",
         Level(Mode, Floor + R"(, { "class": "APlayerStart", "location": [700, 0, 100] })"),
         "actors[1]: no floor under (700, 0, 100)"},
        {"start under the floor",
         Level(Mode, Floor + R"(, { "class": "APlayerStart", "location": [0, 0, -200] })"), "no floor under"},
        {"spawn location off the floor",
         Level(Mode, Floor + ", " + Start +
                         R"(, { "class": "BP_SpawnLocation", "name": "Gate", "location": [0, 900, 100] })"),
         "actors[2] \"Gate\": no floor under"},
        {"spawner without location", Level(Mode, Floor + ", " + Start + ", " + Spawner + "] }"),
         "no WhereToSpawn"},
        {"spawner without class",
         Level(Mode,
               Floor + ", " + Start + R"(, { "class": "BP_Spawner", "name": "S", "location": [0, 0, 100] })"),
         "no WhatToSpawn"},
        {"delays crossed",
         Level(
             Mode,
             Floor + ", " + Start + ", " + Spawner +
                 R"({ "function": "SetMinSpawnDelay", "args": [5.0] }, { "function": "SetMaxSpawnDelay", "args": [2.0] } ] })"),
         "the minimum spawn delay 5 is above the maximum 2"},
        {"equal delays",
         Level(
             Mode,
             Floor + ", " + Start +
                 R"(, { "class": "BP_SpawnLocation", "name": "Gate", "location": [0, 300, 100] }, { "class": "BP_Spawner", "name": "S", "location": [0, 300, 100], "properties": { "WhatToSpawn": "BP_Doctor", "WhereToSpawn": "Gate" }, "calls": [ { "function": "SetMinSpawnDelay", "args": [2.0] }, { "function": "SetMaxSpawnDelay", "args": [2.0] }, { "function": "SetIsActive", "args": [true] } ] })"),
         ""},
        // A long floor turned 45 degrees: the start's point lies within the floor's bounds either
        // way, on the floor itself only in the first.
        {"start on a yawed floor",
         Level(Mode, YawedFloor + R"(, { "class": "APlayerStart", "location": [600, 600, 100] })"), ""},
        {"start beside a yawed floor",
         Level(Mode, YawedFloor + R"(, { "class": "APlayerStart", "location": [700, -700, 100] })"),
         "actors[1]: no floor under (700, -700, 100)"},
        {"count of 0",
         Level(Mode,
               Floor + ", " + Start + ", " + Spawner + R"({ "function": "SetNumToSpawn", "args": [0] } ] })"),
         "SetNumToSpawn(0)"},
        {"unknown asset",
         Level(Mode,
               Floor + ", " + Start +
                   R"(, { "class": "ASpecialEffect", "properties": { "Particle": "/Game/FX/P_Nowhere" } })"),
         "\"/Game/FX/P_Nowhere\" names no asset of the game"},
        {"count below -1",
         Level(
             Mode,
             Floor + ", " + Start + ", " + Spawner +
                 R"({ "function": "SetNumToSpawn", "args": [-3] }, { "function": "SetIsActive", "args": [true] } ] })"),
         "SetNumToSpawn(-3): a count below -1 is stored as -1, which spawns without limit"},
        {"never activated",
         Level(Mode, Floor + ", " + Start + ", " + Spawner +
                         R"({ "function": "SetIsActive", "args": [false] } ] })"),
         "actors[2] \"S\": its last SetIsActive is false: the spawner is never active"},
        {"spawns no character",
         Level(
             Mode,
             Floor + ", " + Start +
                 R"(, { "class": "BP_Spawner", "properties": { "WhatToSpawn": "BP_Pickup" }, "calls": [ { "function": "SetIsActive", "args": [true] } ] })"),
         "properties.WhatToSpawn: BP_Pickup is not a character"},
        {"negative grant",
         Level(
             Mode,
             Floor + ", " + Start +
                 R"(, { "class": "BP_Pickup", "location": [0, 0, 50], "properties": { "HealthRestored": -50 } })"),
         "properties.HealthRestored: -50 is negative"},
        {"difficulty pair below 1",
         Level(
             R"("gameMode": { "class": "BP_PalecrestGameMode", "calls": [ { "function": "SetHardModeValues", "args": [-2, 2] } ] }, )",
             Floor + ", " + Start),
         "gameMode: calls[0] SetHardModeValues: numAggressive -2 is below 1 (the enemy record holds it "
         "unsigned, "
         "as 4294967294"},
        {"asset one letter off",
         Level(Mode,
               Floor + ", " + Start +
                   R"(, { "class": "ASpecialEffect", "properties": { "Particle": "/Game/FX/P_AirSlm" } })"),
         "names no asset of the game (did you mean \"/Game/FX/P_AirSlam\"?)"},
        {"asset of the wrong kind",
         Level(Mode,
               Floor + ", " + Start +
                   R"(, { "class": "ASpecialEffect", "properties": { "Sound": "/Game/FX/P_AirSlam" } })"),
         "\"/Game/FX/P_AirSlam\" is a UParticleSystem; expected a USoundCue"},
    };
    for (const FCase& Case : Cases)
    {
        const fs::path File = Write("level.json", Case.Text);
        const FRun Checked = Run({"check", File.string()});
        EXPECT_EQ(Checked.Exit, 0) << Case.Name << "\n" << Checked.Err;
        // The same file is checked twice, since a warning alone must leave the exit code at 0 and
        // --strict must turn that same warning into a refusal with 2.
        const FRun Strict = Run({"check", "--strict", File.string()});
        if (Case.Expected.empty())
        {
            // A level with nothing to warn about must be silent. Any text here would be a false
            // warning, and under --strict it would block a good level.
            EXPECT_EQ(Checked.Err, "") << Case.Name;
            EXPECT_EQ(Strict.Exit, 0) << Case.Name << "\n" << Strict.Err;
            continue;
        }
        EXPECT_NE(Checked.Err.find("warning: " + File.string() + ": "), std::string::npos) << Case.Name;
        EXPECT_NE(Checked.Err.find(Case.Expected), std::string::npos) << Case.Name << "\n" << Checked.Err;
        EXPECT_EQ(Strict.Exit, 2) << Case.Name;
        EXPECT_NE(Strict.Err.find("refused by --strict"), std::string::npos) << Case.Name;
    }
    // run warns on standard error and plays all the same.
    const fs::path NoStart = Write("nostart.json", Level(Mode, Floor));
    const FRun Played = Run({"run", NoStart.string(), "--seconds", "1"});
    EXPECT_EQ(Played.Exit, 0) << Played.Err;
    EXPECT_NE(Played.Err.find("no APlayerStart"), std::string::npos);
    EXPECT_NE(Played.Out.find("end: "), std::string::npos);
    // The level that has just played with a warning is refused by the same command once --strict
    // is added.
    EXPECT_EQ(Run({"run", NoStart.string(), "--seconds", "1", "--strict"}).Exit, 2);
    // A key given twice is no warning but a refusal: which value was meant is not known.
    const fs::path Twice = Write(
        "twice.json",
        Level(Mode,
              Floor + R"(, { "class": "APlayerStart", "location": [0, 0, 100], "location": [0, 0, 90] })"));
    // No --strict here: the repeated key alone must give exit code 2.
    const FRun Refused = Run({"check", Twice.string()});
    EXPECT_EQ(Refused.Exit, 2);
    EXPECT_NE(Refused.Err.find(Twice.string() + ": actors[1]: the key \"location\" is given twice"),
              std::string::npos)
        << Refused.Err;
}

// Values a tuning may set that play cannot have meant, judged with the values they meet.
TEST_F(DesignerCommand, TuningMistakesAreWarnedWithTheFileAndPlaceAndRefusedWhenStrict)
{
    struct FCase
    {
        const char* Name;
        std::string Defaults; // the "defaults" object's inside
        std::string Expected;
    };
    // A tuned value is judged together with the values it leaves alone. AttackStart 0.5 is wrong
    // because the doctor's AttackEnd stays at 0.45, and the recovery of 0.15 because that attack's
    // window ends at 0.2.
    const FCase Cases[] = {
        {"dead on arrival", R"("BP_Doctor": { "HealthComponent.MaxHealthAllowed": -10 })",
         "defaults.BP_Doctor.HealthComponent.MaxHealthAllowed: health -10 is not positive"},
        {"window closes before it opens", R"("BP_Doctor": { "AttackStats.AttackStart": 0.5 })",
         "defaults.BP_Doctor.AttackStats.AttackStart: the hitbox window closes (AttackEnd 0.45 s) before it "
         "opens "
         "(AttackStart 0.5 s)"},
        {"recovery before the window closes",
         R"("BP_Selvane": { "LightGroundAttackStats[1].AttackComboRecovery": 0.15 })",
         "defaults.BP_Selvane.LightGroundAttackStats[1].AttackComboRecovery: the recovery comes before the "
         "window closes "
         "(AttackComboRecovery 0.15 s, AttackEnd 0.2 s)"},
        {"negative grant", R"("BP_Pickup": { "HealthRestored": -50 })",
         "defaults.BP_Pickup.HealthRestored: HealthRestored -50 is negative"},
        {"overwritten by play", R"("BP_Selvane": { "HealthComponent.CurrentHealth": 10 })",
         "defaults.BP_Selvane.HealthComponent.CurrentHealth: play fills the health pool"},
    };
    for (const FCase& Case : Cases)
    {
        const fs::path File = Write("tuning.json", R"({ "defaults": { )" + Case.Defaults + " } }");
        // The text after the severity is the same for both commands, so it is built once: check
        // must print it as a warning and exit with 0, a strict run must print it as an error and
        // exit with 2 before playing.
        const std::string Expected = File.string() + ": " + Case.Expected;
        const FRun Checked = Run({"check", "--tuning", File.string()});
        EXPECT_EQ(Checked.Exit, 0) << Case.Name << "\n" << Checked.Err;
        EXPECT_NE(Checked.Err.find("warning: " + Expected), std::string::npos) << Case.Name << "\n"
                                                                               << Checked.Err;
        const FRun Strict = Run({"run", "--seconds", "1", "--strict", "--tuning", File.string()});
        EXPECT_EQ(Strict.Exit, 2) << Case.Name;
        EXPECT_NE(Strict.Err.find("error: " + Expected), std::string::npos) << Case.Name << "\n"
                                                                            << Strict.Err;
    }
    // A sound tuning says nothing; --set values are named as given.
    const FRun Clean =
        Run({"check", "--strict", "--tuning", PALECREST_CONTENT_DIR "/Tuning/HardHittingDoctors.json"});
    EXPECT_EQ(Clean.Exit, 0) << Clean.Err;
    EXPECT_EQ(Clean.Err, "");
    const FRun Set = Run({"run", "--seconds", "1", "--set", "BP_Doctor.HealthComponent.MaxHealthAllowed=0"});
    // The warning names --set as its source where a file would have its path. Without --strict the
    // run goes on, even with doctors of health 0.
    EXPECT_EQ(Set.Exit, 0);
    EXPECT_NE(Set.Err.find("warning: --set: BP_Doctor.HealthComponent.MaxHealthAllowed: health 0"),
              std::string::npos)
        << Set.Err;
}

// The difficulty pairs have no reflected property: a tuning reaches them through the game mode's
// own setters, which run before the level's calls, so the level's SetDifficultyLevel applies them.
TEST_F(DesignerCommand, ATuningSetsTheDifficultyPairsThroughTheGameModesSetters)
{
    const fs::path File = Write("pairs.json", R"({ "description": "three at once",
        "gameMode": { "class": "BP_PalecrestGameMode", "calls": [
            { "function": "SetEasyModeValues", "args": [3, 5] }, { "function": "SetHardModeValues", "args": [0, 9] } ] },
        "defaults": {} })");
    // The level's own difficulty is easy, so the run must report the easy pair as the tuning set
    // it, 3 and 5.
    const FRun Easy = Run({"run", "--seconds", "1", "--tuning", File.string()});
    ASSERT_EQ(Easy.Exit, 0) << Easy.Err;
    EXPECT_NE(Easy.Out.find("difficulty easy (3 aggressive, 5 attacking)"), std::string::npos) << Easy.Out;
    EXPECT_NE(
        Easy.Err.find(File.string() + ": gameMode: calls[1] SetHardModeValues: numAggressive 0 is below 1"),
        std::string::npos)
        << Easy.Err;
    // The hard pair is listed with its 0 just as it was given: the warning above does not change
    // the value.
    const FRun Rules = Run({"rules", "BP_PalecrestGameMode", "--tuning", File.string()});
    EXPECT_NE(Rules.Out.find("DS_EASY: 3 aggressive, attacking 5"), std::string::npos) << Rules.Out;
    EXPECT_NE(Rules.Out.find("DS_HARD: 0 aggressive, attacking 9"), std::string::npos) << Rules.Out;

    const fs::path Misspelt = Write("misspelt.json", R"({ "gameMode": { "class": "BP_PalecrestGameMode",
        "calls": [ { "function": "SetEasyModeValue", "args": [3, 5] } ] }, "defaults": {} })");
    const FRun Refused = Run({"check", "--tuning", Misspelt.string()});
    EXPECT_EQ(Refused.Exit, 2);
    // The place is the function's name within the first call, counted from 0, and the nearest
    // existing name is offered.
    EXPECT_NE(Refused.Err.find("gameMode: calls[0].function: no function named \"SetEasyModeValue\" on "
                               "BP_PalecrestGameMode (did you mean \"SetEasyModeValues\"?)"),
              std::string::npos)
        << Refused.Err;
    // Calls written for the game's game mode do not fit a level that plays another.
    const fs::path Plain = Write("plain.json", R"({ "actors": [ { "class": "APlayerStart" } ] })");
    // The level names no game mode and so plays AGameMode, on which these setters are not called.
    // The run must stop and name both modes, since skipping the calls would play an untuned fight
    // unnoticed.
    const FRun Other = Run({"run", Plain.string(), "--seconds", "1", "--tuning", File.string()});
    EXPECT_EQ(Other.Exit, 2);
    EXPECT_NE(Other.Err.find("the calls are for a BP_PalecrestGameMode; the level " + Plain.string() +
                             " plays an AGameMode"),
              std::string::npos)
        << Other.Err;
}

TEST_F(DesignerCommand, LevelNamesSeedsAndTheReplayOnStandardOutput)
{
    for (const char* Name : {"arena", "ARENA", "Arena.JSON"})
    {
        const FRun R = Run({"check", Name});
        EXPECT_EQ(R.Exit, 0) << Name << "\n" << R.Err;
        // However the name is typed, the answer gives the file as it is named on disk.
        EXPECT_NE(R.Out.find("Arena.json: a valid level"), std::string::npos) << Name;
    }
    const FRun Unknown = Run({"run", "Arene"});
    EXPECT_EQ(Unknown.Exit, 2);
    EXPECT_NE(Unknown.Err.find("no level named \"Arene\" (did you mean \"Arena\"?); the levels in"),
              std::string::npos)
        << Unknown.Err;

    const FRun Largest = Run({"run", "--seed", "18446744073709551615", "--seconds", "0.5"});
    EXPECT_EQ(Largest.Exit, 0) << Largest.Err;
    EXPECT_NE(Largest.Out.find("seed 18446744073709551615,"), std::string::npos) << Largest.Out;
    // The first is 2^64, one more than the largest seed, and must not wrap around to 0. The others
    // are a negative number and a number in exponent form; both are refused, neither is read in
    // part.
    for (const char* Bad : {"18446744073709551616", "-1", "1e3"})
    {
        const FRun R = Run({"run", "--seed", Bad});
        EXPECT_EQ(R.Exit, 2) << Bad;
        EXPECT_NE(R.Err.find("expected a whole number from 0 to 18446744073709551615"), std::string::npos)
            << R.Err;
    }

    // Seeds the C runtime's stream would start alike (0 and 1; 1 and 2^32 + 1) play fights of their own.
    const auto Fight = [&](const char* Seed)
    {
        Json J = FightOf(Run({"run", "--seed", Seed, "--seconds", "20", "--json"}).Out);
        // The seed is part of the summary and would make any two fights unequal by itself. Without
        // it the comparison is about what happened in the fight.
        J.erase("seed");
        return J;
    };
    const Json One = Fight("1");
    EXPECT_NE(Fight("0"), One) << "seed 0 plays the fight of seed 1";
    // 4294967297 is 2^32 + 1, whose lower 32 bits are 1. The two fights would be alike if the seed
    // were cut to 32 bits anywhere on its way.
    EXPECT_NE(Fight("4294967297"), One) << "seed 2^32 + 1 plays the fight of seed 1";

    // Here "-" sends the replay to standard output, one JSON value a line. The summary asked for
    // by --json would break that stream, so it goes to standard error, where the last check reads
    // it.
    const FRun Replay = Run({"run", "--seconds", "0.5", "--replay", "-", "--json"});
    ASSERT_EQ(Replay.Exit, 0) << Replay.Err;
    const std::vector<Json> Frames = JsonLines(Replay.Out);
    // 0.5 s at 60 frames a second makes the 30 frames.
    EXPECT_EQ(Frames.size(), 32u); // the header, the start and 30 frames
    EXPECT_EQ(Frames.front()["replay"], 2);
    EXPECT_EQ(Frames.back()["frame"], 30);
    EXPECT_EQ(FightOf(Replay.Err)["frames"], 30);
}
} // namespace
