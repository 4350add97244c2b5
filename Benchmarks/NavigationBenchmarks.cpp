// Navigation: building the walkable grid (the Arena, and a level of 10 000 m2), path queries a
// second, and navigation's share of a frame for a crowd of 100 or 1000 agents chasing one moving
// goal (the flow field, each agent's way and its avoidance; the movement itself is left out).
#include "Collision/BlockingBox.h"
#include "GameFramework/Character.h"
#include "Navigation/NavigationSystem.h"
#include "World/World.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr float Frame = 1.f / 60.f;

struct FBoxSpec
{
    FVector Center, Extent;
    FRotator Rotation;
};

FBoxSpec Box(const FVector& Center, const FVector& Extent, const FRotator& Rotation = {})
{
    return {Center, Extent, Rotation};
}

std::vector<FStaticBox> ToStaticBoxes(const std::vector<FBoxSpec>& Specs)
{
    std::vector<FStaticBox> Out;
    for (const FBoxSpec& B : Specs)
    {
        FWorldShape S;
        S.Kind = FWorldShape::EKind::Box;
        S.Center = B.Center;
        S.BoxExtent = B.Extent;
        S.Rotation = B.Rotation;
        Out.push_back(MakeStaticBox(S, nullptr));
    }
    return Out;
}

// The Arena's geometry: a walled floor, the raised platform and its ramp.
std::vector<FBoxSpec> ArenaBoxes()
{
    return {Box({0.f, 0.f, -50.f}, {2000.f, 2000.f, 50.f}),
            Box({0.f, 2050.f, 200.f}, {2100.f, 50.f, 200.f}),
            Box({0.f, -2050.f, 200.f}, {2100.f, 50.f, 200.f}),
            Box({2050.f, 0.f, 200.f}, {50.f, 2000.f, 200.f}),
            Box({-2050.f, 0.f, 200.f}, {50.f, 2000.f, 200.f}),
            Box({900.f, 900.f, 60.f}, {300.f, 300.f, 60.f}),
            Box({488.94f, 900.f, 42.11f}, {134.16f, 150.f, 20.f}, {26.565f, 0.f, 0.f})};
}

// 100 m by 100 m: a floor, walls round it, rows of pillars, platforms with ramps, and screens.
std::vector<FBoxSpec> LargeLevelBoxes()
{
    std::vector<FBoxSpec> Boxes{
        Box({0.f, 0.f, -50.f}, {5000.f, 5000.f, 50.f}), Box({0.f, 5050.f, 200.f}, {5100.f, 50.f, 200.f}),
        Box({0.f, -5050.f, 200.f}, {5100.f, 50.f, 200.f}), Box({5050.f, 0.f, 200.f}, {50.f, 5000.f, 200.f}),
        Box({-5050.f, 0.f, 200.f}, {50.f, 5000.f, 200.f})};
    for (int I = 0; I < 8; ++I)
    {
        for (int J = 0; J < 8; ++J)
        {
            const float X = -4000.f + 1100.f * static_cast<float>(I),
                        Y = -4000.f + 1100.f * static_cast<float>(J);
            if ((I + J) % 3 == 0)
            {
                Boxes.push_back(Box({X, Y, 60.f}, {250.f, 250.f, 60.f}));
                Boxes.push_back(Box({X - 250.f - 111.f, Y, 42.f}, {134.f, 120.f, 20.f}, {26.565f, 0.f, 0.f}));
            }
            else if ((I + J) % 3 == 1)
            {
                Boxes.push_back(
                    Box({X, Y, 150.f}, {40.f, 300.f, 150.f}, {0.f, 30.f * static_cast<float>(I), 0.f}));
            }
            else
            {
                Boxes.push_back(Box({X, Y, 200.f}, {60.f, 60.f, 200.f}));
            }
        }
    }
    return Boxes;
}

void BM_NavGridBuild(benchmark::State& State, std::vector<FBoxSpec> (*Level)())
{
    const std::vector<FStaticBox> Boxes = ToStaticBoxes(Level());
    FNavGrid Grid;
    for (auto _ : State)
    {
        Grid.Build(Boxes, FNavGridConfig{});
        benchmark::DoNotOptimize(Grid.NumCells());
    }
    State.counters["cells"] = static_cast<double>(Grid.NumCells());
}
BENCHMARK_CAPTURE(BM_NavGridBuild, Arena, &ArenaBoxes)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NavGridBuild, Level10000m2, &LargeLevelBoxes)->Unit(benchmark::kMillisecond);

