// Simulation speed of the runtime: a floor with about thirty characters that walk, turn, jump and
// query overlaps, stepped at the game's fixed frame. Reported as simulated frames per second of
// wall time (items per second).
#include "Collision/BlockingBox.h"
#include "Collision/PrimitiveComponent.h"
#include "GameFramework/Character.h"
#include "World/World.h"

#include "BenchTable.h"

#include <benchmark/benchmark.h>

#include <chrono>

#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
constexpr float Frame = 1.f / 120.f;

// A character that wanders: it walks toward its heading, turns now and then, jumps sometimes and
// asks a hitbox in front of it for overlapping actors every frame, as fighting characters do.
class ABenchCharacter : public ACharacter
{
    DECLARE_CLASS(ABenchCharacter, ACharacter)
    ABenchCharacter()
    {
        Hitbox = CreateDefaultSubobject<UBoxComponent>("Hitbox");
        Hitbox->SetupAttachment(GetCapsuleComponent());
        Hitbox->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
        Hitbox->SetBoxExtent({40.f, 30.f, 40.f});
        Hitbox->SetRelativeLocation({60.f, 0.f, 0.f});
        GetCharacterMovement()->bOrientRotationToMovement = true;
    }
    void Tick(float Dt) override
    {
        Super::Tick(Dt);
        if (FMath::Rand() < 200)
        {
            Heading = FRotator(0.f, FMath::FRandRange(-180.f, 180.f), 0.f);
        }
        if (FMath::Rand() < 40)
        {
            Jump();
        }
        AddMovementInput(Heading.GetForwardVector(), 1.f);
        Hitbox->GetOverlappingActors(Overlaps, ACharacter::StaticClass());
        Touched += Overlaps.size();
    }
    UBoxComponent* Hitbox = nullptr;
    FRotator Heading;
    std::vector<AActor*> Overlaps;
    size_t Touched = 0;
};
IMPLEMENT_CLASS(ABenchCharacter, "/Script/EngineBenchmarks") {}

std::unique_ptr<UWorld> MakeArena(int Characters)
{
    std::srand(1);
    auto World = std::make_unique<UWorld>();
    FActorSpawnParameters Always;
    Always.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    auto Box = [&](const FVector& Center, const FVector& Extent)
    {
        Always.CustomPreSpawnInitalization = [Extent](AActor* A)
        { static_cast<ABlockingBox*>(A)->BoxExtent = Extent; };
        World->SpawnActor<ABlockingBox>(Center, {}, Always);
    };
    Box({0.f, 0.f, -50.f}, {3000.f, 3000.f, 50.f});
    // Walls around the arena and a few platforms to walk off.
    Box({3050.f, 0.f, 200.f}, {50.f, 3000.f, 200.f});
    Box({-3050.f, 0.f, 200.f}, {50.f, 3000.f, 200.f});
    Box({0.f, 3050.f, 200.f}, {3000.f, 50.f, 200.f});
    Box({0.f, -3050.f, 200.f}, {3000.f, 50.f, 200.f});
    for (int I = 0; I < 4; ++I)
    {
        Box({-1500.f + 1000.f * static_cast<float>(I), 800.f, 20.f}, {300.f, 300.f, 20.f});
    }
    Always.CustomPreSpawnInitalization = nullptr;
    for (int I = 0; I < Characters; ++I)
    {
        const FVector At(-2000.f + 700.f * static_cast<float>(I % 6),
                         -2000.f + 700.f * static_cast<float>(I / 6), 300.f);
        World->SpawnActor<ABenchCharacter>(At, {}, Always);
    }
    World->BeginPlay();
    return World;
}

void BM_CharactersOnAFloor(benchmark::State& State)
{
    const int Characters = static_cast<int>(State.range(0));
    std::unique_ptr<UWorld> World = MakeArena(Characters);
    const auto Start = std::chrono::steady_clock::now();
    for (auto _ : State)
    {
        World->Tick(Frame);
    }
    const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    BenchTable::AddOperationRow("movement frame, " + std::to_string(Characters) + " characters on boxes",
                                Seconds / static_cast<double>(State.iterations()));
    State.SetItemsProcessed(State.iterations()); // frames
    State.counters["sim_seconds_per_second"] =
        benchmark::Counter(static_cast<double>(State.iterations()) * Frame, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CharactersOnAFloor)->Arg(30)->Arg(10)->Arg(60)->Unit(benchmark::kMicrosecond);

// One overlap query of a hitbox against a crowd, the innermost loop of hit detection.
void BM_HitboxOverlapQuery(benchmark::State& State)
{
    std::unique_ptr<UWorld> World = MakeArena(30);
    auto Characters = World->GetActorsOfClass<ABenchCharacter>();
    std::vector<AActor*> Out;
    const auto Start = std::chrono::steady_clock::now();
    for (auto _ : State)
    {
        Characters.front()->Hitbox->GetOverlappingActors(Out);
        benchmark::DoNotOptimize(Out.data());
    }
    const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    BenchTable::AddOperationRow("hitbox overlap query, 30 characters",
                                Seconds / static_cast<double>(State.iterations()));
}
BENCHMARK(BM_HitboxOverlapQuery);
} // namespace
