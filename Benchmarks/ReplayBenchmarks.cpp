// Watching a long replay: opening it (one pass that checks every line and keeps a time per frame
// and a keyframe now and then), beside the library's plain parse of the same lines, a seek to any frame (back to the keyframe before it, then the
// lines after), and playing on frame by frame. The replay is the file PALECREST_BENCH_REPLAY names,
// as `palecrest run --seconds 3600 --replay FILE` writes it; without it these report an error.
#include "Match/ReplayFile.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace
{
const char* ReplayPath()
{
    return std::getenv("PALECREST_BENCH_REPLAY");
}

// Opened once for the seeks: an hour's replay takes a minute to open.
FReplayStream* OpenedOnce(std::string& Error)
{
    static std::unique_ptr<FReplayStream> Stream;
    static std::string Problem;
    if (!Stream && Problem.empty())
    {
        if (!ReplayPath())
        {
            Problem = "set PALECREST_BENCH_REPLAY to a replay";
        }
        else
        {
            auto Made = std::make_unique<FReplayStream>();
            Problem = Made->Open(ReplayPath());
            if (Problem.empty())
            {
                Stream = std::move(Made);
            }
        }
    }
    Error = Problem;
    return Stream.get();
}

void ReportSize(benchmark::State& State, const FReplayStream& Stream)
{
    State.counters["frames"] = static_cast<double>(Stream.NumFrames());
    State.counters["keyframes"] = static_cast<double>(Stream.NumKeyframes());
    State.counters["held_MB"] = static_cast<double>(Stream.ApproximateBytes()) / (1 << 20);
}

void BM_ReplayOpen(benchmark::State& State)
{
    if (!ReplayPath())
    {
        State.SkipWithError("set PALECREST_BENCH_REPLAY to a replay");
        return;
    }
    for (auto _ : State)
    {
        FReplayStream Stream;
        const std::string Problem = Stream.Open(ReplayPath());
        if (!Problem.empty())
        {
            State.SkipWithError(Problem.c_str());
            return;
        }
        ReportSize(State, Stream);
    }
}
BENCHMARK(BM_ReplayOpen)->Unit(benchmark::kSecond)->Iterations(1);

// The reference for opening: every line read and parsed by the library alone, no check, nothing
// kept. What opening costs beyond this is the guards and the applying of each frame.
void BM_ReplayLinesParsedPlain(benchmark::State& State)
{
    if (!ReplayPath())
    {
        State.SkipWithError("set PALECREST_BENCH_REPLAY to a replay");
        return;
    }
    for (auto _ : State)
    {
        std::ifstream In(ReplayPath(), std::ios::binary);
        size_t Values = 0;
        for (std::string Line; std::getline(In, Line);)
        {
            Values += JsonLines::Json::parse(Line).size();
        }
        benchmark::DoNotOptimize(Values);
    }
}
BENCHMARK(BM_ReplayLinesParsedPlain)->Unit(benchmark::kSecond)->Iterations(1);

// Seeks to frames spread over the whole replay in an order that jumps back and forth, as a
// person dragging the time bar does.
void BM_ReplaySeekAnywhere(benchmark::State& State)
{
    std::string Problem;
    FReplayStream* Stream = OpenedOnce(Problem);
    if (!Stream)
    {
        State.SkipWithError(Problem.c_str());
        return;
    }
    uint64_t Lcg = 12345;
    for (auto _ : State)
    {
        Lcg = Lcg * 6364136223846793005ull + 1442695040888963407ull;
        const size_t Target = static_cast<size_t>((Lcg >> 33) % Stream->NumFrames());
        if (!Stream->Seek(Target))
        {
            State.SkipWithError(Stream->Error().c_str());
            return;
        }
        benchmark::DoNotOptimize(Stream->Frame().Actors.size());
    }
    ReportSize(State, *Stream);
}
BENCHMARK(BM_ReplaySeekAnywhere)->Unit(benchmark::kMillisecond);

// Playing on: each next frame after the one shown.
void BM_ReplayNextFrame(benchmark::State& State)
{
    std::string Problem;
    FReplayStream* Stream = OpenedOnce(Problem);
    if (!Stream)
    {
        State.SkipWithError(Problem.c_str());
        return;
    }
    if (!Stream->Seek(0))
    {
        State.SkipWithError(Stream->Error().c_str());
        return;
    }
    for (auto _ : State)
    {
        const size_t Next = Stream->FrameIndex() + 1 < Stream->NumFrames() ? Stream->FrameIndex() + 1 : 0;
        if (!Stream->Seek(Next))
        {
            State.SkipWithError(Stream->Error().c_str());
            return;
        }
        benchmark::DoNotOptimize(Stream->Frame().Actors.size());
    }
}
BENCHMARK(BM_ReplayNextFrame)->Unit(benchmark::kMicrosecond);
} // namespace
