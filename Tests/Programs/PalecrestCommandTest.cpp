#include "HostTestClasses.h"
#include "Match/ReplayFile.h"
#include "Support/ProgramRun.h"
#include "palecrest/Commands.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;
using Json = nlohmann::json;

using ProgramRun::FProgramRun;
using ProgramRun::ReadFile;
using ProgramRun::ShellQuoted;
using ProgramRun::WithoutWallTime;

// The frame lines of a replay, after its header line.
std::vector<Json> ReplayFrames(const std::string& Text)
{
    std::vector<Json> Lines;
    std::istringstream In(Text);
    std::string Line;
    while (std::getline(In, Line))
    {
        Lines.push_back(Json::parse(Line));
    }
    EXPECT_FALSE(Lines.empty() || !Lines.front().contains("replay")) << "a replay starts with its header";
    if (!Lines.empty())
    {
        Lines.erase(Lines.begin());
    }
    return Lines;
}

class PalecrestCommand : public ProgramRun::FScratchTest
{
protected:
    void SetUp() override
    {
        FScratchTest::SetUp();
        ProbeGameModeClass();
    }

    // The built program, as a person runs it.
    FProgramRun RunProgram(const std::vector<std::string>& Args)
    {
        return ProgramRun::Run(PALECREST_PROGRAM, Args, Dir);
    }

    // The same command line inside this process, where the test classes are registered.
    static FProgramRun RunHere(std::vector<std::string> Args)
    {
        Args.insert(Args.begin(), "palecrest");
        std::vector<const char*> Argv;
        for (const std::string& A : Args)
        {
            Argv.push_back(A.c_str());
        }
        std::ostringstream Out, Err;
        FProgramRun Run;
        Run.Exit =
            PalecrestHost::RunCommandLine(static_cast<int>(Argv.size()), Argv.data(), {Out, Err, false});
        Run.Out = Out.str();
        Run.Err = Err.str();
        return Run;
    }
};

const char* const GoodLevel = R"({"actors": [
  {"class": "ABlockingBox", "name": "Floor", "location": [0, 0, -50], "properties": {"BoxExtent": [1000, 1000, 50]}},
  {"class": "APlayerStart", "name": "Start", "location": [0, 0, 100]}
]})";

const char* const MisspeltLevel = R"({"actors": [
  {"class": "APlayerStart", "name": "Start"},
  {"class": "ABlockingBox", "name": "Wall", "properties": {"BoxExtnt": [10, 10, 10]}}
]})";

struct FExitCase
{
    std::vector<std::string> Args; // "{good}" and "{misspelt}" stand for the level files
    int Exit;
    std::string Expected; // on stderr for failures, on stdout for successes
};

