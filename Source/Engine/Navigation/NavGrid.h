// The walkable surface of a level for one size of character: a grid of square cells over the
// floor plan, each holding the height of the uppermost surface there and whether a character can
// stand on it with room for its radius. Cells are joined where a character can walk or step from
// one to the next (up at most the step height), and one way where it can go down a ledge. Built
// from the level's static boxes; an area can be built again when the boxes in it change.
//
// Path queries (A*), straight-line walkability, nearest walkable cells and flow fields toward one
// goal all run on this grid, which they only read: a path search works in the caller's
// FNavPathQuery and a flow field in its FFlowSearch, each kept between calls so that a search
// allocates nothing once it has grown to the grid.
#pragma once
#include "Collision/StaticBox.h"

#include <bit>
#include <limits>
#include <span>
#include <vector>

struct FNavGridConfig
{
    float CellSize = 25.f;
    float AgentRadius = 42.f;
    // The same limits as character movement's.
    float MaxStepHeight = WalkableLimits::DefaultStepHeight;
    float WalkableFloorAngle = WalkableLimits::DefaultFloorAngle;
    // The highest ledge a path goes down.
    float MaxDropHeight = 400.f;
    // Space left around the level's boxes on the floor plan.
    float Margin = 100.f;
};

// The working memory of path searches on a grid: the cost, parent and visit stamp of every cell,
// and the open list. Sized to the grid on its first search.
class FNavPathQuery
{
public:
    // How many cells the last search expanded, for benchmarks.
    uint32 GetLastExpanded() const { return LastExpanded; }

private:
    friend class FNavGrid;
    struct FSearchNode
    {
        uint32 F;
        uint32 H;
        uint32 Order;
        int Cell;
        // Among equal estimates the one nearer the goal first, which keeps A* from widening
        // over open ground; then the order of finding, so that results never depend on the heap.
        bool operator>(const FSearchNode& O) const
        {
            return F != O.F ? F > O.F : (H != O.H ? H > O.H : Order > O.Order);
        }
    };
    std::vector<uint32> Cost;
    std::vector<int> Parent;
    std::vector<uint32> Stamp;
    uint32 CurrentStamp = 0;
    std::vector<FSearchNode> Open;
    uint32 LastExpanded = 0;

    // Readies the memory for a new search over a grid of Cells cells; gives the search's stamp.
    uint32 Begin(size_t Cells);
};

class FNavGrid
{
public:
    static constexpr uint32 Unreached = std::numeric_limits<uint32>::max();
    static constexpr int NoCell = -1;
    // Step costs: one cell straight, one diagonally (about 10 per cell).
    static constexpr uint32 StraightCost = 10;
    static constexpr uint32 DiagonalCost = 14;

    // Builds the whole grid over the boxes' floor plan.
    void Build(std::span<const FStaticBox> Boxes, const FNavGridConfig& Config);
    // Builds the cells within [Min, Max] on the floor plan again (with the radius around them),
    // from the boxes as they are now; the grid keeps its size.
    void RebuildArea(std::span<const FStaticBox> Boxes, const FVector& Min, const FVector& Max);

    bool IsBuilt() const { return Width > 0 && Height > 0; }
    const FNavGridConfig& GetConfig() const { return Config; }
    int GetWidth() const { return Width; }
    int GetHeight() const { return Height; }
    int NumCells() const { return Width * Height; }

    // The cell under (X, Y), or NoCell outside the grid.
    int CellAt(float X, float Y) const;
    // Where a character stands on the cell: its centre at the surface's height.
    FVector CellPoint(int Cell) const;
    bool IsWalkable(int Cell) const { return Cell >= 0 && Cell < NumCells() && IsWalkableAt(Cell); }
    // The region of joined cells (walk and step both ways) the cell belongs to; 0 for none.
    uint32 RegionOf(int Cell) const { return IsWalkable(Cell) ? Region[Cell] : 0u; }
    // The walkable cell nearest to the point on the floor plan within MaxDistance, preferring the
    // surface closest in height; in Region when it is not 0. NoCell when there is none.
    int NearestWalkableCell(const FVector& Point, float MaxDistance, uint32 InRegion = 0) const;

    // Can a character walk in a straight line from A to B (both on walkable cells) without
    // leaving the walkable surface, climbing more than a step or going down a ledge?
    bool IsStraightWalkable(const FVector& A, const FVector& B) const;
    // The same answer worked out the long way, by a walk of every cell the segment crosses, each
    // checked (the short way answers at once where the segment stays inside a flat walkable patch
    // or two, and otherwise checks only the cells where it leaves one).
    bool IsStraightWalkableCellByCell(const FVector& A, const FVector& B) const;

