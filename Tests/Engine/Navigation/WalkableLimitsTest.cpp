// A ramp no steeper than the walkable floor angle and a ledge no higher than the step height are
// walked, by a character and by the paths the navigation gives, and the limits themselves are
// inside: whatever a character can climb, a path climbs too, and what blocks one blocks both.
#include "GameFramework/Character.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "Navigation/NavigationSystem.h"
#include "Support/WorldFixture.h"

#include <cmath>
#include <vector>

namespace
{
class WalkableLimitsTest : public WorldFixture
{
protected:
    static constexpr float HalfHeight = 88.f;
    static constexpr float Toe = 200.f; // where the way up starts, going +X
    static constexpr float PlatformDepth = 600.f;

    // A ramp Angle degrees steep rising toward +X from the floor at Toe, 300 long on its face, up to
    // a platform as high as its top. Returns the platform's height.
    float SpawnRampToPlatform(float Angle)
    {
        const float A = Angle * FMath::DegToRad, Length = 300.f;
        const FVector TopMiddle(Toe + 0.5f * Length * std::cos(A), 0.f, 0.5f * Length * std::sin(A));
        const FVector Up(-std::sin(A), 0.f, std::cos(A));
        SpawnTurnedBox(TopMiddle - Up * 20.f, {0.5f * Length, 200.f, 20.f}, {Angle, 0.f, 0.f});
        const float Height = Length * std::sin(A);
        SpawnPlatform(Toe + Length * std::cos(A), Height);
        return Height;
    }
    // A platform from X = From, Height high.
    void SpawnPlatform(float From, float Height)
    {
        PlatformFrom = From;
        SpawnBox({From + 0.5f * PlatformDepth, 0.f, 0.5f * Height},
                 {0.5f * PlatformDepth, 200.f, 0.5f * Height});
    }
    float PlatformMiddleX() const { return PlatformFrom + 0.5f * PlatformDepth; }

    // Walks a character from the floor toward +X for Seconds; where it ends.
    FVector WalkFromTheFloor(double Seconds)
    {
        ACharacter* Ch = Spawn<ACharacter>(nullptr, {0.f, 0.f, HalfHeight});
        const int Frames = static_cast<int>(std::lround(Seconds / Frame));
        for (int I = 0; I < Frames; ++I)
        {
            Ch->AddMovementInput({1.f, 0.f, 0.f}, 1.f);
            StepFrames(1);
        }
        return Ch->GetActorLocation();
    }

    float PlatformFrom = 0.f;
};

struct FLimitCase
{
    const char* What;
    float Size; // degrees for a ramp, centimetres for a ledge
    bool bWalked;
};

// Up a ramp to a platform: the character reaches the platform and a path to it is whole exactly
// when the ramp is no steeper than the limit. (A room-for-the-radius rule that took the ramp's own
// rise for a wall cut paths off ramps from about 42 degrees.)
TEST_F(WalkableLimitsTest, RampsUpToTheWalkableAngleAreWalkedAndPathedAndSteeperOnesAreNeither)
{
    const FLimitCase Cases[] = {
        {"a 30-degree ramp", 30.f, true},
        {"a 42-degree ramp", 42.f, true},
        {"a 44-degree ramp", 44.f, true},
        {"a ramp at the limit, 45 degrees", 45.f, true},
        {"a ramp just past the limit, 45.5 degrees", 45.5f, false},
        {"a 50-degree ramp", 50.f, false},
    };
    for (const FLimitCase& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        SetUp();
        const float Height = SpawnRampToPlatform(Case.Size);
        BeginPlay();
        const FVector Goal(PlatformMiddleX(), 0.f, Height);

        std::vector<FVector> Points;
        bool bPartial = !Case.bWalked;
        ASSERT_TRUE(World->GetNavigationSystem()->FindPath({0.f, 0.f, 0.f}, Goal, Points, bPartial));
        ASSERT_FALSE(Points.empty());
        EXPECT_EQ(bPartial, !Case.bWalked) << "the path's way up";
        EXPECT_NEAR(Points.back().Z, Case.bWalked ? Height : 0.f, 1.f) << "where the path ends";

        const FVector End = WalkFromTheFloor(1.2);
        EXPECT_NEAR(End.Z - HalfHeight, Case.bWalked ? Height : 0.f, 1.f) << "where the walker ends";
        if (!Case.bWalked)
        {
            EXPECT_LT(End.X, Toe) << "it went into the ramp";
        }
        TearDown();
    }
}

// Up a ledge: stepped (a walker on top, a path joining the floor to it) up to the step height
// itself, and a wall just past it.
TEST_F(WalkableLimitsTest, ALedgeOfExactlyTheStepHeightJoinsTheFloorAndAHigherOneBlocks)
{
    const FLimitCase Cases[] = {
        {"a 30 cm ledge", 30.f, true},
        {"a ledge of the step height, 45 cm", 45.f, true},
        {"a ledge just past it, 45.5 cm", 45.5f, false},
        {"a 60 cm ledge", 60.f, false},
    };
    for (const FLimitCase& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        SetUp();
        SpawnPlatform(Toe, Case.Size);
        BeginPlay();
        FNavigationSystem& Nav = *World->GetNavigationSystem();
        const FNavGrid& Grid = Nav.GetGrid();
        const FVector OnFloor(0.f, 0.f, 0.f), OnTop(PlatformMiddleX(), 0.f, Case.Size);
        EXPECT_EQ(Grid.IsStraightWalkable(OnFloor, OnTop), Case.bWalked) << "a straight walk up";
        EXPECT_EQ(Grid.RegionOf(Grid.CellAt(OnFloor.X, OnFloor.Y)) ==
                      Grid.RegionOf(Grid.CellAt(OnTop.X, OnTop.Y)),
                  Case.bWalked)
            << "the floor and the top joined both ways";
        std::vector<FVector> Points;
        bool bPartial = !Case.bWalked;
        ASSERT_TRUE(Nav.FindPath(OnFloor, OnTop, Points, bPartial));
        EXPECT_EQ(bPartial, !Case.bWalked) << "the path's way up";

        const FVector End = WalkFromTheFloor(0.6);
        EXPECT_NEAR(End.Z - HalfHeight, Case.bWalked ? Case.Size : 0.f, 0.05f) << "where the walker ends";
        TearDown();
    }
}
} // namespace

