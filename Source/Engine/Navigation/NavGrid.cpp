#include "Navigation/NavGrid.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
constexpr float NoSurface = -std::numeric_limits<float>::infinity();
// How many cells ahead a path's smoothing looks.
constexpr size_t SmoothLookAhead = 24;
// The largest grid side: a level bigger than this many cells a side is covered at a coarser size.
constexpr int MaxSide = 4096;

// The column (or row) of cells a coordinate falls in, held to [-1, Count] before it becomes an int,
// so that a box of any size names cells without an out-of-range conversion. A coordinate that is
// not a number reads as -1, before every cell.
int CellCoord(float V, float Origin, float CellSize, int Count)
{
    const float C = std::floor((V - Origin) / CellSize);
    if (!(C >= -1.f))
    {
        return -1;
    }
    return static_cast<int>(std::min(C, static_cast<float>(Count)));
}

uint32 Octile(int DX, int DY)
{
    const uint32 AX = static_cast<uint32>(std::abs(DX)), AY = static_cast<uint32>(std::abs(DY));
    const uint32 Lo = std::min(AX, AY), Hi = std::max(AX, AY);
    return FNavGrid::DiagonalCost * Lo + FNavGrid::StraightCost * (Hi - Lo);
}

// Every one of the eight directions.
constexpr uint8 AllDirections = 0xFF;

// A mask of the eight directions with each turned to its opposite: 0 <-> 1 and 2 <-> 3 (along the
// axes), 4 <-> 7 and 5 <-> 6 (the diagonals).
constexpr uint32 OppositeDirections(uint32 Mask)
{
    return ((Mask & 0x05u) << 1) | ((Mask >> 1) & 0x05u) | ((Mask & 0x10u) << 3) | ((Mask >> 3) & 0x10u) |
           ((Mask & 0x20u) << 1) | ((Mask >> 1) & 0x20u);
}

constexpr bool TurnsEachDirectionToItsOpposite()
{
    for (int Dir = 0; Dir < 8; ++Dir)
    {
        const int Back = [Dir]
        {
            for (int D = 0; D < 8; ++D)
            {
                if (NavGridDetail::DX[D] == -NavGridDetail::DX[Dir] &&
                    NavGridDetail::DY[D] == -NavGridDetail::DY[Dir])
                {
                    return D;
                }
            }
            return -1;
        }();
        if (Back < 0 || OppositeDirections(1u << Dir) != 1u << Back)
        {
            return false;
        }
    }
    return true;
}
static_assert(TurnsEachDirectionToItsOpposite());

// The window of a cell and its eight neighbours: one cell to each side, in the rows beside it too.
constexpr int AllRound[2] = {1, 1};
} // namespace

void FNavGrid::Build(std::span<const FStaticBox> Boxes, const FNavGridConfig& InConfig)
{
    Config = InConfig;
    Config.CellSize = std::max(1.f, Config.CellSize);
    WalkableFloorZ = WalkableFloorZFromAngle(Config.WalkableFloorAngle);
    Width = Height = 0;
    if (Boxes.empty())
    {
        Top.clear();
        Flags.clear();
        Region.clear();
        Steps.clear();
        StepsInto.clear();
        StepTargets.clear();
        FlatReach.clear();
        return;
    }
    FVector Min = Boxes[0].BoundsMin, Max = Boxes[0].BoundsMax;
    for (const FStaticBox& B : Boxes)
    {
        for (int I = 0; I < 2; ++I)
        {
            Min[I] = std::min(Min[I], B.BoundsMin[I]);
            Max[I] = std::max(Max[I], B.BoundsMax[I]);
        }
    }
    if (!std::isfinite(Min.X) || !std::isfinite(Min.Y) || !std::isfinite(Max.X) || !std::isfinite(Max.Y))
    {
        return;
    }
    const float Span = std::max(Max.X - Min.X, Max.Y - Min.Y) + 2.f * Config.Margin;
    if (!std::isfinite(Span))
    {
        return;
    }
    Config.CellSize = std::max(Config.CellSize, Span / static_cast<float>(MaxSide));
    OriginX = Min.X - Config.Margin;
    OriginY = Min.Y - Config.Margin;
    Width = static_cast<int>(std::ceil((Max.X - Min.X + 2.f * Config.Margin) / Config.CellSize));
    Height = static_cast<int>(std::ceil((Max.Y - Min.Y + 2.f * Config.Margin) / Config.CellSize));
    RadiusCells = static_cast<int>(std::ceil(Config.AgentRadius / Config.CellSize));
    DropReach = RadiusCells + 1;
    StepTargets.clear();
    for (int Reach = 1; Reach <= DropReach; ++Reach)
    {
        for (int Dir = 0; Dir < 8; ++Dir)
        {
            StepTargets.push_back({(NavGridDetail::DX[Dir] + NavGridDetail::DY[Dir] * Width) * Reach,
                                   (Dir < 4 ? StraightCost : DiagonalCost) * static_cast<uint32>(Reach)});
        }
    }
    // The cells whose centres lie within the radius (and half a cell) of a cell's centre.
    RadiusRowWidth.assign(static_cast<size_t>(RadiusCells) + 1, 0);
    const float Reach2 = FMath::Square(Config.AgentRadius + 0.5f * Config.CellSize);
    for (int DY = 0; DY <= RadiusCells; ++DY)
    {
        const float Left = Reach2 - FMath::Square(static_cast<float>(DY) * Config.CellSize);
        RadiusRowWidth[static_cast<size_t>(DY)] =
            Left < 0.f ? -1 : static_cast<int>(std::floor(std::sqrt(Left) / Config.CellSize));
    }
    const size_t N = static_cast<size_t>(Width) * static_cast<size_t>(Height);
    Top.assign(N, NoSurface);
    Flags.assign(N, 0);
    Region.assign(N, 0);
    Steps.assign(N * static_cast<size_t>(DropReach), 0);
    BuildCells(Boxes, 0, 0, Width - 1, Height - 1);
    MarkWalkable(0, 0, Width - 1, Height - 1);
    MarkSteps(0, 0, Width - 1, Height - 1);
    MarkStepsInto();
    LabelRegions();
    MeasureFlatReach();
}

