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
// One strike on the player, stamped with world time so that StrikersOver can tell the hits of its
// window from earlier ones.
struct FHit
{
    double Time;
    std::string Causer;
};
// The damage handler belongs to a class that is registered once and outlives each test, so it
// cannot hold on to a fixture. It reaches the Hits of the running test through this pointer
// instead; while it is null, nothing is logged.
std::vector<FHit>* HitLog = nullptr;

// A fighting character that only notes who hit it.
UClass* TargetClass()
{
    // Registered on the first call only; later tests get the same class back.
    static UClass* Class =
        FScriptClassBuilder("BP_TestStandingTarget", ACharacterBase::StaticClass())
            .On("ReceiveAnyDamage",
                [](UObject* Self, const FEventArgs& Args, const std::function<void()>& CallParent)
                {
                    CallParent();
                    // The causer is read from the fourth argument. An event with fewer arguments,
                    // another type in that place or a null causer is left out of the log.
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
        // Set before play starts, so that the log is ready before any doctor exists.
        HitLog = &Hits;
        StartWithPlayer(APalecrestGameMode::StaticClass(), FVector(0.f, 0.f, StandZ), TargetClass());
        // The doctor class is looked up by its registered name. If it is missing, the assertion
        // ends the setup and the test body does not run.
        UClass* DoctorClass = FClassRegistry::Find("BP_Doctor");
        ASSERT_NE(DoctorClass, nullptr);
        // Around the player at slightly different distances, so that nobody ties.
        for (int I = 0; I < 6; ++I)
        {
            // Doctor 2, for example, stands at 120 degrees and radius 1400 + 2 * 60 = 1520, which
            // is about (-760, 1316). The radii run from 1400 to 1700, so the order by distance is
            // definite.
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
        // Cleared before the world goes down, so that neither the teardown nor a later test can
        // write into the Hits of this one.
        HitLog = nullptr;
        EnemyAIFixture::TearDown();
    }

    // The doctors that struck the player in the last Seconds.
    std::set<std::string> StrikersOver(double Seconds)
    {
        // The window opens now. Hits are stamped with world time and compared strictly, so those
        // from steps already run stay out. Names are collected rather than pointers, which keeps
        // the result usable after a doctor is destroyed.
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
        // Height is ignored, here and in Apart: only the distance along the floor counts.
        const FVector D = Doctor->GetActorLocation() - Player->GetActorLocation();
        return std::hypot(D.X, D.Y);
    }
    std::vector<ACharacterDoctor*> Aggressive() const
    {
        // The result keeps the order of Doctors, not the order of distance.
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
    static float Apart(const AActor* A, const AActor* B)
    {
        const FVector D = A->GetActorLocation() - B->GetActorLocation();
        return std::hypot(D.X, D.Y);
    }
    // Two bodies that block each other stand at least this far apart.
    static float Contact(const ACharacter* A, const ACharacter* B)
    {
        // Capsules are round seen from above, so they touch when their centres are the sum of the
        // radii apart: two radii of 42 would give 84.
        return A->GetCapsuleComponent()->GetScaledCapsuleRadius() +
               B->GetCapsuleComponent()->GetScaledCapsuleRadius();
    }

    // With more pressing doctors than fit around the player on their straight way in, the bodies of
    // those in front can hold the others off.
    enum class EPressers
    {
        AllReachThePlayer,
        SomeMayBeHeldOff,
    };

    // Every doctor that may press is at the player and is one of the strikers, or (when allowed)
    // stands against another pressing doctor nearer the player; every other one stands on its own
    // slot. No body stands inside another.
    void ExpectPressingAndWaiting(const std::set<std::string>& Strikers, size_t ExpectedPressing,
                                  EPressers Pressers = EPressers::AllReachThePlayer)
    {
        // The two sets catch different errors. PressingNames must have the expected size, while
        // AtPlayer must equal the strikers exactly, so both a waiting doctor that strikes and a
        // doctor in reach that does not will fail. A doctor held off by the crowd is in the first
        // set only.
        std::set<std::string> PressingNames, AtPlayer;
        std::vector<FVector> Spots;
        for (ACharacterDoctor* D : Doctors)
        {
            // One unit of slack here and between doctors lets touching bodies pass.
            EXPECT_GE(Apart(D, Player), Contact(D, static_cast<ACharacter*>(Player)) - 1.f)
                << D->GetName() << " inside the player";
            for (ACharacterDoctor* O : Doctors)
            {
                EXPECT_TRUE(O == D || Apart(D, O) >= Contact(D, O) - 1.f)
                    << D->GetName() << " inside " << O->GetName();
            }
            if (Record().IsAggressive(D))
            {
                PressingNames.insert(D->GetName());
                if (DistanceToPlayer(D) <= DoctorAI::AttackReach)
                {
                    AtPlayer.insert(D->GetName());
                    continue;
                }
                // The blocker must itself press, touch this doctor and be strictly nearer the
                // player. Without the last condition, two doctors stuck against each other far
                // from the player would excuse one another.
                const bool bHeldOff = Pressers == EPressers::SomeMayBeHeldOff &&
                                      std::any_of(Doctors.begin(), Doctors.end(),
                                                  [&](const ACharacterDoctor* O)
                                                  {
                                                      return O != D &&
                                                             Record().IsAggressive(O) &&
                                                             DistanceToPlayer(O) < DistanceToPlayer(D) &&
                                                             Apart(D, O) <= Contact(D, O) + 1.f;
                                                  });
                EXPECT_TRUE(bHeldOff) << D->GetName() << " is " << DistanceToPlayer(D)
                                      << " from the player and not held off by the crowd";
                continue;
            }
            // The slot is the place the doctor's own tree is heading for, read from its
            // blackboard, so the check follows whatever slot was handed out.
            const FVector Spot = BlackboardOf(D)->GetValueAsVector(DoctorAI::PassiveLocationKey);
            const FVector Off = D->GetActorLocation() - Spot;
            EXPECT_LE(std::hypot(Off.X, Off.Y), 2.f * DoctorAI::PassiveAcceptance)
                << D->GetName() << " off its slot";
            EXPECT_GE(DistanceToPlayer(D), 200.f) << D->GetName();
            // Spots holds the slots of the doctors visited so far, so each pair of waiting doctors
            // is compared once.
            for (const FVector& Other : Spots)
            {
                EXPECT_FALSE(Other.Equals(Spot, 1.f)) << D->GetName() << " shares a slot";
            }
            Spots.push_back(Spot);
        }
        EXPECT_EQ(PressingNames.size(), ExpectedPressing);
        EXPECT_EQ(Strikers, AtPlayer);
    }

    // Plain pointers to actors of the world. A test that lets a doctor be destroyed must take it
    // out of here before calling a helper that walks the list.
    std::vector<ACharacterDoctor*> Doctors;
    // Grows for the whole test and is never emptied between windows; StrikersOver picks by time.
    std::vector<FHit> Hits;
};

TEST_F(DoctorAIIntegrationTest, EasyLetsTwoPressWhileFourWaitOnSlots)
{
    // The doctors first get time to walk in and settle. Strikes are counted only afterwards, so
    // that the way in does not blur who presses.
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
    // The rise in difficulty proves something only if exactly two pressed before it.
    ASSERT_EQ(Aggressive().size(), 2u);
    GameMode()->SetDifficultyLevel(DifficultySettings::DS_HARD);
    ASSERT_GT(Record().GetNumAggressive(), 2u);
    StepSeconds(8.0);
    // The limit may be larger than the number of doctors: a limit of 8 with six doctors would mean
    // that six press.
    const size_t Expected = std::min<size_t>(Record().GetNumAggressive(), Doctors.size());
    const std::set<std::string> Strikers = StrikersOver(4.0);
    ExpectPressingAndWaiting(Strikers, Expected, EPressers::SomeMayBeHeldOff);
    // Since some doctors may be held off here, the check above would accept very few strikers;
    // this one demands more than the two of easy.
    EXPECT_GT(Strikers.size(), 2u) << "no more strike than on easy";
}

TEST_F(DoctorAIIntegrationTest, DeathOfAPressingDoctorLetsAWaitingOneTakeItsPlace)
{
    StepSeconds(8.0);
    const std::vector<ACharacterDoctor*> Before = Aggressive();
    ASSERT_EQ(Before.size(), 2u);
    ACharacterDoctor* Victim = Before.front();
    // The weak pointer tells whether the body is gone without touching it, and the name is copied
    // now because the victim cannot be asked for it later.
    const TWeakObjectPtr<ACharacterDoctor> WeakVictim(Victim);
    const std::string VictimName = Victim->GetName();
    Victim->HealthComponent->AddHealth(-1000);
    StepSeconds(1.0);

    EXPECT_FALSE(Victim->IsAlive());
    EXPECT_FALSE(AIOf(Victim)->GetBrainComponent()->IsRunning());
    EXPECT_FALSE(Record().IsKnown(Victim));

    // The body is removed a few seconds after death; the others carry on without it.
    StepSeconds(7.0);
    EXPECT_FALSE(WeakVictim.Get());
    // Victim no longer points to a live actor. It is compared by address only, and has to leave
    // the list before the helpers below read each doctor in it.
    Doctors.erase(std::remove(Doctors.begin(), Doctors.end(), Victim), Doctors.end());
    const std::set<std::string> Strikers = StrikersOver(4.0);
    ExpectPressingAndWaiting(Strikers, 2);
    EXPECT_EQ(Strikers.count(VictimName), 0u);
    // The other doctor that pressed before the death must still be striking: only the freed place
    // changes hands.
    EXPECT_EQ(Strikers.count(Before.back()->GetName()), 1u);
}
} // namespace
