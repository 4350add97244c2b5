#include "Navigation/NavigationSystem.h"
#include "AI/AIController.h"
#include "GameFramework/Character.h"
#include "Support/WorldFixture.h"

#include <cmath>
#include <vector>

class NavigationSystemTest : public WorldFixture
{
};

// Static geometry spawned or destroyed during play changes the walkable surface where it stands,
// and paths made before are known to be out of date.
TEST_F(NavigationSystemTest, TheGridFollowsStaticGeometryThatComesAndGoesDuringPlay)
{
    BeginPlay();
    FNavigationSystem* Nav = World->GetNavigationSystem();
    ASSERT_NE(Nav, nullptr);
    const FVector West(-600.f, 0.f, 0.f), East(600.f, 0.f, 0.f);
    ASSERT_TRUE(Nav->GetGrid().IsStraightWalkable(West, East));
    const uint32 Before = Nav->GetGridVersion();

    ABlockingBox* Wall = SpawnBox({0.f, 0.f, 150.f}, {25.f, 400.f, 150.f});
    EXPECT_NE(Nav->GetGridVersion(), Before);
    EXPECT_FALSE(Nav->GetGrid().IsStraightWalkable(West, East));
    std::vector<FVector> Points;
    bool bPartial = true;
    ASSERT_TRUE(Nav->FindPath(West, East, Points, bPartial));
    EXPECT_FALSE(bPartial);
    ASSERT_GE(Points.size(), 2u) << "round the wall, not through it";

    World->DestroyActor(Wall);
    EXPECT_TRUE(Nav->GetGrid().IsStraightWalkable(West, East));
}

// A handle kept after its agent left names nothing, even once another agent has the same slot:
// it moves no one, sees no one and removes no one.
TEST_F(NavigationSystemTest, AStaleCrowdHandleNamesNoAgentEvenWhenItsSlotIsReused)
{
    BeginPlay();
    FNavigationSystem& Nav = *World->GetNavigationSystem();
    const FCrowdAgentHandle Gone = Nav.AddAgent(40.f);
    Nav.RemoveAgent(Gone);
    const FCrowdAgentHandle Here = Nav.AddAgent(40.f);
    ASSERT_EQ(Here.Index, Gone.Index) << "the slot is given out again";
    const FCrowdAgentHandle Other = Nav.AddAgent(40.f);
    Nav.UpdateAgent(Here, {0.f, 0.f, 0.f}, {}, false);
    Nav.UpdateAgent(Other, {500.f, 0.f, 0.f}, {}, false);
    EXPECT_FALSE(Nav.HasAgent(Gone));
    EXPECT_TRUE(Nav.HasAgent(Here));

    Nav.UpdateAgent(Gone, {1500.f, 1500.f, 0.f}, {}, true);
    EXPECT_FALSE(Nav.IsPlaceFree(Other, {0.f, 0.f, 0.f})) << "Here was not moved by the stale handle";
    EXPECT_TRUE(Nav.IsPlaceFree(Other, {1500.f, 1500.f, 0.f}));
    EXPECT_FALSE(Nav.IsPlaceFree(Gone, {-1500.f, 0.f, 0.f})) << "a stale handle stands nowhere";
    const FVector Ahead(-1.f, 0.f, 0.f);
    EXPECT_EQ(Nav.Avoid(Gone, Ahead), Ahead);

    Nav.RemoveAgent(Gone);
    EXPECT_TRUE(Nav.HasAgent(Here)) << "removing through a stale handle leaves the slot's new agent";
    EXPECT_FALSE(Nav.IsPlaceFree(Other, {0.f, 0.f, 0.f}));
}