TEST_F(PalecrestCommand, ExitCodesAndMessages)
{
    const std::string Good = Write("Good.json", GoodLevel).string();
    const std::string Misspelt = Write("Misspelt.json", MisspeltLevel).string();
    const std::vector<FExitCase> Cases = {
        {{"--help"}, 0, "Subcommands:"},
        {{"check", "{good}"}, 0, "a valid level of 2 actor(s)"},
        {{"classes", "ABlockingBox"}, 0, "BoxExtent: FVector = (100, 100, 10)  [edit anywhere"},
        {{"classes", "DifficultySettings"}, 0, "DS_HARD = 2"},
        {{"run", "{good}", "--seconds", "1"}, 0, "end: time limit after 1.00 s of game time (60 frames)"},
        {{}, 2, "A subcommand is required"},
        {{"chek", "{good}"}, 2, "unknown command \"chek\" (did you mean \"check\"?)"},
        {{"check"}, 2, "expected a LEVEL, a --tuning FILE, or both"},
        {{"run", "{good}", "--seconds", "0"}, 2, "--seconds: expected a number of seconds above 0"},
        {{"run", "{good}", "--seconds", "nan"}, 2, "--seconds"},
        {{"run", "{good}", "--fps", "5000"}, 2, "--fps: expected a frame rate from 1 to 1000, got 5000"},
        {{"run", "{good}", "--fps", "0.001"}, 2, "--fps: expected a frame rate from 1 to 1000, got 0.001"},
        {{"run", "{good}", "--fps", "1e-300"}, 2, "--fps: expected a frame rate from 1 to 1000, got 1e-300"},
        {{"run", "{good}", "--seed", "-1"}, 2, "--seed"},
        {{"run", "{good}", "--difficulty", "extreme"}, 2, "--difficulty"},
        {{"run", "{good}", "--difficulty", "hard"}, 2, "has no SetDifficultyLevel"},
        {{"run", "{good}", "--replay", "/nonexistent-dir/replay.jsonl"}, 2, "cannot write the file"},
        {{"run", "{good}", "--debug", "paths"}, 2, "give --replay FILE too"},
        {{"run", "{good}", "--debug", "lines"}, 2, "--debug"},
        {{"classes", "ABlockingBx"}, 2, "(did you mean \"ABlockingBox\"?)"},
        {{"check", "{misspelt}"},
         2,
         "Misspelt.json: actors[1] \"Wall\": properties.BoxExtnt: no property named \"BoxExtnt\" on "
         "ABlockingBox "
         "(did you mean \"BoxExtent\"?)"},
        {{"run", "{misspelt}"}, 2, "properties.BoxExtnt"},
        {{"run", "{good}", "--seconds", "1", "--replay", "/dev/full"}, 1, "writing the file failed"},
    };
    for (FExitCase Case : Cases)
    {
        std::string Shown;
        for (std::string& A : Case.Args)
        {
            A = A == "{good}" ? Good : (A == "{misspelt}" ? Misspelt : A);
            Shown += " " + A;
        }
        SCOPED_TRACE("palecrest" + Shown);
        const FProgramRun Run = RunProgram(Case.Args);
        EXPECT_EQ(Run.Exit, Case.Exit) << Run.Err;
        const std::string& Stream = Case.Exit == 0 ? Run.Out : Run.Err;
        EXPECT_NE(Stream.find(Case.Expected), std::string::npos) << "stdout:\n"
                                                                 << Run.Out << "stderr:\n"
                                                                 << Run.Err;
        if (Case.Exit == 2)
        {
            EXPECT_EQ(Run.Out, "") << "nothing runs after a refusal";
        }
    }
}

// Output that cannot be written is a failure, whichever command printed it, and says so.
TEST_F(PalecrestCommand, FailedWritesToStandardOutputExitWithFailure)
{
    const std::string Good = ShellQuoted(Write("Good.json", GoodLevel).string());
    const std::string Program = ShellQuoted(PALECREST_PROGRAM);
    const std::string Replay = ShellQuoted((Dir / "replay.jsonl").string());
    const std::pair<std::string, std::string> Cases[] = {
        {"run " + Good + " --seconds 1 >/dev/full", "writing to standard output failed"},
        {"run " + Good + " --seconds 1 --json >/dev/full", "writing to standard output failed"},
        {"check " + Good + " >/dev/full", "writing to standard output failed"},
        {"classes >/dev/full", "writing to standard output failed"},
        {"--help >/dev/full", "writing to standard output failed"},
        // With stdout closed, the replay would otherwise take its descriptor and the summary with it.
        {"run " + Good + " --seconds 1 --replay " + Replay + " >&-", "standard output is closed"},
    };
    for (const auto& [Args, Expected] : Cases)
    {
        SCOPED_TRACE(Args);
        const fs::path Err = Dir / "stderr.txt";
        const int Status = std::system((Program + " " + Args + " 2>" + ShellQuoted(Err.string())).c_str());
        ASSERT_TRUE(WIFEXITED(Status));
        EXPECT_EQ(WEXITSTATUS(Status), 1);
        EXPECT_NE(ReadFile(Err).find(Expected), std::string::npos) << ReadFile(Err);
    }
    EXPECT_FALSE(fs::exists(Dir / "replay.jsonl") &&
                 ReadFile(Dir / "replay.jsonl").find("level:") != std::string::npos);
}

