// The details panel's model over a held Arena fight: what it shows of an actor (every property,
// struct field, array element and sub-object, with its widget and access), what it lets a
// designer change there, and the class-defaults tab that changes what is made from then on.
#include "Window/Designer/WhatIf.h"

#include "LevelLoader/TuningWriter.h"
#include "Support/ProgramRun.h"
#include "palecrest/Commands.h"

#include <gtest/gtest.h>

namespace
{
using ProgramRun::FScratchTest;
namespace fs = std::filesystem;

// Loads the default level anew on each call and returns it by value, so each fight below starts
// from its own copy.
FLevel Arena()
{
    const FLevelLoadResult Loaded = LoadLevelFile(PalecrestHost::DefaultLevelPath());
    EXPECT_TRUE(Loaded.Level) << Loaded.Error.ToString();
    return *Loaded.Level;
}

// The seed is fixed because the tests name actors such as BP_Doctor_0 and expect them at a certain
// frame; another seed could bring them in at another time.
FMatchOptions ShortFight()
{
    FMatchOptions O;
    O.Seed = 3;
    O.Seconds = 20;
    return O;
}

// Adds nothing to the scratch fixture; its folder Dir is where the saved tuning of the last test
// goes.
class DetailsModelTest : public FScratchTest
{
};

TEST_F(DetailsModelTest, ShowsEveryReflectedValueWithItsWidgetAndAccess)
{
    FWhatIf WhatIf(Arena(), ShortFight());
    // The fight has to be held at a frame before its actors can be asked for. Frame 300 is 5 s at
    // 60 frames a second.
    ASSERT_EQ(WhatIf.StopAt(300), "");
    const std::optional<FDetailsModel> Doctor = WhatIf.Details("BP_Doctor_0");
    ASSERT_TRUE(Doctor) << "the first doctor is in the fight at 5 s";
    EXPECT_EQ(Doctor->Class()->GetName(), "BP_Doctor");
    EXPECT_EQ(Doctor->Name(), "BP_Doctor_0");

    // One row of the panel: the path it is found by, the widget it should use and whether a
    // designer may change it on this actor.
    struct FCase
    {
        const char* Path;
        EDetailWidget Widget;
        bool bEditable;
        const char* ReasonHas; // part of the read-only reason, when not editable
    };
    // A heading and the values under it are judged apart: HealthComponent is visible only, while
    // MaxHealthAllowed below it is refused by the rule for placed instances. The same kind of
    // widget can be open or closed, as the two checkboxes show, so the widget does not tell the
    // access.
    const FCase Cases[] = {
        {"bIsInvulnerable", EDetailWidget::Checkbox, true, ""},
        {"JumpDelay", EDetailWidget::Number, true, ""},
        {"HealthComponent", EDetailWidget::Heading, false, "visible only"},
        {"HealthComponent.MaxHealthAllowed", EDetailWidget::WholeNumber, false,
         "HealthComponent.MaxHealthAllowed is not editable on placed instances (it is set on class defaults "
         "only)"},
        {"AttackStats", EDetailWidget::Heading, false, "editable on class defaults only"},
        {"AttackStats.AttackDamage", EDetailWidget::Number, false, "not editable on placed instances"},
        {"AIControllerClass", EDetailWidget::ClassPicker, false, "not editable on placed instances"},
        {"bCanMove", EDetailWidget::Checkbox, false, "(it is not shown to designers)"},
    };
    for (const FCase& C : Cases)
    {
        const FDetailRow* Row = Doctor->Find(C.Path);
        // Find gives a null pointer for a path the panel does not list, so the row is asserted
        // before its fields are read.
        ASSERT_NE(Row, nullptr) << "the panel lists " << C.Path;
        EXPECT_EQ(Row->Widget, C.Widget) << C.Path << " is edited with a " << DetailWidgetName(C.Widget);
        EXPECT_EQ(Row->bEditable, C.bEditable) << C.Path;
        EXPECT_NE(Row->ReadOnlyReason.find(C.ReasonHas), std::string::npos)
            << C.Path << ": the reason shown is \"" << Row->ReadOnlyReason << "\"";
    }
    const FDetailRow* Max = Doctor->Find("HealthComponent.MaxHealthAllowed");
    EXPECT_EQ(Max->Description, "the highest health, and the health at the start");
    EXPECT_EQ(Max->Depth, 1) << "a sub-object's properties sit under its heading";
    EXPECT_EQ(Max->ValueText, "60") << "the doctor's content gives it 60 health";

    // The player's fixed arrays of structs: one heading per element, its fields under it.
    const std::optional<FDetailsModel> Player = WhatIf.Details("BP_Selvane_0");
    ASSERT_TRUE(Player);
    // Indices start at 0, so this is the second element. The depth counts the headings above a
    // row: the array at 0, its element at 1 and the field at 2.
    const FDetailRow* Step = Player->Find("LightGroundAttackStats[1].AttackStart");
    ASSERT_NE(Step, nullptr);
    EXPECT_EQ(Step->Depth, 2);
    EXPECT_EQ(Step->ValueText, "0.1");
    EXPECT_NE(Player->Find("LightGroundAttackStats[1]"), nullptr);

    // A reference to another actor is picked from the world's actors of the right class.
    const std::optional<FDetailsModel> Spawner = WhatIf.Details("NorthSpawner");
    ASSERT_TRUE(Spawner);
    const FDetailRow* Where = Spawner->Find("WhereToSpawn");
    ASSERT_NE(Where, nullptr);
    EXPECT_EQ(Where->Widget, EDetailWidget::ObjectPicker);
    EXPECT_TRUE(Where->bEditable);
    // The row carries the class its reference accepts, and the choices are drawn from the held
    // world by that class. The test looks for one actor that fits and one that does not, and
    // leaves the rest of the list open.
    const std::vector<std::string> Gates = FDetailsModel::ObjectChoices(*WhatIf.World(), Where->ObjectClass);
    EXPECT_NE(std::find(Gates.begin(), Gates.end(), "NorthGate"), Gates.end());
    EXPECT_EQ(std::find(Gates.begin(), Gates.end(), "NorthSpawner"), Gates.end())
        << "only spawn locations fit";
}

TEST_F(DetailsModelTest, RefusesWhatTheAccessRulesForbidOnAnInstance)
{
    FWhatIf WhatIf(Arena(), ShortFight());
    ASSERT_EQ(WhatIf.StopAt(300), "");
    std::optional<FDetailsModel> Doctor = WhatIf.Details("BP_Doctor_0");
    ASSERT_TRUE(Doctor);

    // The refusal is checked both for a typed value and for text, so neither way in gets round the
    // access rule. The answer is the reason itself, the same sentence the row shows.
    EXPECT_EQ(Doctor->Set("HealthComponent.MaxHealthAllowed", int64{1}),
              "HealthComponent.MaxHealthAllowed is not editable on placed instances (it is set on class "
              "defaults only)");
    EXPECT_NE(Doctor->SetText("AttackStats.AttackDamage", "9").find("not editable on placed instances"),
              std::string::npos);
    EXPECT_NE(Doctor->Set("bCanMove", false).find("not editable on placed instances"), std::string::npos);
    // The row is looked up again after the refusals, to show that the living actor kept its 60.
    EXPECT_EQ(Doctor->Find("HealthComponent.MaxHealthAllowed")->ValueText, "60")
        << "the refused value is not set";
    // Changes made on an actor and on class defaults are kept in separate lists; a refused edit
    // may leave a trace in neither.
    EXPECT_TRUE(WhatIf.Changes().Instances.empty() && WhatIf.Changes().Entries.empty()) << "nothing to save";

    // What it allows is set on the living actor and remembered for the branch.
    EXPECT_EQ(Doctor->SetText("bIsInvulnerable", "true"), "");
    EXPECT_EQ(Doctor->Find("bIsInvulnerable")->ValueText, "true");
    // The text is read as JSON, so the inner quotes make this a string, which a number property
    // does not take.
    EXPECT_NE(Doctor->SetText("JumpDelay", "\"soon\"").find("expected a number"), std::string::npos)
        << "a value of the wrong type is refused with what was expected";
    // There is still one changed instance after the refused JumpDelay, and it is known by the
    // actor's name.
    ASSERT_EQ(WhatIf.Changes().Instances.size(), 1u);
    EXPECT_EQ(WhatIf.Changes().Instances[0].Actor, "BP_Doctor_0");
}

TEST_F(DetailsModelTest, ClassDefaultsTabTunesWhatIsMadeFromThenOn)
{
    // The class comes from the registry that the whole test program shares, so a default changed
    // through it is seen by whatever is made from the class afterwards.
    UClass* Doctor = FClassRegistry::Find("BP_Doctor");
    ASSERT_NE(Doctor, nullptr);
    {
        // The inner block ends the session before the last check. The tuned defaults are put back
        // when WhatIf goes away, so the new doctor must be made and the tuning saved while it is
        // still alive.
        FWhatIf WhatIf(Arena(), ShortFight());
        ASSERT_EQ(WhatIf.StopAt(60), "");
        FDetailsModel Defaults = WhatIf.Defaults(Doctor);
        // These two were read-only on the placed doctor and open up on the class. The component's
        // heading stays closed here too, since it holds no value of its own to type in.
        EXPECT_TRUE(Defaults.Find("HealthComponent.MaxHealthAllowed")->bEditable);
        EXPECT_TRUE(Defaults.Find("AttackStats.AttackDamage")->bEditable);
        EXPECT_FALSE(Defaults.Find("HealthComponent")->bEditable);
        // This is a valid number and is still refused, because the property takes whole numbers
        // and the text must give one that it accepts.
        EXPECT_NE(
            Defaults.SetText("HealthComponent.MaxHealthAllowed", "-1e12").find("expected a whole number"),
            std::string::npos);
        EXPECT_EQ(Defaults.SetText("HealthComponent.MaxHealthAllowed", "1"), "");
        EXPECT_EQ(Defaults.SetText("AttackStats.AttackDamage", "6.5"), "");
        EXPECT_EQ(Defaults.Find("HealthComponent.MaxHealthAllowed")->ValueText, "1");

        // The doctor is made straight from the class, outside the fight, so its value can come
        // only from the defaults. The test owns it and frees it through the unique_ptr.
        std::unique_ptr<UObject> Made(Doctor->CreateObject());
        EXPECT_EQ(ValueToString(GetPropertyByPath(Made.get(), "HealthComponent.MaxHealthAllowed").Value), "1")
            << "a doctor made now has the new default";

        const fs::path Tuning = Dir / "tuned.json";
        ASSERT_EQ(WhatIf.SaveTuning(Tuning.string()), "");
        const ProgramRun::FProgramRun Check =
            ProgramRun::Run(PALECREST_PROGRAM, {"check", "--tuning", Tuning.string()}, Dir);
        EXPECT_EQ(Check.Exit, 0) << Check.Err;
        // Two values were accepted, the health and the damage; the refused -1e12 is not counted or
        // saved.
        EXPECT_NE(Check.Out.find("a valid tuning of 2 value(s)"), std::string::npos) << Check.Out;
        EXPECT_NE(Check.Out.find("BP_Doctor.AttackStats.AttackDamage = 6.5"), std::string::npos) << Check.Out;
    }
    // The same class makes this doctor after the session has ended, and it has the 60 of the
    // content again, not the 1 set above.
    std::unique_ptr<UObject> After(Doctor->CreateObject());
    EXPECT_EQ(ValueToString(GetPropertyByPath(After.get(), "HealthComponent.MaxHealthAllowed").Value), "60")
        << "the designer's session leaves the classes as it found them";
}
} // namespace
