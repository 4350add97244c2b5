#include "Navigation/NavGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <queue>
#include <tuple>
#include <vector>

namespace
{
FStaticBox Box(const FVector& Center, const FVector& Extent, const FRotator& Rotation = {})
{
    FWorldShape S;
    S.Kind = FWorldShape::EKind::Box;
    S.Center = Center;
    S.BoxExtent = Extent;
    S.Rotation = Rotation;
    return MakeStaticBox(S, nullptr);
}

// A 40 m square floor with its top at Z = 0.
std::vector<FStaticBox> Floor()
{
    return {Box({0.f, 0.f, -50.f}, {2000.f, 2000.f, 50.f})};
}

// A platform 120 high at (0, 0), 600 square, with or without a ramp up its west side.
std::vector<FStaticBox> Platform(bool bRamp)
{
    std::vector<FStaticBox> Boxes = Floor();
    Boxes.push_back(Box({0.f, 0.f, 60.f}, {300.f, 300.f, 60.f}));
    if (bRamp)
    {
        Boxes.push_back(Box({-411.06f, 0.f, 42.11f}, {134.16f, 150.f, 20.f}, {26.565f, 0.f, 0.f}));
    }
    return Boxes;
}

class NavGridTest : public ::testing::Test
{
protected:
    void Build(const std::vector<FStaticBox>& Boxes) { Grid.Build(Boxes, FNavGridConfig{}); }
    FNavPathQuery Query;

    // Finds a path between two points and checks that it is walkable as a whole: from one point to
    // the next a straight walk.
    std::vector<FVector> Path(const FVector& From, const FVector& To, bool& bPartial)
    {
        std::vector<int> Cells;
        std::vector<FVector> Points;
        const int Start = Grid.NearestWalkableCell(From, 100.f);
        EXPECT_TRUE(Grid.FindPath(Start, Grid.CellAt(To.X, To.Y), Query, Cells, bPartial));
        Grid.SmoothPath(Grid.CellPoint(Start), Cells, Points);
        FVector At = Grid.CellPoint(Start);
        for (const FVector& P : Points)
        {
            EXPECT_TRUE(Grid.IsStraightWalkable(At, P))
                << "from " << At.X << "," << At.Y << " to " << P.X << "," << P.Y;
            At = P;
        }
        return Points;
    }

