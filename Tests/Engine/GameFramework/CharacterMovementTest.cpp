#include "Collision/PrimitiveComponent.h"
#include "GameFramework/Character.h"
#include "Support/WorldFixture.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace CharacterMovementTest
{
// Counts its landings; the capsule is the default 34 x 88, so standing on a surface at height H
// puts its centre at H + 88.
class ALandingCharacter : public ACharacter
{
    DECLARE_CLASS(ALandingCharacter, ACharacter)
    void Landed(const FHitResult& Hit) override
    {
        Super::Landed(Hit);
        ++Landings;
        LastHit = Hit;
    }
    int Landings = 0;
    FHitResult LastHit;
};
IMPLEMENT_CLASS(ALandingCharacter, "/Script/EngineTests") {}
} // namespace CharacterMovementTest

using namespace CharacterMovementTest;

class CharacterMovement : public WorldFixture
{
protected:
    static constexpr float HalfHeight = 88.f;

    ALandingCharacter* SpawnCharacter(const FVector& At)
    {
        ALandingCharacter* C = Spawn<ALandingCharacter>(nullptr, At);
        Move = C->GetCharacterMovement();
        return C;
    }
    // Steps frame by frame, pushing Input every frame, and returns the highest Z reached.
    float StepWithInput(ACharacter* C, double Seconds, const FVector& Input = {})
    {
        float Highest = C->GetActorLocation().Z;
        const int Frames = static_cast<int>(std::lround(Seconds / Frame));
        for (int I = 0; I < Frames; ++I)
        {
            if (!Input.IsNearlyZero())
            {
                C->AddMovementInput(Input, 1.f);
            }
            StepFrames(1);
            Highest = std::max(Highest, C->GetActorLocation().Z);
        }
        return Highest;
    }
    UCharacterMovementComponent* Move = nullptr;
};

TEST_F(CharacterMovement, StandsStillOnTheFloorAndOnARaisedPlatform)
{
    SpawnBox({1000.f, 0.f, 50.f}, {200.f, 200.f, 50.f}); // a platform whose top is at Z = 100
    struct FCase
    {
        const char* What;
        FVector Start;
        float RestZ;
        int Landings;
    };
    const FCase Cases[] = {
        {"on the floor", {0.f, 0.f, HalfHeight}, HalfHeight, 0},
        {"on the platform", {1000.f, 0.f, 100.f + HalfHeight}, 100.f + HalfHeight, 0},
        {"near the platform's edge", {1180.f, 150.f, 100.f + HalfHeight}, 100.f + HalfHeight, 0},
        {"dropped onto the platform", {1000.f, 0.f, 130.f + HalfHeight}, 100.f + HalfHeight, 1},
        {"dropped beside the platform", {700.f, 0.f, 130.f + HalfHeight}, HalfHeight, 1},
    };
    BeginPlay();
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.What);
        ALandingCharacter* Ch = SpawnCharacter(C.Start);
        ASSERT_NE(Ch, nullptr);
        StepWithInput(Ch, 2.0);
        EXPECT_NEAR(Ch->GetActorLocation().Z, C.RestZ, 0.05f);
        EXPECT_NEAR(Ch->GetActorLocation().X, C.Start.X, 0.01f);
        EXPECT_FALSE(Move->IsFalling());
        EXPECT_TRUE(Move->Velocity.IsNearlyZero());
        EXPECT_EQ(Ch->Landings, C.Landings);
        Ch->Destroy();
    }
}

