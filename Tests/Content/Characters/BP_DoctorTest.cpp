/*
 * Spawns the BP_Doctor class from the registry into a test world and checks what a new doctor has:
 * its tag, its animation instance and an AI controller running the shared doctor tree. It then
 * sends ordinary and extreme damage values through TakeDamage and reads the result from the health
 * component.
 */
#include "AI/BehaviorTreeComponent.h"
#include "AI/DoctorBehaviorTree.h"
#include "Palecrest/AI/CoordinatedControllerAI.h"
#include "Palecrest/Combat/CharacterDoctor.h"
#include "Palecrest/Combat/HealthComponent.h"
#include "Support/WorldFixture.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
class BPDoctorTest : public WorldFixture
{
protected:
    ACharacterDoctor* SpawnDoctor()
    {
        // EXPECT rather than ASSERT, because a fatal assertion cannot return from a function with
        // a result; callers check for null instead.
        UClass* Class = FClassRegistry::Find("BP_Doctor");
        EXPECT_NE(Class, nullptr);
        return Class ? Spawn<ACharacterDoctor>(Class, FVector(0.f, 0.f, 88.f)) : nullptr;
    }
};

TEST_F(BPDoctorTest, SpawnsTaggedAndRunningTheDoctorsTree)
{
    BeginPlay();
    ACharacterDoctor* Doctor = SpawnDoctor();
    ASSERT_NE(Doctor, nullptr);
    EXPECT_TRUE(Doctor->ActorHasTag("Enemy"));
    EXPECT_NE(Doctor->GetEnemyAnimInstance(), nullptr);
    auto* AI = Cast<ACoordinatedControllerAI>(Doctor->GetController());
    ASSERT_NE(AI, nullptr);
    auto* BT = Cast<UBehaviorTreeComponent>(AI->GetBrainComponent());
    ASSERT_NE(BT, nullptr);
    EXPECT_TRUE(BT->IsRunning());
    EXPECT_EQ(BT->GetCurrentTree(), DoctorAI::GetDoctorBehaviorTree());
}

TEST_F(BPDoctorTest, DamageBecomesWholePointsOfHealthLoss)
{
    struct FCase
    {
        float Damage;
        int32 HealthAfter;
    };
    // Each case starts from 60 health. Damage is rounded to the nearest point, so 2.6 takes 3 and
    // leaves 57; NaN takes nothing, and oversized values stop at 0.
    const FCase Cases[] = {
        {5.f, 55},
        {2.6f, 57},
        {-4.f, 60}, // a full doctor cannot be healed above its maximum
        {std::numeric_limits<float>::quiet_NaN(), 60},
        {std::numeric_limits<float>::infinity(), 0},
        {1e12f, 0}, // beyond a 32-bit integer
    };
    BeginPlay();
    for (const FCase& C : Cases)
    {
        // A fresh doctor for each case keeps earlier damage out of the expected value.
        ACharacterDoctor* Doctor = SpawnDoctor();
        ASSERT_NE(Doctor, nullptr);
        Doctor->TakeDamage(C.Damage, FDamageEvent(), nullptr, nullptr);
        EXPECT_EQ(Doctor->HealthComponent->GetHealth(), C.HealthAfter) << "damage " << C.Damage;
    }
}
} // namespace
