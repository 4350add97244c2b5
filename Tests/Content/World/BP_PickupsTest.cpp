// The game's pickups as content makes them: the player's body collects one once, and gains what
// its kind grants; nothing else collects it.
#include "Characters/ScriptClasses.h"
#include "Palecrest/Combat/EnergyComponent.h"
#include "Palecrest/Combat/HealthComponent.h"
#include "Palecrest/Player/CharacterSelvane.h"
#include "Palecrest/World/Pickup.h"
#include "Support/WorldFixture.h"

#include <gtest/gtest.h>

namespace
{
constexpr float StandingZ = 96.f;

class BPPickupsTest : public WorldFixture
{
protected:
    APickup* PlacePickup(UClass* Class, const FVector& Where)
    {
        APickup* Pickup = Spawn<APickup>(Class, Where);
        EXPECT_NE(Pickup, nullptr);
        return Pickup;
    }
};

struct FKind
{
    UClass* (*Class)();
    int32 HealthGain;
    float EnergyGain;
    const char* Sound;
    const char* Particle;
};

TEST_F(BPPickupsTest, ThePlayerCollectsOnceAndGainsWhatTheKindGrants)
{
    for (const FKind& Kind : {FKind{&PalecrestContent::HealthPickupClass, 50, 0.f,
                                    "/Game/Audio/S_PickupHealth", "/Game/FX/P_PickupHealth"},
                              FKind{&PalecrestContent::EnergyPickupClass, 0, 50.f,
                                    "/Game/Audio/S_PickupLight", "/Game/FX/P_PickupLight"}})
    {
        SCOPED_TRACE(Kind.Class()->GetName());
        SetUp();
        BeginPlay();
        auto* Player =
            Spawn<ACharacterSelvane>(PalecrestContent::PlayerCharacterClass(), FVector(0.f, 0.f, StandingZ));
        ASSERT_NE(Player, nullptr);
        Player->HealthComponent->AddHealth(-100);
        Player->EnergyComponent->EnergyRegenPerSecond = 0.f;
        const int32 Health = Player->HealthComponent->GetHealth();
        const float Energy = Player->EnergyComponent->CurrentEnergy;
        APickup* Pickup = PlacePickup(Kind.Class(), FVector(0.f, 0.f, 150.f));
        ASSERT_NE(Pickup, nullptr);

        StepFrames(2);
        EXPECT_EQ(CountEvents("OnPickedUp", Pickup), 1);
        EXPECT_FALSE(Pickup->bIsActive);
        EXPECT_TRUE(Pickup->PickupMesh->IsHiddenInGame());
        EXPECT_EQ(CountEffects(FEffectRecord::EKind::Sound, Kind.Sound), 1);
        EXPECT_EQ(CountEffects(FEffectRecord::EKind::Particle, Kind.Particle), 1);
        EXPECT_EQ(Player->HealthComponent->GetHealth(), Health + Kind.HealthGain);
        EXPECT_FLOAT_EQ(Player->EnergyComponent->CurrentEnergy, Energy + Kind.EnergyGain);

        // Standing on it afterwards gives nothing more.
        StepSeconds(1.0);
        EXPECT_EQ(CountEvents("OnPickedUp", Pickup), 1);
        EXPECT_EQ(Player->HealthComponent->GetHealth(), Health + Kind.HealthGain);
        TearDown();
    }
}

// Only the player's body collects: a doctor standing on it, or a player out of reach, do not.
TEST_F(BPPickupsTest, NothingButThePlayersBodyCollects)
{
    BeginPlay();
    Spawn<AActor>(PalecrestContent::DoctorClass(), FVector(0.f, 0.f, StandingZ));
    Spawn<AActor>(PalecrestContent::PlayerCharacterClass(), FVector(400.f, 0.f, StandingZ));
    APickup* Pickup = PlacePickup(PalecrestContent::HealthPickupClass(), FVector(0.f, 0.f, 150.f));
    ASSERT_NE(Pickup, nullptr);
    StepSeconds(0.5);
    EXPECT_TRUE(Pickup->bIsActive);
    EXPECT_EQ(CountEvents("OnPickedUp"), 0);
}

// The amount is a property of the pickup, tuned on a placed instance like any other.
TEST_F(BPPickupsTest, TheGrantIsTunedOnThePickup)
{
    BeginPlay();
    auto* Player =
        Spawn<ACharacterSelvane>(PalecrestContent::PlayerCharacterClass(), FVector(0.f, 0.f, StandingZ));
    ASSERT_NE(Player, nullptr);
    Player->EnergyComponent->EnergyRegenPerSecond = 0.f;
    FActorSpawnParameters P;
    P.CustomPreSpawnInitalization = [](AActor* A)
    { EXPECT_EQ(A->SetPropertyValue("EnergyRestored", 12.5, EPropertyWriter::Instance), ""); };
    ASSERT_NE(World->SpawnActor(PalecrestContent::EnergyPickupClass(), FVector(0.f, 0.f, 150.f), {}, P),
              nullptr);
    StepFrames(2);
    EXPECT_FLOAT_EQ(Player->EnergyComponent->CurrentEnergy, 12.5f);
    EXPECT_EQ(PalecrestContent::HealthPickupClass()->GetDefaultObject()->GetPropertyValue("HealthRestored"),
              FValue(int64{50}));
}
// Energy past the pool's top is cut off the frame it is collected, not a frame later: a player
// near full never shows (or spends) more than the most it may hold.
TEST_F(BPPickupsTest, EnergyFromAPickupIsClampedWithinTheFrameItIsCollected)
{
    BeginPlay();
    auto* Player =
        Spawn<ACharacterSelvane>(PalecrestContent::PlayerCharacterClass(), FVector(0.f, 0.f, StandingZ));
    ASSERT_NE(Player, nullptr);
    UEnergyComponent& Energy = *Player->EnergyComponent;
    Energy.EnergyRegenPerSecond = 0.f;
    Energy.AddEnergy(Energy.MaxEnergy - 10.f - Energy.CurrentEnergy);
    APickup* Pickup = PlacePickup(PalecrestContent::EnergyPickupClass(), FVector(0.f, 0.f, 150.f));
    ASSERT_NE(Pickup, nullptr);
    for (int Frame = 0; Frame < 4 && CountEvents("OnPickedUp", Pickup) == 0; ++Frame)
    {
        StepFrames(1);
    }
    ASSERT_EQ(CountEvents("OnPickedUp", Pickup), 1);
    EXPECT_FLOAT_EQ(Energy.CurrentEnergy, Energy.MaxEnergy) << "over the top at the end of its frame";
}
} // namespace