    FNavGrid Grid;
};

TEST_F(NavGridTest, APathGoesRoundAWallOpenAtOneEnd)
{
    std::vector<FStaticBox> Boxes = Floor();
    Boxes.push_back(Box({0.f, -600.f, 150.f}, {25.f, 1400.f, 150.f})); // from Y = -2000 to 800
    Build(Boxes);
    const FVector From(-800.f, 0.f, 0.f), To(800.f, 0.f, 0.f);
    EXPECT_FALSE(Grid.IsStraightWalkable(From, To));
    bool bPartial = true;
    const std::vector<FVector> Points = Path(From, To, bPartial);
    EXPECT_FALSE(bPartial);
    ASSERT_FALSE(Points.empty());
    EXPECT_NEAR(Points.back().X, To.X, Grid.GetConfig().CellSize);
    EXPECT_NEAR(Points.back().Y, To.Y, Grid.GetConfig().CellSize);
    // Round the open end, keeping the radius from the wall's end.
    float MostY = -1e9f;
    for (const FVector& P : Points)
    {
        MostY = std::max(MostY, P.Y);
    }
    EXPECT_GT(MostY, 800.f + Grid.GetConfig().AgentRadius - 1.f);
    EXPECT_LT(MostY, 800.f + 200.f) << "no needless detour";
}

TEST_F(NavGridTest, AGoalOffTheWalkableSurfaceGivesTheNearestReachablePlace)
{
    struct FCase
    {
        const char* What;
        std::vector<FStaticBox> Boxes;
        FVector Goal;
        bool bPartial;
        float EndZ;           // the height the path ends at
        float EndFromGoalMax; // how far on the floor plan the end lies from the goal
    };
    std::vector<FStaticBox> Wall = Floor();
    Wall.push_back(Box({500.f, 0.f, 150.f}, {100.f, 1000.f, 150.f})); // X 400 to 600
    const FCase Cases[] = {
        // Inside a wall: beside the wall, on the near side, just clear of it.
        {"a goal inside a wall", Wall, {450.f, 200.f, 0.f}, true, 0.f, 50.f + 42.f + 25.f},
        // On a platform with no way up: on the floor at its foot.
        {"a platform with no way up", Platform(false), {0.f, 0.f, 120.f}, true, 0.f, 300.f + 42.f + 50.f},
        // With a ramp: on top.
        {"a platform with a ramp", Platform(true), {0.f, 0.f, 120.f}, false, 120.f, 25.f},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        Build(Case.Boxes);
        bool bPartial = !Case.bPartial;
        const std::vector<FVector> Points = Path({-1200.f, 200.f, 0.f}, Case.Goal, bPartial);
        EXPECT_EQ(bPartial, Case.bPartial);
        ASSERT_FALSE(Points.empty());
        const FVector End = Points.back();
        EXPECT_NEAR(End.Z, Case.EndZ, 1.f);
        EXPECT_LE(std::hypot(End.X - Case.Goal.X, End.Y - Case.Goal.Y), Case.EndFromGoalMax);
        EXPECT_TRUE(Grid.IsWalkable(Grid.CellAt(End.X, End.Y)));
    }
}

TEST_F(NavGridTest, StepsRampsAndLedgesJoinCellsTheWayACharacterMoves)
{
    // West to east: a 40 cm step, a 60 cm step, then a 60 cm drop back to the floor.
    std::vector<FStaticBox> Boxes = Floor();
    Boxes.push_back(Box({0.f, 0.f, 20.f}, {300.f, 1000.f, 20.f}));   // top 40, X -300 to 300
    Boxes.push_back(Box({400.f, 0.f, 50.f}, {100.f, 1000.f, 50.f})); // top 100, X 300 to 500
    Build(Boxes);
    const FVector Floor0(-600.f, 0.f, 0.f), Step40(0.f, 0.f, 40.f), Step100(400.f, 0.f, 100.f),
        East(800.f, 0.f, 0.f);
    EXPECT_TRUE(Grid.IsStraightWalkable(Floor0, Step40)) << "up a 40 cm step";
    EXPECT_FALSE(Grid.IsStraightWalkable(Step40, Step100)) << "not up a 60 cm step";
    EXPECT_FALSE(Grid.IsStraightWalkable(Step100, East)) << "a straight walk never drops";

    // Down the ledge is a way, up it is not: a flow field toward the east floor reaches the top.
    FNavGrid::FFlowSearch Toward;
    Grid.BuildFlowField(Grid.CellAt(East.X, East.Y), Toward);
    const int Top = Grid.CellAt(Step100.X, Step100.Y);
    ASSERT_NE(Toward.Cost[static_cast<size_t>(Top)], FNavGrid::Unreached);
    // Following it from the top: every step lowers the cost and it ends on the goal's cell.
    int Cell = Top, Steps = 0;
    while (Toward.Cost[static_cast<size_t>(Cell)] != 0 && Steps < 1000)
    {
        const int Next = Grid.NextFlowCell(Cell, Toward.Cost);
        ASSERT_NE(Next, FNavGrid::NoCell);
        EXPECT_LT(Toward.Cost[static_cast<size_t>(Next)], Toward.Cost[static_cast<size_t>(Cell)]);
        Cell = Next;
        ++Steps;
    }
    EXPECT_EQ(Cell, Grid.CellAt(East.X, East.Y));
    // Toward the top, the east floor is reached only by the long way round: there is none here.
    FNavGrid::FFlowSearch Up;
    Grid.BuildFlowField(Top, Up);
    EXPECT_EQ(Up.Cost[static_cast<size_t>(Grid.CellAt(East.X, East.Y))], FNavGrid::Unreached);
    EXPECT_EQ(Up.Cost[static_cast<size_t>(Grid.CellAt(Floor0.X, Floor0.Y))], FNavGrid::Unreached);
}

// Random segments from within Half of the centre, up to MaxLength long (half of them short): the
// straight-walk answer from the table of flat patches must agree with the walk of every crossed
// cell. How many of them walk.
int CompareShortcutWithCellWalk(const FNavGrid& Grid, float Half, float MaxLength, int Count)
{
    uint32 State = 12345;
    const auto Next = [&State](float Lo, float Hi)
    {
        State = State * 1664525u + 1013904223u;
        return Lo + (Hi - Lo) * static_cast<float>(State >> 8) / static_cast<float>(1u << 24);
    };
    int Walkable = 0;
    for (int I = 0; I < Count; ++I)
    {
        const FVector A(Next(-Half, Half), Next(-Half, Half), 0.f);
        const float Length = I % 2 ? Next(0.f, 300.f) : Next(0.f, MaxLength);
        const float Angle = Next(0.f, 6.2831853f);
        const FVector B(A.X + Length * std::cos(Angle), A.Y + Length * std::sin(Angle), 0.f);
        const bool bWalk = Grid.IsStraightWalkableCellByCell(A, B);
        EXPECT_EQ(Grid.IsStraightWalkable(A, B), bWalk)
            << "from " << A.X << "," << A.Y << " to " << B.X << "," << B.Y;
        if (Grid.IsStraightWalkable(A, B) != bWalk)
        {
            break;
        }
        Walkable += bWalk ? 1 : 0;
    }
    return Walkable;
}

// The straight-walk answer from the table of flat patches agrees with the walk of every crossed
// cell: near walls, on and off a platform, up and down its ramp and across the open floor.
TEST_F(NavGridTest, StraightWalkabilityFromFlatPatchesAgreesWithTheCellWalk)
{
    std::vector<FStaticBox> Boxes = Platform(true);
    Boxes.push_back(Box({-1000.f, 800.f, 100.f}, {500.f, 25.f, 100.f}));
    Boxes.push_back(Box({900.f, -900.f, 20.f}, {150.f, 150.f, 20.f}));
    Build(Boxes);
    const int Walkable = CompareShortcutWithCellWalk(Grid, 2100.f, 4000.f, 20000);
    EXPECT_GT(Walkable, 2000) << "the segments should walk often enough to show the shortcut";
    EXPECT_LT(Walkable, 18000) << "and be blocked often enough to show its limits";

    // A wall put up on open floor later: the patches round it are measured again.
    const FVector West(-1200.f, -1000.f, 0.f), East(-200.f, -1000.f, 0.f);
    ASSERT_TRUE(Grid.IsStraightWalkable(West, East));
    Boxes.push_back(Box({-700.f, -1000.f, 100.f}, {25.f, 400.f, 100.f}));
    Grid.RebuildArea(Boxes, {-725.f, -1400.f, 0.f}, {-675.f, -600.f, 200.f});
    EXPECT_FALSE(Grid.IsStraightWalkable(West, East)) << "the new wall bars the way";
}

// On a floor so wide that flat patches reach further than a cell's byte counts exactly (200 m
// across, a pillar 70 m east of the centre and a low slab), the patches still answer only for
// segments the cell walk passes: the long ones to the far side, and those that end just behind
// the pillar, a little further than the patch round the centre reaches.
TEST_F(NavGridTest, StraightWalkabilityAgreesWithTheCellWalkOnAWideFloor)
{
    Build({Box({0.f, 0.f, -50.f}, {10000.f, 10000.f, 50.f}), Box({7000.f, 0.f, 150.f}, {100.f, 100.f, 150.f}),
           Box({-8000.f, -8000.f, 10.f}, {600.f, 300.f, 10.f})});
    const int Walkable = CompareShortcutWithCellWalk(Grid, 9900.f, 20000.f, 4000);
    EXPECT_GT(Walkable, 2000);
    EXPECT_LT(Walkable, 3990);
    EXPECT_TRUE(Grid.IsStraightWalkable({-9500.f, 6000.f, 0.f}, {9500.f, 6000.f, 0.f})) << "wall to wall";
    for (const float FromX : {-200.f, 0.f, 300.f})
    {
        EXPECT_TRUE(Grid.IsStraightWalkable({FromX, 0.f, 0.f}, {6700.f, 0.f, 0.f})) << "up to the pillar";
        EXPECT_FALSE(Grid.IsStraightWalkable({FromX, 0.f, 0.f}, {7300.f, 10.f, 0.f})) << "through it";
    }
}

// The steps into a cell that flow fields settle over are exactly the steps out of the cells round
// it, on a level with a platform, its ramp and ledges, and again after part of it is built anew.
TEST_F(NavGridTest, StepsIntoACellAreTheStepsOutOfItsNeighbours)
{
    std::vector<FStaticBox> Boxes = Platform(true);
    Build(Boxes);
    const auto Check = [this](const char* When)
    {
        std::vector<std::vector<std::pair<int, uint32>>> FromOut(static_cast<size_t>(Grid.NumCells()));
        for (int C = 0; C < Grid.NumCells(); ++C)
        {
            Grid.ForEachStepFrom(C,
                                 [&](int To, uint32 Cost) {
                                     FromOut[static_cast<size_t>(To)].push_back({C, Cost});
                                 });
        }
        size_t Steps = 0;
        for (int C = 0; C < Grid.NumCells(); ++C)
        {
            std::vector<std::pair<int, uint32>> Into;
            Grid.ForEachStepInto(C, [&](int From, uint32 Cost) { Into.push_back({From, Cost}); });
            std::sort(Into.begin(), Into.end());
            ASSERT_EQ(Into, FromOut[static_cast<size_t>(C)]) << When << ": cell " << C;
            Steps += Into.size();
        }
        EXPECT_GT(Steps, static_cast<size_t>(Grid.NumCells())) << When;
    };
    Check("built");
    Boxes.push_back(Box({-1000.f, -1000.f, 150.f}, {200.f, 200.f, 150.f}));
    Grid.RebuildArea(Boxes, {-1200.f, -1200.f, 0.f}, {-800.f, -800.f, 300.f});
    Check("rebuilt");
}

// The nearest walkable cell is looked for ring by ring round the point's cell, one ring past the
// first found, and the search walks only each ring's own cells. It must find what a scan of every
// cell in the same order finds (rings outward, then row, then column): the same cell, ties too,
// on the floor, off the platform's edge, above it in the air, within a region or any.
TEST_F(NavGridTest, TheNearestWalkableCellIsTheOneAScanOfTheRingsFinds)
{
    std::vector<FStaticBox> Boxes = Platform(true);
    Boxes.push_back(Box({-900.f, 400.f, 150.f}, {25.f, 800.f, 150.f}));
    Build(Boxes);
    const int W = Grid.GetWidth(), H = Grid.GetHeight();
    const float Cs = Grid.GetConfig().CellSize;
    const uint32 PlatformRegion = Grid.RegionOf(Grid.CellAt(0.f, 0.f));
    const auto Scan = [&](const FVector& Point, float MaxDistance, uint32 InRegion)
    {
        const int Center = Grid.CellAt(Point.X, Point.Y);
        const int CX = Center % W, CY = Center / W;
        const int MaxRing = std::min(std::max(W, H), static_cast<int>(std::ceil(MaxDistance / Cs)) + 1);
        std::vector<std::tuple<int, int, int>> Order; // ring, row, column
        for (int C = 0; C < W * H; ++C)
        {
            const int Ring = std::max(std::abs(C % W - CX), std::abs(C / W - CY));
            if (Ring <= MaxRing)
            {
                Order.emplace_back(Ring, C / W, C % W);
            }
        }
        std::sort(Order.begin(), Order.end());
        int Best = FNavGrid::NoCell, FoundRing = -1;
        float BestScore = 0.f;
        for (const auto& [Ring, Y, X] : Order)
        {
            const int C = Y * W + X;
            if ((FoundRing >= 0 && Ring > FoundRing + 1) || !Grid.IsWalkable(C) ||
                (InRegion != 0 && Grid.RegionOf(C) != InRegion))
            {
                continue;
            }
            const FVector P = Grid.CellPoint(C);
            const float Plan = (P.X - Point.X) * (P.X - Point.X) + (P.Y - Point.Y) * (P.Y - Point.Y);
            const float Score = Plan + (P.Z - Point.Z) * (P.Z - Point.Z);
            if (Plan <= (MaxDistance + Cs) * (MaxDistance + Cs) &&
                (Best == FNavGrid::NoCell || Score < BestScore))
            {
                Best = C;
                BestScore = Score;
                FoundRing = FoundRing < 0 ? Ring : FoundRing;
            }
        }
        return Best;
    };
    uint32 State = 777;
    const auto Next = [&State](float Lo, float Hi)
    {
        State = State * 1664525u + 1013904223u;
        return Lo + (Hi - Lo) * static_cast<float>(State >> 8) / static_cast<float>(1u << 24);
    };
    int Found = 0;
    for (int I = 0; I < 300; ++I)
    {
        // Near the platform, the ramp and the wall most of the time, anywhere on the floor else.
        const float Reach = I % 3 ? 700.f : 1900.f;
        const FVector Point(Next(-Reach, Reach), Next(-Reach, Reach), Next(-50.f, 400.f));
        const float MaxDistance = Next(0.f, 400.f);
        const uint32 InRegion = I % 4 == 0 ? PlatformRegion : 0u;
        const int Expected = Scan(Point, MaxDistance, InRegion);
        ASSERT_EQ(Grid.NearestWalkableCell(Point, MaxDistance, InRegion), Expected)
            << "at " << Point.X << "," << Point.Y << "," << Point.Z << " within " << MaxDistance
            << (InRegion ? " on the platform" : "");
        Found += Expected != FNavGrid::NoCell ? 1 : 0;
    }
    EXPECT_GT(Found, 200) << "most points have a walkable cell near";
}

// The flow field's settling takes a short way over open floor (every neighbour steps in, nothing
// further off), and a new search wipes only the cells the last one reached. Every cell's cost must
// still be the one a plain search over the steps out of each cell gives, on the floor, at the
// walls, up the ramp and down the platform's ledges.
TEST_F(NavGridTest, AFlowFieldCostsWhatAPlainSearchOfTheStepsGives)
{
    std::vector<FStaticBox> Boxes = Platform(true);
    Boxes.push_back(Box({-900.f, 400.f, 150.f}, {25.f, 800.f, 150.f}));
    Build(Boxes);
    const int N = Grid.NumCells();
    // Every step turned round: for each cell, where a step into it comes from and what it costs.
    std::vector<std::vector<std::pair<int, uint32>>> Into(static_cast<size_t>(N));
    bool bDrops = false;
    for (int C = 0; C < N; ++C)
    {
        Grid.ForEachStepFrom(C,
                             [&](int To, uint32 Cost)
                             {
                                 Into[static_cast<size_t>(To)].push_back({C, Cost});
                                 bDrops = bDrops || Cost > FNavGrid::DiagonalCost;
                             });
    }
    ASSERT_TRUE(bDrops) << "the platform's ledges give steps longer than a cell";
    FNavGrid::FFlowSearch Field;
    for (const FVector& At :
         {FVector(0.f, 0.f, 120.f), FVector(-1500.f, 600.f, 0.f), FVector(450.f, 0.f, 0.f)})
    {
        SCOPED_TRACE(testing::Message() << "goal at " << At.X << "," << At.Y);
        const int Goal = Grid.CellAt(At.X, At.Y);
        std::vector<uint32> Plain(static_cast<size_t>(N), FNavGrid::Unreached);
        std::priority_queue<std::pair<uint32, int>, std::vector<std::pair<uint32, int>>, std::greater<>> Open;
        Plain[static_cast<size_t>(Goal)] = 0;
        Open.push({0u, Goal});
        while (!Open.empty())
        {
            const auto [Cost, Cur] = Open.top();
            Open.pop();
            if (Cost != Plain[static_cast<size_t>(Cur)])
            {
                continue;
            }
            for (const auto& [From, Step] : Into[static_cast<size_t>(Cur)])
            {
                if (Cost + Step < Plain[static_cast<size_t>(From)])
                {
                    Plain[static_cast<size_t>(From)] = Cost + Step;
                    Open.push({Cost + Step, From});
                }
            }
        }
        // Over what an earlier search, cut short, left in the same memory.
        Grid.StartFlowField(Grid.CellAt(-At.X, -At.Y), Field);
        Grid.SettleFlowField(Grid.CellAt(0.f, -1500.f), Field);
        Grid.BuildFlowField(Goal, Field);
        int Wrong = 0, First = FNavGrid::NoCell;
        for (int C = 0; C < N; ++C)
        {
            if (Field.Cost[static_cast<size_t>(C)] != Plain[static_cast<size_t>(C)] && Wrong++ == 0)
            {
                First = C;
            }
        }
        EXPECT_EQ(Wrong, 0) << "cells whose flow-field cost is not the cheapest way's, the first " << First;
    }
}

TEST_F(NavGridTest, AFlowFieldSearchedOnlyAsFarAsAskedAgreesWithTheWholeOne)
{
    std::vector<FStaticBox> Boxes = Platform(true);
    Boxes.push_back(Box({-900.f, 400.f, 150.f}, {25.f, 800.f, 150.f}));
    Build(Boxes);
    const int Goal = Grid.CellAt(0.f, 0.f);
    FNavGrid::FFlowSearch Whole, Lazy;
    Grid.BuildFlowField(Goal, Whole);
    Grid.StartFlowField(Goal, Lazy);
    for (const FVector& At :
         {FVector(-500.f, 0.f, 0.f), FVector(-1500.f, 600.f, 0.f), FVector(1500.f, -1500.f, 0.f)})
    {
        const int Cell = Grid.CellAt(At.X, At.Y);
        Grid.SettleFlowField(Cell, Lazy);
        EXPECT_EQ(Lazy.Cost[static_cast<size_t>(Cell)], Whole.Cost[static_cast<size_t>(Cell)]);
        EXPECT_EQ(Grid.NextFlowCell(Cell, Lazy.Cost), Grid.NextFlowCell(Cell, Whole.Cost));
    }
    EXPECT_FALSE(Lazy.IsDone()) << "the near cells did not need the whole field";
}
} // namespace

