/*
 * Checks that setting a sound class's volume stores the number unchanged and scales the sounds
 * assigned to that class, both from C++ and through the reflected function that scripts call. The
 * sound class is an asset looked up by path and shared between tests, so the fixture puts its
 * volume back after each one.
 */
#include "Palecrest/Framework/GameOptionsFunctionLibrary.h"
#include "GameFramework/GameplayStatics.h"
#include "Support/WorldFixture.h"

class GameOptionsFunctionLibraryTest : public WorldFixture
{
protected:
    USoundClass* Music = FAssets::Get<USoundClass>("/Game/Audio/SCL_OptionsTest");
    void TearDown() override
    {
        // Without this the last volume set would carry over, and the test that passes no sound
        // class expects to find 1.
        Music->Properties.Volume = 1.f;
        WorldFixture::TearDown();
    }
};

TEST_F(GameOptionsFunctionLibraryTest, StoresTheVolumeAsGivenAndSoundsOfTheClassFollow)
{
    USoundCue* Theme = FAssets::Get<USoundCue>("/Game/Audio/SC_OptionsTheme");
    Theme->SoundClassObject = Music;
    USoundCue* Other = FAssets::Get<USoundCue>("/Game/Audio/SC_OptionsOther");
    // Values outside 0 to 1 are not clamped: played at 0.5, a class volume of 2.5 gives 1.25 and
    // -1 gives -0.5.
    for (float Volume : {0.f, 0.35f, 1.f, 2.5f, -1.f})
    {
        SCOPED_TRACE(Volume);
        // Emptied on each pass so that entries 0 and 1 are this pass's two sounds, in the order
        // played.
        World->EffectsLog.clear();
        UGameOptionsFunctionLibrary::ModifySoundClassVolume(Music, Volume);
        EXPECT_EQ(Music->Properties.Volume, Volume);
        UGameplayStatics::PlaySoundAtLocation(Floor, Theme, FVector(), 0.5f);
        UGameplayStatics::PlaySoundAtLocation(Floor, Other, FVector(), 0.5f);
        ASSERT_EQ(World->EffectsLog.size(), 2u);
        EXPECT_FLOAT_EQ(World->EffectsLog[0].Volume, 0.5f * Volume);
        EXPECT_FLOAT_EQ(World->EffectsLog[1].Volume, 0.5f);
    }
    Theme->SoundClassObject = nullptr;
}

TEST_F(GameOptionsFunctionLibraryTest, NoSoundClassChangesNothing)
{
    UGameOptionsFunctionLibrary::ModifySoundClassVolume(nullptr, 0.f);
    EXPECT_EQ(Music->Properties.Volume, 1.f);
}

TEST_F(GameOptionsFunctionLibraryTest, ScriptsCallItAsAStaticFunction)
{
    const FFunction* F = UGameOptionsFunctionLibrary::StaticClass()->FindFunction("ModifySoundClassVolume");
    ASSERT_NE(F, nullptr);
    EXPECT_TRUE(F->Has(FUNC_Static));
    EXPECT_TRUE(F->Has(FUNC_ScriptCallable));
    EXPECT_TRUE(F->Invoke(nullptr, {static_cast<UObject*>(Music), 0.25}).bOk);
    EXPECT_FLOAT_EQ(Music->Properties.Volume, 0.25f);
    // An empty value stands for no sound class: the call still succeeds, and the volume stays at
    // 0.25.
    EXPECT_TRUE(F->Invoke(nullptr, {FValue{}, 0.75}).bOk);
    EXPECT_FLOAT_EQ(Music->Properties.Volume, 0.25f);
    EXPECT_TRUE(
        UGameOptionsFunctionLibrary::StaticClass()->IsChildOf(UBlueprintFunctionLibrary::StaticClass()));
}
