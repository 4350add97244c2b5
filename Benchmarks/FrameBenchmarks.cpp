// Whole frames, played through the host's own level loading and match code: the Arena with the
// random driver (a whole `palecrest run` of 60 s, loading included, at easy and at hard), and
// crowds of N doctors placed around a standing player on one walled floor, each doctor running
// its behaviour tree and services against the shared record.
//
// A crowd is timed only in its steady state: the doctors' services first run half a second (give
// or take a tenth) into the fight, so the first frames leave out the record's posts and the moves
// they start. Every crowd row plays WarmUpFrames first and times the frames after them (named in
// the table); under callgrind the instructions are counted over the same frames. All crowds stand
// on the same floor, so that what the floor costs (the navigation grid) is not counted per doctor:
// a doctor's memory is the crowd's over the same floor without doctors, at the same frame.
#include "BenchTable.h"

#include "AI/AIController.h"
#include "GameFramework/Pawn.h"
#include "LevelLoader/LevelFile.h"
#include "Match/Match.h"
#include "Navigation/NavigationSystem.h"
#include "World/World.h"
#include "palecrest/Commands.h"

#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <malloc.h>
#include <map>
#include <sstream>
#include <string>

namespace
{
using FClock = std::chrono::steady_clock;

constexpr float GridSpacing = 150.f;
// The crowd floor is the one the largest crowd needs (half its side, in cm).
constexpr int LargestCrowd = 10000;
// Frames played before a crowd is timed: the services' first run is due by frame 36 at 60 Hz.
constexpr int WarmUpFrames = 40;

float HalfSideFor(int Doctors)
{
    const int Side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(Doctors) + 1.0)));
    return std::max(2000.f, static_cast<float>(Side) * GridSpacing * 0.5f + 500.f);
}

// A walled floor of half side Half, the player's start at its centre and N doctors on a square
// grid around it (the player's own place left empty). No spawners.
std::string CrowdLevelText(int Doctors, float Half)
{
    const int Side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(Doctors) + 1.0)));
    std::ostringstream J;
    J << R"({ "description": "A crowd of doctors around the player.",
  "gameMode": { "class": "BP_PalecrestGameMode", "calls": [ { "function": "SetDifficultyLevel", "args": ["DS_EASY"] } ] },
  "actors": [
)";
    const auto Box = [&J](const char* Name, float X, float Y, float Z, float EX, float EY, float EZ)
    {
        J << R"(    { "class": "ABlockingBox", "name": ")" << Name << R"(", "location": [)" << X << ", " << Y
          << ", " << Z << R"(], "properties": { "BoxExtent": [)" << EX << ", " << EY << ", " << EZ
          << "] } },\n";
    };
    Box("Floor", 0.f, 0.f, -50.f, Half, Half, 50.f);
    Box("NorthWall", 0.f, Half + 50.f, 200.f, Half + 100.f, 50.f, 200.f);
    Box("SouthWall", 0.f, -Half - 50.f, 200.f, Half + 100.f, 50.f, 200.f);
    Box("EastWall", Half + 50.f, 0.f, 200.f, 50.f, Half, 200.f);
    Box("WestWall", -Half - 50.f, 0.f, 200.f, 50.f, Half, 200.f);
    J << R"(    { "class": "APlayerStart", "name": "PlayerStart", "location": [0, 0, 110] })";
    int Placed = 0;
    for (int Row = 0; Row < Side && Placed < Doctors; ++Row)
    {
        for (int Col = 0; Col < Side && Placed < Doctors; ++Col)
        {
            const float X = static_cast<float>(Col - Side / 2) * GridSpacing;
            const float Y = static_cast<float>(Row - Side / 2) * GridSpacing;
            if (X == 0.f && Y == 0.f)
            {
                continue;
            }
            J << ",\n    { \"class\": \"BP_Doctor\", \"location\": [" << X << ", " << Y << ", 110] }";
            ++Placed;
        }
    }
    J << "\n  ]\n}\n";
    return J.str();
}

// Everything the process holds from the allocator, mapped blocks (large arrays) included.
double BytesInUse()
{
    const struct mallinfo2 Info = mallinfo2();
    return static_cast<double>(Info.uordblks + Info.hblkhd);
}

FLevel ParsedLevel(const std::string& Text, const std::string& Label)
{
    FLevelLoadResult Loaded = ParseLevel(Text, Label);
    if (!Loaded.Level)
    {
        throw std::runtime_error(Loaded.Error.ToString());
    }
    return std::move(*Loaded.Level);
}

