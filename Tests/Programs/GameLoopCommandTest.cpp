// The game loop as a person sees it through the real program: pickups collected, fights that
// end, bodies below the kill height, refused spawns, and a run stopped by a signal.
#include "palecrest/Commands.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;
using Json = nlohmann::json;

std::string ReadAll(const fs::path& Path)
{
    std::ifstream In(Path, std::ios::binary);
    std::ostringstream S;
    S << In.rdbuf();
    return S.str();
}

// One run of the program with its output in files; it can be signalled while it runs.
class FProgram
{
public:
    FProgram(const fs::path& Dir, const std::vector<std::string>& Args)
        : Out(Dir / "out.txt"), Err(Dir / "err.txt")
    {
        Pid = fork();
        if (Pid == 0)
        {
            std::vector<char*> Argv;
            std::string Program = PALECREST_PROGRAM;
            Argv.push_back(Program.data());
            std::vector<std::string> Copy = Args;
            for (std::string& A : Copy)
            {
                Argv.push_back(A.data());
            }
            Argv.push_back(nullptr);
            if (!freopen(Out.c_str(), "w", stdout) || !freopen(Err.c_str(), "w", stderr) ||
                !freopen("/dev/null", "r", stdin))
            {
                _exit(127);
            }
            execv(Argv[0], Argv.data());
            _exit(127);
        }
    }
    ~FProgram()
    {
        if (Pid > 0 && !bWaited)
        {
            kill(Pid, SIGKILL);
            Wait();
        }
    }

    void Signal(int Sig) const { kill(Pid, Sig); }
    // The exit code, or 128 + the signal that ended it.
    int Wait()
    {
        int Status = 0;
        waitpid(Pid, &Status, 0);
        bWaited = true;
        return WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
    }
    std::string Stdout() const { return ReadAll(Out); }
    std::string Stderr() const { return ReadAll(Err); }

private:
    fs::path Out, Err;
    pid_t Pid = -1;
    bool bWaited = false;
};

class GameLoopCommand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* Info = ::testing::UnitTest::GetInstance()->current_test_info();
        Dir = fs::temp_directory_path() /
              ("palecrest-loop-" + std::string(Info->name()) + "-" + std::to_string(getpid()));
        fs::remove_all(Dir);
        fs::create_directories(Dir);
    }
    void TearDown() override { fs::remove_all(Dir); }

    std::string WriteLevel(const std::string& Name, const std::string& Text)
    {
        const fs::path Path = Dir / Name;
        std::ofstream(Path, std::ios::binary) << Text;
        return Path.string();
    }

    // Runs to the end; the JSON summary.
    Json RunJson(std::vector<std::string> Args, int ExpectedExit = 0)
    {
        Args.insert(Args.begin(), "run");
        Args.push_back("--json");
        FProgram Program(Dir, Args);
        EXPECT_EQ(Program.Wait(), ExpectedExit) << Program.Stderr();
        const std::string Out = Program.Stdout();
        return Out.empty() ? Json() : Json::parse(Out);
    }

    // The frame lines, after the replay's header line.
    std::vector<Json> ReplayFrames(const fs::path& Path) const
    {
        std::vector<Json> Frames;
        std::istringstream In(ReadAll(Path));
        std::string Line;
        std::getline(In, Line);
        while (std::getline(In, Line))
        {
            Frames.push_back(Json::parse(Line));
        }
        return Frames;
    }

    fs::path Dir;
};

// The frame of the first event of that name on that object, or -1.
int64_t FirstEventFrame(const std::vector<Json>& Frames, const std::string& Event, const std::string& Object)
{
    for (const Json& Frame : Frames)
    {
        for (const Json& E : Frame["events"])
        {
            if (E["event"] == Event && E["object"] == Object)
            {
                return Frame["frame"].get<int64_t>();
            }
        }
    }
    return -1;
}

const char* const FloorAndStart = R"(
    {"class": "ABlockingBox", "name": "Floor", "location": [0, 0, -50], "properties": {"BoxExtent": [2000, 2000, 50]}},
    {"class": "APlayerStart", "name": "Start", "location": [0, 0, 110]})";