// The acceptance check: the same level, seed and frame rate twice give the same summary (apart
// from the wall time) and byte-identical replays.
TEST_F(PalecrestCommand, SameSeedGivesTheSameSummaryAndReplay)
{
    const fs::path ReplayA = Dir / "a.jsonl", ReplayB = Dir / "b.jsonl";
    const std::vector<std::string> Args = {
        "run", PalecrestHost::DefaultLevelPath(), "--seed", "7", "--seconds", "10"};
    std::vector<std::string> ArgsA = Args, ArgsB = Args;
    ArgsA.insert(ArgsA.end(), {"--replay", ReplayA.string()});
    ArgsB.insert(ArgsB.end(), {"--replay", ReplayB.string()});

    const FProgramRun A = RunProgram(ArgsA);
    const FProgramRun B = RunProgram(ArgsB);
    ASSERT_EQ(A.Exit, 0) << A.Err;
    ASSERT_EQ(B.Exit, 0) << B.Err;
    EXPECT_NE(A.Out.find("wall time:"), std::string::npos);
    EXPECT_EQ(WithoutWallTime(A.Out), WithoutWallTime(B.Out));
    const std::string ReplayText = ReadFile(ReplayA);
    EXPECT_EQ(ReplayText, ReadFile(ReplayB));

    const std::vector<Json> Frames = ReplayFrames(ReplayText);
    ASSERT_EQ(Frames.size(), 601u) << "the start and one line per frame";
    for (size_t I = 0; I < Frames.size(); ++I)
    {
        EXPECT_EQ(Frames[I]["frame"], I);
    }
}

// Paths shown for designers: each moving doctor's points in the replay, the same every run, and
// the fight the same as without them.
TEST_F(PalecrestCommand, DebugPathsPutEachMovingDoctorsPathInTheReplayAndChangeNothingElse)
{
    const fs::path Plain = Dir / "plain.jsonl", WithA = Dir / "a.jsonl", WithB = Dir / "b.jsonl";
    const std::vector<std::string> Args = {
        "run", PalecrestHost::DefaultLevelPath(), "--seed", "7", "--seconds", "12"};
    auto With = [&](std::vector<std::string> Extra)
    {
        std::vector<std::string> A = Args;
        A.insert(A.end(), Extra.begin(), Extra.end());
        return RunProgram(A);
    };
    const FProgramRun P = With({"--replay", Plain.string()});
    const FProgramRun A = With({"--replay", WithA.string(), "--debug", "paths"});
    const FProgramRun B = With({"--replay", WithB.string(), "--debug", "paths"});
    ASSERT_EQ(A.Exit, 0) << A.Err;
    EXPECT_EQ(WithoutWallTime(A.Out), WithoutWallTime(P.Out));
    EXPECT_EQ(ReadFile(WithA), ReadFile(WithB));

    // A frame lists only the actors that changed, so the two replays are compared as the state
    // they build up: every actor as last written, the paths taken out.
    const std::vector<Json> PlainFrames = ReplayFrames(ReadFile(Plain));
    const std::vector<Json> Frames = ReplayFrames(ReadFile(WithA));
    ASSERT_EQ(Frames.size(), PlainFrames.size());
    auto Apply = [](std::map<std::string, Json>& State, const Json& Frame)
    {
        for (const Json& Actor : Frame.value("actors", Json::array()))
        {
            State[Actor["name"].get<std::string>()] = Actor;
        }
        for (const Json& Gone : Frame.value("gone", Json::array()))
        {
            State.erase(Gone.get<std::string>());
        }
    };
    std::map<std::string, Json> PlainState, State;
    size_t WithPath = 0;
    for (size_t I = 0; I < Frames.size(); ++I)
    {
        Apply(PlainState, PlainFrames[I]);
        Apply(State, Frames[I]);
        std::map<std::string, Json> Stripped = State;
        for (auto& [Name, Actor] : Stripped)
        {
            if (!Actor.contains("path"))
            {
                continue;
            }
            ++WithPath;
            EXPECT_EQ(Actor["class"], "BP_Doctor");
            ASSERT_FALSE(Actor["path"].empty());
            for (const Json& Point : Actor["path"])
            {
                ASSERT_EQ(Point.size(), 3u);
                EXPECT_TRUE(Point[0].is_number() && Point[1].is_number() && Point[2].is_number());
            }
            Actor.erase("path");
        }
        EXPECT_EQ(Stripped, PlainState) << "frame " << I;
        Json Rest = Frames[I], PlainRest = PlainFrames[I];
        Rest.erase("actors");
        Rest.erase("gone");
        PlainRest.erase("actors");
        PlainRest.erase("gone");
        EXPECT_EQ(Rest, PlainRest) << "frame " << I;
    }
    EXPECT_GT(WithPath, 0u) << "no doctor ever had a path";
}

