#include "Navigation/NavigationSystem.h"
#include "AI/AIController.h"
#include "GameFramework/Character.h"
#include "Support/WorldFixture.h"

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