    // A path of cells from Start to Goal (both cells), by A*. When Goal cannot be reached, the
    // path ends at the reachable cell nearest to it and bPartial is set. False when Start is not
    // walkable. OutCells starts at Start. The search works in Query.
    bool FindPath(int Start, int Goal, FNavPathQuery& Query, std::vector<int>& OutCells,
                  bool& bPartial) const;
    // The cells of a path made into points, skipping every cell that a straight walk passes.
    void SmoothPath(const FVector& From, std::span<const int> Cells, std::vector<FVector>& OutPoints) const;

    // A search of every cell's cost to walk to one goal, for many walkers sharing it. It runs
    // outward from the goal in order of cost only as far as asked, and goes on from there when
    // asked for more.
    struct FFlowSearch
    {
        std::vector<uint32> Cost; // Unreached where the search has not (yet) been
        // The cells the search has reached, so that a new search wipes only those.
        std::vector<int> Reached;
        std::vector<std::vector<int>> Buckets;
        uint32 Current = 0; // every cell cheaper than this is settled
        size_t Pending = 0;
        bool IsDone() const { return Pending == 0; }
    };
    void StartFlowField(int Goal, FFlowSearch& Search) const;
    // Runs the search until Cell and every step out of it are settled, or nothing is left.
    void SettleFlowField(int Cell, FFlowSearch& Search) const;
    // The whole field at once.
    void BuildFlowField(int Goal, FFlowSearch& Search) const;
    // The next cell from Cell toward the flow field's goal; NoCell at the goal or where it is not
    // reached.
    int NextFlowCell(int Cell, std::span<const uint32> Cost) const;

    // Steps from a cell: the eight neighbours, and further along the same eight directions for a
    // way down a ledge. Visit(to, cost) for each.
    template <class F> void ForEachStepFrom(int Cell, F&& Visit) const;
    template <class F> void ForEachStepInto(int Cell, F&& Visit) const;

private:
    // The steps of FindPath: the goal a search from Start can reach (the nearest cell of Start's
    // part when Goal is off it, with bPartial set), then the A* search toward it, which gives Goal
    // or, when Goal is not reached, the reached cell nearest to it.
    int ReachableGoal(int Start, int Goal, bool& bPartial) const;
    int SearchToward(int Start, int Goal, FNavPathQuery& Query) const;
    // The walk of every cell a straight segment crosses; across patches, the checks inside each
    // flat patch met on the way are left out (they cannot fail), for the same answer.
    bool WalkCrossedCells(const FVector& A, const FVector& B, bool bAcrossPatches) const;

    void BuildCells(std::span<const FStaticBox> Boxes, int X0, int Y0, int X1, int Y1);
    // For each cell of the rows Y0..Y1, how many cells from it rightward along its row stand at
    // its height, itself included (walkable cells only when bWalkableOnly, 0 for the others):
    // whether a stretch of a row is level is then one test, not one a cell.
    struct FRowRuns
    {
        std::vector<uint16> Runs;
        int Y0 = 0;
    };
    std::vector<uint16> SameTopRuns(int Y0, int Y1, bool bWalkableOnly) const;
    // The last cell from X on along row Y (X - 1 when not even X) whose window stands level
    // with X, in the runs' sense: HalfWidths[|DY|] cells to each side in the row DY away (none
    // where it is negative).
    int LevelTo(const FRowRuns& Runs, int X, int Y, std::span<const int> HalfWidths) const;
    void MarkWalkable(int X0, int Y0, int X1, int Y1);
    // Room for the radius round a standable cell, cell by cell.
    bool HasRoomForRadius(int X, int Y) const;
    // Can a character standing on From walk to To, a cell near it, over the cells between, each
    // stood on and no more than a step above the one before? (Up a ramp, not up a wall.)
    bool IsWalkedUpTo(int From, int To) const;
    void MarkSteps(int X0, int Y0, int X1, int Y1);
    // The steps into each cell, from the steps out of the cells round it.
    void MarkStepsInto();
    void LabelRegions();
    void MeasureFlatReach();
    // A cell's flat reach as stored in its byte, and back: exact near, coarser far.
    static constexpr int ExactFlatReach = 192;
    static constexpr int FlatReachStep = 8;
    static uint8 FlatReachCode(int Reach);
    int FlatReachOf(int Cell) const
    {
        const int Code = FlatReach[static_cast<size_t>(Cell)];
        return Code <= ExactFlatReach ? Code : ExactFlatReach + (Code - ExactFlatReach) * FlatReachStep;
    }
    // Whether there is a step From -> To along direction Dir, Reach cells long (worked out once,
    // when the cells are built, into Steps).
    bool IsStep(int From, int To, int Dir, int Reach) const;
    uint32 StepCost(int From, int Dir, int Reach) const
    {
        return (Steps[static_cast<size_t>(From) * static_cast<size_t>(DropReach) +
                      static_cast<size_t>(Reach - 1)] >>
                    Dir &
                1u)
                   ? (Dir < 4 ? StraightCost : DiagonalCost) * static_cast<uint32>(Reach)
                   : 0u;
    }
    int CellIndex(int X, int Y) const { return Y * Width + X; }
    bool IsStandableAt(int Cell) const { return (Flags[static_cast<size_t>(Cell)] & StandableFlag) != 0; }
    bool IsWalkableAt(int Cell) const { return (Flags[static_cast<size_t>(Cell)] & WalkableFlag) != 0; }
    void SetFlag(int Cell, uint8 Flag, bool bOn)
    {
        uint8& F = Flags[static_cast<size_t>(Cell)];
        F = static_cast<uint8>(bOn ? F | Flag : F & ~Flag);
    }

