// Whole frames, played through the host's own level loading and match code: the Arena with the
// random driver, and crowds of N doctors placed around a standing player on a walled floor, each
// doctor running its behaviour tree and services against the shared record. A frame's time is
// read between the match's progress reports, so loading the level and the first frame (which
// begins every tree) are left out.
#include "BenchTable.h"

#include "LevelLoader/LevelFile.h"
#include "palecrest/Commands.h"
#include "Match/Match.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <malloc.h>
#include <sstream>
#include <string>

namespace
{
using FClock = std::chrono::steady_clock;

constexpr float GridSpacing = 150.f;

// A walled floor wide enough for the grid, the player's start at its centre and N doctors on a
// square grid around it (the player's own place left empty). No spawners.
std::string CrowdLevelText(int Doctors)
{
    const int Side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(Doctors) + 1.0)));
    const float Half = std::max(2000.f, static_cast<float>(Side) * GridSpacing * 0.5f + 500.f);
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

double BytesInUse()
{
    return static_cast<double>(mallinfo2().uordblks);
}

struct FFrameRun
{
    double SecondsPerFrame = 0.0;
    double BytesAtFirstFrame = 0.0;
    double BytesAtLastFrame = 0.0;
};

// Plays the level for Frames frames and times every frame after the first.
FFrameRun TimeFrames(const FLevel& Level, EPlayerDriver Driver, int Frames)
{
    FMatchOptions Options;
    Options.Seed = 1;
    Options.Player = Driver;
    Options.Seconds = static_cast<double>(Frames) / Options.Fps;
    FFrameRun Run;
    int Seen = 0;
    FClock::time_point First;
    FClock::time_point Last;
    PlayMatch(Level, Options, nullptr,
              [&](double, double)
              {
                  Last = FClock::now();
                  if (++Seen == 1)
                  {
                      First = Last;
                      Run.BytesAtFirstFrame = BytesInUse();
                  }
              });
    Run.BytesAtLastFrame = BytesInUse();
    Run.SecondsPerFrame = Seen > 1 ? std::chrono::duration<double>(Last - First).count() / (Seen - 1) : 0.0;
    return Run;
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

// Frames played (the Arena's for a negative count): enough to settle the timing, few enough that
// the big crowds finish. Counting instructions under callgrind asks for fewer
// (PALECREST_BENCH_FRAMES).
int FramesFor(int Doctors)
{
    if (const char* Frames = std::getenv("PALECREST_BENCH_FRAMES"))
    {
        return std::max(2, std::atoi(Frames));
    }
    return Doctors < 0 ? 3600 : Doctors <= 100 ? 600 : Doctors <= 1000 ? 180 : 30;
}

void BM_ArenaFrame(benchmark::State& State)
{
    const FLevelLoadResult Loaded = LoadLevelFile(PalecrestHost::DefaultLevelPath());
    if (!Loaded.Level)
    {
        State.SkipWithError(Loaded.Error.ToString().c_str());
        return;
    }
    FFrameRun Run;
    for (auto _ : State)
    {
        Run = TimeFrames(*Loaded.Level, EPlayerDriver::Auto, FramesFor(-1));
        State.SetIterationTime(Run.SecondsPerFrame);
    }
    BenchTable::AddFrameRow("Arena, random driver", Run.SecondsPerFrame, BenchTable::PeakRssKiB(), 0.0);
}
BENCHMARK(BM_ArenaFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

void BM_CrowdFrame(benchmark::State& State)
{
    const int Doctors = static_cast<int>(State.range(0));
    const FLevel Level = ParsedLevel(CrowdLevelText(Doctors), "crowd");
    const FLevel Empty = ParsedLevel(CrowdLevelText(0), "empty");
    FFrameRun Run;
    for (auto _ : State)
    {
        Run = TimeFrames(Level, EPlayerDriver::Idle, FramesFor(Doctors));
        State.SetIterationTime(Run.SecondsPerFrame);
    }
    // What a doctor costs: the crowd's memory over the same level without doctors, both read
    // after their first frame.
    const FFrameRun Baseline = TimeFrames(Empty, EPlayerDriver::Idle, 2);
    const double PerDoctorKiB = (Run.BytesAtFirstFrame - Baseline.BytesAtFirstFrame) / 1024.0 / Doctors;
    State.counters["KiB_per_doctor"] = PerDoctorKiB;
    State.counters["KiB_growth"] = (Run.BytesAtLastFrame - Run.BytesAtFirstFrame) / 1024.0;
    BenchTable::AddFrameRow(std::to_string(Doctors) + " doctors", Run.SecondsPerFrame,
                            BenchTable::PeakRssKiB(), PerDoctorKiB);
}
BENCHMARK(BM_CrowdFrame)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
} // namespace
