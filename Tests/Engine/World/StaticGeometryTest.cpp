// The world's kept static geometry: what joins and leaves it, in which order, and that a box
// moved, turned or resized after it was kept is met where it is now.
#include "Collision/PrimitiveComponent.h"
#include "GameFramework/Character.h"
#include "Support/WorldFixture.h"

#include <vector>

class StaticGeometry : public WorldFixture
{
protected:
    std::vector<const UPrimitiveComponent*> Expected(std::initializer_list<const ABlockingBox*> Boxes)
    {
        std::vector<const UPrimitiveComponent*> Out;
        for (const ABlockingBox* B : Boxes)
        {
            Out.push_back(B->GetBox());
        }
        return Out;
    }
};

TEST_F(StaticGeometry, FollowsChannelCollisionAndDestructionInActorOrder)
{
    ABlockingBox* A = SpawnBox({1000.f, 0.f, 0.f}, {50.f, 50.f, 50.f});
    ABlockingBox* B = SpawnBox({2000.f, 0.f, 0.f}, {50.f, 50.f, 50.f});
    EXPECT_EQ(World->GetStaticGeometry(), Expected({Floor, A, B}));

    // Leaving and coming back keeps the actor's place in the order, not the time it came back.
    A->GetBox()->SetCollisionObjectType(ECC_WorldDynamic);
    EXPECT_EQ(World->GetStaticGeometry(), Expected({Floor, B}));
    A->GetBox()->SetCollisionObjectType(ECC_WorldStatic);
    EXPECT_EQ(World->GetStaticGeometry(), Expected({Floor, A, B}));
    Floor->GetBox()->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    EXPECT_EQ(World->GetStaticGeometry(), Expected({A, B}));
    Floor->GetBox()->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
    EXPECT_EQ(World->GetStaticGeometry(), Expected({Floor, A, B}));

    // A box added later to an older actor comes with that actor.
    UBoxComponent* Extra = A->AddComponent<UBoxComponent>("Extra");
    Extra->SetCollisionObjectType(ECC_WorldStatic);
    const std::vector<const UPrimitiveComponent*> WithExtra = {Floor->GetBox(), A->GetBox(), Extra,
                                                               B->GetBox()};
    EXPECT_EQ(World->GetStaticGeometry(), WithExtra);

    A->Destroy();
    EXPECT_EQ(World->GetStaticGeometry(), Expected({Floor, B}));
    StepFrames(1);
    EXPECT_EQ(World->GetStaticGeometry(), Expected({Floor, B}));
}

TEST_F(StaticGeometry, AMovedTurnedOrResizedBoxIsMetWhereItIsNow)
{
    // A platform spawned far away, then brought under the character, raised, turned and grown:
    // the character stands on its top as it is after each change.
    ABlockingBox* Platform = SpawnBox({5000.f, 5000.f, 50.f}, {100.f, 100.f, 50.f});
    ACharacter* C = Spawn<ACharacter>(nullptr, {0.f, 0.f, 88.f});
    BeginPlay();
    struct FChange
    {
        const char* What;
        void (*Apply)(ABlockingBox&);
        float Top;
    };
    const FChange Changes[] = {
        {"moved under the character",
         [](ABlockingBox& B) {
             B.SetActorLocation({0.f, 0.f, 25.f});
         },
         75.f},
        {"raised",
         [](ABlockingBox& B) {
             B.SetActorLocation({0.f, 0.f, 60.f});
         },
         110.f},
        {"turned on its side",
         [](ABlockingBox& B) {
             B.SetActorRotation({90.f, 0.f, 0.f});
         },
         160.f},
        {"grown along its turned axis",
         [](ABlockingBox& B) {
             B.SetExtent({130.f, 100.f, 50.f});
         },
         190.f},
    };
    for (const FChange& Change : Changes)
    {
        SCOPED_TRACE(Change.What);
        Change.Apply(*Platform);
        const FWorldShape& Kept = World->GetStaticShapes().GetShapes()[1].Shape;
        EXPECT_EQ(Kept.Center, Platform->GetBox()->GetWorldShape().Center);
        EXPECT_EQ(Kept.BoxExtent, Platform->GetBox()->GetWorldShape().BoxExtent);
        // Stand it on top (a step up does it) and let it settle.
        C->SetActorLocation({0.f, 0.f, Change.Top + 88.f + 1.f});
        StepFrames(60);
        EXPECT_NEAR(C->GetActorLocation().Z, Change.Top + 88.f, 0.05f);
    }
}