void FNavGrid::RebuildArea(std::span<const FStaticBox> Boxes, const FVector& Min, const FVector& Max)
{
    if (!IsBuilt())
    {
        return;
    }
    const float Cs = Config.CellSize;
    auto ClampX = [&](float V) { return std::clamp(CellCoord(V, OriginX, Cs, Width), 0, Width - 1); };
    auto ClampY = [&](float V) { return std::clamp(CellCoord(V, OriginY, Cs, Height), 0, Height - 1); };
    if (!(Min.X <= Max.X) || !(Min.Y <= Max.Y))
    {
        return;
    }
    const int X0 = ClampX(Min.X), Y0 = ClampY(Min.Y), X1 = ClampX(Max.X), Y1 = ClampY(Max.Y);
    for (int Y = Y0; Y <= Y1; ++Y)
    {
        for (int X = X0; X <= X1; ++X)
        {
            Top[CellIndex(X, Y)] = NoSurface;
            SetFlag(CellIndex(X, Y), StandableFlag, false);
        }
    }
    BuildCells(Boxes, X0, Y0, X1, Y1);
    // Room for the radius changes as far as the radius around the changed cells, and the steps
    // as far as a drop reaches beyond that.
    const int Room = RadiusCells, Reach = RadiusCells + DropReach + 1;
    MarkWalkable(std::max(0, X0 - Room), std::max(0, Y0 - Room), std::min(Width - 1, X1 + Room),
                 std::min(Height - 1, Y1 + Room));
    MarkSteps(std::max(0, X0 - Reach), std::max(0, Y0 - Reach), std::min(Width - 1, X1 + Reach),
              std::min(Height - 1, Y1 + Reach));
    MarkStepsInto();
    LabelRegions();
    MeasureFlatReach();
}

void FNavGrid::BuildCells(std::span<const FStaticBox> Boxes, int X0, int Y0, int X1, int Y1)
{
    const float Cs = Config.CellSize;
    for (const FStaticBox& B : Boxes)
    {
        const int BX0 = std::max(X0, CellCoord(B.BoundsMin.X, OriginX, Cs, Width));
        const int BY0 = std::max(Y0, CellCoord(B.BoundsMin.Y, OriginY, Cs, Height));
        const int BX1 = std::min(X1, CellCoord(B.BoundsMax.X, OriginX, Cs, Width));
        const int BY1 = std::min(Y1, CellCoord(B.BoundsMax.Y, OriginY, Cs, Height));
        const bool bWalkableTop = B.IsTopWalkable(WalkableFloorZ);
        // A box standing level: its top covers its bounds at one height.
        const bool bLevel = B.TopNormal.Z > 0.99999f;
        for (int Y = BY0; Y <= BY1; ++Y)
        {
            for (int X = BX0; X <= BX1; ++X)
            {
                if (bLevel)
                {
                    const float CX = OriginX + (static_cast<float>(X) + 0.5f) * Cs;
                    const float CY = OriginY + (static_cast<float>(Y) + 0.5f) * Cs;
                    if (CX >= B.BoundsMin.X && CX <= B.BoundsMax.X && CY >= B.BoundsMin.Y &&
                        CY <= B.BoundsMax.Y && B.BoundsMax.Z > Top[CellIndex(X, Y)])
                    {
                        Top[CellIndex(X, Y)] = B.BoundsMax.Z;
                        SetFlag(CellIndex(X, Y), StandableFlag, bWalkableTop);
                    }
                    continue;
                }
                const float CX = OriginX + (static_cast<float>(X) + 0.5f) * Cs;
                const float CY = OriginY + (static_cast<float>(Y) + 0.5f) * Cs;
                float Z = 0.f;
                if (!B.TopAlongVertical(CX, CY, Z) || Z <= Top[CellIndex(X, Y)])
                {
                    continue;
                }
                float FaceZ = 0.f;
                Top[CellIndex(X, Y)] = Z;
                SetFlag(CellIndex(X, Y), StandableFlag, bWalkableTop && B.TopHeightNear(CX, CY, 0.f, FaceZ));
            }
        }
    }
}