namespace
{
// A box stands on whichever of its faces points most upward, however it was turned to get there:
// a floor turned upside down is the same floor, and a box pitched -60 degrees is a 30-degree ramp
// on its back face, walked and pathed like a box pitched +30 on its top.
TEST_F(WalkableLimitsTest, AnUpsideDownFloorAndABoxPitchedMinus60AreWalkedLikeTheUnturnedOnes)
{
    {
        SCOPED_TRACE("a floor turned upside down (roll 180)");
        World->DestroyActor(Floor);
        SpawnTurnedBox({0.f, 0.f, -50.f}, {5000.f, 5000.f, 50.f}, {0.f, 0.f, 180.f});
        BeginPlay();
        const FVector End = WalkFromTheFloor(1.0);
        EXPECT_NEAR(End.Z, HalfHeight, 0.01f) << "stood on its top";
        EXPECT_GT(End.X, 500.f) << "walked across it";
        const FNavGrid& Grid = World->GetNavigationSystem()->GetGrid();
        EXPECT_TRUE(Grid.IsStraightWalkable({-1000.f, 0.f, 0.f}, {1000.f, 0.f, 0.f}));
        EXPECT_NEAR(Grid.CellPoint(Grid.CellAt(0.f, 0.f)).Z, 0.f, 0.01f);
        TearDown();
    }
    // The ramp's walked face rises 30 degrees toward +X from the toe, 300 long, to a platform.
    const float A = 30.f * FMath::DegToRad, Length = 300.f;
    const FVector FaceMiddle(Toe + 0.5f * Length * std::cos(A), 0.f, 0.5f * Length * std::sin(A));
    const FVector FaceNormal(-std::sin(A), 0.f, std::cos(A));
    struct FCase
    {
        const char* What;
        FRotator Rotation;
        FVector Extent; // the walked face's normal runs along the axis of the thin side (20)
    };
    const FCase Cases[] = {
        {"a box pitched +30, on its top", {30.f, 0.f, 0.f}, {0.5f * Length, 200.f, 20.f}},
        {"a box pitched -60, on its back face", {-60.f, 0.f, 0.f}, {20.f, 200.f, 0.5f * Length}},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        SetUp();
        SpawnTurnedBox(FaceMiddle - FaceNormal * 20.f, Case.Extent, Case.Rotation);
        const float Height = Length * std::sin(A);
        SpawnPlatform(Toe + Length * std::cos(A), Height);
        BeginPlay();
        std::vector<FVector> Points;
        bool bPartial = true;
        ASSERT_TRUE(World->GetNavigationSystem()->FindPath({0.f, 0.f, 0.f}, {PlatformMiddleX(), 0.f, Height},
                                                           Points, bPartial));
        EXPECT_FALSE(bPartial) << "no path up";
        const FVector End = WalkFromTheFloor(1.2);
        EXPECT_NEAR(End.Z - HalfHeight, Height, 1.f) << "the walker did not get up";
        TearDown();
    }
}
} // namespace
