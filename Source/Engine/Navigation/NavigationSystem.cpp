#include "Navigation/NavigationSystem.h"

#include "Collision/PrimitiveComponent.h"
#include "GameFramework/Character.h"
#include "World/World.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float BucketSize = 250.f;
// A flow field nobody asked for during this many frames is let go.
constexpr uint64 FlowFieldKeepFrames = 120;
// A flow field leads to the cell its goal stood on when its search started; it is searched again
// once the goal has moved this far from there. Closer than that, the walkers following it are
// near enough to see the goal and walk at it straight.
constexpr float FlowFieldRestartDistance = 100.f;
// How far ahead avoidance looks, and the room it keeps between two agents.
constexpr float AvoidLookAhead = 220.f;
constexpr float PersonalSpace = 10.f;
// In a dense crowd only this many neighbours are weighed (the nearest buckets first): the
// collision of the capsules keeps the rest apart.
constexpr int MaxNeighbours = 16;
// The second ring of places round a goal, as a share of the first's distance.
constexpr float ApproachOuterRing = 1.25f;

// The floor of a number well inside an int's range, without a call to the library's floor.
int FloorOfBounded(float V)
{
    const int Truncated = static_cast<int>(V);
    return static_cast<float>(Truncated) > V ? Truncated - 1 : Truncated;
}

// The way avoidance steers: Desired turned to the left by Turn and pushed by Push, on the floor
// plan. Never straight back: an agent boxed in edges sideways rather than retreating.
FVector Steered(const FVector& Desired, const FVector& Left, float Turn, const FVector& Push)
{
    FVector Out = Desired + Left * Turn + Push;
    Out.Z = 0.f;
    if (FVector::Dot(Out, Desired) < 0.f)
    {
        Out -= Desired * FVector::Dot(Out, Desired);
    }
    const FVector Dir = Out.GetSafeNormal();
    return Dir.IsNearlyZero() ? Desired : Dir;
}
} // namespace

void FNavigationSystem::GatherBoxes()
{
    Boxes.clear();
    for (const FStaticShape& S : World.GetStaticShapes().GetShapes())
    {
        // What characters collide with: boxes that block the pawn channel.
        if (S.Shape.Kind == FWorldShape::EKind::Box &&
            S.Component->GetCollisionResponseToChannel(ECC_Pawn) == ECR_Block)
        {
            Boxes.push_back(S.Box);
        }
    }
}

void FNavigationSystem::Build()
{
    GatherBoxes();
    Grid.Build(Boxes, FNavGridConfig{});
    bBuilt = true;
    ++GridVersion;
    FlowFields.clear();
}

void FNavigationSystem::EnsureBuilt()
{
    if (!bBuilt)
    {
        Build();
    }
}

const FNavGrid& FNavigationSystem::GetGrid()
{
    EnsureBuilt();
    return Grid;
}

void FNavigationSystem::OnStaticGeometryChanged(const FVector& Min, const FVector& Max)
{
    if (!bBuilt)
    {
        return; // built from what there is when first asked
    }
    GatherBoxes();
    if (!Grid.IsBuilt())
    {
        Build();
        return;
    }
    Grid.RebuildArea(Boxes, Min, Max);
    ++GridVersion;
}

FVector FNavigationSystem::FootLocation(const AActor& Actor)
{
    FVector At = Actor.GetActorLocation();
    if (Actor.IsA<ACharacter>())
    {
        if (const UCapsuleComponent* Capsule = static_cast<const ACharacter&>(Actor).GetCapsuleComponent())
        {
            At.Z -= Capsule->GetScaledCapsuleHalfHeight();
        }
    }
    return At;
}

int FNavigationSystem::CellNear(const FVector& Foot, float MaxDistance)
{
    EnsureBuilt();
    return CellNearAsBuilt(Foot, MaxDistance);
}