std::vector<uint16> FNavGrid::SameTopRuns(int Y0, int Y1, bool bWalkableOnly) const
{
    std::vector<uint16> Runs(static_cast<size_t>(std::max(0, Y1 - Y0 + 1)) * static_cast<size_t>(Width), 0);
    for (int Y = Y0; Y <= Y1; ++Y)
    {
        const float* Row = &Top[static_cast<size_t>(CellIndex(0, Y))];
        uint16* RowRuns = &Runs[static_cast<size_t>(Y - Y0) * static_cast<size_t>(Width)];
        for (int X = Width - 1; X >= 0; --X)
        {
            if (bWalkableOnly && !IsWalkableAt(CellIndex(X, Y)))
            {
                continue;
            }
            const bool bJoins = X + 1 < Width && Row[X + 1] == Row[X] && RowRuns[X + 1] != 0;
            RowRuns[X] = static_cast<uint16>(bJoins ? RowRuns[X + 1] + 1 : 1);
        }
    }
    return Runs;
}

int FNavGrid::LevelTo(const FRowRuns& Runs, int X, int Y, std::span<const int> HalfWidths) const
{
    // Each row's stretch starting at or before the window and running past it at the same height
    // stays level for the cells after X as long as their windows end inside it.
    const float Z = Top[CellIndex(X, Y)];
    const int Rows = static_cast<int>(HalfWidths.size()) - 1;
    int To = Width - 1;
    for (int DY = -Rows; DY <= Rows && To >= X; ++DY)
    {
        const int NY = Y + DY;
        const int W = HalfWidths[static_cast<size_t>(std::abs(DY))];
        if (NY < 0 || NY >= Height || W < 0)
        {
            continue;
        }
        const int XA = std::max(0, X - W), XB = std::min(Width - 1, X + W);
        const int Run = Runs.Runs[static_cast<size_t>(NY - Runs.Y0) * static_cast<size_t>(Width) +
                                  static_cast<size_t>(XA)];
        const int End = XA + Run - 1;
        if (Top[static_cast<size_t>(CellIndex(XA, NY))] != Z || Run == 0 || End < XB)
        {
            return X - 1;
        }
        To = std::min(To, End == Width - 1 ? Width - 1 : End - W);
    }
    return To;
}

void FNavGrid::MarkWalkable(int X0, int Y0, int X1, int Y1)
{
    const int RunsY0 = std::max(0, Y0 - RadiusCells);
    const FRowRuns Runs{SameTopRuns(RunsY0, std::min(Height - 1, Y1 + RadiusCells), false), RunsY0};
    // Room for the radius round a standable cell comes at once where the ground within the radius
    // is level with it (as the long way finds it), else cell by cell.
    const bool bStepIsReach = WalkableLimits::StepReach(Config.MaxStepHeight) >= 0.f;
    for (int Y = Y0; Y <= Y1; ++Y)
    {
        int LevelUpTo = X0 - 1;
        for (int X = X0; X <= X1; ++X)
        {
            const int C = CellIndex(X, Y);
            if (!IsStandableAt(C))
            {
                SetFlag(C, WalkableFlag, false);
                continue;
            }
            if (X > LevelUpTo && bStepIsReach)
            {
                LevelUpTo = LevelTo(Runs, X, Y, RadiusRowWidth);
            }
            SetFlag(C, WalkableFlag, X <= LevelUpTo || HasRoomForRadius(X, Y));
        }
    }
}

bool FNavGrid::HasRoomForRadius(int X, int Y) const
{
    const int C = CellIndex(X, Y);
    bool bRoom = true;
    // Nothing within the radius may rise more than a step above the surface, unless the surface
    // itself rises there (a ramp, steps) as a character can walk it.
    const float Limit = Top[C] + WalkableLimits::StepReach(Config.MaxStepHeight);
    for (int DY = -RadiusCells; DY <= RadiusCells && bRoom; ++DY)
    {
        const int NY = Y + DY;
        const int W = RadiusRowWidth[static_cast<size_t>(std::abs(DY))];
        if (NY < 0 || NY >= Height || W < 0)
        {
            continue;
        }
        const float* Row = &Top[static_cast<size_t>(CellIndex(0, NY))];
        for (int NX = std::max(0, X - W); NX <= std::min(Width - 1, X + W) && bRoom; ++NX)
        {
            bRoom = Row[NX] <= Limit || IsWalkedUpTo(C, CellIndex(NX, NY));
        }
    }
    return bRoom;
}

bool FNavGrid::IsWalkedUpTo(int From, int To) const
{
    // One cell at a time toward To, diagonally first: every cell stood on, every rise a step.
    int X = From % Width, Y = From / Width;
    const int TX = To % Width, TY = To / Width;
    int Prev = From;
    while (X != TX || Y != TY)
    {
        X += (TX > X) - (TX < X);
        Y += (TY > Y) - (TY < Y);
        const int Next = CellIndex(X, Y);
        if (!IsStandableAt(Next) ||
            !WalkableLimits::IsWithinStep(Top[Next] - Top[Prev], Config.MaxStepHeight))
        {
            return false;
        }
        Prev = Next;
    }
    return true;
}

