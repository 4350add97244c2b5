// The game's own fighters strike bodies, not attack boxes: the doctor's blow reaches the player as
// far as its box reaches past the capsule, and a dash passes through it; the player's boxes find
// a doctor by its body only.
#include "Characters/ScriptClasses.h"
#include "Palecrest/AI/CoordinatedControllerAI.h"
#include "Palecrest/Combat/CharacterDoctor.h"
#include "Palecrest/Combat/EnergyComponent.h"
#include "Palecrest/Combat/HealthComponent.h"
#include "Palecrest/Combat/SelvaneAnimInstance.h"
#include "Palecrest/Control/SelvaneController.h"
#include "Palecrest/Player/CharacterSelvane.h"
#include "Support/WorldFixture.h"

#include <gtest/gtest.h>

namespace
{
// Characters stand on the floor (top at Z = 0) on their capsule's half-height.
constexpr float StandingZ = 96.f;

class StrikeReachTest : public WorldFixture
{
protected:
    // The doctor at the origin facing +X, the player Distance along +X facing it.
    void Place(float Distance)
    {
        BeginPlay();
        Player = Spawn<ACharacterSelvane>(PalecrestContent::PlayerCharacterClass(),
                                          FVector(Distance, 0.f, StandingZ), FRotator(0.f, 180.f, 0.f));
        ASSERT_NE(Player, nullptr);
        PossessWithPlayer(Player, ASelvaneController::StaticClass());
        Doctor = Spawn<ACharacterDoctor>(PalecrestContent::DoctorClass(), FVector(0.f, 0.f, StandingZ));
        ASSERT_NE(Doctor, nullptr);
        // The doctor attacks when the test says so, not when its tree does.
        if (auto* AI = Cast<ACoordinatedControllerAI>(Doctor->GetController()))
        {
            AI->StopBehaviorTree();
        }
        StepFrames(1);
    }

    int32 PlayerHealthLostToOneAttack()
    {
        const int32 Before = Player->HealthComponent->GetHealth();
        Doctor->DoAttack();
        StepSeconds(0.5); // past the blow's window
        return Before - Player->HealthComponent->GetHealth();
    }

    bool Overlaps(const UBoxComponent* Box, const AActor* Actor) const
    {
        std::vector<AActor*> Found;
        Box->GetOverlappingActors(Found);
        return std::find(Found.begin(), Found.end(), Actor) != Found.end();
    }

    ACharacterSelvane* Player = nullptr;
    ACharacterDoctor* Doctor = nullptr;
};

// The doctor's box spans 20 to 140 in front of it and the player's capsule has a radius of 42, so
// a blow lands up to 182 away. Before, the player's air-slam and special boxes were themselves
// overlapped, and a player 450 away was struck.
TEST_F(StrikeReachTest, TheDoctorsBlowReachesAsFarAsItsBoxPastTheCapsule)
{
    struct FCase
    {
        float Distance;
        bool bStruck;
    };
    for (const FCase& Case :
         {FCase{120.f, true}, FCase{175.f, true}, FCase{190.f, false}, FCase{450.f, false}})
    {
        SCOPED_TRACE("player " + std::to_string(Case.Distance) + " away");
        SetUp();
        Place(Case.Distance);
        EXPECT_EQ(PlayerHealthLostToOneAttack(), Case.bStruck ? 12 : 0);
        TearDown();
    }
}

// The player dashes at the doctor just before its box opens: it is inside the box while the
// window is open, in its light form, and passes through the doctor unharmed.
TEST_F(StrikeReachTest, ADashPassesThroughTheDoctorsBlow)
{
    Place(175.f);
    const int32 Before = Player->HealthComponent->GetHealth();
    Doctor->DoAttack();
    StepSeconds(0.075);
    ASSERT_TRUE(Press("W")); // towards the doctor: the camera looks where the player faces
    ASSERT_TRUE(Press("LeftShift"));
    StepFrames(1);
    ASSERT_TRUE(Player->GetSelvaneAnimInstance() && Player->GetSelvaneAnimInstance()->bIsDashing);
    StepSeconds(0.3);
    EXPECT_LT(Player->GetActorLocation().X, 0.f) << "the dash carried the player through the doctor";
    EXPECT_EQ(Player->HealthComponent->GetHealth(), Before);
}

// The other way round: the player's widest boxes find the doctor's capsule, never its attack box
// reaching towards the player.
TEST_F(StrikeReachTest, ThePlayersBoxesFindTheDoctorsBodyOnly)
{
    struct FCase
    {
        float Distance; // the doctor's box reaches 140 towards the player, its capsule 42
        bool bFound;
    };
    for (const FCase& Case : {FCase{300.f, true}, FCase{400.f, false}})
    {
        SCOPED_TRACE("doctor " + std::to_string(Case.Distance) + " away");
        SetUp();
        Place(Case.Distance);
        EXPECT_EQ(Overlaps(Player->SpecialOffensiveHitbox, Doctor), Case.bFound);
        EXPECT_FALSE(Overlaps(Player->HeavyAirSlamAttackHitbox, Doctor));
        TearDown();
    }
}
} // namespace