int FNavigationSystem::CellNearAsBuilt(const FVector& Foot, float MaxDistance) const
{
    const int Cell = Grid.CellAt(Foot.X, Foot.Y);
    if (Grid.IsWalkable(Cell) && WalkableLimits::IsWithinStep(std::fabs(Grid.CellPoint(Cell).Z - Foot.Z),
                                                              Grid.GetConfig().MaxStepHeight))
    {
        return Cell;
    }
    return Grid.NearestWalkableCell(Foot, MaxDistance);
}

const std::vector<uint32>* FNavigationSystem::FlowFieldToward(const AActor& Goal, int From)
{
    EnsureBuilt();
    if (!Grid.IsBuilt())
    {
        return nullptr;
    }
    const uint64 Frame = World.GetFrameNumber();
    const TWeakObjectPtr<AActor> Key(&Goal);
    FFlowField* Field = nullptr;
    for (FFlowField& F : FlowFields)
    {
        if (F.Goal == Key)
        {
            Field = &F;
        }
    }
    // Let go of fields whose goal is gone or that nobody uses any more.
    std::erase_if(FlowFields,
                  [&](const FFlowField& F) {
                      return &F != Field && (!F.Goal.Get() || F.LastUsedFrame + FlowFieldKeepFrames < Frame);
                  });
    for (FFlowField& F : FlowFields)
    {
        if (F.Goal == Key)
        {
            Field = &F;
        }
    }
    if (!Field)
    {
        FlowFields.push_back({});
        Field = &FlowFields.back();
        Field->Goal = Key;
    }
    // The goal's cell is looked up once a frame; the search starts again when the goal has moved
    // far enough from where the field leads, or onto or off the walkable surface.
    if (Field->LastUsedFrame != Frame || Field->Version != GridVersion || Field->Search.Cost.empty())
    {
        Field->LastUsedFrame = Frame;
        const int GoalCell = CellNear(FootLocation(Goal), 300.f);
        if (GoalHasMovedAway(Field->GoalCell, GoalCell) || Field->Version != GridVersion ||
            Field->Search.Cost.empty())
        {
            Grid.StartFlowField(GoalCell, Field->Search);
            Field->GoalCell = GoalCell;
            Field->Version = GridVersion;
            ++FlowFieldBuilds;
        }
    }
    if (Field->GoalCell == FNavGrid::NoCell)
    {
        return nullptr;
    }
    Grid.SettleFlowField(From, Field->Search);
    return &Field->Search.Cost;
}

bool FNavigationSystem::GoalHasMovedAway(int FieldGoalCell, int GoalCell) const
{
    if (FieldGoalCell == GoalCell)
    {
        return false;
    }
    if (FieldGoalCell == FNavGrid::NoCell || GoalCell == FNavGrid::NoCell)
    {
        return true;
    }
    const FVector From = Grid.CellPoint(FieldGoalCell);
    const FVector To = Grid.CellPoint(GoalCell);
    return (To - From).SizeSquared() >= FlowFieldRestartDistance * FlowFieldRestartDistance;
}

const FNavigationSystem::FFlowField* FNavigationSystem::FindFlowField(const AActor& Goal) const
{
    const TWeakObjectPtr<AActor> Key(&Goal);
    for (const FFlowField& F : FlowFields)
    {
        if (F.Goal == Key)
        {
            return &F;
        }
    }
    return nullptr;
}

const std::vector<uint32>* FNavigationSystem::FlowFieldSoFar(const AActor& Goal) const
{
    const FFlowField* Field = FindFlowField(Goal);
    if (!Field || Field->Version != GridVersion || Field->GoalCell == FNavGrid::NoCell ||
        Field->Search.Cost.size() != static_cast<size_t>(Grid.NumCells()))
    {
        return nullptr;
    }
    return &Field->Search.Cost;
}

