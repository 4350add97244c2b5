// A world's navigation: the walkable grid built from its static geometry once play has started
// (on the first query, so a world where nothing navigates never pays for it), built again where
// that geometry changes; flow fields toward goal actors shared by everyone who chases the same
// goal; and the crowd of moving agents that steer around each other.
//
// A flow field is searched again only when its goal has moved a metre or the grid changes, and
// only as far out as the agents asking for it stand, so a hundred agents chasing the player cost
// one short search per player move, not one each. Agents are kept in buckets over the floor plan,
// so avoidance looks only at the agents near one.
#pragma once
#include "Navigation/NavGrid.h"
#include "Object/Object.h"

#include <vector>

class AActor;
class UWorld;

// A crowd agent as its walker holds it: the agent's slot and the slot's generation when the agent
// was added, so that a handle kept after its agent left names nothing, even once the slot serves
// another agent.
struct FCrowdAgentHandle
{
    int32 Index = -1;
    uint32 Generation = 0;
    bool IsSet() const { return Index >= 0; }
};

class FNavigationSystem
{
public:
    explicit FNavigationSystem(UWorld& InWorld) : World(InWorld) {}

    // Builds the grid from the world's static geometry as it is now.
    void Build();
    // Static geometry changed within these bounds: the cells there are built again.
    void OnStaticGeometryChanged(const FVector& Min, const FVector& Max);
    // The grid, built first if it has not been.
    const FNavGrid& GetGrid();
    // The grid as it stands, for readers that must change nothing (not built: no cells).
    const FNavGrid& GetGridAsBuilt() const { return Grid; }
    // Changes whenever the grid does, so that paths made on an older grid are made again.
    uint32 GetGridVersion() const { return GridVersion; }

    // Where the navigation takes an actor to stand: a character's feet, any other actor's place.
    static FVector FootLocation(const AActor& Actor);
    // The walkable cell an agent or goal standing at Foot uses: its own, or the nearest one close by.
    int CellNear(const FVector& Foot, float MaxDistance = 150.f);
    // The same on the grid as it stands, building nothing.
    int CellNearAsBuilt(const FVector& Foot, float MaxDistance = 150.f) const;

    // Each cell's cost to the goal actor, searched as far as the cell From and the steps out of
    // it; null when the goal stands nowhere near the walkable surface. Cells the search has not
    // reached read FNavGrid::Unreached, which after a search that reached From means no way.
    const std::vector<uint32>* FlowFieldToward(const AActor& Goal, int From);
    // The flow field toward the goal actor as far as it has been searched, searching nothing
    // further and keeping nothing alive (for showing paths); null when there is none on this grid.
    const std::vector<uint32>* FlowFieldSoFar(const AActor& Goal) const;

    // A path from From toward To as points to walk through (the first after From, To's cell last),
    // with bPartial when To cannot be reached and the points end at the nearest reachable place.
    bool FindPath(const FVector& From, const FVector& To, std::vector<FVector>& OutPoints, bool& bPartial);

    // ----- the crowd -----
    // Each call below does nothing (or answers as for no agent) with a handle whose agent left.
    FCrowdAgentHandle AddAgent(float Radius);
    void RemoveAgent(FCrowdAgentHandle Agent);
    bool HasAgent(FCrowdAgentHandle Agent) const { return SlotOf(Agent) >= 0; }
    void UpdateAgent(FCrowdAgentHandle Agent, const FVector& Location, const FVector& Velocity, bool bMoving);
    // The direction to move in instead of Desired (a unit vector on the floor plan), turned away
    // from the agents ahead and pushed off those too close. Standing agents are passed widest.
    FVector Avoid(FCrowdAgentHandle Agent, const FVector& Desired) const;

    // A place Distance from Goal, on the floor plan, that no other agent stands on, as near as can
    // be to the agent's own bearing from the goal: where a walker closing in on a goal that others
    // crowd heads for, so that arrivals spread round the goal instead of queueing behind each
    // other. Goal itself when every place round it is taken.
    FVector OpenApproach(FCrowdAgentHandle Agent, const FVector& Goal, float Distance) const;
    // Could the agent stand at Place: walkable, and no other agent there?
    bool IsPlaceFree(FCrowdAgentHandle Agent, const FVector& Place) const;

    // Counters for benchmarks and reports.
    uint64 PathQueries = 0;
    uint64 FlowFieldBuilds = 0;

private:
    struct FFlowField
    {
        TWeakObjectPtr<AActor> Goal;
        int GoalCell = FNavGrid::NoCell;
        uint32 Version = 0;
        uint64 LastUsedFrame = 0;
        FNavGrid::FFlowSearch Search;
    };
    struct FAgent
    {
        FVector Location;
        FVector Velocity;
        float Radius = 0.f;
        uint32 Generation = 0; // counts the agents the slot has held
        bool bActive = false;
        bool bMoving = false;
        int Bucket = -1;
        int BucketSlot = -1; // its place in its bucket's entries
    };
    // What the agents near one read of an agent, kept in its bucket beside the bucket's other
    // agents, so that a look round an agent reads a few short arrays and no agent of its own.
    struct FBucketEntry
    {
        float X = 0.f, Y = 0.f, Z = 0.f;
        float Radius = 0.f;
        int Agent = -1;
        bool bMoving = false;
    };

    void GatherBoxes();
    void EnsureBuilt();
    // The slot of the handle's agent, or -1 when it has left.
    int SlotOf(FCrowdAgentHandle Agent) const;
    bool IsPlaceFreeFor(int Agent, const FVector& Place) const;
    const FFlowField* FindFlowField(const AActor& Goal) const;
    // Whether a field searched toward FieldGoalCell must start again for a goal now at GoalCell.
    bool GoalHasMovedAway(int FieldGoalCell, int GoalCell) const;
    int BucketAt(const FVector& Location) const;
    void PlaceInBucket(int Agent, int Bucket);
    // Copies what the agent's bucket keeps of it there.
    void RefreshBucketEntry(int Agent);

    UWorld& World;
    FNavGrid Grid;
    uint32 GridVersion = 0;
    bool bBuilt = false;
    std::vector<FStaticBox> Boxes;
    std::vector<FFlowField> FlowFields;
    FNavPathQuery PathQuery;
    std::vector<int> PathCells;

    std::vector<FAgent> Agents;
    std::vector<int> FreeAgents;
    // Buckets of the floor plan, laid over it again every BucketsSide buckets (the agents of a
    // bucket are told apart by their distance), each holding its agents in the order they came.
    static constexpr int BucketsSide = 64;
    std::vector<std::vector<FBucketEntry>> Buckets;
};