    FNavGridConfig Config;
    float WalkableFloorZ = WalkableFloorZFromAngle(WalkableLimits::DefaultFloorAngle);
    int Width = 0, Height = 0;
    float OriginX = 0.f, OriginY = 0.f; // the corner of cell 0
    int RadiusCells = 2;
    int DropReach = 3;
    std::vector<float> Top; // uppermost surface, -inf where there is none
    // StandableFlag: the uppermost surface can be stood on; WalkableFlag: standable with room for
    // the radius.
    static constexpr uint8 StandableFlag = 1, WalkableFlag = 2;
    std::vector<uint8> Flags;
    // One bit per direction for each reach 1..DropReach: is there a step that way, that long.
    std::vector<uint8> Steps;
    // The same steps seen from where they arrive: bit Dir of reach R is set for a cell when the cell
    // R cells back along Dir has that step into it.
    std::vector<uint8> StepsInto;
    // For each reach 1..DropReach and direction (eight a reach), how far along the cells a step
    // goes and what it costs: worked out with the grid's width, not at every step.
    struct FStepTarget
    {
        int Offset;
        uint32 Cost;
    };
    std::vector<FStepTarget> StepTargets;
    // How far to each side of a cell the radius reaches, for each row above or below it.
    std::vector<int> RadiusRowWidth;
    std::vector<uint32> Region;
    // For each walkable cell, how many cells round it (in rings of the eight neighbours) are all
    // walkable at its own height (in FlatReachCode's byte, up to 696): a straight walk that stays
    // inside them, or inside its two ends' together, needs no walk of its cells.
    std::vector<uint8> FlatReach;
};

namespace NavGridDetail
{
inline constexpr int DX[8] = {1, -1, 0, 0, 1, 1, -1, -1};
inline constexpr int DY[8] = {0, 0, 1, -1, 1, -1, 1, -1};
} // namespace NavGridDetail

template <class F> void FNavGrid::ForEachStepFrom(int Cell, F&& Visit) const
{
    const uint8* Masks = &Steps[static_cast<size_t>(Cell) * static_cast<size_t>(DropReach)];
    const FStepTarget* Targets = StepTargets.data();
    for (int Reach = 1; Reach <= DropReach; ++Reach, Targets += 8)
    {
        // Masks hold only steps that stay on the grid.
        for (uint32 Mask = Masks[Reach - 1]; Mask != 0; Mask &= Mask - 1)
        {
            const FStepTarget& T = Targets[std::countr_zero(Mask)];
            Visit(Cell + T.Offset, T.Cost);
        }
    }
}

template <class F> void FNavGrid::ForEachStepInto(int Cell, F&& Visit) const
{
    const uint8* Masks = &StepsInto[static_cast<size_t>(Cell) * static_cast<size_t>(DropReach)];
    const FStepTarget* Targets = StepTargets.data();
    for (int Reach = 1; Reach <= DropReach; ++Reach, Targets += 8)
    {
        for (uint32 Mask = Masks[Reach - 1]; Mask != 0; Mask &= Mask - 1)
        {
            const FStepTarget& T = Targets[std::countr_zero(Mask)];
            Visit(Cell - T.Offset, T.Cost);
        }
    }
}