void FNavGrid::MarkSteps(int X0, int Y0, int X1, int Y1)
{
    const size_t Reaches = static_cast<size_t>(DropReach);
    const int RunsY0 = std::max(0, Y0 - 1);
    const FRowRuns WalkableRuns{SameTopRuns(RunsY0, std::min(Height - 1, Y1 + 1), true), RunsY0};
    for (int Y = Y0; Y <= Y1; ++Y)
    {
        int LevelUpTo = X0 - 1;
        for (int X = X0; X <= X1; ++X)
        {
            const int C = CellIndex(X, Y);
            uint8* Masks = &Steps[static_cast<size_t>(C) * Reaches];
            std::fill(Masks, Masks + Reaches, uint8{0});
            if (!IsWalkableAt(C))
            {
                continue;
            }
            const bool bInside = X > 0 && Y > 0 && X + 1 < Width && Y + 1 < Height;
            // The common case first: level ground all round.
            if (bInside && X > LevelUpTo)
            {
                LevelUpTo = LevelTo(WalkableRuns, X, Y, AllRound);
            }
            if (bInside && X <= LevelUpTo)
            {
                Masks[0] = 0xFF;
                continue;
            }
            for (int Dir = 0; Dir < 8; ++Dir)
            {
                const int NX = X + NavGridDetail::DX[Dir], NY = Y + NavGridDetail::DY[Dir];
                if (NX < 0 || NY < 0 || NX >= Width || NY >= Height)
                {
                    continue;
                }
                if (IsStep(C, CellIndex(NX, NY), Dir, 1))
                {
                    Masks[0] = static_cast<uint8>(Masks[0] | (1u << Dir));
                    continue;
                }
                // Longer steps only go down ledges, over cells one cannot stand on.
                if (IsWalkableAt(CellIndex(NX, NY)))
                {
                    continue;
                }
                for (int Reach = 2; Reach <= DropReach; ++Reach)
                {
                    const int FX = X + NavGridDetail::DX[Dir] * Reach,
                              FY = Y + NavGridDetail::DY[Dir] * Reach;
                    if (FX >= 0 && FY >= 0 && FX < Width && FY < Height &&
                        IsStep(C, CellIndex(FX, FY), Dir, Reach))
                    {
                        Masks[Reach - 1] = static_cast<uint8>(Masks[Reach - 1] | (1u << Dir));
                    }
                }
            }
        }
    }
}

void FNavGrid::MarkStepsInto()
{
    const size_t Reaches = static_cast<size_t>(DropReach);
    StepsInto.assign(Steps.size(), 0);
    FStepTarget Neighbours[8];
    std::copy_n(StepTargets.begin(), 8, Neighbours);
    for (int From = 0; From < NumCells(); ++From)
    {
        // The common case first: a step to each of the eight neighbours and none further.
        const uint8* Out = &Steps[static_cast<size_t>(From) * Reaches];
        if (Out[0] == AllDirections && std::all_of(Out + 1, Out + Reaches, [](uint8 M) { return M == 0; }))
        {
            for (int Dir = 0; Dir < 8; ++Dir)
            {
                uint8& Into = StepsInto[static_cast<size_t>(From + Neighbours[Dir].Offset) * Reaches];
                Into = static_cast<uint8>(Into | (1u << Dir));
            }
            continue;
        }
        for (int Reach = 1; Reach <= DropReach; ++Reach)
        {
            // Masks hold only steps that stay on the grid.
            for (uint32 Mask = Steps[static_cast<size_t>(From) * Reaches + static_cast<size_t>(Reach - 1)];
                 Mask != 0; Mask &= Mask - 1)
            {
                const int Dir = std::countr_zero(Mask);
                const int To = From + (NavGridDetail::DX[Dir] + NavGridDetail::DY[Dir] * Width) * Reach;
                uint8& Into = StepsInto[static_cast<size_t>(To) * Reaches + static_cast<size_t>(Reach - 1)];
                Into = static_cast<uint8>(Into | (1u << Dir));
            }
        }
    }
}

void FNavGrid::LabelRegions()
{
    std::fill(Region.begin(), Region.end(), 0u);
    uint32 Next = 0;
    // Each cell is pushed once at most.
    std::vector<int> Stack;
    Stack.reserve(static_cast<size_t>(NumCells()));
    FStepTarget Neighbours[8];
    std::copy_n(StepTargets.begin(), 8, Neighbours);
    for (int C = 0; C < NumCells(); ++C)
    {
        if (!IsWalkableAt(C) || Region[C] != 0)
        {
            continue;
        }
        Region[C] = ++Next;
        Stack.push_back(C);
        while (!Stack.empty())
        {
            const int Cur = Stack.back();
            Stack.pop_back();
            // Joined both ways: a walk or a step, not a drop. The step back from the neighbour
            // along Dir is the step into this cell along the opposite direction.
            const size_t Masks = static_cast<size_t>(Cur) * static_cast<size_t>(DropReach);
            const uint32 Out = Steps[Masks], Into = StepsInto[Masks];
            for (uint32 Mask = Out == AllDirections && Into == AllDirections ? AllDirections
                                                                             : Out & OppositeDirections(Into);
                 Mask != 0; Mask &= Mask - 1)
            {
                const int N = Cur + Neighbours[std::countr_zero(Mask)].Offset;
                if (Region[N] == 0)
                {
                    Region[N] = Next;
                    Stack.push_back(N);
                }
            }
        }
    }
}