TEST_F(CharacterMovement, JumpRisesUnderScaledGravityAndLandsOnce)
{
    struct FCase
    {
        float JumpZ, GravityScale;
    };
    const FCase Cases[] = {{420.f, 1.f}, {800.f, 1.f}, {800.f, 2.f}};
    BeginPlay();
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(testing::Message() << "jump " << C.JumpZ << " gravity x" << C.GravityScale);
        ALandingCharacter* Ch = SpawnCharacter({0.f, 0.f, HalfHeight});
        Move->JumpZVelocity = C.JumpZ;
        Move->GravityScale = C.GravityScale;
        StepFrames(2);
        ASSERT_TRUE(Move->IsMovingOnGround());
        EXPECT_TRUE(Ch->CanJump());

        Ch->Jump();
        EXPECT_TRUE(Move->IsFalling());
        EXPECT_FLOAT_EQ(Move->Velocity.Z, C.JumpZ);
        const float G = 980.f * C.GravityScale;
        const double AirTime = 2.0 * C.JumpZ / G;
        const float Apex = StepWithInput(Ch, AirTime * 0.5);
        // To within one frame of travel at take-off speed.
        EXPECT_NEAR(Apex - HalfHeight, C.JumpZ * C.JumpZ / (2.f * G), C.JumpZ * Frame);
        // A second jump in the air does nothing.
        const float VzBefore = Move->Velocity.Z;
        Ch->Jump();
        EXPECT_FLOAT_EQ(Move->Velocity.Z, VzBefore);
        EXPECT_FALSE(Ch->CanJump());
        EXPECT_EQ(Ch->Landings, 0);

        StepWithInput(Ch, AirTime * 0.5 + 2 * Frame);
        EXPECT_EQ(Ch->Landings, 1);
        EXPECT_TRUE(Move->IsMovingOnGround());
        EXPECT_NEAR(Ch->GetActorLocation().Z, HalfHeight, 0.01f);
        EXPECT_EQ(Move->Velocity.Z, 0.f);
        EXPECT_EQ(Ch->LastHit.HitActor, Floor);
        EXPECT_EQ(CountEvents("OnLanded", Ch), 1);
        StepWithInput(Ch, 1.0);
        EXPECT_EQ(Ch->Landings, 1) << "landed more than once";
        Ch->Destroy();
    }
}

TEST_F(CharacterMovement, LaunchReplacesOrAddsEachPartAndStartsAFall)
{
    struct FCase
    {
        bool bXY, bZ;
        FVector Expected;
    };
    // Before the launch the character moves at (300, 100, -200); the launch is (0, 200, 500).
    const FCase Cases[] = {
        {false, false, {300.f, 300.f, 300.f}},
        {true, false, {0.f, 200.f, 300.f}},
        {false, true, {300.f, 300.f, 500.f}},
        {true, true, {0.f, 200.f, 500.f}},
    };
    BeginPlay();
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(testing::Message() << "replace XY " << C.bXY << ", replace Z " << C.bZ);
        ALandingCharacter* Ch = SpawnCharacter({0.f, 0.f, 400.f});
        Move->SetMovementMode(MOVE_Falling);
        Move->Velocity = {300.f, 100.f, -200.f};
        Ch->LaunchCharacter({0.f, 200.f, 500.f}, C.bXY, C.bZ);
        EXPECT_TRUE(Move->Velocity.Equals(C.Expected, 1e-3f));
        EXPECT_TRUE(Move->IsFalling());
        Ch->Destroy();
        StepFrames(1);
    }

    // From the ground: the launch lifts off, flies and lands once.
    ALandingCharacter* Ch = SpawnCharacter({0.f, 0.f, HalfHeight});
    StepFrames(1);
    Ch->LaunchCharacter({0.f, 0.f, 600.f}, false, true);
    EXPECT_TRUE(Move->IsFalling());
    const float Apex = StepWithInput(Ch, 2.0);
    EXPECT_GT(Apex, HalfHeight + 150.f);
    EXPECT_EQ(Ch->Landings, 1);
    EXPECT_TRUE(Move->IsMovingOnGround());
}

TEST_F(CharacterMovement, AnEnormousLaunchIsMovedWithoutUndefinedBehaviour)
{
    BeginPlay();
    // Far beyond any game speed; the squared length alone overflows a float.
    for (const FVector Launch : {FVector(1e30f, 0.f, 0.f), FVector(0.f, 3e38f, 3e38f)})
    {
        SCOPED_TRACE(Launch.X);
        ALandingCharacter* Ch = SpawnCharacter({0.f, 0.f, HalfHeight});
        Ch->LaunchCharacter(Launch, true, true);
        StepFrames(2);
        EXPECT_TRUE(Move->IsFalling());
        Ch->Destroy();
    }
}

