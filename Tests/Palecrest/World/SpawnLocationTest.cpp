#include "Palecrest/World/SpawnLocation.h"
#include "Support/WorldFixture.h"

#include <cstdlib>

class SpawnLocationTest : public WorldFixture
{
protected:
    // Spawn locations have no components of their own; content gives them a root to place them.
    ASpawnLocation* MakeLocation(UClass* Shape, const FVector& Location = {}, const FRotator& Rotation = {},
                                 const FVector& Scale = {1.f, 1.f, 1.f})
    {
        ASpawnLocation* L = Spawn<ASpawnLocation>();
        L->AddComponent<USceneComponent>("Root");
        L->SetActorLocation(Location);
        L->SetActorRotation(Rotation);
        L->SetActorScale3D(Scale);
        L->SpawnShape = Shape;
        return L;
    }
};

// Points of each shape, mapped back by hand through a yaw of 90 degrees (local X is world Y),
// a scale and an offset, must lie inside the shape's fixed size and reach close to its bounds.
TEST_F(SpawnLocationTest, PointsFillTheShapeScaledTurnedAndMovedByTheActor)
{
    struct FCase
    {
        const char* Name;
        UClass* Shape;
        float RadialBound; // bound of the distance from the local Z axis (or of |x|, |y| for boxes)
        float AxialBound;  // bound of |z|
    };
    const FCase Cases[] = {
        {"no shape (box)", nullptr, 32.f, 32.f},
        {"box", UBoxComponent::StaticClass(), 32.f, 32.f},
        {"sphere", USphereComponent::StaticClass(), 32.f, 32.f},
        {"capsule", UCapsuleComponent::StaticClass(), 22.f, 66.f},
    };
    const FVector Offset(1000.f, -500.f, 200.f);
    const FVector Scale(10.f, 4.f, 1.f);
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        std::srand(7);
        ASpawnLocation* L = MakeLocation(Case.Shape, Offset, FRotator(0.f, 90.f, 0.f), Scale);
        FVector Reach;
        for (int I = 0; I < 4000; ++I)
        {
            const FVector D = L->GetSpawnLocation() - Offset;
            const FVector P(D.Y / Scale.X, -D.X / Scale.Y, D.Z / Scale.Z);
            const bool bRound = Case.Shape && Case.Shape != UBoxComponent::StaticClass();
            if (bRound)
            {
                const float Radial = Case.Shape == USphereComponent::StaticClass() ? P.Size() : P.Size2D();
                ASSERT_LE(Radial, Case.RadialBound + 1e-2f);
            }
            else
            {
                ASSERT_LE(std::fabs(P.X), Case.RadialBound + 1e-2f);
                ASSERT_LE(std::fabs(P.Y), Case.RadialBound + 1e-2f);
            }
            ASSERT_LE(std::fabs(P.Z), Case.AxialBound + 1e-2f);
            Reach = FVector(std::max(Reach.X, std::fabs(P.X)), std::max(Reach.Y, std::fabs(P.Y)),
                            std::max(Reach.Z, std::fabs(P.Z)));
        }
        EXPECT_GT(Reach.X, 0.9f * Case.RadialBound);
        EXPECT_GT(Reach.Y, 0.9f * Case.RadialBound);
        EXPECT_GT(Reach.Z, 0.9f * Case.AxialBound);
    }
}

TEST_F(SpawnLocationTest, SphereRadiusIsUniformSoPointsCrowdTheCentre)
{
    std::srand(11);
    ASpawnLocation* L = MakeLocation(USphereComponent::StaticClass());
    double Sum = 0.0;
    const int N = 20000;
    for (int I = 0; I < N; ++I)
    {
        Sum += L->GetSpawnLocation().Size();
    }
    // A uniform radius averages 16; points spread evenly through the ball would average 24.
    EXPECT_NEAR(Sum / N, 16.0, 0.5);
}

TEST_F(SpawnLocationTest, WithoutARootTheRegionSitsAtTheOrigin)
{
    ASpawnLocation* L = Spawn<ASpawnLocation>();
    for (int I = 0; I < 200; ++I)
    {
        const FVector P = L->GetSpawnLocation();
        ASSERT_LE(std::max({std::fabs(P.X), std::fabs(P.Y), std::fabs(P.Z)}), 32.f);
    }
}

TEST_F(SpawnLocationTest, LaunchDirectionIsTheTurnedForwardAxisWhateverTheScale)
{
    struct FCase
    {
        FRotator Rotation;
        FVector Scale;
        FVector Expected;
    };
    const FCase Cases[] = {
        {FRotator(0.f, 0.f, 0.f), {1.f, 1.f, 1.f}, {1.f, 0.f, 0.f}},
        {FRotator(0.f, 90.f, 0.f), {1.f, 1.f, 1.f}, {0.f, 1.f, 0.f}},
        {FRotator(0.f, 90.f, 0.f), {5.f, 0.2f, 3.f}, {0.f, 1.f, 0.f}},
        {FRotator(90.f, 0.f, 0.f), {2.f, 2.f, 2.f}, {0.f, 0.f, 1.f}},
    };
    for (const FCase& Case : Cases)
    {
        ASpawnLocation* L = MakeLocation(nullptr, FVector(40.f, 50.f, 60.f), Case.Rotation, Case.Scale);
        const FVector D = L->GetLaunchDirection();
        EXPECT_TRUE(D.Equals(Case.Expected, 1e-5f))
            << "yaw " << Case.Rotation.Yaw << ": (" << D.X << ", " << D.Y << ", " << D.Z << ")";
    }
}

TEST_F(SpawnLocationTest, ShapeIsEditableButHiddenFromScripts)
{
    const FProperty* Shape = ASpawnLocation::StaticClass()->FindProperty("SpawnShape");
    ASSERT_NE(Shape, nullptr);
    EXPECT_TRUE(Shape->IsEditableOnInstance());
    EXPECT_FALSE(Shape->IsScriptReadable());
    // A class that is not a shape is refused.
    ASpawnLocation* L = Spawn<ASpawnLocation>();
    EXPECT_NE(L->SetPropertyValue("SpawnShape", AActor::StaticClass(), EPropertyWriter::Instance), "");
    EXPECT_EQ(L->SetPropertyValue("SpawnShape", USphereComponent::StaticClass(), EPropertyWriter::Instance),
              "");
    EXPECT_EQ(L->SpawnShape.Get(), USphereComponent::StaticClass());
}