void FNavGrid::MeasureFlatReach()
{
    // An edge cell is one that is not walkable, lies on the grid's border, or has a neighbour that
    // is not walkable or stands at another height. A cell's reach is its distance (in rings) to the
    // nearest edge cell: every cell up to that many rings away is walkable at the cell's height,
    // since each is a king's step on from a cell that is not an edge. Two passes of the chessboard
    // distance transform work it out, in full, before each reach is stored in its byte.
    std::vector<uint16> Reach(static_cast<size_t>(NumCells()), 0);
    constexpr uint16 Far = std::numeric_limits<uint16>::max();
    const FRowRuns WalkableRuns{SameTopRuns(0, Height - 1, true), 0};
    for (int Y = 1; Y + 1 < Height; ++Y)
    {
        int LevelUpTo = 0;
        for (int X = 1; X + 1 < Width; ++X)
        {
            if (X > LevelUpTo)
            {
                LevelUpTo = LevelTo(WalkableRuns, X, Y, AllRound);
            }
            Reach[CellIndex(X, Y)] = X <= LevelUpTo ? Far : 0;
        }
    }
    const auto Relax = [&](int C, int N)
    { Reach[C] = std::min(Reach[C], static_cast<uint16>(std::min(Reach[N] + 1, int{Far}))); };
    for (int Y = 1; Y + 1 < Height; ++Y)
    {
        for (int X = 1; X + 1 < Width; ++X)
        {
            const int C = CellIndex(X, Y);
            Relax(C, C - 1);
            Relax(C, C - Width - 1);
            Relax(C, C - Width);
            Relax(C, C - Width + 1);
        }
    }
    for (int Y = Height - 2; Y >= 1; --Y)
    {
        for (int X = Width - 2; X >= 1; --X)
        {
            const int C = CellIndex(X, Y);
            Relax(C, C + 1);
            Relax(C, C + Width + 1);
            Relax(C, C + Width);
            Relax(C, C + Width - 1);
        }
    }
    FlatReach.resize(Reach.size());
    for (size_t C = 0; C < Reach.size(); ++C)
    {
        FlatReach[C] = FlatReachCode(Reach[C]);
    }
}

uint8 FNavGrid::FlatReachCode(int Reach)
{
    // Exact up to ExactFlatReach, then in steps of FlatReachStep, rounded down: a code never
    // claims more reach than the cell has.
    if (Reach <= ExactFlatReach)
    {
        return static_cast<uint8>(Reach);
    }
    return static_cast<uint8>(std::min(255, ExactFlatReach + (Reach - ExactFlatReach) / FlatReachStep));
}

bool FNavGrid::IsStep(int From, int To, int Dir, int Reach) const
{
    if (!IsWalkableAt(From) || !IsWalkableAt(To))
    {
        return false;
    }
    const float Rise = Top[To] - Top[From];
    const bool bDown = !WalkableLimits::IsWithinStep(-Rise, Config.MaxStepHeight);
    const bool bDrop = bDown && Rise >= -Config.MaxDropHeight;
    if (Reach == 1)
    {
        if (!WalkableLimits::IsWithinStep(Rise, Config.MaxStepHeight) || (bDown && !bDrop))
        {
            return false;
        }
        if (Dir >= 4)
        {
            // No cutting corners: both cells beside the diagonal must be walkable too.
            const int X = From % Width, Y = From / Width;
            if (!IsWalkableAt(CellIndex(X + NavGridDetail::DX[Dir], Y)) ||
                !IsWalkableAt(CellIndex(X, Y + NavGridDetail::DY[Dir])))
            {
                return false;
            }
        }
        return true;
    }
    // Further than a neighbour only down a ledge, over cells too near its foot to stand on.
    if (!bDrop)
    {
        return false;
    }
    const int X = From % Width, Y = From / Width;
    for (int K = 1; K < Reach; ++K)
    {
        const int M = CellIndex(X + NavGridDetail::DX[Dir] * K, Y + NavGridDetail::DY[Dir] * K);
        if (IsWalkableAt(M) || !WalkableLimits::IsWithinStep(Top[M] - Top[From], Config.MaxStepHeight))
        {
            return false;
        }
    }
    return true;
}

int FNavGrid::CellAt(float X, float Y) const
{
    if (!IsBuilt())
    {
        return NoCell;
    }
    // In cells from the corner. Inside the grid a place rounds down to its cell by truncation, and
    // its cell is inside just when the place is (the sides are whole cells), so no floor is needed.
    const float FX = (X - OriginX) / Config.CellSize, FY = (Y - OriginY) / Config.CellSize;
    // Written so that NaN is refused too.
    if (!(FX >= 0.f && FY >= 0.f && FX < static_cast<float>(Width) && FY < static_cast<float>(Height)))
    {
        return NoCell;
    }
    return CellIndex(static_cast<int>(FX), static_cast<int>(FY));
}

FVector FNavGrid::CellPoint(int Cell) const
{
    const int X = Cell % Width, Y = Cell / Width;
    return {OriginX + (static_cast<float>(X) + 0.5f) * Config.CellSize,
            OriginY + (static_cast<float>(Y) + 0.5f) * Config.CellSize,
            std::isfinite(Top[Cell]) ? Top[Cell] : 0.f};
}