TEST_F(CharacterMovement, WalkingOffALedgeFallsAndLandsBelow)
{
    SpawnBox({0.f, 0.f, 50.f}, {200.f, 200.f, 50.f}); // top at Z = 100, edge at X = 200
    BeginPlay();
    ALandingCharacter* Ch = SpawnCharacter({0.f, 0.f, 100.f + HalfHeight});
    float FallStartX = -1.f;
    for (int I = 0; I < 3 * 120 && Ch->Landings == 0; ++I)
    {
        Ch->AddMovementInput({1.f, 0.f, 0.f}, 1.f);
        const bool bWasFalling = Move->IsFalling();
        StepFrames(1);
        if (!bWasFalling && Move->IsFalling())
        {
            ASSERT_LT(FallStartX, 0.f) << "started falling twice";
            FallStartX = Ch->GetActorLocation().X;
            // Still at platform height when the fall begins.
            EXPECT_NEAR(Ch->GetActorLocation().Z, 100.f + HalfHeight, 0.5f);
        }
    }
    // The capsule keeps its footing while any part of it is over the platform.
    EXPECT_GT(FallStartX, 200.f);
    EXPECT_LT(FallStartX, 200.f + 34.f + 15.f);
    EXPECT_EQ(Ch->Landings, 1);
    EXPECT_NEAR(Ch->GetActorLocation().Z, HalfHeight, 0.01f);
    EXPECT_EQ(Ch->LastHit.HitActor, Floor);
    EXPECT_GT(Move->Velocity.X, 0.f) << "the fall keeps the walking speed";
}

// A long fall speeds up under gravity to 4000 cm/s and no further, however long it lasts.
TEST_F(CharacterMovement, AFallStopsSpeedingUpAtItsTerminalVelocity)
{
    BeginPlay();
    ALandingCharacter* Ch = SpawnCharacter({10000.f, 0.f, 100000.f}); // far off the floor, high up
    StepSeconds(1.0);
    EXPECT_NEAR(Move->Velocity.Z, -980.f, 20.f) << "one second of free fall";
    StepSeconds(9.0);
    EXPECT_NEAR(Move->Velocity.Z, -4000.f, 1e-3f);
    const float Z = Ch->GetActorLocation().Z;
    StepSeconds(1.0);
    EXPECT_NEAR(Z - Ch->GetActorLocation().Z, 4000.f, 5.f) << "a second at terminal velocity";
}

TEST_F(CharacterMovement, WalksUpToTopSpeedBrakesToRestAndTurnsToItsInput)
{
    BeginPlay();
    ALandingCharacter* Ch = SpawnCharacter({0.f, 0.f, HalfHeight});
    Move->bOrientRotationToMovement = true;
    Move->RotationRate = {0.f, 360.f, 0.f};

    StepWithInput(Ch, 0.125, {0.f, 1.f, 0.f});
    EXPECT_NEAR(Ch->GetActorRotation().Yaw, 45.f, 1.f) << "turns at the rotation rate";
    StepWithInput(Ch, 1.0, {0.f, 1.f, 0.f});
    EXPECT_NEAR(Ch->GetActorRotation().Yaw, 90.f, 0.01f);
    EXPECT_NEAR(Move->Velocity.Size(), Move->MaxWalkSpeed, 0.5f);
    EXPECT_TRUE(Ch->GetLastMovementInputVector().Equals({0.f, 1.f, 0.f}));
    // Doubling the input does not exceed the top speed.
    StepWithInput(Ch, 0.5, {0.f, 2.f, 0.f});
    EXPECT_NEAR(Move->Velocity.Size(), Move->MaxWalkSpeed, 0.5f);

    const double StopTime = Move->MaxWalkSpeed / Move->BrakingDecelerationWalking;
    StepWithInput(Ch, StopTime + 2 * Frame);
    EXPECT_TRUE(Move->Velocity.IsNearlyZero());
    EXPECT_TRUE(Ch->GetLastMovementInputVector().IsNearlyZero());
    EXPECT_NEAR(Ch->GetActorRotation().Yaw, 90.f, 0.01f) << "no input, no turning";
    EXPECT_NEAR(Ch->GetActorLocation().Z, HalfHeight, 0.01f);
}