bool FNavigationSystem::FindPath(const FVector& From, const FVector& To, std::vector<FVector>& OutPoints,
                                 bool& bPartial)
{
    EnsureBuilt();
    OutPoints.clear();
    bPartial = false;
    const int Start = CellNear(From);
    if (Start == FNavGrid::NoCell)
    {
        return false;
    }
    ++PathQueries;
    int Goal = Grid.CellAt(To.X, To.Y);
    if (Goal == FNavGrid::NoCell)
    {
        // Off the grid altogether: toward the nearest cell the grid has.
        Goal = Grid.NearestWalkableCell(To, 1e9f);
        bPartial = true;
        if (Goal == FNavGrid::NoCell)
        {
            return false;
        }
    }
    bool bCut = false;
    if (!Grid.FindPath(Start, Goal, PathQuery, PathCells, bCut))
    {
        return false;
    }
    bPartial = bPartial || bCut;
    Grid.SmoothPath(From, PathCells, OutPoints);
    if (!bPartial && !OutPoints.empty())
    {
        // The goal itself, not its cell's centre, ends a full path.
        OutPoints.back() = FVector(To.X, To.Y, OutPoints.back().Z);
    }
    return true;
}

// ----- the crowd -----

int FNavigationSystem::BucketAt(const FVector& Location) const
{
    // Bounded before it becomes an int; a place that is not a number goes to bucket 0.
    const float FX = FMath::Clamp(Location.X / BucketSize, -1e6f, 1e6f);
    const float FY = FMath::Clamp(Location.Y / BucketSize, -1e6f, 1e6f);
    const int X = FX == FX ? FloorOfBounded(FX) : 0, Y = FY == FY ? FloorOfBounded(FY) : 0;
    const int WX = ((X % BucketsSide) + BucketsSide) % BucketsSide,
              WY = ((Y % BucketsSide) + BucketsSide) % BucketsSide;
    return WY * BucketsSide + WX;
}

void FNavigationSystem::PlaceInBucket(int Agent, int Bucket)
{
    FAgent& A = Agents[static_cast<size_t>(Agent)];
    if (A.Bucket == Bucket)
    {
        return;
    }
    if (A.Bucket >= 0)
    {
        // The agents after it keep their order and move up one place.
        std::vector<FBucketEntry>& Old = Buckets[static_cast<size_t>(A.Bucket)];
        Old.erase(Old.begin() + A.BucketSlot);
        for (size_t Slot = static_cast<size_t>(A.BucketSlot); Slot < Old.size(); ++Slot)
        {
            Agents[static_cast<size_t>(Old[Slot].Agent)].BucketSlot = static_cast<int>(Slot);
        }
    }
    A.Bucket = Bucket;
    A.BucketSlot = -1;
    if (Bucket >= 0)
    {
        std::vector<FBucketEntry>& New = Buckets[static_cast<size_t>(Bucket)];
        A.BucketSlot = static_cast<int>(New.size());
        New.push_back({});
        RefreshBucketEntry(Agent);
    }
}

void FNavigationSystem::RefreshBucketEntry(int Agent)
{
    const FAgent& A = Agents[static_cast<size_t>(Agent)];
    FBucketEntry& E = Buckets[static_cast<size_t>(A.Bucket)][static_cast<size_t>(A.BucketSlot)];
    E.X = A.Location.X;
    E.Y = A.Location.Y;
    E.Z = A.Location.Z;
    E.Radius = A.Radius;
    E.Agent = Agent;
    E.bMoving = A.bMoving;
}

int FNavigationSystem::SlotOf(FCrowdAgentHandle Agent) const
{
    if (Agent.Index < 0 || static_cast<size_t>(Agent.Index) >= Agents.size())
    {
        return -1;
    }
    const FAgent& A = Agents[static_cast<size_t>(Agent.Index)];
    return A.bActive && A.Generation == Agent.Generation ? Agent.Index : -1;
}