int FNavGrid::NearestWalkableCell(const FVector& Point, float MaxDistance, uint32 InRegion) const
{
    if (!IsBuilt() || !std::isfinite(Point.X) || !std::isfinite(Point.Y) || !std::isfinite(Point.Z))
    {
        return NoCell;
    }
    const float Cs = Config.CellSize;
    const int CX = std::clamp(
        static_cast<int>(std::floor((std::clamp(Point.X, OriginX, OriginX + Width * Cs) - OriginX) / Cs)), 0,
        Width - 1);
    const int CY = std::clamp(
        static_cast<int>(std::floor((std::clamp(Point.Y, OriginY, OriginY + Height * Cs) - OriginY) / Cs)), 0,
        Height - 1);
    const int MaxRing =
        std::min(std::max(Width, Height), static_cast<int>(std::ceil(std::max(0.f, MaxDistance) / Cs)) + 1);
    int Best = NoCell;
    float BestScore = 0.f;
    int FoundRing = -1;
    for (int Ring = 0; Ring <= MaxRing; ++Ring)
    {
        // One ring past the first find: a cell there may still be nearer.
        if (FoundRing >= 0 && Ring > FoundRing + 1)
        {
            break;
        }
        // The ring's cells row by row: its whole first and last rows, and the two ends of the
        // rows between.
        for (int DY = -Ring; DY <= Ring; ++DY)
        {
            const int Across = DY == -Ring || DY == Ring ? 1 : std::max(1, 2 * Ring);
            for (int DX = -Ring; DX <= Ring; DX += Across)
            {
                const int X = CX + DX, Y = CY + DY;
                if (X < 0 || Y < 0 || X >= Width || Y >= Height)
                {
                    continue;
                }
                const int C = CellIndex(X, Y);
                if (!IsWalkableAt(C) || (InRegion != 0 && Region[C] != InRegion))
                {
                    continue;
                }
                // CellPoint's, from the cell's column and row at hand.
                const FVector P(OriginX + (static_cast<float>(X) + 0.5f) * Cs,
                                OriginY + (static_cast<float>(Y) + 0.5f) * Cs,
                                std::isfinite(Top[C]) ? Top[C] : 0.f);
                const float Plan = FMath::Square(P.X - Point.X) + FMath::Square(P.Y - Point.Y);
                if (Plan > FMath::Square(MaxDistance + Cs))
                {
                    continue;
                }
                const float Score = Plan + FMath::Square(P.Z - Point.Z);
                if (Best == NoCell || Score < BestScore)
                {
                    Best = C;
                    BestScore = Score;
                    FoundRing = FoundRing < 0 ? Ring : FoundRing;
                }
            }
        }
    }
    return Best;
}

bool FNavGrid::IsStraightWalkable(const FVector& A, const FVector& B) const
{
    const int First = CellAt(A.X, A.Y);
    const int Last = CellAt(B.X, B.Y);
    if (!IsWalkable(First) || Last == NoCell)
    {
        return false;
    }
    // Every cell the segment crosses lies between its two ends' cells: within the flat reach of
    // the first, they are all walkable at one height.
    const int DX = std::abs(Last % Width - First % Width), DY = std::abs(Last / Width - First / Width);
    const int Rings = std::max(DX, DY), FromFirst = FlatReachOf(First);
    if (Rings <= FromFirst)
    {
        return true;
    }
    // Or the two ends' flat patches between them cover the segment: a crossed cell t of the way
    // along lies within t of the rings of the first end's cell or within the rest of the last's
    // (one ring more for where the ends stand in their cells, one for rounding), and patches that
    // overlap stand at one height.
    if (Rings + 2 <= FromFirst + FlatReachOf(Last))
    {
        return true;
    }
    return WalkCrossedCells(A, B, true);
}

bool FNavGrid::IsStraightWalkableCellByCell(const FVector& A, const FVector& B) const
{
    return WalkCrossedCells(A, B, false);
}

bool FNavGrid::WalkCrossedCells(const FVector& A, const FVector& B, bool bAcrossPatches) const
{
    int Prev = CellAt(A.X, A.Y);
    const int Last = CellAt(B.X, B.Y);
    if (!IsWalkable(Prev) || Last == NoCell)
    {
        return false;
    }
    // Every cell the segment crosses, in order (a grid walk: one cell per step, no division).
    const float Cs = Config.CellSize;
    int X = Prev % Width, Y = Prev / Width;
    const int LX = Last % Width, LY = Last / Width;
    const float DXW = B.X - A.X, DYW = B.Y - A.Y;
    const int SX = DXW > 0.f ? 1 : -1, SY = DYW > 0.f ? 1 : -1;
    const float InvX = DXW != 0.f ? std::fabs(Cs / DXW) : std::numeric_limits<float>::infinity();
    const float InvY = DYW != 0.f ? std::fabs(Cs / DYW) : std::numeric_limits<float>::infinity();
    const float FracX = (A.X - OriginX) / Cs - static_cast<float>(X),
                FracY = (A.Y - OriginY) / Cs - static_cast<float>(Y);
    // (A line along one axis never crosses the other's borders: infinity, never 0 x infinity.)
    const float Inf = std::numeric_limits<float>::infinity();
    float NextX = DXW != 0.f ? (SX > 0 ? 1.f - FracX : FracX) * InvX : Inf;
    float NextY = DYW != 0.f ? (SY > 0 ? 1.f - FracY : FracY) * InvY : Inf;
    // Across patches: the last cell checked and its flat patch, every cell within its flat reach
    // walkable at its height, so a step from one of them to another needs no check (when level
    // ground is a step at all). The walk itself is the same either way. The patch is the square of
    // cells from its low corner Side cells on; a patch of no reach holds only its own cell, which
    // the walk never comes back to.
    const bool bLevelIsAStep = bAcrossPatches && WalkableLimits::IsWithinStep(0.f, Config.MaxStepHeight);
    int PatchX = X, PatchY = Y;
    uint32 Side = 0;
    const auto TakePatch = [&](int Cell)
    {
        const int Reach = bLevelIsAStep ? FlatReachOf(Cell) : 0;
        PatchX = X - Reach;
        PatchY = Y - Reach;
        Side = static_cast<uint32>(2 * Reach);
    };
    TakePatch(Prev);
    for (int Guard = std::abs(LX - X) + std::abs(LY - Y); Guard > 0; --Guard)
    {
        if (NextX < NextY)
        {
            X += SX;
            NextX += InvX;
        }
        else
        {
            Y += SY;
            NextY += InvY;
        }
        if (static_cast<uint32>(X - PatchX) <= Side && static_cast<uint32>(Y - PatchY) <= Side)
        {
            continue;
        }
        if (X < 0 || Y < 0 || X >= Width || Y >= Height)
        {
            return false;
        }
        const int C = CellIndex(X, Y);
        // The cell before it is the last one checked or lies in that one's patch, at its height.
        if (!IsWalkableAt(C) ||
            !WalkableLimits::IsWithinStep(std::fabs(Top[C] - Top[Prev]), Config.MaxStepHeight))
        {
            return false;
        }
        Prev = C;
        TakePatch(C);
    }
    return true;
}