// Found by fuzzing: a box blown up to any size (a hostile extent) reaches the grid as bounds far
// beyond an int's range of cells. Building and rebuilding round it must name only real cells.
TEST_F(NavGridTest, BoxesOfAnySizeNameOnlyTheGridsOwnCells)
{
    Build(Floor());
    ASSERT_TRUE(Grid.IsBuilt());
    const int Middle = Grid.CellAt(0.f, 0.f);
    ASSERT_NE(Middle, FNavGrid::NoCell);
    const float Huge = 3.5e25f;
    std::vector<FStaticBox> Boxes = Floor();
    Boxes.push_back(Box({0.f, 0.f, 100.f}, {Huge, Huge, 10.f}));
    Grid.RebuildArea(Boxes, FVector(-Huge, -Huge, 0.f), FVector(Huge, Huge, 200.f));
    EXPECT_TRUE(Grid.IsBuilt());
    EXPECT_NE(Grid.CellAt(0.f, 0.f), FNavGrid::NoCell);

    // Bounds whose span is beyond a float: nothing to cover, and no grid made of it.
    Boxes.push_back(Box({0.f, 0.f, 0.f}, {3e38f, 3e38f, 10.f}));
    FNavGrid Wide;
    Wide.Build(Boxes, FNavGridConfig{});
    EXPECT_FALSE(Wide.IsBuilt());
}

