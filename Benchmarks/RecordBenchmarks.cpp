// The enemies' record alone, beside the straightforward reference (a stable sort after every
// post) in the same run: N enemies each post once a frame while their distances change slowly,
// and now and then one dies (a removal, which measures everyone again) and comes back.
#include "BenchTable.h"

#include "GameFramework/Character.h"
#include "GameFramework/Controller.h"
#include "Palecrest/AI/CommonKnowledge.h"
#include "Support/ReferenceRecord.h"
#include "World/World.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
using FClock = std::chrono::steady_clock;

struct FCrowd
{
    std::unique_ptr<UWorld> World = std::make_unique<UWorld>();
    std::vector<APawn*> Enemies;
    std::vector<float> Phase;
};

FCrowd MakeCrowd(int N)
{
    FCrowd C;
    FActorSpawnParameters Always;
    Always.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    APawn* Player = C.World->SpawnActor<ACharacter>(FVector(0.f, 0.f, 88.f), {}, Always);
    C.World->SpawnActor<APlayerController>({}, {}, Always)->Possess(Player);
    for (int I = 0; I < N; ++I)
    {
        C.Enemies.push_back(C.World->SpawnActor<ACharacter>(FVector(), {}, Always));
        C.Phase.push_back(static_cast<float>(I) * 0.618f);
    }
    return C;
}

// Every enemy drifts a little along its own circle around the player.
void Drift(FCrowd& C, int Frame)
{
    for (size_t I = 0; I < C.Enemies.size(); ++I)
    {
        const float Angle = C.Phase[I] + 0.01f * static_cast<float>(Frame);
        const float Radius = 300.f + static_cast<float>(I % 97) * 40.f + 20.f * std::sin(Angle * 3.f);
        C.Enemies[I]->SetActorLocation(FVector(Radius * std::cos(Angle), Radius * std::sin(Angle), 88.f));
    }
}

// One frame of posts, with a death and a return every RemovalEvery frames.
template <class TRecord> double TimeFrame(TRecord& Record, const FCrowd& C, int Frame)
{
    constexpr int RemovalEvery = 10;
    const FClock::time_point Start = FClock::now();
    if (Frame % RemovalEvery == 0)
    {
        Record.RemoveEnemy(C.Enemies[static_cast<size_t>(Frame) % C.Enemies.size()]);
    }
    for (APawn* Enemy : C.Enemies)
    {
        Record.PostEnemy(Enemy);
    }
    return std::chrono::duration<double>(FClock::now() - Start).count();
}

void BM_RecordFrame(benchmark::State& State)
{
    const int N = static_cast<int>(State.range(0));
    // The reference's frame grows as N^2 log N: fewer frames for the big crowds.
    const int Frames = N <= 1000 ? 40 : 3;
    FCrowd Crowd = MakeCrowd(N);
    double Mine = 0.0, Theirs = 0.0;
    for (auto _ : State)
    {
        FCommonKnowledge Record;
        FReferenceRecord Reference;
        Record.SetNumAggressive(2);
        Reference.SetNumAggressive(2);
        Mine = Theirs = 0.0;
        for (int Frame = 0; Frame < Frames; ++Frame)
        {
            Drift(Crowd, Frame);
            Mine += TimeFrame(Record, Crowd, Frame);
            Theirs += TimeFrame(Reference, Crowd, Frame);
        }
        Mine /= Frames;
        Theirs /= Frames;
        State.SetIterationTime(Mine);
    }
    State.counters["reference_ms"] = Theirs * 1e3;
    State.counters["reference_over_record"] = Theirs / Mine;
    BenchTable::AddRecordRow(std::to_string(N) + " enemies", Mine, Theirs);
}
BENCHMARK(BM_RecordFrame)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
} // namespace