TEST_F(GameLoopCommand, APickupAtThePlayerStartIsCollectedAtOnceAndGrantsItsTunedAmount)
{
    const std::string Level =
        WriteLevel("Pickup.json", std::string(R"({"gameMode": {"class": "BP_PalecrestGameMode"},
      "actors": [)") + FloorAndStart + R"(,
        {"class": "BP_LightPickup", "name": "Spark", "location": [0, 0, 150], "properties": {"EnergyRestored": 30}},
        {"class": "BP_Pickup", "name": "FarAway", "location": [1500, 1500, 150]}]})");
    const fs::path Replay = Dir / "pickup.jsonl";
    const Json Summary =
        RunJson({Level, "--player", "idle", "--seconds", "0.5", "--replay", Replay.string()});
    ASSERT_TRUE(Summary.is_object());
    const Json& Player = Summary["player"];
    EXPECT_EQ(Player["pickups"], (Json{{"placed", 2}, {"health", 0}, {"energy", 1}}));
    // 30 from the pickup and half a second of regeneration at 1 a second.
    EXPECT_NEAR(Player["energy"].get<double>(), 30.5, 0.1);
    EXPECT_EQ(Summary["kill_z"], -1100) << "1000 below the floor's underside";

    const std::vector<Json> Frames = ReplayFrames(Replay);
    const int64_t Collected = FirstEventFrame(Frames, "OnPickedUp", "Spark");
    EXPECT_GE(Collected, 0);
    EXPECT_LE(Collected, 2) << "collected in the first frames";
    EXPECT_EQ(FirstEventFrame(Frames, "OnPickedUp", "FarAway"), -1);
}
// Two floors with a hole between them: a doctor placed over the hole and the two that a spawner
// brings in over it fall, die at the kill height and are counted as fallen; a pickup placed below
// the height are removed, both in the same frame. With the spawner spent and no doctor alive, the
// fight is cleared.
const char* const HoleLevel = R"({"gameMode": {"class": "BP_PalecrestGameMode"}, "killZ": -500,
  "actors": [
    {"class": "ABlockingBox", "name": "West", "location": [-1500, 0, -50], "properties": {"BoxExtent": [1000, 1000, 50]}},
    {"class": "ABlockingBox", "name": "East", "location": [1500, 0, -50], "properties": {"BoxExtent": [1000, 1000, 50]}},
    {"class": "APlayerStart", "name": "Start", "location": [-1500, 0, 110]},
    {"class": "BP_Doctor", "name": "OverTheHole", "location": [0, 0, 100]},
    {"class": "BP_Pickup", "name": "Sunk", "location": [-1500, 500, -600]},
    {"class": "BP_Pickup", "name": "SunkToo", "location": [-1400, 500, -600]},
    {"class": "BP_SpawnLocation", "name": "HoleGate", "location": [0, 300, 150]},
    {"class": "BP_Spawner", "name": "HoleSpawner",
     "properties": {"WhereToSpawn": "HoleGate", "WhatToSpawn": "BP_Doctor"},
     "calls": [{"function": "SetMinSpawnDelay", "args": [1.0]}, {"function": "SetMaxSpawnDelay", "args": [1.0]},
               {"function": "SetNumToSpawn", "args": [2]}, {"function": "SetIsActive", "args": [true]}]}
  ]})";

TEST_F(GameLoopCommand, DoctorsThatFallBelowTheKillHeightDieAndTheFightIsCleared)
{
    const std::string Level = WriteLevel("Hole.json", HoleLevel);
    FProgram Check(Dir, {"check", Level});
    ASSERT_EQ(Check.Wait(), 0) << Check.Stderr();
    EXPECT_NE(Check.Stdout().find("\n  kill height: Z -500\n"), std::string::npos) << Check.Stdout();
    const fs::path Replay = Dir / "hole.jsonl";
    const Json Summary = RunJson({Level, "--player", "idle", "--seconds", "30", "--replay", Replay.string()});
    ASSERT_TRUE(Summary.is_object());
    EXPECT_EQ(Summary["kill_z"], -500);
    EXPECT_EQ(Summary["fell"], (Json{{"doctors", 3}, {"player", 0}, {"other", 2}}));
    EXPECT_EQ(Summary["doctors"]["spawned"], 3);
    // Falls are not kills: the idle player struck nobody, and the level is cleared all the same.
    EXPECT_EQ(Summary["doctors"]["killed"], 0);
    EXPECT_EQ(Summary["doctors"]["fell"], 3);
    EXPECT_EQ(Summary["doctors"]["dead_on_arrival"], 0);
    EXPECT_EQ(Summary["doctors"]["alive"], 0);
    EXPECT_EQ(Summary["end"], "cleared");
    EXPECT_LT(Summary["game_seconds"].get<double>(), 5.0);

    // The placed doctor died long before the fight was cleared: the spawner was not spent yet.
    const std::vector<Json> Frames = ReplayFrames(Replay);
    ASSERT_FALSE(Frames.empty());
    const int64_t FirstDeath = FirstEventFrame(Frames, "DeathNotify", "OverTheHole");
    EXPECT_GT(FirstDeath, 0);
    EXPECT_GT(Frames.back()["frame"].get<int64_t>(), FirstDeath + 60);
    ASSERT_GT(Frames.size(), 2u);
    for (const Json& Actor : Frames[1]["actors"])
    {
        EXPECT_NE(Actor["name"], "Sunk");
        EXPECT_NE(Actor["name"], "SunkToo");
    }
}

