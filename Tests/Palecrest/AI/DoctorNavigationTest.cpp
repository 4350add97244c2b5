// Doctors driven by their behaviour tree find their way to a player who stands still where a
// straight walk does not lead: up a ramp onto a platform, round a wall; and where nothing leads,
// they wait at the nearest place they can reach.
#include "AI/DoctorBehaviorTree.h"
#include "Navigation/NavigationSystem.h"
#include "Object/ScriptClass.h"
#include "Palecrest/AI/EnemyAIFixture.h"
#include "Palecrest/Combat/CharacterBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
int* StrikeCount = nullptr;

// A fighting character that counts the strikes it takes.
UClass* CountingTargetClass()
{
    static UClass* Class = FScriptClassBuilder("BP_TestCountingTarget", ACharacterBase::StaticClass())
                               .On("ReceiveAnyDamage",
                                   [](UObject*, const FEventArgs&, const std::function<void()>& CallParent)
                                   {
                                       CallParent();
                                       if (StrikeCount)
                                       {
                                           ++*StrikeCount;
                                       }
                                   })
                               .Register();
    return Class;
}

class DoctorNavigationTest : public EnemyAIFixture
{
protected:
    void TearDown() override
    {
        StrikeCount = nullptr;
        EnemyAIFixture::TearDown();
    }
    // The player stands still at (X, Y) on whatever is there at height Floor; one doctor starts at
    // From on the floor.
    ACharacterDoctor* Start(float X, float Y, float Floor, const FVector& From)
    {
        StrikeCount = &Strikes;
        StartWithPlayer(APalecrestGameMode::StaticClass(), FVector(X, Y, Floor + 200.f),
                        CountingTargetClass());
        const float Half =
            static_cast<ACharacter*>(Player)->GetCapsuleComponent()->GetScaledCapsuleHalfHeight();
        Player->SetActorLocation(FVector(X, Y, Floor + Half + 1.f));
        UClass* DoctorClass = FClassRegistry::Find("BP_Doctor");
        auto* Doctor = Spawn<ACharacterDoctor>(DoctorClass, From + FVector(0.f, 0.f, 100.f));
        return Doctor;
    }
    // Steps until the player has been struck or the time is up; the time taken.
    double SecondsUntilStruck(double Limit)
    {
        const double From = Now();
        while (Strikes == 0 && Now() - From < Limit)
        {
            StepFrames(1);
        }
        return Now() - From;
    }
    // A platform 120 high, 600 square, at (0, 0); with a ramp up its west side when asked.
    void SpawnPlatform(bool bRamp)
    {
        SpawnBox({0.f, 0.f, 60.f}, {300.f, 300.f, 60.f});
        if (bRamp)
        {
            SpawnTurnedBox({-411.06f, 0.f, 42.11f}, {134.16f, 150.f, 20.f}, {26.565f, 0.f, 0.f});
        }
    }
    int Strikes = 0;
};

TEST_F(DoctorNavigationTest, ADoctorClimbsARampToStrikeAPlayerOnAPlatform)
{
    SpawnPlatform(true);
    // Starting east of the platform: the ramp is on the far side.
    Start(0.f, 0.f, 120.f, {900.f, 300.f, 0.f});
    EXPECT_LT(SecondsUntilStruck(12.0), 12.0) << "never struck";
}

TEST_F(DoctorNavigationTest, ADoctorGoesRoundAWallOpenAtOneEndToStrike)
{
    // A wall between them, closed to the south, open 800 north of the player.
    SpawnBox({400.f, -600.f, 150.f}, {25.f, 1400.f, 150.f});
    Start(0.f, 0.f, 0.f, {900.f, 0.f, 0.f});
    EXPECT_LT(SecondsUntilStruck(12.0), 12.0) << "never struck";
}

TEST_F(DoctorNavigationTest, WithNoWayUpADoctorWaitsAtTheNearestPlaceWithoutJitterOrEndlessSearches)
{
    SpawnPlatform(false);
    ACharacterDoctor* Doctor = Start(0.f, 0.f, 120.f, {900.f, 300.f, 0.f});
    StepSeconds(10.0);
    // At the foot of the platform, on the side it came from.
    const FVector At = Doctor->GetActorLocation();
    EXPECT_LT(std::max(std::fabs(At.X), std::fabs(At.Y)), 300.f + 42.f + 60.f);
    EXPECT_GT(At.X, 300.f);
    EXPECT_NEAR(At.Z - Doctor->GetCapsuleComponent()->GetScaledCapsuleHalfHeight(), 0.f, 1.f);

    // Then it stays put, and asks for few paths (one each time its tree starts a move again).
    const FNavigationSystem& Nav = *World->GetNavigationSystem();
    const uint64 QueriesBefore = Nav.PathQueries;
    float Wander = 0.f;
    FVector Last = At;
    for (int I = 0; I < 5 * 120; ++I)
    {
        StepFrames(1);
        Wander += (Doctor->GetActorLocation() - Last).Size2D();
        Last = Doctor->GetActorLocation();
    }
    EXPECT_LT(Wander, 10.f) << "it jitters";
    // The tree walks, attacks and waits in a loop: at most one search each time round.
    const auto Rounds = static_cast<uint64>(std::ceil(5.0 / DoctorAI::AttackRecoveryWait));
    EXPECT_LE(Nav.PathQueries - QueriesBefore, Rounds + 1) << "it searches again and again";
    EXPECT_EQ(Strikes, 0);
}
} // namespace