// Showing a walker's path reads the flow field as far as it has been searched and changes nothing:
// not even a field whose goal has moved since anyone last asked is searched again.
TEST_F(NavigationSystemTest, ShowingAPathDownAFlowFieldSearchesNothing)
{
    SpawnBox({0.f, 0.f, 150.f}, {25.f, 600.f, 150.f});
    ACharacter* Walker = Spawn<ACharacter>(nullptr, {-600.f, 0.f, 90.f});
    ACharacter* Goal = Spawn<ACharacter>(nullptr, {600.f, 0.f, 90.f});
    AAIController* AI = Spawn<AAIController>();
    BeginPlay();
    AI->Possess(Walker);
    ASSERT_EQ(AI->MoveToActor(Goal, 50.f), EPathFollowingRequestResult::RequestSuccessful);
    StepFrames(10);
    FNavigationSystem& Nav = *World->GetNavigationSystem();
    ASSERT_NE(Nav.FlowFieldSoFar(*Goal), nullptr) << "the walker goes round the wall down the flow field";

    // Nobody asks for the field in the next frame, and its goal moves to another cell.
    AI->SetActorTickEnabled(false);
    Goal->SetActorLocation({600.f, 300.f, 90.f});
    StepFrames(1);
    const std::vector<uint32> Before = *Nav.FlowFieldSoFar(*Goal);
    const uint64 Builds = Nav.FlowFieldBuilds;
    std::vector<FVector> Points, Again;
    AI->GetPathPoints(Points);
    AI->GetPathPoints(Again);
    ASSERT_GE(Points.size(), 2u);
    EXPECT_EQ(Points, Again);
    EXPECT_GT(Points.front().X, -600.f);
    EXPECT_EQ(Nav.FlowFieldBuilds, Builds) << "no search started";
    EXPECT_EQ(*Nav.FlowFieldSoFar(*Goal), Before) << "no cell settled";
}

// A flow field is searched again once its goal has gone a metre from where the field leads, not
// each time it steps into another cell; a goal that leaves the walkable surface ends it at once.
TEST_F(NavigationSystemTest, AFlowFieldStartsAgainOnlyOnceItsGoalHasMovedAMetre)
{
    SpawnBox({0.f, 0.f, 150.f}, {25.f, 600.f, 150.f});
    ACharacter* Goal = Spawn<ACharacter>(nullptr, {600.f, 0.f, 90.f});
    BeginPlay();
    FNavigationSystem& Nav = *World->GetNavigationSystem();
    const int From = Nav.CellNear({-600.f, 0.f, 0.f});
    ASSERT_NE(Nav.FlowFieldToward(*Goal, From), nullptr);
    const uint64 First = Nav.FlowFieldBuilds;

    // Each row moves the goal from its place when the field was last searched, one frame apart.
    struct FMove
    {
        FVector To;
        bool bSearchedAgain;
        const char* Why;
    };
    const FMove Moves[] = {
        {{640.f, 0.f, 90.f}, false, "40 cm: a cell or two further, the same field"},
        {{690.f, 0.f, 90.f}, false, "90 cm from where the field leads, still the same"},
        {{710.f, 0.f, 90.f}, true, "110 cm: searched again toward the goal's new cell"},
        {{710.f, 80.f, 90.f}, false, "80 cm sideways from the new start"},
        {{710.f, 120.f, 90.f}, true, "120 cm sideways"},
    };
    uint64 Builds = First;
    for (const FMove& Move : Moves)
    {
        Goal->SetActorLocation(Move.To);
        StepFrames(1);
        const std::vector<uint32>* Field = Nav.FlowFieldToward(*Goal, From);
        ASSERT_NE(Field, nullptr) << Move.Why;
        EXPECT_EQ(Nav.FlowFieldBuilds, Builds + (Move.bSearchedAgain ? 1 : 0)) << Move.Why;
        Builds = Nav.FlowFieldBuilds;
        EXPECT_NE((*Field)[static_cast<size_t>(From)], FNavGrid::Unreached)
            << Move.Why << ": leads round the wall";
    }

    Goal->SetActorLocation({60000.f, 0.f, 90.f}); // far off the floor
    StepFrames(1);
    EXPECT_EQ(Nav.FlowFieldToward(*Goal, From), nullptr) << "a goal off the walkable surface has no field";
}

namespace
{
// Two agents on the floor plan: one walking +X from the origin, the other standing at Other.
struct FMeeting
{
    FNavigationSystem& Nav;
    FCrowdAgentHandle Walker, Standing;
    FMeeting(FNavigationSystem& InNav, const FVector& Other)
        : Nav(InNav), Walker(Nav.AddAgent(42.f)), Standing(Nav.AddAgent(42.f))
    {
        Nav.UpdateAgent(Walker, {0.f, 0.f, 0.f}, {600.f, 0.f, 0.f}, true);
        Nav.UpdateAgent(Standing, Other, {}, false);
    }
    ~FMeeting()
    {
        Nav.RemoveAgent(Walker);
        Nav.RemoveAgent(Standing);
    }
    FVector Avoid() const { return Nav.Avoid(Walker, {1.f, 0.f, 0.f}); }
};
} // namespace