namespace
{
// A body takes no part in the fight once its doctor dies, and is removed 3 s later.
TEST_F(StrikeReachTest, ADeadDoctorsBodyLeavesTheFight)
{
    Place(150.f);
    ASSERT_TRUE(Overlaps(Player->SpecialOffensiveHitbox, Doctor));
    Doctor->TakeDamage(1000.f, FDamageEvent(), nullptr, nullptr);
    StepFrames(1);
    bool bAlive = true;
    Doctor->GetIsAlive(bAlive);
    ASSERT_FALSE(bAlive);

    EXPECT_FALSE(Doctor->ActorHasTag("Enemy"));
    EXPECT_FALSE(Overlaps(Player->SpecialOffensiveHitbox, Doctor));
    EXPECT_EQ(PlayerHealthLostToOneAttack(), 0) << "its box can no longer land";

    // The player walks through where the body lies (the camera looks the way the player faces).
    ASSERT_TRUE(Press("W"));
    StepSeconds(1.0);
    EXPECT_LT(Player->GetActorLocation().X, -100.f) << "the body no longer blocks";

    const TWeakObjectPtr<ACharacterDoctor> Body(Doctor);
    StepSeconds(1.2); // 2.5 s after its death
    EXPECT_TRUE(Body.Get()) << "the body lies there a while";
    StepSeconds(0.6);
    EXPECT_FALSE(Body.Get());
}

// The special offensive's first two pulses kill the doctors around the player (60 health, 50 a
// pulse); its last pulse finds no body to strike, so each doctor takes two blows.
TEST_F(StrikeReachTest, TheSpecialOffensiveStrikesNoCorpse)
{
    Place(200.f);
    std::vector<ACharacterDoctor*> Doctors = {Doctor};
    for (const FVector& At : {FVector(-200.f, 0.f, StandingZ), FVector(0.f, 250.f, StandingZ)})
    {
        auto* Other =
            Spawn<ACharacterDoctor>(PalecrestContent::DoctorClass(), Player->GetActorLocation() + At);
        ASSERT_NE(Other, nullptr);
        if (auto* AI = Cast<ACoordinatedControllerAI>(Other->GetController()))
        {
            AI->StopBehaviorTree();
        }
        Doctors.push_back(Other);
    }
    StepSeconds(3.1); // the player's start-up
    Player->EnergyComponent->AddEnergy(Player->EnergyComponent->MaxEnergy);
    ASSERT_TRUE(Press("F"));
    StepSeconds(1.5);
    EXPECT_GE(CountEvents("ActivateSpecialOffensiveNotify", Player), 2) << "more than one pulse";
    for (ACharacterDoctor* D : Doctors)
    {
        SCOPED_TRACE(D->GetName());
        bool bAlive = true;
        D->GetIsAlive(bAlive);
        EXPECT_FALSE(bAlive);
        EXPECT_EQ(CountEvents("ReceiveAnyDamage", D), 2);
    }
}
} // namespace
