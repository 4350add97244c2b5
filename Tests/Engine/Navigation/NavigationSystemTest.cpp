#include "Navigation/NavigationSystem.h"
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
