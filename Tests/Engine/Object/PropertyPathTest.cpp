/*
 * Checks that text paths such as Steps[2].Editable reach one value inside an object, through
 * struct fields, array elements and owned sub-objects, and that bad or forbidden paths come back
 * as error text. A small struct, a part object and an owner object are registered with chosen
 * access rights, and the tests then drive the path functions against fresh owners. Later tests
 * build script classes on the owner and check how class defaults and tuning values are laid over
 * new objects. Tuning is held by the class, not by an object, so it lasts until it is cleared.
 */
#include "Object/PropertyPath.h"
#include "Object/Reflection.h"
#include "Object/ScriptClass.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace PropertyPathTest
{
// The four fields start at different values and none starts at 9, so reading 9 back in the access
// test proves that the write landed.
struct FTuningStruct
{
    float Editable = 1.f; // editable, scripts read it
    float Hidden = 2.f;   // editable, not in scripts
    float Shown = 3.f;    // shown to designers, not editable
    float Unseen = 4.f;   // neither shown nor editable
};
} // namespace PropertyPathTest

// A template may only be specialized in a namespace that encloses it, which is why
// PropertyPathTest is closed here and reopened below. The text given is what messages print, as in
// "OnDefaults (TuningStruct) has no field Nope".
template <> struct TStructName<PropertyPathTest::FTuningStruct>
{
    static constexpr const char* Value = "TuningStruct";
};
template <> struct TStructFields<PropertyPathTest::FTuningStruct>
{
    // The unknown-field message lists the names registered here, Shown and Unseen included, so
    // adding or renaming a field also changes the text expected in
    // MessagesAreTheSameFromAClassAndFromAnObject.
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
    // DefaultsOnly here is what refuses Part.Amount to the Instance writer, while None keeps
    // scripts out.
    C.Property("Amount", &UPathPart::Amount, EEditAccess::DefaultsOnly, EScriptAccess::None);
}

// One struct property of each access the game uses, a fixed array of structs, and a sub-object.
class UPathOwner : public UObject
{
    // The constructor creates Part, so a new owner can be walked through Part at once, while
    // Elsewhere stays null until a test points it somewhere.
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
    // Part is only Visible, yet Part.Amount accepts a Defaults write. Stepping into a sub-object
    // therefore does not narrow access the way stepping into a struct does: Amount's own
    // DefaultsOnly decides.
    C.Property("Part", &UPathOwner::Part, EEditAccess::Visible, EScriptAccess::ReadOnly);
    C.Property("Elsewhere", &UPathOwner::Elsewhere, EEditAccess::Anywhere, EScriptAccess::ReadWrite);
}

std::unique_ptr<UPathOwner> MakeOwner()
{
    // The object is made by its class rather than with new so that it carries its reflected class,
    // which the path functions need to look up properties. The unique_ptr takes over the raw
    // pointer, and the downcast holds because this class makes a UPathOwner.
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
    // Both halves of a path count. Everywhere.Editable is refused to Script because the field is
    // ReadOnly though the property is ReadWrite, and OnDefaults.Editable is refused to Instance
    // because the property is DefaultsOnly though the field is Anywhere.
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
        // A fresh owner for each case keeps a 9 written by an allowed case from being read as a
        // change made by a refused one.
        auto Owner = MakeOwner();
        const std::string Error = SetPropertyByPath(Owner.get(), Case.Path, 9.0, Case.Writer);
        EXPECT_EQ(Error.empty(), Case.bAllowed)
            << Case.Path << " by writer " << static_cast<int>(Case.Writer) << ": " << Error;
        const FPathValue Read = GetPropertyByPath(Owner.get(), Case.Path);
        ASSERT_TRUE(Read.Error.empty()) << Read.Error;
        // The two forms are needed because values of different kinds do not compare equal: a float
        // field reads back as the double 9.0, but Part.Amount is an int32, so the 9.0 written to
        // it reads back as the integer 9.
        const bool bChanged = Read.Value == FValue(9.0) || Read.Value == FValue(int64{9});
        // Catches both failures the error text alone would miss: a refusal that still wrote, and a
        // success that wrote nothing.
        EXPECT_EQ(bChanged, Case.bAllowed) << Case.Path << " reads " << ValueToString(Read.Value);
    }
}