// A walker meeting an agent in its way turns aside: round the side the other leaves free, and to
// its right (here -Y) when the other stands dead ahead.
TEST_F(NavigationSystemTest, AWalkerMeetingAnAgentDeadAheadVeersToItsRight)
{
    BeginPlay();
    FNavigationSystem& Nav = *World->GetNavigationSystem();
    struct FCase
    {
        const char* What;
        FVector Other;
        float SignOfY; // which way the walker turns: -1 right, +1 left
    };
    const FCase Cases[] = {
        {"dead ahead", {150.f, 0.f, 0.f}, -1.f},
        {"ahead, a little to the left", {150.f, 20.f, 0.f}, -1.f},
        {"ahead, a little to the right", {150.f, -20.f, 0.f}, 1.f},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.What);
        const FMeeting Meeting(Nav, C.Other);
        const FVector Dir = Meeting.Avoid();
        EXPECT_GT(Dir.Y * C.SignOfY, 0.1f) << "turned " << Dir.Y;
        EXPECT_GT(Dir.X, 0.f) << "it turned back";
    }
}

// Only agents whose heights overlap are avoided: one standing on a platform more than 150 cm
// above (or below) is passed straight by, one a little higher is not.
TEST_F(NavigationSystemTest, AnAgentPassingOneStandingMoreThan150HigherDoesNotSwerve)
{
    BeginPlay();
    FNavigationSystem& Nav = *World->GetNavigationSystem();
    for (const auto& [Height, bSwerves] :
         {std::pair{0.f, true}, {120.f, true}, {151.f, false}, {-151.f, false}, {400.f, false}})
    {
        SCOPED_TRACE(testing::Message() << "the other " << Height << " higher");
        const FMeeting Meeting(Nav, {150.f, 0.f, Height});
        const FVector Dir = Meeting.Avoid();
        if (bSwerves)
        {
            EXPECT_GT(std::fabs(Dir.Y), 0.1f);
        }
        else
        {
            EXPECT_NEAR(Dir.X, 1.f, 1e-6f);
            EXPECT_NEAR(Dir.Y, 0.f, 1e-6f);
        }
    }
}

// A walker following a path around a wall takes another way on the next frame when a box closes
// the way it was taking, and its old way again as soon as the box is gone.
TEST_F(NavigationSystemTest, AWalkerOnAPathTakesANewWayAsSoonAsABoxIsSpawnedAcrossItOrRemoved)
{
    SpawnBox({0.f, 0.f, 150.f}, {25.f, 600.f, 150.f}); // a wall from Y = -600 to 600
    ACharacter* Walker = Spawn<ACharacter>(nullptr, {-800.f, 100.f, 88.f});
    AAIController* AI = Spawn<AAIController>();
    AI->Possess(Walker);
    BeginPlay();
    ASSERT_EQ(AI->MoveToLocation({800.f, 100.f, 0.f}, 30.f), EPathFollowingRequestResult::RequestSuccessful);
    StepFrames(1);
    // Which end of the wall the path goes round: +1 north, -1 south.
    auto Side = [&]
    {
        std::vector<FVector> Points;
        AI->GetPathPoints(Points);
        float Most = 0.f;
        for (const FVector& P : Points)
        {
            Most = std::fabs(P.Y) > std::fabs(Most) ? P.Y : Most;
        }
        return Most > 600.f ? 1 : (Most < -600.f ? -1 : 0);
    };
    const int First = Side();
    ASSERT_NE(First, 0) << "no path round the wall";
    // Close that end, from the wall's end to beyond the floor's edge.
    ABlockingBox* Gate = SpawnBox({0.f, First * 2900.f, 150.f}, {25.f, 2300.f, 150.f});
    StepFrames(1);
    EXPECT_EQ(Side(), -First) << "still on the way the box closed";
    World->DestroyActor(Gate);
    StepFrames(1);
    EXPECT_EQ(Side(), First) << "the shorter way did not come back";
    EXPECT_EQ(AI->GetMoveStatus(), EPathFollowingStatus::Moving);
}