const char* const FightLevel = R"({
  "gameMode": {"class": "BP_ProbeGameMode"},
  "actors": [
    {"class": "APlayerStart", "name": "Start"},
    {"class": "AProbeEnemy", "name": "EnemyA", "location": [100, 0, 0]},
    {"class": "AProbeEnemy", "name": "EnemyB", "location": [-100, 0, 0]}
  ]})";

// The summary is gathered from the world's events: every damage event counts once, rounded as
// health takes it, on the right side, and the player's death ends the match in that frame.
TEST_F(PalecrestCommand, SummaryCountsTheFightAndEndsAtThePlayersDeath)
{
    const fs::path Level = Write("Fight.json", FightLevel);
    const fs::path Replay = Dir / "fight.jsonl";
    const FProgramRun Run =
        RunHere({"run", Level.string(), "--seconds", "10", "--json", "--replay", Replay.string()});
    ASSERT_EQ(Run.Exit, 0) << Run.Err;
    const Json Summary = Json::parse(Run.Out);

    EXPECT_EQ(Summary["end"], "defeated");
    EXPECT_EQ(Summary["frames"], 180) << "six rounds of 0.5 s at 60 fps";
    const Json& Player = Summary["player"];
    EXPECT_EQ(Player["class"], "AProbeFighter");
    EXPECT_EQ(Player["health"], 80 - 6 * 3);
    EXPECT_EQ(Player["max_health"], 100);
    // Damage counts as the health the victims lost through their damage step.
    EXPECT_EQ(Player["damage_dealt"], 6 * 2 * 7) << "7.4 costs 7 health, on each of two enemies";
    EXPECT_EQ(Player["damage_taken"], 6 * 3) << "2.5 rounds away from zero";
    EXPECT_EQ(Player["hits"]["other"], 12);
    EXPECT_EQ(Player["dashes"], 6);

    const std::vector<Json> Frames = ReplayFrames(ReadFile(Replay));
    ASSERT_EQ(Frames.size(), 181u);
    int DamageEvents = 0;
    for (const Json& Frame : Frames)
    {
        for (const Json& E : Frame["events"])
        {
            DamageEvents += E["event"] == "ReceiveAnyDamage" ? 1 : 0;
        }
    }
    EXPECT_EQ(DamageEvents, 18);
    bool bDeathInLastFrame = false;
    for (const Json& E : Frames.back()["events"])
    {
        bDeathInLastFrame |=
            E["event"] == "DeathNotify" && E["object"] == Player["class"].get<std::string>() + "_0";
    }
    EXPECT_TRUE(bDeathInLastFrame);
}

