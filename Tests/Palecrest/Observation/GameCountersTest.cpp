// The game's own count of a fight, kept from its events and its frames: hits and damage by the
// health actually lost, attacks by kind, jumps by their rising edges, and each doctor's death by its
// cause.
#include "Palecrest/Observation/GameCounters.h"

#include "Palecrest/World/Spawner.h"
#include "Support/SelvaneFixture.h"

#include <cmath>

namespace
{
// An enemy whose damage handling lowers its health by the amount rounded, as the content's does.
UClass* WoundedEnemyClass()
{
    static UClass* Class = FScriptClassBuilder("GameCountersTest_Enemy", SelvaneTest::EnemyClass())
                               .On("ReceiveAnyDamage",
                                   [](UObject* Self, const FEventArgs& Args, const std::function<void()>&)
                                   {
                                       auto* Enemy = static_cast<ACharacterBase*>(Self);
                                       Enemy->HealthComponent->AddHealth(
                                           -static_cast<int32>(std::lround(std::get<double>(Args[0]))));
                                   })
                               .Register();
    return Class;
}

int64 Of(const std::array<int64, AttackKindCount>& Counts, EAttackKind Kind)
{
    return Counts[static_cast<size_t>(Kind)];
}
} // namespace

class GameCountersTest : public SelvaneFixture
{
protected:
    void SetUp() override
    {
        SelvaneFixture::SetUp();
        Counting = std::make_unique<FGameCounting>(*World);
        World->AddEventArgsObserver([this](UObject* Obj, const FName& Event, const FEventArgs& Args)
                                    { Counting->OnEvent(Obj, Event.ToString(), Args); });
    }
    void TearDown() override
    {
        Counting.reset();
        SelvaneFixture::TearDown();
    }

    // Frames as a host runs them: the world's tick, then the count's look at the frame.
    void StepCounted(int Frames)
    {
        for (int I = 0; I < Frames; ++I)
        {
            StepFrames(1);
            Counting->AfterFrame();
        }
    }

    std::unique_ptr<FGameCounting> Counting;
};

TEST_F(GameCountersTest, AStrikeCountsAsAHitOfItsAttackWithTheHealthItTook)
{
    SpawnReadyPlayer();
    ACharacterDoctor* Enemy = SpawnEnemyInFront(WoundedEnemyClass());
    Counting->AfterFrame();
    Tap(SelvaneTest::LightKey);
    StepCounted(120);

    const FGameCounters& C = Counting->Counts();
    EXPECT_EQ(Of(C.AttacksByKind, EAttackKind::LightGround), 1) << "one light ground step started";
    EXPECT_EQ(Of(C.HitsByAttack, EAttackKind::LightGround), 1) << "its hitbox struck the enemy once";
    EXPECT_EQ(Of(C.HitsByAttack, EAttackKind::Other), 0);
    const int64 Lost = 100 - Enemy->HealthComponent->GetHealth();
    EXPECT_GT(Lost, 0);
    EXPECT_EQ(C.DamageDealt, Lost) << "damage dealt is the health the enemy lost";
    EXPECT_EQ(C.DamageTaken, 0);
}

// Damage counts what the victim's damage step took, not what was asked: a strike for more than the
// health left counts only that health.
TEST_F(GameCountersTest, DamageDealtIsTheHealthLostNotTheAmountAsked)
{
    SpawnReadyPlayer();
    ACharacterDoctor* Enemy = SpawnEnemy(FVector(400.f, 0.f, StandZ), WoundedEnemyClass());
    Counting->AfterFrame();
    Enemy->HealthComponent->SetHealth(5);
    Enemy->TakeDamage(40.f, FDamageEvent{}, Controller, Player);
    // Struck by nothing of the player's: not counted.
    Enemy->TakeDamage(1.f, FDamageEvent{}, nullptr, nullptr);
    StepCounted(1);
    EXPECT_EQ(Counting->Counts().DamageDealt, 5);
}