// The frames timed after the warm-up: enough to settle the timing, few enough that the big crowds
// finish. Counting instructions under callgrind may ask for fewer (PALECREST_BENCH_FRAMES).
int WindowFramesFor(int Doctors)
{
    if (const char* Frames = std::getenv("PALECREST_BENCH_FRAMES"))
    {
        return std::max(1, std::atoi(Frames));
    }
    return Doctors <= 10 ? 600 : Doctors <= 100 ? 300 : Doctors <= 1000 ? 100 : 60;
}

std::string FrameRange(int First, int Count)
{
    return std::to_string(First) + "-" + std::to_string(First + Count - 1);
}

struct FWindowRun
{
    double SecondsPerFrame = 0.0;
    // What the match holds at the end of the window (the allocator's bytes then, less those before
    // the match began).
    double MatchBytes = 0.0;
    bool bPostsBegun = false;
};

// Plays WarmUpFrames, then times Window frames one by one (callgrind counts only these), and
// reads the memory in use at the end, while the match is still alive.
FWindowRun TimeWindow(const FLevel& Level, int Window)
{
    FMatchOptions Options;
    Options.Seed = 1;
    Options.Player = EPlayerDriver::Idle;
    Options.Seconds = static_cast<double>(WarmUpFrames + Window + 1) / Options.Fps;
    const double BytesBefore = BytesInUse();
    FMatchSession Session(Level, Options);
    Session.Start();
    const std::vector<FRecordedKey> NoKeys;
    for (int Frame = 0; Frame < WarmUpFrames && !Session.Ended(); ++Frame)
    {
        Session.Step(NoKeys);
    }
    FWindowRun Run;
    const FMatchSummary AtStart = Session.Summary();
    Run.bPostsBegun = AtStart.MostAggressiveAtOnce.value_or(0) > 0;
    CALLGRIND_START_INSTRUMENTATION;
    const FClock::time_point First = FClock::now();
    int Played = 0;
    for (; Played < Window && !Session.Ended(); ++Played)
    {
        Session.Step(NoKeys);
    }
    const FClock::time_point Last = FClock::now();
    CALLGRIND_STOP_INSTRUMENTATION;
    Run.SecondsPerFrame = Played > 0 ? std::chrono::duration<double>(Last - First).count() / Played : 0.0;
    Run.MatchBytes = BytesInUse() - BytesBefore;
    return Run;
}

// What a match on the empty floor holds at the end of the same frames, for what the doctors add;
// and how many cells its navigation grid has.
double EmptyFloorBytes(float Half, int Window, int* OutGridCells = nullptr)
{
    const FLevel Empty = ParsedLevel(CrowdLevelText(0, Half), "empty floor");
    FMatchOptions Options;
    Options.Player = EPlayerDriver::Idle;
    Options.Seconds = static_cast<double>(WarmUpFrames + Window + 1) / Options.Fps;
    const double BytesBefore = BytesInUse();
    FMatchSession Session(Empty, Options);
    Session.Start();
    for (int Frame = 0; Frame < WarmUpFrames + Window && !Session.Ended(); ++Frame)
    {
        Session.Step({});
    }
    const double Bytes = BytesInUse() - BytesBefore;
    if (OutGridCells)
    {
        const FNavigationSystem* Nav = Session.World().GetNavigationSystem();
        *OutGridCells = Nav ? Nav->GetGridAsBuilt().NumCells() : 0;
    }
    return Bytes;
}