const char* const DoctorsLevel = R"({
  "gameMode": {"class": "APalecrestGameMode"},
  "actors": [
    {"class": "ABlockingBox", "name": "Floor", "location": [0, 0, -50], "properties": {"BoxExtent": [3000, 3000, 50]}},
    {"class": "AProbeReaper", "name": "Reaper"},
    {"class": "ACharacterDoctor", "name": "Near", "location": [300, 0, 100]},
    {"class": "ACharacterDoctor", "name": "Middle", "location": [600, 0, 100]},
    {"class": "ACharacterDoctor", "name": "Far", "location": [900, 0, 100]}
  ]})";

// Doctors are counted from the world and the game mode's record; the difficulty reaches the
// record through the game mode.
TEST_F(PalecrestCommand, SummaryCountsDoctorsAndTheMostAggressiveAtOnce)
{
    const std::string Level = Write("Doctors.json", DoctorsLevel).string();
    struct FCase
    {
        std::vector<std::string> Extra;
        int64 MostAggressive;
    };
    for (const FCase& Case :
         {FCase{{}, 2}, FCase{{"--difficulty", "easy"}, 2}, FCase{{"--difficulty", "hard"}, 3}})
    {
        std::vector<std::string> Args = {"run", Level, "--seconds", "2", "--json"};
        Args.insert(Args.end(), Case.Extra.begin(), Case.Extra.end());
        SCOPED_TRACE(Case.Extra.empty() ? "the level's difficulty" : Case.Extra[1]);
        const FProgramRun Run = RunHere(Args);
        ASSERT_EQ(Run.Exit, 0) << Run.Err;
        const Json Doctors = Json::parse(Run.Out)["doctors"];
        EXPECT_EQ(Doctors["spawned"], 3);
        EXPECT_EQ(Doctors["killed"], 1);
        EXPECT_EQ(Doctors["alive"], 2);
        EXPECT_EQ(Doctors["most_aggressive_at_once"], Case.MostAggressive);
    }
}

const char* const WanderLevel = R"({"actors": [
  {"class": "AProbeWanderer", "name": "One"},
  {"class": "AProbeWanderer", "name": "Two", "location": [500, 0, 0]}
]})";

// Inside one process too, where earlier runs have left objects behind: the seed alone decides.
TEST_F(PalecrestCommand, ReplayDependsOnTheSeedAlone)
{
    const std::string Level = Write("Wander.json", WanderLevel).string();
    const auto Play = [&](const std::string& Seed, const std::string& ReplayName)
    {
        const fs::path Replay = Dir / ReplayName;
        const FProgramRun Run =
            RunHere({"run", Level, "--seed", Seed, "--seconds", "5", "--replay", Replay.string()});
        EXPECT_EQ(Run.Exit, 0) << Run.Err;
        return std::make_pair(WithoutWallTime(Run.Out), ReadFile(Replay));
    };
    const auto First = Play("3", "first.jsonl");
    const auto Again = Play("3", "again.jsonl");
    const auto Other = Play("4", "other.jsonl");
    EXPECT_EQ(First, Again);
    EXPECT_NE(First.second, Other.second);

    // Read back, the last frame holds both wanderers where they went.
    const FReplayReadResult Read = ReadReplay((Dir / "first.jsonl").string());
    ASSERT_TRUE(Read.Replay) << Read.Error;
    const std::vector<FFrameSnapshot>& Frames = Read.Replay->Frames;
    ASSERT_EQ(Frames.size(), 301u);
    const FFrameSnapshot& Last = Frames.back();
    ASSERT_EQ(Last.Actors.size(), 2u);
    EXPECT_EQ(Last.Actors[0].Name, "One");
    EXPECT_EQ(Last.Actors[0].Class, "AProbeWanderer");
    EXPECT_NE(Last.Actors[0].Location, FVector());
    size_t Sounds = 0;
    for (const FFrameSnapshot& Frame : Frames)
    {
        for (const FSnapEffect& Effect : Frame.Effects)
        {
            Sounds += Effect.bSound && Effect.Asset == "/Game/Tests/S_Step" ? 1 : 0;
        }
    }
    EXPECT_GT(Sounds, 0u);
}