// A doctor's death by its cause: below the kill height it fell (even when struck on the way), with
// no health when it was first seen it was dead on arrival, and struck down by the player it was
// killed.
TEST_F(GameCountersTest, EachDoctorsDeathIsCountedByItsCause)
{
    SpawnReadyPlayer();
    ACharacterDoctor* Struck = SpawnEnemy(FVector(400.f, 0.f, StandZ), WoundedEnemyClass());
    ACharacterDoctor* Fallen = SpawnEnemy(FVector(-400.f, 0.f, StandZ), WoundedEnemyClass());
    ACharacterDoctor* Dead = SpawnEnemy(FVector(0.f, 400.f, StandZ), WoundedEnemyClass());
    Dead->HealthComponent->SetHealth(0);
    Counting->AfterFrame();

    Struck->TakeDamage(500.f, FDamageEvent{}, Controller, Player);
    Counting->CountFall(*Fallen, true);
    Fallen->TakeDamage(1.f, FDamageEvent{}, Controller, Player);
    GameObservation::DrainForFall(*Fallen);
    StepCounted(2);

    const FGameCounters& C = Counting->Counts();
    EXPECT_EQ(C.DoctorsSpawned, 3);
    EXPECT_EQ(C.DoctorsKilled, 1) << "struck down";
    EXPECT_EQ(C.DoctorsFell, 1) << "below the kill height";
    EXPECT_EQ(C.DoctorsDeadOnArrival, 1) << "no health when first seen";
    EXPECT_EQ(C.FellDoctors, 1);
    EXPECT_EQ(Counting->LiveDoctors(), 0);
}

// A jump counts once, on its take-off; a jump in the air counts as a jump and an air jump.
TEST_F(GameCountersTest, JumpsCountTheirTakeOffsAndTheAirJumpsAmongThem)
{
    SpawnReadyPlayer();
    Counting->AfterFrame();
    // The take-off comes after the jump's wind-up; the air jump may follow once in the air.
    Tap(SelvaneTest::JumpKey);
    StepCounted(80);
    EXPECT_EQ(Counting->Counts().Jumps, 1);
    EXPECT_EQ(Counting->Counts().AirJumps, 0);
    Tap(SelvaneTest::JumpKey);
    StepCounted(10);
    EXPECT_EQ(Counting->Counts().Jumps, 2);
    EXPECT_EQ(Counting->Counts().AirJumps, 1);
}

// The counts meet each actor once, when it has joined the world by the end of a frame: one that
// comes and goes between two looks is never seen, and one that leaves is no longer alive or
// holding the spawners back.
TEST_F(GameCountersTest, WhatJoinsOrLeavesBetweenFramesIsCountedOnce)
{
    SpawnReadyPlayer();
    ACharacterDoctor* First = SpawnEnemy(FVector(400.f, 0.f, StandZ));
    SpawnEnemy(FVector(-400.f, 0.f, StandZ));
    auto* Spawner = World->SpawnActor<ASpawner>(FVector(0.f, 800.f, StandZ));
    ASSERT_TRUE(Spawner);
    Spawner->SetNumToSpawn(1);
    Counting->AfterFrame();
    EXPECT_EQ(Counting->Counts().DoctorsSpawned, 2);
    EXPECT_FALSE(Counting->SpawnersSpent()) << "a spawner with a doctor left to spawn";

    First->Destroy();
    SpawnEnemy(FVector(0.f, -400.f, StandZ));
    SpawnEnemy(FVector(0.f, 400.f, StandZ))->Destroy();
    StepCounted(1);
    EXPECT_EQ(Counting->Counts().DoctorsSpawned, 3) << "the one destroyed before a look is not seen";
    EXPECT_EQ(Counting->LiveDoctors(), 2) << "the destroyed doctor is no longer alive";
    EXPECT_EQ(Counting->DoctorsAliveNow(), 2);

    Spawner->Destroy();
    StepCounted(2);
    EXPECT_EQ(Counting->Counts().DoctorsSpawned, 3) << "each doctor counted once, on its first look";
    EXPECT_TRUE(Counting->SpawnersSpent()) << "a spawner that left holds nothing back";
}