namespace
{
// What a path of cells costs, counted the way the grid says it counts: about 10 a cell straight,
// 14 diagonally, a drop by the cells it spans.
uint32 PathCost(const FNavGrid& Grid, const std::vector<int>& Cells)
{
    uint32 Cost = 0;
    for (size_t I = 1; I < Cells.size(); ++I)
    {
        const int DX = std::abs(Cells[I] % Grid.GetWidth() - Cells[I - 1] % Grid.GetWidth());
        const int DY = std::abs(Cells[I] / Grid.GetWidth() - Cells[I - 1] / Grid.GetWidth());
        Cost += static_cast<uint32>((DX != 0 && DY != 0 ? 14 : 10) * std::max(DX, DY));
    }
    return Cost;
}
} // namespace

// Every step of a flow field and of a path costs its length: 10 a cell straight, 14 a cell
// diagonally, whichever way it goes.
TEST_F(NavGridTest, StepsCostTheirLengthStraightAndDiagonally)
{
    Build(Floor());
    const int Goal = Grid.CellAt(0.f, 0.f);
    // Out of a cell and into it: the eight neighbours, each at its own cost.
    const int W = Grid.GetWidth();
    const std::map<int, uint32> Neighbours = {{1, 10},     {-1, 10},    {W, 10},      {-W, 10},
                                              {W + 1, 14}, {W - 1, 14}, {-W + 1, 14}, {-W - 1, 14}};
    std::map<int, uint32> Out, In;
    Grid.ForEachStepFrom(Goal, [&](int To, uint32 Cost) { Out[To - Goal] = Cost; });
    Grid.ForEachStepInto(Goal, [&](int From, uint32 Cost) { In[From - Goal] = Cost; });
    EXPECT_EQ(Out, Neighbours) << "the steps out of a cell";
    EXPECT_EQ(In, Neighbours) << "the steps into a cell";

    FNavGrid::FFlowSearch Field;
    Grid.BuildFlowField(Goal, Field);
    const float Cs = Grid.GetConfig().CellSize;
    struct FCase
    {
        int DX, DY;
        uint32 Cost;
    };
    for (const FCase& C : {FCase{5, 0, 50}, FCase{0, -5, 50}, FCase{-5, 5, 70}, FCase{5, -5, 70},
                           FCase{5, 2, 58}, FCase{-2, -5, 58}})
    {
        SCOPED_TRACE(testing::Message() << C.DX << " cells across, " << C.DY << " up");
        const int From = Grid.CellAt(static_cast<float>(C.DX) * Cs, static_cast<float>(C.DY) * Cs);
        EXPECT_EQ(Field.Cost[static_cast<size_t>(From)], C.Cost) << "the flow field's cost";
        std::vector<int> Cells;
        bool bPartial = true;
        ASSERT_TRUE(Grid.FindPath(From, Goal, Query, Cells, bPartial));
        EXPECT_FALSE(bPartial);
        EXPECT_EQ(PathCost(Grid, Cells), C.Cost) << "the path's cost";
    }
}