TEST(PropertyPath, ReachesTheNamedElementAndFieldOnly)
{
    auto Owner = MakeOwner();
    // Hidden starts at 2 in each element, so a wrong index would show in Steps[0] or Steps[2], and
    // a wrong field in Steps[1].Editable, which must stay 1.
    ASSERT_EQ(SetPropertyByPath(Owner.get(), "Steps[1].Hidden", 0.25), "");
    EXPECT_FLOAT_EQ(Owner->Steps[1].Hidden, 0.25f);
    EXPECT_FLOAT_EQ(Owner->Steps[0].Hidden, 2.f);
    EXPECT_FLOAT_EQ(Owner->Steps[2].Hidden, 2.f);
    EXPECT_FLOAT_EQ(Owner->Steps[1].Editable, 1.f);
    ASSERT_EQ(SetPropertyByPath(Owner.get(), "Part.Amount", int64{3}), "");
    EXPECT_EQ(Owner->Part->Amount, 3);
    // Scripts read what is visible to them, through struct fields too.
    EXPECT_EQ(GetPropertyByPath(Owner.get(), "Everywhere.Editable", Script).Value, FValue(1.0));
    // Everywhere is ReadWrite to scripts, but Hidden has script access None, so the read itself
    // must fail.
    EXPECT_NE(GetPropertyByPath(Owner.get(), "Everywhere.Hidden", Script).Error, "");
}

