// The game loop as a person sees it through the real program: pickups collected, fights that
// end, bodies below the kill height, refused spawns, and a run stopped by a signal.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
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

    std::vector<Json> ReplayFrames(const fs::path& Path) const
    {
        std::vector<Json> Frames;
        std::istringstream In(ReadAll(Path));
        std::string Line;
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

    const std::vector<Json> Frames = ReplayFrames(Replay);
    const int64_t Collected = FirstEventFrame(Frames, "OnPickedUp", "Spark");
    EXPECT_GE(Collected, 0);
    EXPECT_LE(Collected, 2) << "collected in the first frames";
    EXPECT_EQ(FirstEventFrame(Frames, "OnPickedUp", "FarAway"), -1);
}
} // namespace
