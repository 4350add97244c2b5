// Six doctors driven by their behaviour tree against a player who stands still: the shared record
// lets the nearest few press and attack while the others wait on their slots around the player.
#include "AI/DoctorBehaviorTree.h"
#include "Object/ScriptClass.h"
#include "Palecrest/AI/CoordinatedControllerAI.h"
#include "Palecrest/AI/EnemyAIFixture.h"
#include "Palecrest/Combat/CharacterBase.h"
#include "Palecrest/Combat/HealthComponent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace
{
struct FHit
{
    double Time;
    std::string Causer;
};
std::vector<FHit>* HitLog = nullptr;

// A fighting character that only notes who hit it.
UClass* TargetClass()
{
    static UClass* Class =
        FScriptClassBuilder("BP_TestStandingTarget", ACharacterBase::StaticClass())
            .On("ReceiveAnyDamage",
                [](UObject* Self, const FEventArgs& Args, const std::function<void()>& CallParent)
                {
                    CallParent();
                    const auto* Causer = Args.size() > 3 ? std::get_if<UObject*>(&Args[3]) : nullptr;
                    if (HitLog && Causer && *Causer)
                    {
                        HitLog->push_back({Self->GetWorld()->GetTimeSeconds(), (*Causer)->GetName()});
                    }
                })
            .Register();
    return Class;
}

class DoctorAIIntegrationTest : public EnemyAIFixture
{
protected:
    void SetUp() override
    {
        EnemyAIFixture::SetUp();
        HitLog = &Hits;
        StartWithPlayer(APalecrestGameMode::StaticClass(), FVector(0.f, 0.f, StandZ), TargetClass());
        UClass* DoctorClass = FClassRegistry::Find("BP_Doctor");
        ASSERT_NE(DoctorClass, nullptr);
        // Around the player at slightly different distances, so that nobody ties.
        for (int I = 0; I < 6; ++I)
        {
            const float Angle = static_cast<float>(I) * 60.f * FMath::DegToRad;
            const float Radius = 1400.f + 60.f * static_cast<float>(I);
            const FVector At(Radius * std::cos(Angle), Radius * std::sin(Angle), StandZ);
            auto* Doctor = Spawn<ACharacterDoctor>(DoctorClass, At);
            ASSERT_NE(Doctor, nullptr);
            Doctors.push_back(Doctor);
        }
    }
    void TearDown() override
    {
        HitLog = nullptr;
        EnemyAIFixture::TearDown();
    }

    // The doctors that struck the player in the last Seconds.
    std::set<std::string> StrikersOver(double Seconds)
    {
        const double From = Now();
        StepSeconds(Seconds);
        std::set<std::string> Out;
        for (const FHit& H : Hits)
        {
            if (H.Time > From)
            {
                Out.insert(H.Causer);
            }
        }
        return Out;
    }
    float DistanceToPlayer(const APawn* Doctor) const
    {
        const FVector D = Doctor->GetActorLocation() - Player->GetActorLocation();
        return std::hypot(D.X, D.Y);
    }
    std::vector<ACharacterDoctor*> Aggressive() const
    {
        std::vector<ACharacterDoctor*> Out;
        for (ACharacterDoctor* D : Doctors)
        {
            if (Record().IsAggressive(D))
            {
                Out.push_back(D);
            }
        }
        return Out;
    }
    // Every doctor that may press is at the player and is one of the strikers; every other one
    // stands on its own slot.
    void ExpectPressingAndWaiting(const std::set<std::string>& Strikers, size_t ExpectedPressing,
                                  const std::vector<ACharacterDoctor*>& Dead = {})
    {
        std::set<std::string> PressingNames;
        std::vector<FVector> Spots;
        for (ACharacterDoctor* D : Doctors)
        {
            if (std::find(Dead.begin(), Dead.end(), D) != Dead.end())
            {
                continue;
            }
            if (Record().IsAggressive(D))
            {
                PressingNames.insert(D->GetName());
                EXPECT_LE(DistanceToPlayer(D), DoctorAI::AttackReach) << D->GetName();
                continue;
            }
            const FVector Spot = BlackboardOf(D)->GetValueAsVector(DoctorAI::PassiveLocationKey);
            const FVector Off = D->GetActorLocation() - Spot;
            EXPECT_LE(std::hypot(Off.X, Off.Y), 2.f * DoctorAI::PassiveAcceptance)
                << D->GetName() << " off its slot";
            EXPECT_GE(DistanceToPlayer(D), 200.f) << D->GetName();
            for (const FVector& Other : Spots)
            {
                EXPECT_FALSE(Other.Equals(Spot, 1.f)) << D->GetName() << " shares a slot";
            }
            Spots.push_back(Spot);
        }
        EXPECT_EQ(PressingNames.size(), ExpectedPressing);
        EXPECT_EQ(Strikers, PressingNames);
    }

    std::vector<ACharacterDoctor*> Doctors;
    std::vector<FHit> Hits;
};

TEST_F(DoctorAIIntegrationTest, EasyLetsTwoPressWhileFourWaitOnSlots)
{
    StepSeconds(8.0);
    const std::set<std::string> Strikers = StrikersOver(4.0);
    ExpectPressingAndWaiting(Strikers, 2);
    for (ACharacterDoctor* D : Doctors)
    {
        EXPECT_TRUE(AIOf(D)->IsA<ACoordinatedControllerAI>());
        EXPECT_TRUE(D->ActorHasTag("Enemy"));
    }
}

TEST_F(DoctorAIIntegrationTest, HardLetsMorePress)
{
    StepSeconds(8.0);
    ASSERT_EQ(Aggressive().size(), 2u);
    GameMode()->SetDifficultyLevel(DifficultySettings::DS_HARD);
    ASSERT_GT(Record().GetNumAggressive(), 2u);
    StepSeconds(8.0);
    const size_t Expected = std::min<size_t>(Record().GetNumAggressive(), Doctors.size());
    ExpectPressingAndWaiting(StrikersOver(4.0), Expected);
}

TEST_F(DoctorAIIntegrationTest, DeathOfAPressingDoctorLetsAWaitingOneTakeItsPlace)
{
    StepSeconds(8.0);
    const std::vector<ACharacterDoctor*> Before = Aggressive();
    ASSERT_EQ(Before.size(), 2u);
    ACharacterDoctor* Victim = Before.front();
    Victim->HealthComponent->AddHealth(-1000);
    StepSeconds(8.0);

    EXPECT_FALSE(Victim->IsAlive());
    EXPECT_FALSE(AIOf(Victim)->GetBrainComponent()->IsRunning());
    EXPECT_FALSE(Record().IsKnown(Victim));
    const std::set<std::string> Strikers = StrikersOver(4.0);
    ExpectPressingAndWaiting(Strikers, 2, {Victim});
    EXPECT_EQ(Strikers.count(Victim->GetName()), 0u);
    EXPECT_EQ(Strikers.count(Before.back()->GetName()), 1u);
}
} // namespace
