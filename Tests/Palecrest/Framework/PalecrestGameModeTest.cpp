/*
 * Checks how the game mode turns a difficulty level into two limits, one for aggressive and one
 * for attacking enemies, held in its CommonKnowledge. Storing and applying are separate steps: the
 * pair setters only store numbers, and setting a level copies that level's pair across. The tests
 * therefore store first, set the level next and read the applied pair last. The final test looks
 * up the module's classes by their full path.
 */
#include "Palecrest/Framework/PalecrestGameMode.h"

#include "Object/Module.h"
#include "Support/NewObject.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace
{
struct FPair
{
    // Unsigned, unlike the other count, which decides what a negative setting turns into.
    uint32 Aggressive;
    int32 Attacking;
};

FPair Pushed(const APalecrestGameMode& GM)
{
    return {GM.CommonKnowledge.GetNumAggressive(), GM.CommonKnowledge.GetNumAttacking()};
}

TEST(PalecrestGameMode, StartsEasyWithTheEasyPairApplied)
{
    // No level is set here, so the pair of 2 and 2 must already be applied by the time the object
    // is created.
    const auto GM = NewObject<APalecrestGameMode>();
    EXPECT_EQ(GM->GetDifficultyLevel(), DifficultySettings::DS_EASY);
    EXPECT_EQ(Pushed(*GM).Aggressive, 2u);
    EXPECT_EQ(Pushed(*GM).Attacking, 2);
    EXPECT_EQ(GM->GetClass()->Properties.size(), 0u) << "the game mode keeps its fields to itself";
}

// With three distinct stored pairs, each level applies its own; anything else is easy.
TEST(PalecrestGameMode, EachLevelAppliesItsOwnPair)
{
    struct FCase
    {
        DifficultySettings Level;
        FPair Expected;
    };
    // The last two are not playable levels and fall back to the easy pair, yet the level itself is
    // reported back as it was given.
    const FCase Cases[] = {
        {DifficultySettings::DS_EASY, {1, 11}},          {DifficultySettings::DS_NORMAL, {2, 22}},
        {DifficultySettings::DS_HARD, {3, 33}},          {DifficultySettings::DS_MAX, {1, 11}},
        {static_cast<DifficultySettings>(200), {1, 11}},
    };
    const auto GM = NewObject<APalecrestGameMode>();
    GM->SetEasyModeValues(1, 11);
    GM->SetNormalModeValues(2, 22);
    GM->SetHardModeValues(3, 33);
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(static_cast<int>(Case.Level));
        // Start from a level with another pair, so that every case shows a push.
        GM->SetDifficultyLevel(DifficultySettings::DS_HARD == Case.Level ? DifficultySettings::DS_EASY
                                                                         : DifficultySettings::DS_HARD);
        GM->SetDifficultyLevel(Case.Level);
        EXPECT_EQ(GM->GetDifficultyLevel(), Case.Level);
        EXPECT_EQ(Pushed(*GM).Aggressive, Case.Expected.Aggressive);
        EXPECT_EQ(Pushed(*GM).Attacking, Case.Expected.Attacking);
    }
}

TEST(PalecrestGameMode, DefaultPairsAreTwoFourSeven)
{
    const auto GM = NewObject<APalecrestGameMode>();
    GM->SetDifficultyLevel(DifficultySettings::DS_NORMAL);
    EXPECT_EQ(Pushed(*GM).Aggressive, 4u);
    GM->SetDifficultyLevel(DifficultySettings::DS_HARD);
    EXPECT_EQ(Pushed(*GM).Aggressive, 7u);
    EXPECT_EQ(Pushed(*GM).Attacking, 7);
    GM->SetDifficultyLevel(DifficultySettings::DS_EASY);
    EXPECT_EQ(Pushed(*GM).Aggressive, 2u);
}

TEST(PalecrestGameMode, PairSettersOnlyStoreAndPassValuesUnchecked)
{
    const auto GM = NewObject<APalecrestGameMode>();
    GM->SetEasyModeValues(5, 6);
    // Easy is the current level, but its new pair is not in use until the level is set again.
    // Setting the level it already has is enough to apply it.
    EXPECT_EQ(Pushed(*GM).Aggressive, 2u);
    EXPECT_EQ(Pushed(*GM).Attacking, 2);
    GM->SetDifficultyLevel(DifficultySettings::DS_EASY);
    EXPECT_EQ(Pushed(*GM).Aggressive, 5u);
    EXPECT_EQ(Pushed(*GM).Attacking, 6);

    GM->SetHardModeValues(-1, -9);
    GM->SetDifficultyLevel(DifficultySettings::DS_HARD);
    // The aggressive count is unsigned, so -1 wraps round to the largest 32-bit value, 4294967295,
    // while the signed attacking count keeps -9.
    EXPECT_EQ(Pushed(*GM).Aggressive, UINT32_MAX);
    EXPECT_EQ(Pushed(*GM).Attacking, -9);
}

TEST(PalecrestGameMode, ScriptsReachTheFourFunctions)
{
    const auto GM = NewObject<APalecrestGameMode>();
    UClass* Class = GM->GetClass();
    const FFunction* SetNormal = Class->FindFunction("SetNormalModeValues");
    const FFunction* SetLevel = Class->FindFunction("SetDifficultyLevel");
    // Stops the test here if a function is missing, since two of these pointers are used below.
    ASSERT_TRUE(SetNormal && SetLevel && Class->FindFunction("SetEasyModeValues") &&
                Class->FindFunction("SetHardModeValues"));
    ASSERT_TRUE(SetNormal->Invoke(GM.get(), {int64{9}, int64{10}}).bOk);
    // Scripts name the level by its enumerator as text. This call applies the 9 and 10 stored by
    // the one before, so the order of the two matters.
    const FInvokeResult R = SetLevel->Invoke(GM.get(), {std::string("DS_NORMAL")});
    ASSERT_TRUE(R.bOk) << R.Error;
    EXPECT_EQ(Pushed(*GM).Aggressive, 9u);
    EXPECT_EQ(Pushed(*GM).Attacking, 10);
}

TEST(PalecrestModule, RegistersItsClassesInItsPackage)
{
    EXPECT_TRUE(FModuleManager::IsModuleLoaded("Palecrest"));
    for (const char* Name :
         {"UHealthComponent", "UEnergyComponent", "UEnemyTypeComponent", "UCustomCharAnimInstance",
          "UBaseEnemyAnimInstance", "USelvaneAnimInstance", "ACharacterBase", "ACharacterDoctor",
          "APalecrestGameMode", "ACoordinatedControllerAI"})
    {
        SCOPED_TRACE(Name);
        // The lookup needs the package path in front, for example
        // /Script/Palecrest.UHealthComponent, whereas GetName gives the class name alone.
        UClass* Class = FClassRegistry::Find(std::string("/Script/Palecrest.") + Name);
        ASSERT_NE(Class, nullptr);
        EXPECT_EQ(Class->GetName(), Name);
    }
}
} // namespace