// The count after NAME on the report's line that starts with Title ("spawned: ... BP_Doctor 40, ...").
int64 CountOnLine(const std::string& Report, const std::string& Title, const std::string& Name)
{
    std::istringstream In(Report);
    std::string Line;
    while (std::getline(In, Line))
    {
        if (Line.rfind(Title, 0) == 0)
        {
            const size_t At = Line.find(" " + Name + " ");
            return At == std::string::npos ? 0 : std::stoll(Line.substr(At + Name.size() + 2));
        }
    }
    return -1;
}

// The soak takes its player from the same table as run and batch. The endless spawners wait while
// 24 doctors live, so a player who kills nobody leaves 24 spawned; a bot strikes them down and the
// spawners make more, and it keeps on after its health bar has run out (the player is kept alive).
TEST_F(PalecrestCommand, SoakIsPlayedByThePlayerNamed)
{
    // Each soak is as long as its check needs: naming the player takes a moment of play; the idle
    // player's spawners have sent their 24 within half a minute and must wait out the rest; the
    // bot's health bar runs out within its first minute and its kills must go on in the second.
    struct FCase
    {
        std::string Player; // empty: not given
        std::string Named;
        std::string Minutes;
    };
    const std::vector<FCase> Cases = {
        {"", "player auto and invulnerable", "0.5"},
        {"idle", "player idle and invulnerable", "1"},
        {"bot", "player bot:brawler:skilled and invulnerable", "2"},
        // A novice survivor mostly keeps its distance: it need not kill.
        {"bot:survivor:novice", "player bot:survivor:novice and invulnerable", "0.5"},
    };
    for (const FCase& C : Cases)
    {
        std::vector<std::string> Args = {"soak", "--minutes", C.Minutes, "--seed", "3"};
        if (!C.Player.empty())
        {
            Args.insert(Args.end(), {"--player", C.Player});
        }
        const FProgramRun Run = RunProgram(Args);
        ASSERT_EQ(Run.Exit, 0) << C.Player << ": " << Run.Err;
        EXPECT_NE(Run.Out.find(C.Named), std::string::npos) << Run.Out;
        const int64 Spawned = CountOnLine(Run.Out, "spawned:", "BP_Doctor");
        if (C.Player == "idle")
        {
            EXPECT_EQ(Spawned, 24) << Run.Out;
        }
        if (C.Player == "bot")
        {
            EXPECT_GT(Spawned, 24) << C.Player << " killed no doctor:\n" << Run.Out;
            // The bot's keys come from the frames and its seed alone: the same soak again is the same.
            const FProgramRun Again = RunProgram(Args);
            EXPECT_EQ(Again.Out.substr(0, Again.Out.find("memory:")),
                      Run.Out.substr(0, Run.Out.find("memory:")));
            // Its health bar runs out within the first minute; the kills go on after it.
            const FProgramRun Minute =
                RunProgram({"soak", "--minutes", "1", "--seed", "3", "--player", "bot"});
            EXPECT_GE(Spawned, CountOnLine(Minute.Out, "spawned:", "BP_Doctor") + 10)
                << "the bot stopped killing doctors after its first minute:\n"
                << Run.Out << Minute.Out;
        }
    }

    const FProgramRun Bad = RunProgram({"soak", "--minutes", "1", "--player", "bot:hermit:skilled"});
    EXPECT_EQ(Bad.Exit, 2);
    EXPECT_NE(Bad.Err.find("hermit"), std::string::npos) << Bad.Err;
    const FProgramRun Human = RunProgram({"soak", "--minutes", "1", "--player", "human"});
    EXPECT_EQ(Human.Exit, 2) << "a soak has nobody at the keys";
}
} // namespace