FCrowdAgentHandle FNavigationSystem::AddAgent(float Radius)
{
    if (Buckets.empty())
    {
        Buckets.assign(static_cast<size_t>(BucketsSide) * BucketsSide, {});
    }
    int Agent;
    if (!FreeAgents.empty())
    {
        Agent = FreeAgents.back();
        FreeAgents.pop_back();
    }
    else
    {
        Agent = static_cast<int>(Agents.size());
        Agents.push_back({});
    }
    FAgent& A = Agents[static_cast<size_t>(Agent)];
    const uint32 Generation = A.Generation + 1;
    A = FAgent{};
    A.Radius = Radius;
    A.Generation = Generation;
    A.bActive = true;
    return {Agent, Generation};
}

void FNavigationSystem::RemoveAgent(FCrowdAgentHandle Handle)
{
    const int Agent = SlotOf(Handle);
    if (Agent < 0)
    {
        return;
    }
    PlaceInBucket(Agent, -1);
    Agents[static_cast<size_t>(Agent)].bActive = false;
    FreeAgents.push_back(Agent);
}

void FNavigationSystem::UpdateAgent(FCrowdAgentHandle Handle, const FVector& Location,
                                    const FVector& Velocity, bool bMoving)
{
    const int Agent = SlotOf(Handle);
    if (Agent < 0)
    {
        return;
    }
    FAgent& A = Agents[static_cast<size_t>(Agent)];
    A.Location = Location;
    A.Velocity = Velocity;
    A.bMoving = bMoving;
    const int Bucket = BucketAt(Location);
    if (A.Bucket == Bucket)
    {
        RefreshBucketEntry(Agent);
        return;
    }
    PlaceInBucket(Agent, Bucket);
}

FVector FNavigationSystem::Avoid(FCrowdAgentHandle Handle, const FVector& Desired) const
{
    const int Agent = SlotOf(Handle);
    if (Agent < 0)
    {
        return Desired;
    }
    const FAgent& Me = Agents[static_cast<size_t>(Agent)];
    const FVector Left(-Desired.Y, Desired.X, 0.f);
    float Turn = 0.f;
    FVector Push;
    const int Home = Me.Bucket >= 0 ? Me.Bucket : BucketAt(Me.Location);
    const int HX = Home % BucketsSide, HY = Home / BucketsSide;
    // Columns and rows of the buckets one step away (index 0 the home one, 1 the next, 2 the
    // previous), wrapped round the lay of buckets.
    const int Columns[3] = {HX, HX + 1 < BucketsSide ? HX + 1 : 0, HX > 0 ? HX - 1 : BucketsSide - 1};
    const int Rows[3] = {HY * BucketsSide, (HY + 1 < BucketsSide ? HY + 1 : 0) * BucketsSide,
                         (HY > 0 ? HY - 1 : BucketsSide - 1) * BucketsSide};
    int Weighed = 0;
    // The agent's own bucket first, then the eight round it: {column, row} of the tables above.
    // Once MaxNeighbours are weighed the look round ends.
    static constexpr int Order[9][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {0, 2},
                                        {1, 1}, {1, 2}, {2, 1}, {2, 2}};
    const std::vector<FBucketEntry>* Near[9];
    for (int I = 0; I < 9; ++I)
    {
        Near[I] = &Buckets[static_cast<size_t>(Rows[Order[I][1]] + Columns[Order[I][0]])];
        // In a big crowd the buckets' arrays are seldom in the cache: all nine are fetched at once
        // rather than one after another as the look round reaches them.
        __builtin_prefetch(Near[I]->data());
    }
    for (const std::vector<FBucketEntry>* Bucket : Near)
    {
        for (const FBucketEntry& O : *Bucket)
        {
            const int Other = O.Agent;
            if (Other == Agent)
            {
                continue;
            }
            const FVector Rel(O.X - Me.Location.X, O.Y - Me.Location.Y, 0.f);
            // Only those whose heights overlap (one on a platform does not bar one below), and
            // near: a bucket also holds agents a whole lay of buckets away.
            const float Dist = Rel.Size2D();
            if (std::fabs(O.Z - Me.Location.Z) > 150.f || !(Dist < AvoidLookAhead + Me.Radius + O.Radius))
            {
                continue;
            }
            if (Weighed == MaxNeighbours)
            {
                return Steered(Desired, Left, Turn, Push);
            }
            ++Weighed;
            const float Room = Me.Radius + O.Radius + PersonalSpace;
            if (Dist < Room)
            {
                // Too close: apart, the lower-numbered one to the left when they coincide.
                const FVector Away =
                    Dist > 1e-3f ? Rel * (-1.f / Dist) : (Other < Agent ? Left * -1.f : Left);
                Push += Away * ((Room - Dist) / Room);
            }
            const float Ahead = FVector::Dot(Rel, Desired);
            const float Side = Desired.X * Rel.Y - Desired.Y * Rel.X; // > 0: on the left
            if (Ahead > 0.f && Ahead < AvoidLookAhead && std::fabs(Side) < Room)
            {
                // Round it on the side it leaves free; one dead ahead is passed on the right.
                const float Weight = (1.f - Ahead / AvoidLookAhead) * (O.bMoving ? 0.6f : 1.2f) *
                                     (1.f - 0.5f * std::fabs(Side) / Room);
                Turn += Side > 0.f ? -Weight : (Side < 0.f ? Weight : -Weight);
            }
        }
    }
    return Steered(Desired, Left, Turn, Push);
}