TEST_F(CharacterMovement, WallsStopItAndLowStepsAreClimbed)
{
    SpawnBox({300.f, 0.f, 150.f}, {50.f, 500.f, 150.f}); // a wall from X = 250
    SpawnBox({0.f, -300.f, 15.f}, {100.f, 50.f, 15.f});  // a 30-high step from Y = -250
    BeginPlay();
    ALandingCharacter* Ch = SpawnCharacter({0.f, 0.f, HalfHeight});
    StepWithInput(Ch, 2.0, {1.f, 0.f, 0.f});
    EXPECT_NEAR(Ch->GetActorLocation().X, 250.f - 34.f, 0.5f);
    EXPECT_NEAR(Ch->GetActorLocation().Z, HalfHeight, 0.01f);
    EXPECT_FALSE(Move->IsFalling());

    Ch->SetActorLocation({0.f, 0.f, HalfHeight});
    StepWithInput(Ch, 0.6, {0.f, -1.f, 0.f});
    EXPECT_LT(Ch->GetActorLocation().Y, -260.f);
    EXPECT_NEAR(Ch->GetActorLocation().Z, 30.f + HalfHeight, 0.01f);
    EXPECT_FALSE(Move->IsFalling());
}

// A wall moved during play stops a walker where it stands now, not where it stood.
TEST_F(CharacterMovement, AWallMovedDuringPlayStopsTheWalkerWhereItNowStands)
{
    ABlockingBox* Wall = SpawnBox({300.f, 0.f, 150.f}, {50.f, 500.f, 150.f}); // from X = 250
    BeginPlay();
    ALandingCharacter* Ch = SpawnCharacter({0.f, 0.f, HalfHeight});
    StepWithInput(Ch, 0.2, {1.f, 0.f, 0.f});
    Wall->SetActorLocation({550.f, 0.f, 150.f}); // now from X = 500
    StepWithInput(Ch, 2.5, {1.f, 0.f, 0.f});
    EXPECT_NEAR(Ch->GetActorLocation().X, 500.f - 34.f, 0.5f);
}

// ----- other characters -----

class CharacterMovementAmongPawns : public CharacterMovement
{
protected:
    static constexpr float Contact = 34.f + 34.f; // both capsules' radii

    // A character that does not move by itself (its movement is off), so that where it stands is
    // only changed by being pushed.
    ALandingCharacter* SpawnStanding(const FVector& At)
    {
        ALandingCharacter* C = Spawn<ALandingCharacter>(nullptr, At);
        C->GetCharacterMovement()->SetMovementMode(MOVE_None);
        return C;
    }
    static float Dist2D(const AActor* A, const AActor* B)
    {
        return (A->GetActorLocation() - B->GetActorLocation()).Size2D();
    }
};

TEST_F(CharacterMovementAmongPawns, AWalkerStopsAgainstCharactersItBlocksAndPassesTheRest)
{
    // Adjusts the walker's capsule and the other's.
    using FSetup = void (*)(UCapsuleComponent&, UCapsuleComponent&);
    struct FCase
    {
        const char* What;
        FSetup Setup;
        float OtherZ; // the standing character's height above the floor
        bool bBlocked;
    };
    const FCase Cases[] = {
        {"both block pawns", [](UCapsuleComponent&, UCapsuleComponent&) {}, 0.f, true},
        {"the walker's form ignores pawns",
         [](UCapsuleComponent& W, UCapsuleComponent&)
         { W.SetCollisionResponseToChannel(ECC_Pawn, ECR_Ignore); },
         0.f, false},
        {"the other ignores pawns",
         [](UCapsuleComponent&, UCapsuleComponent& O)
         { O.SetCollisionResponseToChannel(ECC_Pawn, ECR_Ignore); },
         0.f, false},
        {"the other only overlaps pawns",
         [](UCapsuleComponent&, UCapsuleComponent& O)
         { O.SetCollisionResponseToChannel(ECC_Pawn, ECR_Overlap); },
         0.f, false},
        {"the other's collision is off",
         [](UCapsuleComponent&, UCapsuleComponent& O)
         { O.SetCollisionEnabled(ECollisionEnabled::NoCollision); },
         0.f, false},
        {"the other is a world-static object the walker blocks",
         [](UCapsuleComponent&, UCapsuleComponent& O) { O.SetCollisionObjectType(ECC_WorldStatic); }, 0.f,
         true},
        {"the other hangs above the walker's head", [](UCapsuleComponent&, UCapsuleComponent&) {},
         2.f * HalfHeight + 5.f, false},
    };
    BeginPlay();
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.What);
        const FVector OtherAt(300.f, 0.f, HalfHeight + C.OtherZ);
        ALandingCharacter* Other = SpawnStanding(OtherAt);
        ALandingCharacter* Walker = SpawnCharacter({0.f, 0.f, HalfHeight});
        C.Setup(*Walker->GetCapsuleComponent(), *Other->GetCapsuleComponent());
        StepWithInput(Walker, 1.5, {1.f, 0.f, 0.f});
        if (C.bBlocked)
        {
            EXPECT_NEAR(Walker->GetActorLocation().X, 300.f - Contact, 0.5f);
            EXPECT_NEAR(Walker->GetActorLocation().Y, 0.f, 0.01f);
            EXPECT_NEAR(Move->Velocity.X, 0.f, 0.01f) << "pressing, not moving";
        }
        else
        {
            EXPECT_GT(Walker->GetActorLocation().X, 300.f + Contact);
        }
        EXPECT_NEAR(Walker->GetActorLocation().Z, HalfHeight, 0.01f);
        EXPECT_FALSE(Move->IsFalling());
        EXPECT_TRUE(Other->GetActorLocation().Equals(OtherAt, 1e-4f)) << "the other was pushed";
        Walker->Destroy();
        Other->Destroy();
        StepFrames(1);
    }
}

