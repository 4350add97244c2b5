#include "Object/PropertyPath.h"
#include "Object/Reflection.h"
#include "Object/ScriptClass.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace PropertyPathTest
{
struct FTuningStruct
{
    float Editable = 1.f; // editable, scripts read it
    float Hidden = 2.f;   // editable, not in scripts
    float Shown = 3.f;    // shown to designers, not editable
    float Unseen = 4.f;   // neither shown nor editable
};
} // namespace PropertyPathTest

template <> struct TStructName<PropertyPathTest::FTuningStruct>
{
    static constexpr const char* Value = "TuningStruct";
};
template <> struct TStructFields<PropertyPathTest::FTuningStruct>
{
    static void Reflect(FStructBuilder<PropertyPathTest::FTuningStruct>& S)
    {
        using F = PropertyPathTest::FTuningStruct;
        S.Field("Editable", &F::Editable, EEditAccess::Anywhere, EScriptAccess::ReadOnly);
        S.Field("Hidden", &F::Hidden, EEditAccess::Anywhere, EScriptAccess::None);
        S.Field("Shown", &F::Shown, EEditAccess::Visible, EScriptAccess::ReadOnly);
        S.Field("Unseen", &F::Unseen, EEditAccess::None, EScriptAccess::None);
    }
};

namespace PropertyPathTest
{
class UPathPart : public UObject
{
    DECLARE_CLASS(UPathPart, UObject)
    int32 Amount = 10;
};
IMPLEMENT_CLASS(UPathPart, "/Script/EngineTests")
{
    C.Property("Amount", &UPathPart::Amount, EEditAccess::DefaultsOnly, EScriptAccess::None);
}

// One struct property of each access the game uses, a fixed array of structs, and a sub-object.
class UPathOwner : public UObject
{
    DECLARE_CLASS(UPathOwner, UObject)
    UPathOwner() { Part = CreateDefaultSubobject<UPathPart>("Part"); }