// The player falling is a defeat, at once, with no doctor in sight.
TEST_F(GameLoopCommand, ThePlayerFallingIsADefeat)
{
    const std::string Level = WriteLevel("Void.json", R"({"gameMode": {"class": "BP_PalecrestGameMode"},
      "killZ": -200, "actors": [
      {"class": "APlayerStart", "name": "Start", "location": [0, 0, 110]}]})");
    const Json Fell = RunJson({Level, "--player", "idle", "--seconds", "10"});
    ASSERT_TRUE(Fell.is_object());
    EXPECT_EQ(Fell["end"], "defeated");
    EXPECT_EQ(Fell["fell"]["player"], 1);
    EXPECT_LT(Fell["game_seconds"].get<double>(), 2.0);
}
// The player and the last doctor dying in the same frame is a defeat, not a clear: both fall
// from where they fall at their own speeds to cross the kill height together.
TEST_F(GameLoopCommand, WhenThePlayerAndTheLastDoctorDieInTheSameFrameTheFightIsDefeated)
{
    const std::string Level = WriteLevel("Together.json", R"({"gameMode": {"class": "BP_PalecrestGameMode"},
      "killZ": -200, "actors": [
      {"class": "APlayerStart", "name": "Start", "location": [0, 0, 110]},
      {"class": "BP_Doctor", "name": "Last", "location": [600, 0, -140]}]})");
    const fs::path Replay = Dir / "together.jsonl";
    const Json Summary = RunJson({Level, "--player", "idle", "--seconds", "10", "--replay", Replay.string()});
    ASSERT_TRUE(Summary.is_object());
    const std::vector<Json> Frames = ReplayFrames(Replay);
    const int64_t DoctorDied = FirstEventFrame(Frames, "DeathNotify", "Last");
    ASSERT_GT(DoctorDied, 0);
    ASSERT_EQ(FirstEventFrame(Frames, "DeathNotify", "BP_Selvane_0"), DoctorDied) << "not the same frame";
    EXPECT_EQ(Summary["doctors"]["alive"], 0);
    EXPECT_EQ(Summary["end"], "defeated");
}

// A kill height set above the level's own floor removes nothing of the level: the floor (whose
// centre lies below the height) stays, the player stands on it, and no fall is counted.
TEST_F(GameLoopCommand, WithAnExplicitKillZAboveAStaticBoxTheBoxStaysAndNoFallIsCounted)
{
    const std::string Level = WriteLevel("HighKill.json", R"({"gameMode": {"class": "BP_PalecrestGameMode"},
      "killZ": 0, "actors": [
      {"class": "ABlockingBox", "name": "Floor", "location": [0, 0, -50], "properties": {"BoxExtent": [1000, 1000, 50]}},
      {"class": "APlayerStart", "name": "Start", "location": [0, 0, 110]}]})");
    const Json Summary = RunJson({Level, "--player", "idle", "--seconds", "2"});
    ASSERT_TRUE(Summary.is_object());
    EXPECT_EQ(Summary["kill_z"], 0);
    EXPECT_EQ(Summary["fell"], (Json{{"doctors", 0}, {"player", 0}, {"other", 0}}));
    EXPECT_EQ(Summary["end"], "time limit");
}