// Path queries between spread-out points of the large level, each one made into points.
void BM_NavPathQuery(benchmark::State& State)
{
    const std::vector<FStaticBox> Boxes = ToStaticBoxes(LargeLevelBoxes());
    FNavGrid Grid;
    Grid.Build(Boxes, FNavGridConfig{});
    FNavPathQuery Query;
    std::vector<int> Cells;
    std::vector<FVector> Points;
    uint32 Seed = 1;
    auto Next = [&Seed]
    {
        Seed = Seed * 1664525u + 1013904223u;
        return static_cast<float>(Seed >> 8) / static_cast<float>(1u << 24) * 9000.f - 4500.f;
    };
    size_t Length = 0, Expanded = 0;
    for (auto _ : State)
    {
        const FVector From(Next(), Next(), 0.f), To(Next(), Next(), 0.f);
        bool bPartial = false;
        const int Start = Grid.NearestWalkableCell(From, 300.f);
        if (Grid.FindPath(Start, Grid.CellAt(To.X, To.Y), Query, Cells, bPartial))
        {
            Grid.SmoothPath(From, Cells, Points);
            Length += Cells.size();
            Expanded += Query.GetLastExpanded();
        }
    }
    State.SetItemsProcessed(State.iterations());
    State.counters["cells_per_path"] = static_cast<double>(Length) / static_cast<double>(State.iterations());
    State.counters["cells_searched"] =
        static_cast<double>(Expanded) / static_cast<double>(State.iterations());
}
BENCHMARK(BM_NavPathQuery)->Unit(benchmark::kMicrosecond);

// A crowd chasing a goal that walks round the Arena: per frame, what the AI controllers ask of the
// navigation (the shared flow field, a straight-way check, the look-ahead down the field, the
// avoidance and the crowd's update). Agents then move by their direction alone.
void BM_NavigationCrowd(benchmark::State& State)
{
    const int Count = static_cast<int>(State.range(0));
    UWorld World;
    FActorSpawnParameters Always;
    Always.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    for (const FBoxSpec& B : ArenaBoxes())
    {
        const FVector Extent = B.Extent;
        Always.CustomPreSpawnInitalization = [Extent](AActor* A)
        { static_cast<ABlockingBox*>(A)->BoxExtent = Extent; };
        World.SpawnActor<ABlockingBox>(B.Center, B.Rotation, Always);
    }
    Always.CustomPreSpawnInitalization = nullptr;
    ACharacter* Goal = World.SpawnActor<ACharacter>(FVector(900.f, 900.f, 216.f), {}, Always);
    Goal->GetCharacterMovement()->SetMovementMode(MOVE_None);
    World.BeginPlay();
    FNavigationSystem& Nav = *World.GetNavigationSystem();
    const FNavGrid& Grid = Nav.GetGrid();

    struct FAgent
    {
        FVector At;
        FCrowdAgentHandle Id;
    };
    std::vector<FAgent> Agents;
    for (int I = 0; I < Count; ++I)
    {
        const float A = 0.37f * static_cast<float>(I);
        const float R = 600.f + 1200.f * static_cast<float>(I % 17) / 17.f;
        Agents.push_back({FVector(R * std::cos(A), R * std::sin(A), 0.f), Nav.AddAgent(42.f)});
    }
    float Time = 0.f;
    for (auto _ : State)
    {
        World.Tick(Frame);
        Time += Frame;
        // The goal walks a circle of 8 m at about 5 m/s.
        Goal->SetActorLocation(FVector(800.f * std::cos(0.6f * Time), 800.f * std::sin(0.6f * Time), 96.f));
        const FVector GoalFoot = FNavigationSystem::FootLocation(*Goal);
        for (FAgent& A : Agents)
        {
            // Within striking reach the agent stands (and is passed by the others).
            if (std::hypot(GoalFoot.X - A.At.X, GoalFoot.Y - A.At.Y) < 120.f)
            {
                Nav.UpdateAgent(A.Id, A.At, FVector(), false);
                continue;
            }
            FVector Dir = FVector(GoalFoot.X - A.At.X, GoalFoot.Y - A.At.Y, 0.f).GetSafeNormal();
            if (!Grid.IsStraightWalkable(A.At, GoalFoot))
            {
                int Cell = Nav.CellNear(A.At);
                if (const std::vector<uint32>* Field = Nav.FlowFieldToward(*Goal, Cell))
                {
                    for (int K = 0; K < 4 && Cell != FNavGrid::NoCell; ++K)
                    {
                        const int N = Grid.NextFlowCell(Cell, *Field);
                        if (N == FNavGrid::NoCell)
                        {
                            break;
                        }
                        Cell = N;
                    }
                    if (Cell != FNavGrid::NoCell)
                    {
                        Dir = FVector(Grid.CellPoint(Cell).X - A.At.X, Grid.CellPoint(Cell).Y - A.At.Y, 0.f)
                                  .GetSafeNormal();
                    }
                }
            }
            Dir = Nav.Avoid(A.Id, Dir);
            A.At += Dir * (400.f * Frame);
            Nav.UpdateAgent(A.Id, A.At, Dir * 400.f, true);
        }
    }
    State.SetItemsProcessed(State.iterations());
    State.counters["flow_field_builds"] = static_cast<double>(Nav.FlowFieldBuilds);
}
BENCHMARK(BM_NavigationCrowd)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
} // namespace