    FTuningStruct OnDefaults; // editable on defaults only, not in scripts
    FTuningStruct Everywhere; // editable anywhere, scripts read and write
    FTuningStruct Steps[3];
    UPathPart* Part = nullptr;
    UPathPart* Elsewhere = nullptr; // a reference to an object this one does not own
};
IMPLEMENT_CLASS(UPathOwner, "/Script/EngineTests")
{
    C.Property("OnDefaults", &UPathOwner::OnDefaults, EEditAccess::DefaultsOnly, EScriptAccess::None);
    C.Property("Everywhere", &UPathOwner::Everywhere, EEditAccess::Anywhere, EScriptAccess::ReadWrite);
    C.Property("Steps", &UPathOwner::Steps, EEditAccess::DefaultsOnly, EScriptAccess::ReadOnly);
    C.Property("Part", &UPathOwner::Part, EEditAccess::Visible, EScriptAccess::ReadOnly);
    C.Property("Elsewhere", &UPathOwner::Elsewhere, EEditAccess::Anywhere, EScriptAccess::ReadWrite);
}

std::unique_ptr<UPathOwner> MakeOwner()
{
    return std::unique_ptr<UPathOwner>(static_cast<UPathOwner*>(UPathOwner::StaticClass()->CreateObject()));
}

constexpr EPropertyWriter Native = EPropertyWriter::Native;
constexpr EPropertyWriter Defaults = EPropertyWriter::Defaults;
constexpr EPropertyWriter Instance = EPropertyWriter::Instance;
constexpr EPropertyWriter Script = EPropertyWriter::Script;

// A field is as open as its property and its own access both allow.
TEST(PropertyPath, WritesFollowTheAccessOfEveryStep)
{
    struct FCase
    {
        const char* Path;
        EPropertyWriter Writer;
        bool bAllowed;
    };
    const FCase Cases[] = {
        {"OnDefaults.Editable", Native, true},
        {"OnDefaults.Editable", Defaults, true},
        {"OnDefaults.Editable", Instance, false},
        {"OnDefaults.Editable", Script, false},
        {"Everywhere.Editable", Instance, true},
        {"Everywhere.Editable", Script, false}, // the field is read-only
        {"Everywhere.Hidden", Script, false},
        {"Steps[2].Editable", Defaults, true},
        {"Steps[2].Editable", Instance, false},
        {"Part.Amount", Defaults, true},
        {"Part.Amount", Instance, false},
        {"Part.Amount", Script, false},
        // A field's own access holds even inside a property editable anywhere.
        {"Everywhere.Shown", Native, true},
        {"Everywhere.Shown", Defaults, false},
        {"Everywhere.Shown", Instance, false},
        {"Everywhere.Unseen", Defaults, false},
        {"Everywhere.Unseen", Instance, false},
        {"Steps[1].Shown", Defaults, false},
    };
    for (const FCase& Case : Cases)
    {
        auto Owner = MakeOwner();
        const std::string Error = SetPropertyByPath(Owner.get(), Case.Path, 9.0, Case.Writer);
        EXPECT_EQ(Error.empty(), Case.bAllowed)
            << Case.Path << " by writer " << static_cast<int>(Case.Writer) << ": " << Error;
        const FPathValue Read = GetPropertyByPath(Owner.get(), Case.Path);
        ASSERT_TRUE(Read.Error.empty()) << Read.Error;
        const bool bChanged = Read.Value == FValue(9.0) || Read.Value == FValue(int64{9});
        EXPECT_EQ(bChanged, Case.bAllowed) << Case.Path << " reads " << ValueToString(Read.Value);
    }
}

TEST(PropertyPath, ReachesTheNamedElementAndFieldOnly)
{
    auto Owner = MakeOwner();
    ASSERT_EQ(SetPropertyByPath(Owner.get(), "Steps[1].Hidden", 0.25), "");
    EXPECT_FLOAT_EQ(Owner->Steps[1].Hidden, 0.25f);
    EXPECT_FLOAT_EQ(Owner->Steps[0].Hidden, 2.f);
    EXPECT_FLOAT_EQ(Owner->Steps[2].Hidden, 2.f);
    EXPECT_FLOAT_EQ(Owner->Steps[1].Editable, 1.f);
    ASSERT_EQ(SetPropertyByPath(Owner.get(), "Part.Amount", int64{3}), "");
    EXPECT_EQ(Owner->Part->Amount, 3);
    // Scripts read what is visible to them, through struct fields too.
    EXPECT_EQ(GetPropertyByPath(Owner.get(), "Everywhere.Editable", Script).Value, FValue(1.0));
    EXPECT_NE(GetPropertyByPath(Owner.get(), "Everywhere.Hidden", Script).Error, "");
}

TEST(PropertyPath, BadPathsAreRefusedWithWhatWasMeant)
{
    struct FCase
    {
        const char* Path;
        const char* Expected;
    };
    const FCase Cases[] = {
        {"OnDefaults.Editabel", "has no field Editabel (did you mean \"Editable\"?)"},
        {"OnDefault.Editable", "no property named OnDefault on UPathOwner (did you mean \"OnDefaults\"?)"},
        {"Steps[3].Editable", "Steps[3] is out of range: Steps has 3 elements (0 to 2)"},
        {"Steps.Editable", "name an element, as in Steps[0]"},
        {"OnDefaults[0].Editable", "not an array"},
        {"OnDefaults.Editable.More", "it has no fields"},
        {"OnDefaults", "set one of its fields"},
        {"Part.Amont", "no property named Amont on UPathPart (did you mean \"Amount\"?)"},
        {"Steps[-1].Editable", "expected a whole number index"},
        {"Elsewhere.Amount", "Elsewhere is none"},
    };
    for (const FCase& Case : Cases)
    {
        auto Owner = MakeOwner();
        const std::string Error = SetPropertyByPath(Owner.get(), Case.Path, 1.0);
        EXPECT_NE(Error.find(Case.Expected), std::string::npos) << Case.Path << ": " << Error;
    }
}

// Tuning through a pointer must never reach an object another one merely points at.
TEST(PropertyPath, DoesNotWriteThroughAReferenceToAnotherObject)
{
    auto Owner = MakeOwner();
    auto Other = MakeOwner();
    Owner->Elsewhere = Other->Part;
    const std::string Error = SetPropertyByPath(Owner.get(), "Elsewhere.Amount", int64{1});
    EXPECT_NE(Error.find("is not a sub-object of UPathOwner"), std::string::npos) << Error;
    EXPECT_EQ(Other->Part->Amount, 10);
}

TEST(PropertyPath, ClassDefaultsAndTuningApplyInOrderToEveryNewObject)
{
    UClass* Class = FScriptClassBuilder("SC_PathOwner", UPathOwner::StaticClass())
                        .Default("Steps[0].Editable", 4.0)
                        .Default("Part.Amount", int64{20})
                        .Register();
    Class->SetTunedValue("Part.Amount", int64{30});
    std::unique_ptr<UObject> Made(Class->CreateObject());
    auto* Owner = static_cast<UPathOwner*>(Made.get());
    EXPECT_FLOAT_EQ(Owner->Steps[0].Editable, 4.f);
    EXPECT_EQ(Owner->Part->Amount, 30); // the tuning wins over the class's default
    Class->ClearTunedValues();
    std::unique_ptr<UObject> Untuned(Class->CreateObject());
    EXPECT_EQ(static_cast<UPathOwner*>(Untuned.get())->Part->Amount, 20);
}

TEST(ScriptClassNames, DefaultsAndOverridesOfNamesTheClassLacksFailAtRegistration)
{
    const auto Noop = [](UObject*, const FEventArgs&, const std::function<void()>&) {};
    EXPECT_THROW(FScriptClassBuilder("SC_BadEvent", UPathOwner::StaticClass()).On("PingNotify", Noop),
                 std::logic_error);
    EXPECT_THROW(FScriptClassBuilder("SC_BadField", UPathOwner::StaticClass()).Default("Steps[0].Nope", 1.0),
                 std::logic_error);
    // A field of a property editable on class defaults only is a class default like any other.
    EXPECT_NO_THROW(
        FScriptClassBuilder("SC_GoodField", UPathOwner::StaticClass()).Default("OnDefaults.Hidden", 1.0));
    try
    {
        FScriptClassBuilder("SC_Misspelt", UObject::StaticClass()).On("ReceiveAnyDamag", Noop);
        FAIL() << "an override of an undeclared event was accepted";
    }
    catch (const std::logic_error& E)
    {
        EXPECT_NE(std::string(E.what()).find("no event named ReceiveAnyDamag"), std::string::npos)
            << E.what();
    }
}
} // namespace PropertyPathTest