// A* finds the cheapest way (as cheap as the flow field, an exhaustive search, says), round walls
// and up a ramp, and over open ground it looks at little more than the cells it walks.
TEST_F(NavGridTest, PathsAreTheCheapestWayAndSearchOnlyTowardTheGoal)
{
    std::vector<FStaticBox> Boxes = Platform(true);
    Boxes.push_back(Box({-900.f, 400.f, 150.f}, {25.f, 800.f, 150.f}));
    Boxes.push_back(Box({800.f, -900.f, 150.f}, {700.f, 25.f, 150.f}));
    Build(Boxes);
    const FVector Goals[] = {{0.f, 0.f, 120.f}, {-1500.f, 600.f, 0.f}, {1200.f, -1500.f, 0.f}};
    // Starts all over the floor, on every side of the walls and the platform.
    std::vector<FVector> Starts;
    for (float X = -1800.f; X <= 1800.f; X += 600.f)
    {
        for (float Y = -1800.f; Y <= 1800.f; Y += 600.f)
        {
            Starts.push_back({X + 37.f, Y - 23.f, 0.f});
        }
    }
    for (const FVector& G : Goals)
    {
        const int Goal = Grid.CellAt(G.X, G.Y);
        FNavGrid::FFlowSearch Field;
        Grid.BuildFlowField(Goal, Field);
        for (const FVector& S : Starts)
        {
            SCOPED_TRACE(testing::Message() << "from " << S.X << "," << S.Y << " to " << G.X << "," << G.Y);
            const int Start = Grid.CellAt(S.X, S.Y);
            if (!Grid.IsWalkable(Start) || Grid.RegionOf(Start) != Grid.RegionOf(Goal))
            {
                continue;
            }
            std::vector<int> Cells;
            bool bPartial = true;
            ASSERT_TRUE(Grid.FindPath(Start, Goal, Query, Cells, bPartial));
            EXPECT_FALSE(bPartial);
            EXPECT_EQ(Cells.back(), Goal);
            EXPECT_EQ(PathCost(Grid, Cells), Field.Cost[static_cast<size_t>(Start)])
                << "not the cheapest way";
        }
    }

    // 40 cells straight over open floor: the search stays on the line.
    const int From = Grid.CellAt(-1500.f, -1500.f), To = Grid.CellAt(-500.f, -1500.f);
    std::vector<int> Cells;
    bool bPartial = true;
    ASSERT_TRUE(Grid.FindPath(From, To, Query, Cells, bPartial));
    EXPECT_EQ(Cells.size(), 41u);
    EXPECT_LE(Query.GetLastExpanded(), 2u * Cells.size()) << "the search spread away from the goal";
}