int FNavGrid::ReachableGoal(int Start, int Goal, bool& bPartial) const
{
    // A goal off the walkable surface, or in a part of it not joined to the start, becomes the
    // nearest cell the start's part holds.
    if (IsWalkable(Goal) && Region[Goal] == Region[Start])
    {
        return Goal;
    }
    bPartial = true;
    const int Near = NearestWalkableCell(CellPoint(Goal), 1000.f, Region[Start]);
    return Near != NoCell ? Near : Goal;
}

uint32 FNavPathQuery::Begin(size_t Cells)
{
    if (Stamp.size() != Cells)
    {
        Cost.assign(Cells, 0);
        Parent.assign(Cells, FNavGrid::NoCell);
        Stamp.assign(Cells, 0);
        CurrentStamp = 0;
    }
    // A stamp marks the cells this search has reached; when the count wraps, every mark is wiped.
    if (++CurrentStamp == 0)
    {
        std::fill(Stamp.begin(), Stamp.end(), 0u);
        CurrentStamp = 1;
    }
    Open.clear();
    LastExpanded = 0;
    return CurrentStamp;
}

int FNavGrid::SearchToward(int Start, int Goal, FNavPathQuery& Query) const
{
    const uint32 Stamp = Query.Begin(static_cast<size_t>(NumCells()));
    std::vector<uint32>& SearchCost = Query.Cost;
    std::vector<int>& SearchParent = Query.Parent;
    std::vector<uint32>& SearchStamp = Query.Stamp;
    std::vector<FNavPathQuery::FSearchNode>& Open = Query.Open;
    const int GX = Goal % Width, GY = Goal / Width;
    auto H = [&](int C) { return Octile(C % Width - GX, C / Width - GY); };
    uint32 Order = 0;
    SearchStamp[Start] = Stamp;
    SearchCost[Start] = 0;
    SearchParent[Start] = NoCell;
    Open.push_back({H(Start), H(Start), Order++, Start});
    int Best = Start;
    uint32 BestH = H(Start);
    while (!Open.empty())
    {
        std::pop_heap(Open.begin(), Open.end(), std::greater<>());
        const FNavPathQuery::FSearchNode Node = Open.back();
        Open.pop_back();
        const int Cur = Node.Cell;
        if (Node.F != SearchCost[Cur] + H(Cur))
        {
            continue; // a stale entry
        }
        if (Cur == Goal)
        {
            return Goal;
        }
        ++Query.LastExpanded;
        const uint32 CurH = H(Cur);
        if (CurH < BestH)
        {
            Best = Cur;
            BestH = CurH;
        }
        ForEachStepFrom(Cur,
                        [&](int Next, uint32 Cost)
                        {
                            const uint32 G = SearchCost[Cur] + Cost;
                            if (SearchStamp[Next] == Stamp && SearchCost[Next] <= G)
                            {
                                return;
                            }
                            SearchStamp[Next] = Stamp;
                            SearchCost[Next] = G;
                            SearchParent[Next] = Cur;
                            const uint32 NextH = H(Next);
                            Open.push_back({G + NextH, NextH, Order++, Next});
                            std::push_heap(Open.begin(), Open.end(), std::greater<>());
                        });
    }
    return Best;
}

bool FNavGrid::FindPath(int Start, int Goal, FNavPathQuery& Query, std::vector<int>& OutCells,
                        bool& bPartial) const
{
    OutCells.clear();
    bPartial = false;
    if (!IsWalkable(Start) || Goal < 0 || Goal >= NumCells())
    {
        return false;
    }
    Goal = ReachableGoal(Start, Goal, bPartial);
    const int Best = SearchToward(Start, Goal, Query);
    bPartial = bPartial || Best != Goal;
    for (int C = Best; C != NoCell; C = Query.Parent[C])
    {
        OutCells.push_back(C);
    }
    std::reverse(OutCells.begin(), OutCells.end());
    return true;
}