FVector FNavigationSystem::OpenApproach(FCrowdAgentHandle Handle, const FVector& Goal, float Distance) const
{
    const int Agent = SlotOf(Handle);
    if (Agent < 0)
    {
        return Goal;
    }
    const FAgent& Me = Agents[static_cast<size_t>(Agent)];
    const float Bearing = std::atan2(Me.Location.Y - Goal.Y, Me.Location.X - Goal.X);
    constexpr int Places = 24;
    const float Step = 2.f * 3.14159265f / static_cast<float>(Places);
    // Outward from the agent's own bearing, alternating sides; on the near ring, then the far.
    for (int Pass = 0; Pass < 2 * (Places / 2 + 1); ++Pass)
    {
        const float Ring = Pass < Places / 2 + 1 ? Distance : Distance * ApproachOuterRing;
        const int K = Pass % (Places / 2 + 1);
        for (const int Sign : {1, -1})
        {
            if (K == 0 && Sign < 0)
            {
                continue;
            }
            const float Angle = Bearing + static_cast<float>(Sign * K) * Step;
            const FVector Place(Goal.X + Ring * std::cos(Angle), Goal.Y + Ring * std::sin(Angle), Goal.Z);
            const bool bFree = IsPlaceFreeFor(Agent, Place);
            if (bFree)
            {
                return Place;
            }
        }
    }
    return Goal;
}

bool FNavigationSystem::IsPlaceFree(FCrowdAgentHandle Handle, const FVector& Place) const
{
    const int Agent = SlotOf(Handle);
    return Agent >= 0 && IsPlaceFreeFor(Agent, Place);
}

bool FNavigationSystem::IsPlaceFreeFor(int Agent, const FVector& Place) const
{
    if (Grid.IsBuilt() && !Grid.IsWalkable(Grid.CellAt(Place.X, Place.Y)))
    {
        return false;
    }
    const FAgent& Me = Agents[static_cast<size_t>(Agent)];
    const int Home = BucketAt(Place);
    const int HX = Home % BucketsSide, HY = Home / BucketsSide;
    for (int DY = -1; DY <= 1; ++DY)
    {
        for (int DX = -1; DX <= 1; ++DX)
        {
            const int BX = (HX + DX + BucketsSide) % BucketsSide, BY = (HY + DY + BucketsSide) % BucketsSide;
            for (const FBucketEntry& O : Buckets[static_cast<size_t>(BY * BucketsSide + BX)])
            {
                if (O.Agent != Agent && std::fabs(O.Z - Me.Location.Z) <= 150.f &&
                    std::hypot(O.X - Place.X, O.Y - Place.Y) < Me.Radius + O.Radius)
                {
                    return false;
                }
            }
        }
    }
    return true;
}