// The cell under a point is the one whose square holds it, its borders included on the low side,
// and a point off the grid has none.
TEST_F(NavGridTest, CellAtNamesTheCellUnderAPointAndNoneOffTheGrid)
{
    Build(Floor());
    const float Cs = Grid.GetConfig().CellSize;
    const FVector First = Grid.CellPoint(0);
    const float X0 = First.X - 0.5f * Cs, Y0 = First.Y - 0.5f * Cs; // the grid's corner
    const float X1 = X0 + static_cast<float>(Grid.GetWidth()) * Cs,
                Y1 = Y0 + static_cast<float>(Grid.GetHeight()) * Cs;
    for (const FVector& P : {FVector(0.f, 0.f, 0.f), FVector(-1234.5f, 987.6f, 0.f), FVector(X0, Y0, 0.f),
                             FVector(X1 - 0.5f, Y1 - 0.5f, 0.f), FVector(X0 + Cs, Y0 + 2.f * Cs, 0.f),
                             FVector(-0.01f, -0.01f, 0.f)})
    {
        SCOPED_TRACE(testing::Message() << P.X << "," << P.Y);
        const int Cell = Grid.CellAt(P.X, P.Y);
        ASSERT_NE(Cell, FNavGrid::NoCell);
        const FVector Centre = Grid.CellPoint(Cell);
        // The square [centre - Cs/2, centre + Cs/2) holds the point.
        EXPECT_LE(Centre.X - 0.5f * Cs, P.X);
        EXPECT_GT(Centre.X + 0.5f * Cs, P.X);
        EXPECT_LE(Centre.Y - 0.5f * Cs, P.Y);
        EXPECT_GT(Centre.Y + 0.5f * Cs, P.Y);
    }
    EXPECT_EQ(Grid.CellAt(X0, Y0), 0);
    EXPECT_EQ(Grid.CellAt(X0 + Cs, Y0), 1);
    EXPECT_EQ(Grid.CellAt(X0, Y0 + Cs), Grid.GetWidth());
    for (const FVector& Off :
         {FVector(X0 - 0.01f, 0.f, 0.f), FVector(0.f, Y0 - 0.01f, 0.f), FVector(X1, 0.f, 0.f),
          FVector(0.f, Y1, 0.f), FVector(std::nanf(""), 0.f, 0.f)})
    {
        EXPECT_EQ(Grid.CellAt(Off.X, Off.Y), FNavGrid::NoCell) << Off.X << "," << Off.Y;
    }
}