void FNavGrid::SmoothPath(const FVector& From, std::span<const int> Cells,
                          std::vector<FVector>& OutPoints) const
{
    OutPoints.clear();
    FVector At = From;
    size_t I = 0;
    while (I + 1 < Cells.size())
    {
        // The furthest cell ahead that a straight walk reaches, at least the next one, looking no
        // further than a few metres (a longer straight run just gets a point in its middle).
        size_t Reach = I + 1;
        while (Reach + 1 < Cells.size() && Reach < I + SmoothLookAhead &&
               IsStraightWalkable(At, CellPoint(static_cast<int>(Cells[Reach + 1]))))
        {
            ++Reach;
        }
        At = CellPoint(Cells[Reach]);
        OutPoints.push_back(At);
        I = Reach;
    }
}

void FNavGrid::StartFlowField(int Goal, FFlowSearch& Search) const
{
    if (Search.Cost.size() == static_cast<size_t>(NumCells()))
    {
        for (const int Cell : Search.Reached)
        {
            Search.Cost[static_cast<size_t>(Cell)] = Unreached;
        }
    }
    else
    {
        Search.Cost.assign(static_cast<size_t>(NumCells()), Unreached);
    }
    Search.Reached.clear();
    // Dijkstra with a ring of buckets, one per cost: every step costs at most the longest drop.
    Search.Buckets.resize(static_cast<size_t>(DiagonalCost) * static_cast<size_t>(DropReach) + 1);
    for (std::vector<int>& B : Search.Buckets)
    {
        B.clear();
    }
    Search.Current = 0;
    Search.Pending = 0;
    if (!IsWalkable(Goal))
    {
        return;
    }
    Search.Cost[static_cast<size_t>(Goal)] = 0;
    Search.Reached.push_back(Goal);
    Search.Buckets[0].push_back(Goal);
    Search.Pending = 1;
}

void FNavGrid::SettleFlowField(int Cell, FFlowSearch& Search) const
{
    const size_t Ring = Search.Buckets.size();
    uint32* const Cost = Search.Cost.data();
    const uint32* const Wanted = Cell >= 0 && Cell < NumCells() ? &Cost[static_cast<size_t>(Cell)] : nullptr;
    auto Settled = [&] { return Wanted && *Wanted != Unreached && *Wanted < Search.Current; };
    // The bucket of cost Now is Slot; a step's cost is less than the ring, so the bucket it lands in
    // is at most one turn of the ring on.
    size_t Slot = Search.Current % Ring;
    const size_t Reaches = static_cast<size_t>(DropReach);
    FStepTarget Neighbours[8];
    std::copy_n(StepTargets.begin(), 8, Neighbours);
    while (Search.Pending > 0 && !Settled())
    {
        const uint32 Now = Search.Current;
        std::vector<int>& Bucket = Search.Buckets[Slot];
        // Every step costs something, so nothing lands in this bucket while it is drained.
        for (const int Cur : Bucket)
        {
            --Search.Pending;
            if (Cost[static_cast<size_t>(Cur)] != Now)
            {
                continue; // reached more cheaply since
            }
            auto Reach = [&](int Prev, uint32 Step)
            {
                const uint32 C = Now + Step;
                uint32& PrevCost = Cost[static_cast<size_t>(Prev)];
                if (C < PrevCost)
                {
                    if (PrevCost == Unreached)
                    {
                        Search.Reached.push_back(Prev);
                    }
                    PrevCost = C;
                    const size_t To = Slot + Step;
                    Search.Buckets[To < Ring ? To : To - Ring].push_back(Prev);
                    ++Search.Pending;
                }
            };
            // Most cells are reached from all eight neighbours and from nothing further off.
            const uint8* Into = &StepsInto[static_cast<size_t>(Cur) * Reaches];
            if (Into[0] == AllDirections &&
                std::all_of(Into + 1, Into + Reaches, [](uint8 M) { return M == 0; }))
            {
                for (const FStepTarget& T : Neighbours)
                {
                    Reach(Cur - T.Offset, T.Cost);
                }
            }
            else
            {
                ForEachStepInto(Cur, Reach);
            }
        }
        Bucket.clear();
        ++Search.Current;
        Slot = Slot + 1 < Ring ? Slot + 1 : 0;
    }
}

void FNavGrid::BuildFlowField(int Goal, FFlowSearch& Search) const
{
    StartFlowField(Goal, Search);
    SettleFlowField(NoCell, Search);
}

int FNavGrid::NextFlowCell(int Cell, std::span<const uint32> Cost) const
{
    if (!IsWalkable(Cell) || Cost[Cell] == Unreached || Cost[Cell] == 0)
    {
        return NoCell;
    }
    int Best = NoCell;
    uint32 BestCost = Unreached;
    ForEachStepFrom(Cell,
                    [&](int Next, uint32 Step)
                    {
                        if (Cost[Next] != Unreached && Cost[Next] + Step < BestCost)
                        {
                            BestCost = Cost[Next] + Step;
                            Best = Next;
                        }
                    });
    return Best;
}