TEST_F(CharacterMovementAmongPawns, AWalkerSlidesAroundACharacterAndStopsInAGapTooNarrow)
{
    BeginPlay();
    {
        SCOPED_TRACE("a glancing approach slides around and walks on");
        ALandingCharacter* Other = SpawnStanding({300.f, 0.f, HalfHeight});
        ALandingCharacter* Walker = SpawnCharacter({0.f, 20.f, HalfHeight});
        float Closest = Dist2D(Walker, Other);
        for (int I = 0; I < 180; ++I)
        {
            StepWithInput(Walker, Frame, {1.f, 0.f, 0.f});
            Closest = std::min(Closest, Dist2D(Walker, Other));
        }
        EXPECT_GT(Walker->GetActorLocation().X, 600.f);
        // Past the other it keeps the sideways speed the slide left it with.
        EXPECT_GT(Walker->GetActorLocation().Y, Contact - 0.5f) << "deflected to the side it came from";
        EXPECT_GT(Closest, Contact - 0.5f) << "went into the other";
        Walker->Destroy();
        Other->Destroy();
        StepFrames(1);
    }
    {
        SCOPED_TRACE("two characters 100 apart leave no room for a 68-wide body");
        ALandingCharacter* Left = SpawnStanding({300.f, -50.f, HalfHeight});
        ALandingCharacter* Right = SpawnStanding({300.f, 50.f, HalfHeight});
        ALandingCharacter* Walker = SpawnCharacter({0.f, 0.f, HalfHeight});
        StepWithInput(Walker, 2.0, {1.f, 0.f, 0.f});
        EXPECT_LT(Walker->GetActorLocation().X, 300.f);
        EXPECT_NEAR(Walker->GetActorLocation().X, 300.f - std::sqrt(Contact * Contact - 50.f * 50.f), 1.f);
        EXPECT_GT(Dist2D(Walker, Left), Contact - 1.f);
        EXPECT_GT(Dist2D(Walker, Right), Contact - 1.f);
    }
}