// A smoothed path skips every cell a straight walk passes, but over a long straight run it still
// puts down a point every 24 cells (6 m), so that it looks only so far ahead.
TEST_F(NavGridTest, SmoothedPathsSkipCellsButPlaceAPointEverySixMetres)
{
    Build(Floor());
    const float Cs = Grid.GetConfig().CellSize;
    const int From = Grid.CellAt(-1500.f, 0.f), To = Grid.CellAt(1500.f, 0.f); // 120 cells apart
    std::vector<int> Cells;
    bool bPartial = true;
    ASSERT_TRUE(Grid.FindPath(From, To, Query, Cells, bPartial));
    std::vector<FVector> Points;
    Grid.SmoothPath(Grid.CellPoint(From), Cells, Points);
    ASSERT_EQ(Points.size(), 5u) << "120 cells in legs of 24";
    FVector At = Grid.CellPoint(From);
    for (const FVector& P : Points)
    {
        EXPECT_NEAR(P.X - At.X, 24.f * Cs, 0.01f);
        EXPECT_NEAR(P.Y, At.Y, 0.01f);
        At = P;
    }
    EXPECT_EQ(Grid.CellAt(Points.back().X, Points.back().Y), To);
}

// A box turned about two axes so that every face is steeper than the walkable angle gives the grid
// nothing to stand on; the same box turned about one axis only is a ramp.
TEST_F(NavGridTest, ABoxTurnedAboutTwoAxesWithEveryFaceSteeperThanTheLimitHasNoWalkableCell)
{
    for (const auto& [Rotation, bWalkable] :
         {std::pair{FRotator(40.f, 0.f, 40.f), false}, {FRotator(40.f, 0.f, 0.f), true}})
    {
        SCOPED_TRACE(testing::Message() << "pitch " << Rotation.Pitch << ", roll " << Rotation.Roll);
        std::vector<FStaticBox> Boxes = Floor();
        Boxes.push_back(Box({0.f, 0.f, 300.f}, {250.f, 250.f, 250.f}, Rotation));
        Build(Boxes);
        const FStaticBox& Turned = Boxes.back();
        int Walkable = 0;
        for (int C = 0; C < Grid.NumCells(); ++C)
        {
            const FVector P = Grid.CellPoint(C);
            if (Grid.IsWalkable(C) && P.X >= Turned.BoundsMin.X && P.X <= Turned.BoundsMax.X &&
                P.Y >= Turned.BoundsMin.Y && P.Y <= Turned.BoundsMax.Y && P.Z > 1.f)
            {
                ++Walkable;
            }
        }
        EXPECT_EQ(Walkable > 0, bWalkable) << Walkable << " walkable cells on the box";
        EXPECT_TRUE(Grid.IsWalkable(Grid.CellAt(1500.f, 1500.f))) << "the floor away from it";
    }
}