// Avoidance and the free-place check read what each bucket keeps of its agents. It follows every
// agent that left the bucket before another, moved within it or moved out and back: no agent is
// seen where it no longer stands, and every one is seen where it stands now.
TEST_F(NavigationSystemTest, TheCrowdSeesEachAgentWhereItLastStoodAfterOthersLeaveItsBucket)
{
    BeginPlay();
    FNavigationSystem& Nav = *World->GetNavigationSystem();
    const FCrowdAgentHandle Me = Nav.AddAgent(40.f);
    const FCrowdAgentHandle First = Nav.AddAgent(40.f);
    const FCrowdAgentHandle Second = Nav.AddAgent(40.f);
    const FCrowdAgentHandle Third = Nav.AddAgent(40.f);
    Nav.UpdateAgent(Me, {10.f, 10.f, 0.f}, {}, true);
    Nav.UpdateAgent(First, {60.f, 200.f, 0.f}, {}, false);
    Nav.UpdateAgent(Second, {200.f, 60.f, 0.f}, {}, false);
    Nav.UpdateAgent(Third, {200.f, 200.f, 0.f}, {}, false);
    // The first leaves the bucket; the third moves within it, the second out of it and back.
    Nav.RemoveAgent(First);
    Nav.UpdateAgent(Third, {100.f, 10.f, 0.f}, {}, false);
    Nav.UpdateAgent(Second, {2000.f, 2000.f, 0.f}, {}, false);
    Nav.UpdateAgent(Second, {10.f, 100.f, 0.f}, {}, false);

    EXPECT_TRUE(Nav.IsPlaceFree(Me, {60.f, 200.f, 0.f})) << "the agent that left is not seen";
    EXPECT_TRUE(Nav.IsPlaceFree(Me, {200.f, 200.f, 0.f})) << "the third is not seen where it was";
    EXPECT_TRUE(Nav.IsPlaceFree(Me, {2000.f, 2000.f, 0.f})) << "the second is not seen where it was";
    EXPECT_FALSE(Nav.IsPlaceFree(Me, {100.f, 10.f, 0.f})) << "the third is seen where it stands";
    EXPECT_FALSE(Nav.IsPlaceFree(Me, {10.f, 100.f, 0.f})) << "the second is seen where it stands";
    const FVector East(1.f, 0.f, 0.f);
    const FVector Dir = Nav.Avoid(Me, East);
    EXPECT_LT(Dir.Y, 0.f) << "the third, standing just ahead and to the left, is passed on the right";
    EXPECT_LT(Dir.X, 0.99f);
}

// In a dense crowd avoidance weighs only the first 16 neighbours it meets, its own bucket's first:
// a walker whose bucket holds 16 others beside its way walks straight at one standing in the next
// bucket dead ahead, and with 15 beside it turns away from that one.
TEST_F(NavigationSystemTest, AvoidanceWeighsOnlyTheFirstSixteenNeighboursOwnBucketFirst)
{
    BeginPlay();
    FNavigationSystem& Nav = *World->GetNavigationSystem();
    const FVector East(1.f, 0.f, 0.f);
    for (const auto& [Beside, bTurns] : {std::pair{15, true}, {16, false}})
    {
        SCOPED_TRACE(testing::Message() << Beside << " beside the way");
        const FCrowdAgentHandle Me = Nav.AddAgent(40.f);
        Nav.UpdateAgent(Me, {100.f, 125.f, 0.f}, {}, true);
        std::vector<FCrowdAgentHandle> Others;
        for (int I = 0; I < Beside; ++I)
        {
            // Two rows in the walker's bucket, too far to either side to be steered round.
            Others.push_back(Nav.AddAgent(40.f));
            const float X = 10.f + 28.f * static_cast<float>(I / 2);
            Nav.UpdateAgent(Others.back(), {X, I % 2 == 0 ? 10.f : 240.f, 0.f}, {}, false);
        }
        Others.push_back(Nav.AddAgent(40.f));
        Nav.UpdateAgent(Others.back(), {260.f, 125.f, 0.f}, {}, false); // the next bucket east
        const FVector Dir = Nav.Avoid(Me, East);
        if (bTurns)
        {
            EXPECT_LT(Dir.Y, -0.1f) << "the one dead ahead was not weighed";
        }
        else
        {
            EXPECT_EQ(Dir, East) << "a 17th neighbour was weighed";
        }
        for (const FCrowdAgentHandle Other : Others)
        {
            Nav.RemoveAgent(Other);
        }
        Nav.RemoveAgent(Me);
    }
}