TEST_F(CharacterMovementAmongPawns, ACharacterSpawnedTouchingAnotherWalksFreeAndIsSeparated)
{
    struct FCase
    {
        const char* What;
        FVector Offset; // from the other to the spawned character
        FVector Input;
    };
    const FCase Cases[] = {
        {"just touching, walking away", {Contact, 0.f, 0.f}, {1.f, 0.f, 0.f}},
        {"just touching, walking along it", {Contact, 0.f, 0.f}, {0.f, 1.f, 0.f}},
        {"overlapping, walking away", {40.f, 0.f, 0.f}, {1.f, 0.f, 0.f}},
        {"overlapping, walking along it", {0.f, 40.f, 0.f}, {1.f, 0.f, 0.f}},
        {"on the same spot, walking", {}, {0.f, -1.f, 0.f}},
        {"on the same spot, standing", {}, {}},
    };
    BeginPlay();
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.What);
        const FVector OtherAt(0.f, 0.f, HalfHeight);
        ALandingCharacter* Other = SpawnStanding(OtherAt);
        ALandingCharacter* Ch = SpawnCharacter(OtherAt + C.Offset);
        const FVector Start = Ch->GetActorLocation();
        StepWithInput(Ch, 1.0, C.Input);
        EXPECT_GT(Dist2D(Ch, Other), Contact - 0.01f);
        if (!C.Input.IsNearlyZero())
        {
            // A second of walking from rest covers far more than one capsule width.
            EXPECT_GT(FVector::Dot(Ch->GetActorLocation() - Start, C.Input), 300.f) << "held back";
        }
        EXPECT_NEAR(Ch->GetActorLocation().Z, HalfHeight, 0.01f);
        EXPECT_TRUE(Other->GetActorLocation().Equals(OtherAt, 1e-4f)) << "the other was pushed";
        Ch->Destroy();
        Other->Destroy();
        StepFrames(1);
    }
}

// Found in an Arena fight: the player jumped in the north-east corner, where a doctor stood, and
// fell through the floor. Keeping it out of the doctor pushed it over the floor's edge into a
// wall, where the landing check found no floor, and the wall put it back with its feet below the
// floor's top. The Arena's floor and its two walls, the doctor in the corner, the player above it.
TEST_F(CharacterMovementAmongPawns, AFallOntoACharacterInACornerLandsOnTheFloor)
{
    World->DestroyActor(Floor);
    SpawnBox({0.f, 0.f, -50.f}, {2000.f, 2000.f, 50.f});   // top at Z = 0, edges at +-2000
    SpawnBox({0.f, 2050.f, 200.f}, {2100.f, 50.f, 200.f}); // north wall, 400 high
    SpawnBox({2050.f, 0.f, 200.f}, {50.f, 2000.f, 200.f}); // east wall
    constexpr float R = 42.f, H = 96.f, Corner = 2000.f - R;
    struct FCase
    {
        const char* What;
        FVector Input;
    };
    const FCase Cases[] = {
        {"pressing north", {0.f, 1.f, 0.f}},
        {"pressing east", {1.f, 0.f, 0.f}},
        {"pressing into the corner", {1.f, 1.f, 0.f}},
        {"pressing nothing", {}},
    };
    BeginPlay();
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.What);
        ALandingCharacter* Doctor = SpawnStanding({Corner, Corner, H});
        ALandingCharacter* Player = SpawnCharacter({Corner, Corner, 417.f});
        for (ALandingCharacter* Ch : {Doctor, Player})
        {
            Ch->GetCapsuleComponent()->InitCapsuleSize(R, H);
        }
        Move->SetMovementMode(MOVE_Falling);
        float Lowest = Player->GetActorLocation().Z;
        for (int I = 0; I < 240; ++I)
        {
            StepWithInput(Player, Frame, C.Input);
            Lowest = std::min(Lowest, Player->GetActorLocation().Z);
        }
        EXPECT_GE(Lowest, H - 0.01f) << "its feet went below the floor";
        EXPECT_NEAR(Player->GetActorLocation().Z, H, 0.01f);
        EXPECT_FALSE(Move->IsFalling());
        EXPECT_EQ(Player->Landings, 1);
        EXPECT_LE(Player->GetActorLocation().X, Corner + 0.01f) << "inside the east wall";
        EXPECT_LE(Player->GetActorLocation().Y, Corner + 0.01f) << "inside the north wall";
        Player->Destroy();
        Doctor->Destroy();
        StepFrames(1);
    }
}

// Found in an Arena fight: the player stood on a doctor's spot in the south-east corner and, on
// walking east, was carried 84 cm out through both walls at once and fell outside. Keeping it out
// of the doctor put its axis inside the east wall, and the wall's shortest way out was past its
// end (a hundredth of a millimetre shorter than the way back), into the south wall and off the
// floor. Each corner of the Arena's walls, a doctor standing in it and the player on its spot.
TEST_F(CharacterMovementAmongPawns, AWalkerOnACharactersSpotInACornerStaysInsideTheWalls)
{
    World->DestroyActor(Floor);
    SpawnBox({0.f, 0.f, -50.f}, {2000.f, 2000.f, 50.f});    // top at Z = 0, edges at +-2000
    SpawnBox({0.f, 2050.f, 200.f}, {2100.f, 50.f, 200.f});  // north wall
    SpawnBox({0.f, -2050.f, 200.f}, {2100.f, 50.f, 200.f}); // south wall
    SpawnBox({2050.f, 0.f, 200.f}, {50.f, 2000.f, 200.f});  // east wall, between the two
    SpawnBox({-2050.f, 0.f, 200.f}, {50.f, 2000.f, 200.f}); // west wall
    constexpr float R = 42.f, H = 96.f, Corner = 2000.f - R;
    struct FCase
    {
        const char* What;
        FVector Corner; // signs of the corner's X and Y
        FVector Input;
    };
    const FCase Cases[] = {
        {"south-east, pressing east", {1.f, -1.f, 0.f}, {1.f, 0.f, 0.f}},
        {"south-east, pressing south", {1.f, -1.f, 0.f}, {0.f, -1.f, 0.f}},
        {"south-east, pressing into the corner", {1.f, -1.f, 0.f}, {1.f, -1.f, 0.f}},
        {"south-east, pressing nothing", {1.f, -1.f, 0.f}, {}},
        {"north-east, pressing east", {1.f, 1.f, 0.f}, {1.f, 0.f, 0.f}},
        {"north-east, pressing nothing", {1.f, 1.f, 0.f}, {}},
        {"north-west, pressing west", {-1.f, 1.f, 0.f}, {-1.f, 0.f, 0.f}},
        {"south-west, pressing west", {-1.f, -1.f, 0.f}, {-1.f, 0.f, 0.f}},
    };
    BeginPlay();
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.What);
        const FVector Spot(C.Corner.X * Corner, C.Corner.Y * Corner, H);
        // The doctor stands a hair into the east or west wall (within the walls' skin), as it did.
        ALandingCharacter* Doctor = SpawnStanding(Spot + FVector(C.Corner.X * 0.005f, 0.f, 0.f));
        ALandingCharacter* Player = SpawnCharacter(Spot);
        for (ALandingCharacter* Ch : {Doctor, Player})
        {
            Ch->GetCapsuleComponent()->InitCapsuleSize(R, H);
        }
        Move->SetMovementMode(MOVE_Walking);
        for (int I = 0; I < 60; ++I)
        {
            StepWithInput(Player, Frame, C.Input);
            const FVector At = Player->GetActorLocation();
            if (std::fabs(At.X) > Corner + 0.01f || std::fabs(At.Y) > Corner + 0.01f)
            {
                ADD_FAILURE() << "through the walls at frame " << I << ": (" << At.X << ", " << At.Y << ")";
                break;
            }
        }
        EXPECT_FALSE(Move->IsFalling());
        EXPECT_NEAR(Player->GetActorLocation().Z, H, 0.01f);
        Player->Destroy();
        Doctor->Destroy();
        StepFrames(1);
    }
}

// ----- oriented boxes: ramps, stairs, slanted walls -----

class CharacterMovementOnShapes : public CharacterMovement
{
protected:
    // A ramp rising toward +X from the floor at X = Toe, Angle degrees steep, its top face Length
    // long: a 40-thick box pitched up.
    void SpawnRamp(float Toe, float Angle, float Length)
    {
        const float A = Angle * FMath::DegToRad;
        const FVector TopMiddle(Toe + 0.5f * Length * std::cos(A), 0.f, 0.5f * Length * std::sin(A));
        const FVector Up(-std::sin(A), 0.f, std::cos(A));
        SpawnTurnedBox(TopMiddle - Up * 20.f, {0.5f * Length, 300.f, 20.f}, {Angle, 0.f, 0.f});
    }
};

TEST_F(CharacterMovementOnShapes, RampsUpToTheWalkableAngleAreWalkedAndSteeperOnesBlock)
{
    struct FCase
    {
        float Angle;
        bool bWalkable;
    };
    for (const FCase& Case : {FCase{30.f, true}, FCase{44.f, true}, FCase{60.f, false}})
    {
        SCOPED_TRACE(Case.Angle);
        SetUp();
        constexpr float Toe = 200.f;
        SpawnRamp(Toe, Case.Angle, 500.f);
        BeginPlay();
        ALandingCharacter* Ch = SpawnCharacter({0.f, 0.f, HalfHeight});
        StepWithInput(Ch, 0.8, {1.f, 0.f, 0.f});
        const FVector At = Ch->GetActorLocation();
        EXPECT_FALSE(Move->IsFalling());
        if (Case.bWalkable)
        {
            // On the slope, standing on its surface where it is.
            const float Surface = (At.X - Toe) * std::tan(Case.Angle * FMath::DegToRad);
            EXPECT_GT(At.X, Toe + 150.f);
            EXPECT_NEAR(At.Z - HalfHeight, Surface, 3.f);
            EXPECT_GT(Move->Velocity.X, 0.9f * Move->MaxWalkSpeed * std::cos(Case.Angle * FMath::DegToRad));
        }
        else
        {
            EXPECT_LT(At.X, Toe);
            EXPECT_GT(At.X, Toe - 34.f - 5.f);
            EXPECT_NEAR(At.Z, HalfHeight, 0.5f);
        }
        // And back down: a walk down a walkable slope keeps its footing.
        if (Case.bWalkable)
        {
            for (int I = 0; I < 60; ++I)
            {
                Ch->AddMovementInput({-1.f, 0.f, 0.f}, 1.f);
                StepFrames(1);
                EXPECT_FALSE(Move->IsFalling()) << "frame " << I;
            }
        }
        TearDown();
    }
}

TEST_F(CharacterMovementOnShapes, StairsOfLowStepsAreClimbedAndHighStepsBlock)
{
    for (const float Rise : {40.f, 60.f})
    {
        SCOPED_TRACE(Rise);
        SetUp();
        // Five steps from X = 200, each 60 deep.
        for (int I = 0; I < 5; ++I)
        {
            const float Top = Rise * static_cast<float>(I + 1);
            SpawnBox({230.f + 60.f * static_cast<float>(I) + 120.f, 0.f, Top * 0.5f},
                     {150.f, 200.f, Top * 0.5f});
        }
        BeginPlay();
        ALandingCharacter* Ch = SpawnCharacter({0.f, 0.f, HalfHeight});
        StepWithInput(Ch, 0.9, {1.f, 0.f, 0.f});
        const FVector At = Ch->GetActorLocation();
        EXPECT_FALSE(Move->IsFalling());
        if (Rise <= Move->MaxStepHeight)
        {
            EXPECT_NEAR(At.Z, 5.f * Rise + HalfHeight, 0.01f);
        }
        else
        {
            EXPECT_NEAR(At.X, 200.f - 34.f, 0.5f);
            EXPECT_NEAR(At.Z, HalfHeight, 0.01f);
        }
        TearDown();
    }
}

TEST_F(CharacterMovementOnShapes, ASlantedWallBlocksAtItsFaceNotItsBoundsAndIsSlidAlong)
{
    // A thin wall turned 45 degrees; its near face is the line X + Y = 571.7.
    SpawnTurnedBox({300.f, 300.f, 100.f}, {20.f, 300.f, 100.f}, {0.f, 45.f, 0.f});
    BeginPlay();
    ALandingCharacter* Ch = SpawnCharacter({0.f, 200.f, HalfHeight});
    const float Contact = 300.f * std::sqrt(2.f) - 20.f - 34.f; // centre's reach along the normal
    for (int I = 0; I < 240; ++I)
    {
        Ch->AddMovementInput({1.f, 0.f, 0.f}, 1.f);
        StepFrames(1);
        const FVector At = Ch->GetActorLocation();
        // Along the face, short of its end (past it the walker goes round the corner).
        if ((At.X - At.Y) / std::sqrt(2.f) < 300.f - 34.f)
        {
            ASSERT_LE((At.X + At.Y) / std::sqrt(2.f), Contact + 0.5f) << "frame " << I;
        }
    }
    const FVector At = Ch->GetActorLocation();
    EXPECT_GT(At.X, 300.f) << "it passed where the wall's bounds begin";
    EXPECT_LT(At.Y, 150.f) << "it slid along the face";
    EXPECT_NEAR(At.Z, HalfHeight, 0.01f);
}