TEST(PropertyPath, BadPathsAreRefusedWithWhatWasMeant)
{
    struct FCase
    {
        const char* Path;
        const char* Expected;
    };
    // Each expected text is only a fragment of the message. An accepted path returns an empty
    // error, in which the fragment is not found, so wrongly accepting one of these paths fails
    // too.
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

// The whole message, from a class (as a tuning file is checked) and from an object (as it is
// applied): each names the place walked so far, indexes and sub-objects included.
TEST(PropertyPath, MessagesAreTheSameFromAClassAndFromAnObject)
{
    struct FCase
    {
        const char* Path;
        const char* Expected;
    };
    // These are compared whole, so a change of wording must be made here as well. Steps[3] has no
    // field after it and still fails, because the index is checked against the three elements as
    // the path is walked.
    const FCase Cases[] = {
        {"OnDefaults.Nope",
         "OnDefaults (TuningStruct) has no field Nope; its fields are Editable, Hidden, Shown, Unseen"},
        {"Steps[1].Editable[0]", "Steps[1].Editable is a float, not an array"},
        {"Steps[2].Hidden.More", "Steps[2].Hidden is a float; it has no fields"},
        {"Steps.Editable", "Steps is an array of 3; name an element, as in Steps[0]"},
        {"Steps[3]", "Steps[3] is out of range: Steps has 3 elements (0 to 2)"},
        {"Part[0].Amount", "Part is a UPathPart*, not an array"},
        {"Part.Amount.More", "Part.Amount is a int32; it has no fields"},
        {"Part.Amont",
         "no property named Amont on UPathPart (did you mean \"Amount\"?); its properties are Amount"},
        {"Prat.Amount", "no property named Prat on UPathOwner (did you mean \"Part\"?)"},
    };
    const auto Owner = MakeOwner();
    for (const FCase& Case : Cases)
    {
        // There is no object to follow here, so Part.Amont must be looked up on the class that the
        // Part property declares.
        EXPECT_EQ(ResolvePropertyPath(UPathOwner::StaticClass(), Case.Path).Error, Case.Expected)
            << Case.Path;
        // The cast to const UObject* selects the overload that walks a live object.
        EXPECT_EQ(ResolvePropertyPath(static_cast<const UObject*>(Owner.get()), Case.Path).Error,
                  Case.Expected)
            << Case.Path;
    }
}

// Tuning through a pointer must never reach an object another one merely points at.
TEST(PropertyPath, DoesNotWriteThroughAReferenceToAnotherObject)
{
    auto Owner = MakeOwner();
    auto Other = MakeOwner();
    // Elsewhere must be set first, since a null one is refused earlier with "Elsewhere is none"
    // and the ownership check would not be reached.
    Owner->Elsewhere = Other->Part;
    const std::string Error = SetPropertyByPath(Owner.get(), "Elsewhere.Amount", int64{1});
    EXPECT_NE(Error.find("is not a sub-object of UPathOwner"), std::string::npos) << Error;
    EXPECT_EQ(Other->Part->Amount, 10);
}

TEST(PropertyPath, ClassDefaultsAndTuningApplyInOrderToEveryNewObject)
{
    // Part.Amount passes through three layers: 10 from the member initializer, 20 from this
    // default, then 30 from the tuning.
    UClass* Class = FScriptClassBuilder("SC_PathOwner", UPathOwner::StaticClass())
                        .Default("Steps[0].Editable", 4.0)
                        .Default("Part.Amount", int64{20})
                        .Register();
    Class->SetTunedValue("Part.Amount", int64{30});
    std::unique_ptr<UObject> Made(Class->CreateObject());
    auto* Owner = static_cast<UPathOwner*>(Made.get());
    EXPECT_FLOAT_EQ(Owner->Steps[0].Editable, 4.f);
    EXPECT_EQ(Owner->Part->Amount, 30); // the tuning wins over the class's default
    // Only the tuning goes. The default of 20 belongs to the class, so the next object gets 20 and
    // not the initializer's 10.
    Class->ClearTunedValues();
    std::unique_ptr<UObject> Untuned(Class->CreateObject());
    EXPECT_EQ(static_cast<UPathOwner*>(Untuned.get())->Part->Amount, 20);
}

// A class resolves its tuning once and keeps it; any change of tuning, its own or a parent's, must
// reach the next object made, and a sub-object its construction replaced by one of another class
// is still tuned through its path.
TEST(PropertyPath, TuningChangedAfterObjectsWereMadeReachesTheNextObject)
{
    UClass* PartScript = FScriptClassBuilder("SC_PathPartReplaced", UPathPart::StaticClass()).Register();
    // The callback swaps in a part of class SC_PathPartReplaced. For the 40 expected below to land
    // on it, tuning must be applied after this callback has run; applied earlier, it would reach
    // the part made by the constructor.
    UClass* Class = FScriptClassBuilder("SC_PathOwnerRetuned", UPathOwner::StaticClass())
                        .Construct(
                            [PartScript](UObject* Obj)
                            {
                                auto* Owner = static_cast<UPathOwner*>(Obj);
                                // Adopting makes the owner the new part's outer. A pointer
                                // assigned without that would be a reference to another object,
                                // which a path refuses to write through.
                                Owner->Part = static_cast<UPathPart*>(Owner->AdoptSubobject(
                                    std::unique_ptr<UObject>(PartScript->CreateObject("Replaced"))));
                            })
                        .Register();
    UClass* Parent = UPathOwner::StaticClass();
    const auto Make = [Class]
    { return std::unique_ptr<UPathOwner>(static_cast<UPathOwner*>(Class->CreateObject())); };
    // This object is made before any tuning is set so that the class has already resolved its
    // tuning once; the values set next must replace that kept result.
    EXPECT_FLOAT_EQ(Make()->Everywhere.Editable, 1.f);

    Parent->SetTunedValue("Everywhere.Editable", 5.0);
    Class->SetTunedValue("Steps[2].Hidden", 7.0);
    Class->SetTunedValue("Part.Amount", int64{40});
    {
        const auto Owner = Make();
        EXPECT_FLOAT_EQ(Owner->Everywhere.Editable, 5.f)
            << "a parent's tuning given after an object was made";
        EXPECT_FLOAT_EQ(Owner->Steps[2].Hidden, 7.f);
        // Only element 2 was tuned, so its neighbour keeps the initial 2.
        EXPECT_FLOAT_EQ(Owner->Steps[1].Hidden, 2.f);
        ASSERT_EQ(Owner->Part->GetClass(), PartScript);
        EXPECT_EQ(Owner->Part->Amount, 40) << "a sub-object of another class than its property declares";
    }

    // Parent is the native class the other tests share, so its tuning must not outlast this test.
    // Clearing it leaves the child's own values, hence Steps[2].Hidden is still 7 below.
    Parent->ClearTunedValues();
    {
        const auto Owner = Make();
        EXPECT_FLOAT_EQ(Owner->Everywhere.Editable, 1.f) << "a parent's tuning taken back";
        EXPECT_FLOAT_EQ(Owner->Steps[2].Hidden, 7.f);
    }
    Class->ClearTunedValues();
    EXPECT_FLOAT_EQ(Make()->Steps[2].Hidden, 2.f);
}

TEST(ScriptClassNames, DefaultsAndOverridesOfNamesTheClassLacksFailAtRegistration)
{
    const auto Noop = [](UObject*, const FEventArgs&, const std::function<void()>&) {};
    // Register is not called on any builder in this test, so the names are checked while the
    // builder is being filled in. PingNotify is declared by AEventActor, which UPathOwner does not
    // derive from.
    EXPECT_THROW(FScriptClassBuilder("SC_BadEvent", UPathOwner::StaticClass()).On("PingNotify", Noop),
                 std::logic_error);
    // The index 0 is valid, so it is the field name alone that causes the refusal.
    EXPECT_THROW(FScriptClassBuilder("SC_BadField", UPathOwner::StaticClass()).Default("Steps[0].Nope", 1.0),
                 std::logic_error);
    // A field of a property editable on class defaults only is a class default like any other.
    EXPECT_NO_THROW(
        FScriptClassBuilder("SC_GoodField", UPathOwner::StaticClass()).Default("OnDefaults.Hidden", 1.0));
    // Written as try and catch because the message is checked as well as the type. FAIL returns
    // from the test, so reaching it cannot be mistaken for the expected exception.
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