// Level ground is told walkable a stretch of a row at a time; a lone pillar (one cell wide, far
// above a step) must still cost exactly the cells whose radius reaches it, the same on every side
// of it, wherever it stands along the row.
TEST_F(NavGridTest, APillarLeavesTheSameUnwalkableRingOnEverySide)
{
    // Cell centres: the grid starts 100 cm outside the floor, in cells of 25 cm.
    for (const float PillarX : {12.5f, 312.5f, -1812.5f, 1812.5f})
    {
        std::vector<FStaticBox> Boxes = Floor();
        Boxes.push_back(Box({PillarX, 12.5f, 100.f}, {10.f, 10.f, 100.f}));
        Build(Boxes);
        const int Pillar = Grid.CellAt(PillarX, 12.5f);
        ASSERT_NE(Pillar, FNavGrid::NoCell);
        const int PX = Pillar % Grid.GetWidth(), PY = Pillar / Grid.GetWidth();
        const auto Blocked = [&](int DX, int DY)
        {
            const int X = PX + DX, Y = PY + DY;
            if (X < 0 || Y < 0 || X >= Grid.GetWidth() || Y >= Grid.GetHeight())
            {
                return std::optional<bool>();
            }
            return std::optional<bool>(!Grid.IsWalkable(Y * Grid.GetWidth() + X));
        };
        int Ring = 0;
        for (int DY = -6; DY <= 6; ++DY)
        {
            for (int DX = -6; DX <= 6; ++DX)
            {
                const auto Here = Blocked(DX, DY), Mirror = Blocked(-DX, -DY), Turned = Blocked(DY, DX);
                if (Here && Mirror && *Here != *Mirror)
                {
                    ADD_FAILURE() << "pillar at " << PillarX << ": cell " << DX << "," << DY
                                  << " and its mirror differ";
                }
                if (Here && Turned && *Here != *Turned)
                {
                    ADD_FAILURE() << "pillar at " << PillarX << ": cell " << DX << "," << DY
                                  << " and the cell turned a quarter about the pillar differ";
                }
                Ring +=
                    Here.value_or(false) && (DX != 0 || DY != 0) && std::abs(DX) <= 2 && std::abs(DY) <= 2;
            }
        }
        EXPECT_GT(Ring, 0) << "the pillar at " << PillarX << " blocks the cells within the radius";
        EXPECT_FALSE(*Blocked(5, 0)) << "a cell beyond the radius stays walkable";
    }
}