// A gate inside a wall: every request is refused and still uses up the count; the summary says
// which spawner and why, and a level whose doctors never came has nothing cleared.
TEST_F(GameLoopCommand, ABlockedGateGivesRefusedSpawns)
{
    const std::string Level =
        WriteLevel("Blocked.json", std::string(R"({"gameMode": {"class": "BP_PalecrestGameMode"},
      "actors": [)") + FloorAndStart + R"(,
        {"class": "ABlockingBox", "name": "Wall", "location": [800, 0, 200], "properties": {"BoxExtent": [100, 100, 200]}},
        {"class": "BP_SpawnLocation", "name": "WallGate", "location": [800, 0, 150]},
        {"class": "BP_Spawner", "name": "SouthSpawner", "properties": {"WhereToSpawn": "WallGate", "WhatToSpawn": "BP_Doctor"},
         "calls": [{"function": "SetMinSpawnDelay", "args": [0.5]}, {"function": "SetNumToSpawn", "args": [2]},
                   {"function": "SetIsActive", "args": [true]}]}]})");
    FProgram Text(Dir, {"run", Level, "--player", "idle", "--seconds", "4"});
    ASSERT_EQ(Text.Wait(), 0) << Text.Stderr();
    const std::string Out = Text.Stdout();
    EXPECT_NE(Out.find("\nspawns refused: 2 (SouthSpawner: gate blocked (2))\n"), std::string::npos) << Out;
    EXPECT_NE(Out.find("\nend: time limit after 4.00 s"), std::string::npos) << Out;
    EXPECT_NE(Out.find("\ndoctors: 0 spawned"), std::string::npos) << Out;

    const Json Summary = RunJson({Level, "--player", "idle", "--seconds", "4"});
    EXPECT_EQ(Summary["spawns_refused"],
              Json::parse(R"([{"spawner": "SouthSpawner", "reason": "gate blocked", "count": 2}])"));
}
// A long run stopped by a signal sums up what was played: the summary and the replay are whole
// and agree, and the exit code tells which signal stopped it.
TEST_F(GameLoopCommand, ASignalStopsTheRunWithAWholeSummaryAndReplay)
{
    struct FCase
    {
        int Signal;
        int Exit;
    };
    for (const FCase& Case : {FCase{SIGINT, 130}, FCase{SIGTERM, 143}})
    {
        SCOPED_TRACE("signal " + std::to_string(Case.Signal));
        const fs::path Replay = Dir / ("stopped-" + std::to_string(Case.Signal) + ".jsonl");
        FProgram Program(Dir, {"run", "Arena", "--seconds", "36000", "--json", "--replay", Replay.string()});
        // Stop it once it is well under way: the replay grows beside its name until it is whole.
        const auto Written = [&]
        {
            uintmax_t Bytes = 0;
            for (const auto& Entry : fs::directory_iterator(Dir))
            {
                if (Entry.path().filename().string().rfind("." + Replay.filename().string(), 0) == 0)
                {
                    std::error_code Ec;
                    const uintmax_t Size = fs::file_size(Entry.path(), Ec);
                    Bytes = Ec ? Bytes : std::max(Bytes, Size);
                }
            }
            return Bytes;
        };
        for (int Wait = 0; Wait < 1000 && Written() < 200000; ++Wait)
        {
            usleep(10000);
        }
        EXPECT_FALSE(fs::exists(Replay)) << "the replay takes its name only once it is whole";
        Program.Signal(Case.Signal);
        ASSERT_EQ(Program.Wait(), Case.Exit) << Program.Stderr();
        const Json Summary = Json::parse(Program.Stdout());
        EXPECT_EQ(Summary["end"], "interrupted");
        EXPECT_GT(Summary["frames"].get<int64_t>(), 0);
        EXPECT_LT(Summary["game_seconds"].get<double>(), 36000.0);
        const std::vector<Json> Frames = ReplayFrames(Replay);
        ASSERT_EQ(static_cast<int64_t>(Frames.size()), Summary["frames"].get<int64_t>() + 1)
            << "the start and every frame played, each line whole";
        EXPECT_EQ(Frames.back()["frame"], Summary["frames"]);
    }
}
// The header names the difficulty as played: the pair the game mode's record holds once the
// level's calls and then --difficulty have run. A pair setter only stores, so it shows only when
// a later SetDifficultyLevel applies it.
TEST_F(GameLoopCommand, TheHeaderShowsTheDifficultyAsPlayed)
{
    const auto LevelWithCalls = [&](const std::string& Name, const std::string& GameMode)
    {
        return WriteLevel(Name + ".json", "{\"gameMode\": " + GameMode + ", \"actors\": [" +
                                              std::string(FloorAndStart) + "]}");
    };
    const std::string Stored = LevelWithCalls("Stored", R"({"class": "BP_PalecrestGameMode", "calls": [
            {"function": "SetDifficultyLevel", "args": ["DS_EASY"]}, {"function": "SetEasyModeValues", "args": [5, 6]}]})");
    const std::string Silent = LevelWithCalls("Silent", R"({"class": "BP_PalecrestGameMode"})");
    const std::string Hard = LevelWithCalls(
        "Hard",
        R"({"class": "BP_PalecrestGameMode", "calls": [{"function": "SetDifficultyLevel", "args": ["DS_HARD"]}]})");
    const std::string Plain = LevelWithCalls("Plain", R"({"class": "AGameMode"})");
    struct FCase
    {
        std::vector<std::string> Args;
        std::string Shown;
    };
    const FCase Cases[] = {
        {{Stored}, "difficulty easy (2 aggressive, 2 attacking)"},
        {{Stored, "--difficulty", "easy"}, "difficulty easy (5 aggressive, 6 attacking)"},
        {{Silent}, "difficulty easy (2 aggressive, 2 attacking)"},
        {{Hard}, "difficulty hard (7 aggressive, 7 attacking)"},
        {{Hard, "--difficulty", "normal"}, "difficulty normal (4 aggressive, 4 attacking)"},
        {{Plain}, "difficulty none, "},
    };
    for (const FCase& Case : Cases)
    {
        std::vector<std::string> Args = {"run", "--player", "idle", "--seconds", "0.1"};
        Args.insert(Args.end(), Case.Args.begin(), Case.Args.end());
        SCOPED_TRACE(Case.Shown);
        FProgram Program(Dir, Args);
        ASSERT_EQ(Program.Wait(), 0) << Program.Stderr();
        const std::string Out = Program.Stdout();
        EXPECT_NE(Out.substr(0, Out.find('\n')).find(Case.Shown), std::string::npos) << Out;
    }
    const Json Summary = RunJson({"--player", "idle", "--seconds", "0.1", Stored, "--difficulty", "easy"});
    EXPECT_EQ(Summary["difficulty"], "easy");
    EXPECT_EQ(Summary["difficulty_limits"], (Json{{"aggressive", 5}, {"attacking", 6}}));
}
// On a terminal the progress bar is drawn while the fight runs; a stop leaves the line clear for
// the summary that follows.
TEST_F(GameLoopCommand, AStopClearsTheProgressBar)
{
    // A quiet level that lasts: nobody to fight, a day of game time at a fine frame rate.
    const std::string Level = WriteLevel(
        "Quiet.json",
        std::string(R"({"gameMode": {"class": "BP_PalecrestGameMode"}, "actors": [)") + FloorAndStart + "]}");
    const std::vector<std::string> Args = {"palecrest", "run",   Level,   "--player", "idle",
                                           "--seconds", "86400", "--fps", "1000"};
    std::vector<const char*> Argv;
    for (const std::string& A : Args)
    {
        Argv.push_back(A.c_str());
    }
    std::ostringstream Out, Err;
    // The bar appears after a second of wall time; stop the fight a little after that.
    std::atomic<bool> bRunning{true};
    std::thread Stopper(
        [&bRunning]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1600));
            if (bRunning)
            {
                std::raise(SIGINT);
            }
        });
    const int Exit =
        PalecrestHost::RunCommandLine(static_cast<int>(Argv.size()), Argv.data(), {Out, Err, true});
    bRunning = false;
    Stopper.join();
    EXPECT_EQ(Exit, 130);
    EXPECT_NE(Out.str().find("\nend: interrupted after "), std::string::npos) << Out.str();
    const std::string Bar = Err.str();
    ASSERT_NE(Bar.find("s of game time"), std::string::npos) << "the bar was drawn";
    // After the bar's last drawing only a blanking of its line follows: a return, spaces, a return.
    const std::string After = Bar.substr(Bar.rfind("s of game time") + std::string("s of game time").size());
    ASSERT_GE(After.size(), 2u);
    EXPECT_EQ(After.front(), '\r');
    EXPECT_EQ(After.back(), '\r');
    EXPECT_EQ(After.find_first_not_of(" \r"), std::string::npos) << "the bar's line ends cleared";
}
} // namespace