// A whole run of the Arena as `palecrest run` plays it (60 s, seed 1, the random driver), from
// reading the level file to the summary; callgrind counts every frame.
void BM_ArenaRun(benchmark::State& State, const char* Difficulty)
{
    double Seconds = 0.0;
    uint64 Frames = 0;
    for (auto _ : State)
    {
        CALLGRIND_START_INSTRUMENTATION;
        const FClock::time_point Begin = FClock::now();
        const FLevelLoadResult Loaded = LoadLevelFile(PalecrestHost::DefaultLevelPath());
        if (!Loaded.Level)
        {
            State.SkipWithError(Loaded.Error.ToString().c_str());
            return;
        }
        FMatchOptions Options;
        Options.Seed = 1;
        Options.Player = EPlayerDriver::Auto;
        Options.Difficulty = Difficulty;
        const FMatchSummary Summary = PlayMatch(*Loaded.Level, Options);
        Seconds = std::chrono::duration<double>(FClock::now() - Begin).count();
        CALLGRIND_STOP_INSTRUMENTATION;
        Frames = Summary.Frames;
        State.SetIterationTime(Seconds);
    }
    const double PerFrame = Frames > 0 ? Seconds / static_cast<double>(Frames) : 0.0;
    BenchTable::AddFrameRow(std::string("Arena ") + Difficulty + ", random driver",
                            "1-" + std::to_string(Frames) + " +load", PerFrame, BenchTable::PeakRssKiB(),
                            0.0);
}
BENCHMARK_CAPTURE(BM_ArenaRun, easy, "easy")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ArenaRun, hard, "hard")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_CrowdFrame(benchmark::State& State)
{
    const int Doctors = static_cast<int>(State.range(0));
    const float Half = HalfSideFor(LargestCrowd);
    const int Window = WindowFramesFor(Doctors);
    FWindowRun Run;
    {
        const FLevel Level = ParsedLevel(CrowdLevelText(Doctors, Half), "crowd");
        for (auto _ : State)
        {
            Run = TimeWindow(Level, Window);
            State.SetIterationTime(Run.SecondsPerFrame);
        }
    }
    if (!Run.bPostsBegun)
    {
        State.SkipWithError("the doctors had not posted to the record by the end of the warm-up");
        return;
    }
    const double PerDoctorKiB = (Run.MatchBytes - EmptyFloorBytes(Half, Window)) / 1024.0 / Doctors;
    State.counters["KiB_per_doctor"] = PerDoctorKiB;
    BenchTable::AddFrameRow(std::to_string(Doctors) + " doctors", FrameRange(WarmUpFrames + 1, Window),
                            Run.SecondsPerFrame, BenchTable::PeakRssKiB(), PerDoctorKiB);
}
BENCHMARK(BM_CrowdFrame)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Each object of one doctor of a crowd and its controller (the actors and everything they own, in
// the order they own it), with the bytes the allocator gave the object itself: what a doctor's
// memory is made of, beside the crowd's KiB/doctor.
void ListObjectBytes(const UObject& Obj, std::map<std::string, double>& ByClass,
                     std::vector<std::string>& Order)
{
    const std::string Name = Obj.GetClass() ? Obj.GetClass()->GetName() : "?";
    if (!ByClass.contains(Name))
    {
        Order.push_back(Name);
    }
    ByClass[Name] += static_cast<double>(malloc_usable_size(const_cast<UObject*>(&Obj)));
    // An object's list of sub-objects is made with its first one and counts as the object's.
    if (const void* List = Obj.GetSubobjects().GetStorage())
    {
        ByClass[Name] += static_cast<double>(malloc_usable_size(const_cast<void*>(List)));
    }
    for (const UObject* Sub : Obj.GetSubobjects())
    {
        ListObjectBytes(*Sub, ByClass, Order);
    }
}

void BM_DoctorObjects(benchmark::State& State)
{
    const FLevel Level = ParsedLevel(CrowdLevelText(100, HalfSideFor(LargestCrowd)), "crowd");
    std::map<std::string, double> ByClass;
    std::vector<std::string> Order;
    for (auto _ : State)
    {
        FMatchOptions Options;
        Options.Player = EPlayerDriver::Idle;
        Options.Seconds = static_cast<double>(WarmUpFrames + 1) / Options.Fps;
        FMatchSession Session(Level, Options);
        Session.Start();
        for (int Frame = 0; Frame < WarmUpFrames && !Session.Ended(); ++Frame)
        {
            Session.Step({});
        }
        ByClass.clear();
        Order.clear();
        for (const AActor* Actor : Session.World().GetActors())
        {
            const APawn* Pawn = Cast<APawn>(Actor);
            const AAIController* Controller = Pawn ? Cast<AAIController>(Pawn->GetController()) : nullptr;
            if (Controller)
            {
                ListObjectBytes(*Pawn, ByClass, Order);
                ListObjectBytes(*Controller, ByClass, Order);
                break;
            }
        }
    }
    for (const std::string& Name : Order)
    {
        BenchTable::AddObjectRow(Name, ByClass[Name]);
    }
}
BENCHMARK(BM_DoctorObjects)->Iterations(1)->Unit(benchmark::kMillisecond);

// What the floor itself costs, most of it the navigation grid of 25 cm cells: the empty crowd
// floor beside the empty Arena-sized one, both after the same frames.
void BM_FloorMemory(benchmark::State& State)
{
    const float Large = HalfSideFor(LargestCrowd), Small = HalfSideFor(0);
    double PerSquareMetre = 0.0, PerGridCell = 0.0;
    for (auto _ : State)
    {
        int LargeCells = 0, SmallCells = 0;
        const double LargeBytes = EmptyFloorBytes(Large, 1, &LargeCells);
        const double SmallBytes = EmptyFloorBytes(Small, 1, &SmallCells);
        const double Metres = (4.0 * Large * Large - 4.0 * Small * Small) / 1e4;
        PerSquareMetre = (LargeBytes - SmallBytes) / Metres;
        // The grid reaches past the floor (its margin and the walls), so its cells are counted.
        PerGridCell = LargeCells > SmallCells ? (LargeBytes - SmallBytes) / (LargeCells - SmallCells) : 0.0;
    }
    BenchTable::AddFloorRow(PerSquareMetre, PerGridCell);
}
BENCHMARK(BM_FloorMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace
