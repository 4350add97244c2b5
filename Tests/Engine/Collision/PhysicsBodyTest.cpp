#include "Support/WorldFixture.h"

namespace
{
// An actor whose root is a simulating sphere of the given radius.
AActor* SpawnBall(UWorld& World, const FVector& At, float Radius)
{
    FActorSpawnParameters P;
    P.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    P.CustomPreSpawnInitalization = [Radius](AActor* A)
    {
        USphereComponent* S = A->AddComponent<USphereComponent>("Ball");
        S->SetSphereRadius(Radius);
        S->SetCollisionResponseToAllChannels(ECR_Ignore);
        S->SetCollisionResponseToChannel(ECC_WorldStatic, ECR_Block);
        S->SetSimulatePhysics(true);
    };
    AActor* Ball = World.SpawnActor<AActor>(At, {}, P);
    // The root is made after the spawn placed the (then rootless) actor.
    Ball->SetActorLocation(At);
    return Ball;
}
} // namespace

class PhysicsBodyTest : public WorldFixture
{
};

TEST_F(PhysicsBodyTest, FastBodyLandsOnAThinPlatformInsteadOfPassingThrough)
{
    // 20 units thick, 2 km above the floor.
    SpawnBox(FVector(0.f, 0.f, 2000.f), FVector(500.f, 500.f, 10.f));
    AActor* Ball = SpawnBall(*World, FVector(0.f, 0.f, 2200.f), 10.f);
    auto* Body = Cast<UPrimitiveComponent>(Ball->GetRootComponent());
    // 200 units per frame: far more than the platform and the ball together.
    Body->SetPhysicsLinearVelocity(FVector(0.f, 0.f, -24000.f));
    Body->Restitution = 0.f;
    BeginPlay();
    float Lowest = Ball->GetActorLocation().Z;
    for (int I = 0; I < 240; ++I)
    {
        StepFrames(1);
        Lowest = std::min(Lowest, Ball->GetActorLocation().Z);
    }
    EXPECT_GE(Lowest, 2010.f + 10.f - 0.5f);
    EXPECT_NEAR(Ball->GetActorLocation().Z, 2010.f + 10.f, 1.f);
}

TEST_F(PhysicsBodyTest, TheSameForceMovesABigBodyLessThanASmallOne)
{
    AActor* Small = SpawnBall(*World, FVector(0.f, 0.f, 5000.f), 10.f);
    AActor* Big = SpawnBall(*World, FVector(1000.f, 0.f, 5000.f), 100.f);
    auto* SmallBody = Cast<UPrimitiveComponent>(Small->GetRootComponent());
    auto* BigBody = Cast<UPrimitiveComponent>(Big->GetRootComponent());
    EXPECT_NEAR(BigBody->GetMass() / SmallBody->GetMass(), 1000.f, 1.f);
    // A mass set by hand wins over the shape's.
    SmallBody->Mass = 2.f;
    EXPECT_EQ(SmallBody->GetMass(), 2.f);
    SmallBody->Mass = 0.f;

    BeginPlay();
    for (UPrimitiveComponent* B : {SmallBody, BigBody})
    {
        B->PhysicsGravityScale = 0.f;
        B->AddImpulse(FVector(0.f, 0.f, 100.f), {}, true);
        B->AddForce(FVector(1000.f, 0.f, 0.f));
    }
    StepFrames(1);
    // A velocity change ignores the mass; a force does not.
    EXPECT_FLOAT_EQ(SmallBody->GetPhysicsLinearVelocity().Z, 100.f);
    EXPECT_FLOAT_EQ(BigBody->GetPhysicsLinearVelocity().Z, 100.f);
    EXPECT_NEAR(SmallBody->GetPhysicsLinearVelocity().X / BigBody->GetPhysicsLinearVelocity().X, 1000.f, 1.f);
}
