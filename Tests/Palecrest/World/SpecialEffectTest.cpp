/*
 * Checks that an effect actor plays whichever of its two assets are set, the particle before the
 * sound, at the point it is given, and that it plays nothing outside a world. The results are read
 * from the EffectsLog of the fixture's world, which gathers entries from play to play, so the case
 * loop clears it first. The last test covers access to the asset properties.
 */
#include "Palecrest/World/SpecialEffect.h"
#include "Support/WorldFixture.h"

class SpecialEffectTest : public WorldFixture
{
protected:
    // These initialisers run while the fixture is constructed, before SetUp, so looking up the
    // assets must not depend on what SetUp prepares.
    UParticleSystem* Particle = FAssets::Get<UParticleSystem>("/Game/FX/P_SpawnBurst");
    USoundCue* Sound = FAssets::Get<USoundCue>("/Game/Audio/SC_SpawnBurst");
};

TEST_F(SpecialEffectTest, PlaysEachAssetThatIsSetParticleFirst)
{
    struct FCase
    {
        bool bParticle;
        bool bSound;
    };
    const FCase Cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    const FVector At(120.f, -30.f, 45.f);
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << "particle " << Case.bParticle << ", sound " << Case.bSound);
        World->EffectsLog.clear();
        // The actor stands far from the requested point, so an effect played at the actor's own
        // position would fail the location check.
        ASpecialEffect* Effect = Spawn<ASpecialEffect>(nullptr, FVector(900.f, 900.f, 0.f));
        Effect->Particle = Case.bParticle ? Particle : nullptr;
        Effect->Sound = Case.bSound ? Sound : nullptr;

        Effect->PlayEffectAtLocation(At);

        // Holds the kinds in the order they must play: both flags give particle then sound, and no
        // flags give an empty list.
        std::vector<FEffectRecord::EKind> Expected;
        if (Case.bParticle)
        {
            Expected.push_back(FEffectRecord::EKind::Particle);
        }
        if (Case.bSound)
        {
            Expected.push_back(FEffectRecord::EKind::Sound);
        }
        // The sizes must match before the loop, which uses one index for both lists.
        ASSERT_EQ(World->EffectsLog.size(), Expected.size());
        for (size_t I = 0; I < Expected.size(); ++I)
        {
            const FEffectRecord& R = World->EffectsLog[I];
            EXPECT_EQ(R.Kind, Expected[I]);
            EXPECT_TRUE(R.Location.Equals(At));
            EXPECT_EQ(R.Asset,
                      R.Kind == FEffectRecord::EKind::Particle ? Particle->GetName() : Sound->GetName());
            if (R.Kind == FEffectRecord::EKind::Sound)
            {
                EXPECT_EQ(R.Volume, 1.f);
                EXPECT_EQ(R.Pitch, 1.f);
            }
        }
    }
}

TEST_F(SpecialEffectTest, OutsideAWorldNothingPlays)
{
    // Created straight from the class instead of being spawned, so it belongs to no world, and the
    // unique_ptr has to destroy it.
    std::unique_ptr<UObject> Obj(ASpecialEffect::StaticClass()->CreateObject("LooseEffect"));
    ASpecialEffect* Effect = Cast<ASpecialEffect>(Obj.get());
    ASSERT_NE(Effect, nullptr);
    Effect->Particle = Particle;
    Effect->Sound = Sound;
    Effect->PlayEffectAtLocation(FVector(1.f, 2.f, 3.f));
    EXPECT_TRUE(World->EffectsLog.empty());
}

TEST_F(SpecialEffectTest, AssetsAreEditableAndScriptWritable)
{
    for (const char* Name : {"Particle", "Sound"})
    {
        const FProperty* P = ASpecialEffect::StaticClass()->FindProperty(Name);
        ASSERT_NE(P, nullptr) << Name;
        EXPECT_TRUE(P->IsEditableOnInstance());
        EXPECT_TRUE(P->IsScriptWritable());
    }
    ASpecialEffect* Effect = Spawn<ASpecialEffect>();
    // Passed as a plain UObject pointer, so the asset's type is checked at run time by the
    // property and not by the compiler.
    EXPECT_EQ(Effect->SetPropertyValue("Sound", static_cast<UObject*>(Sound), EPropertyWriter::Script), "");
    EXPECT_EQ(Effect->Sound.Get(), Sound);
    // A particle system is not a sound cue.
    EXPECT_NE(Effect->SetPropertyValue("Sound", static_cast<UObject*>(Particle), EPropertyWriter::Script),
              "");
}
