#include "Object/Reflection.h"
#include "Object/ScriptClass.h"
#include "Support/WorldFixture.h"
#include "World/Actor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

enum class ETestMood : uint8
{
    Calm,
    Angry,
    ETestMood_MAX,
};
DECLARE_ENUM_NAMES(ETestMood, "Calm", "Angry", "ETestMood_MAX")

namespace ObjectTest
{
// A native class with one overridable event and properties of every access combination the game
// uses.
class AEventActor : public AActor
{
    DECLARE_CLASS(AEventActor, AActor)

    void Ping()
    {
        RaiseEvent("PingNotify", [this] { PingNotify_Implementation(); });
    }
    virtual void PingNotify_Implementation() { Trace.push_back("native"); }

    std::vector<std::string> Trace;
    int32 Anywhere = 1;       // editable on defaults and instances, scripts read and write
    float DefaultsOnly = 2.f; // editable on defaults only, scripts read
    bool Visible = false;     // shown only, scripts read
    uint8 Hidden = 4;         // neither
};

IMPLEMENT_CLASS(AEventActor, "/Script/EngineTests")
{
    C.Property("Anywhere", &AEventActor::Anywhere, EEditAccess::Anywhere, EScriptAccess::ReadWrite);
    C.Property("DefaultsOnly", &AEventActor::DefaultsOnly, EEditAccess::DefaultsOnly,
               EScriptAccess::ReadOnly);
    C.Property("Visible", &AEventActor::Visible, EEditAccess::Visible, EScriptAccess::ReadOnly);
    C.Property("Hidden", &AEventActor::Hidden, EEditAccess::None, EScriptAccess::None);
    C.Event("PingNotify");
}

class ADerivedEventActor : public AEventActor
{
    DECLARE_CLASS(ADerivedEventActor, AEventActor)
};
IMPLEMENT_CLASS(ADerivedEventActor, "/Script/EngineTests") {}

AEventActor* Traced(UObject* Self)
{
    return static_cast<AEventActor*>(Self);
}

// Script layers: Base overrides the event and calls its parent; Child overrides again and also
// calls its parent; Silent overrides without calling it; Inheriting adds nothing.
UClass* ScriptBase()
{
    static UClass* C = FScriptClassBuilder("SC_EventBase", AEventActor::StaticClass())
                           .On("PingNotify",
                               [](UObject* Self, const FEventArgs&, const std::function<void()>& Parent)
                               {
                                   Traced(Self)->Trace.push_back("base");
                                   Parent();
                               })
                           .Default("DefaultsOnly", 7.5)
                           .Register();
    return C;
}
UClass* ScriptChild()
{
    static UClass* C = FScriptClassBuilder("SC_EventChild", ScriptBase())
                           .On("PingNotify",
                               [](UObject* Self, const FEventArgs&, const std::function<void()>& Parent)
                               {
                                   Traced(Self)->Trace.push_back("child");
                                   Parent();
                               })
                           .Register();
    return C;
}
UClass* ScriptSilent()
{
    static UClass* C =
        FScriptClassBuilder("SC_EventSilent", AEventActor::StaticClass())
            .On("PingNotify", [](UObject* Self, const FEventArgs&, const std::function<void()>&)
                { Traced(Self)->Trace.push_back("silent"); })
            .Register();
    return C;
}
UClass* ScriptInheriting()
{
    static UClass* C = FScriptClassBuilder("SC_EventInheriting", ScriptBase()).Register();
    return C;
}
// The same types as a function's parameters and as properties, so that the two descriptions can be
// compared.
class ATypedActor : public AActor
{
    DECLARE_CLASS(ATypedActor, AActor)

    uint8 Small = 0;
    int32 Count = 0;
    uint32 Wide = 0;
    ETestMood Mood = ETestMood::Calm;
    AEventActor* Other = nullptr;
    TSubclassOf<AEventActor> Kind;
    FVector Where;
    void Configure(uint8, int32, uint32, ETestMood, AEventActor*, TSubclassOf<AEventActor>, const FVector&) {}
};

IMPLEMENT_CLASS(ATypedActor, "/Script/EngineTests")
{
    C.Property("Small", &ATypedActor::Small, EEditAccess::Anywhere, EScriptAccess::ReadWrite);
    C.Property("Count", &ATypedActor::Count, EEditAccess::Anywhere, EScriptAccess::ReadWrite);
    C.Property("Wide", &ATypedActor::Wide, EEditAccess::Anywhere, EScriptAccess::ReadWrite);
    C.Property("Mood", &ATypedActor::Mood, EEditAccess::Anywhere, EScriptAccess::ReadWrite);
    C.Property("Other", &ATypedActor::Other, EEditAccess::Anywhere, EScriptAccess::ReadWrite);
    C.Property("Kind", &ATypedActor::Kind, EEditAccess::Anywhere, EScriptAccess::ReadWrite);
    C.Property("Where", &ATypedActor::Where, EEditAccess::Anywhere, EScriptAccess::ReadWrite);
    C.Function("Configure", &ATypedActor::Configure, FUNC_ScriptCallable,
               {"Small", "Count", "Wide", "Mood", "Other", "Kind", "Where"});
}
} // namespace ObjectTest

using namespace ObjectTest;

class ObjectModel : public WorldFixture
{
};

TEST_F(ObjectModel, RaisedEventRunsTheNearestScriptOverrideElseTheNativeBody)
{
    struct FCase
    {
        UClass* Class;
        std::vector<std::string> Trace;
    };
    const FCase Cases[] = {
        {AEventActor::StaticClass(), {"native"}}, {ScriptSilent(), {"silent"}},
        {ScriptBase(), {"base", "native"}},       {ScriptChild(), {"child", "base", "native"}},
        {ScriptInheriting(), {"base", "native"}},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Class->GetName());
        AEventActor* A = Spawn<AEventActor>(C.Class);
        ASSERT_NE(A, nullptr);
        A->Ping();
        EXPECT_EQ(A->Trace, C.Trace);
        // The world's event log sees the event once per raise, whoever handles it.
        EXPECT_EQ(CountEvents("PingNotify", A), 1);
    }
}

TEST_F(ObjectModel, ScriptClassesKnowTheirChainAndDefaults)
{
    UClass* Child = ScriptChild();
    EXPECT_TRUE(Child->IsScriptClass());
    EXPECT_EQ(Child->GetNativeClass(), AEventActor::StaticClass());
    EXPECT_EQ(FClassRegistry::Find("SC_EventChild"), Child);
    EXPECT_EQ(FClassRegistry::Find("/Script/EngineTests.AEventActor"), AEventActor::StaticClass());
    EXPECT_EQ(FClassRegistry::Find("EventActor"), AEventActor::StaticClass());
    EXPECT_EQ(FClassRegistry::Find("NoSuchClass"), nullptr);

    AEventActor* A = Spawn<AEventActor>(Child);
    ASSERT_NE(A, nullptr);
    EXPECT_TRUE(A->IsA<AEventActor>());
    EXPECT_TRUE(A->IsA(ScriptBase()));
    EXPECT_FALSE(A->IsA<ADerivedEventActor>());
    EXPECT_EQ(Cast<ADerivedEventActor>(static_cast<UObject*>(A)), nullptr);
    EXPECT_FLOAT_EQ(A->DefaultsOnly, 7.5f); // the base script layer's default reaches the child

    // A script default on a property that designers cannot edit is refused when the class is made.
    EXPECT_THROW(FScriptClassBuilder("SC_Bad", AEventActor::StaticClass()).Default("Visible", true),
                 std::logic_error);
    EXPECT_THROW(FScriptClassBuilder("SC_Bad", AEventActor::StaticClass()).Default("Nope", 1),
                 std::logic_error);
}

TEST_F(ObjectModel, PropertyWritesFollowTheWritersAccessRule)
{
    struct FCase
    {
        const char* Property;
        FValue Value;
        EPropertyWriter Writer;
        bool bAllowed;
    };
    const FCase Cases[] = {
        {"Anywhere", int64(5), EPropertyWriter::Script, true},
        {"Anywhere", int64(5), EPropertyWriter::Instance, true},
        {"Anywhere", int64(5), EPropertyWriter::Defaults, true},
        {"DefaultsOnly", 5.0, EPropertyWriter::Script, false},   // read-only to scripts
        {"DefaultsOnly", 5.0, EPropertyWriter::Instance, false}, // not on placed instances
        {"DefaultsOnly", 5.0, EPropertyWriter::Defaults, true},
        {"Visible", true, EPropertyWriter::Script, false},
        {"Visible", true, EPropertyWriter::Instance, false},
        {"Visible", true, EPropertyWriter::Defaults, false},
        {"Hidden", int64(9), EPropertyWriter::Script, false},
        {"Hidden", int64(9), EPropertyWriter::Instance, false},
        {"Hidden", int64(9), EPropertyWriter::Native, true}, // the game's own code has no rule
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(testing::Message() << C.Property << " writer " << int(C.Writer));
        AEventActor* A = Spawn<AEventActor>();
        const FValue Before = A->GetPropertyValue(C.Property);
        const std::string Error = A->SetPropertyValue(C.Property, C.Value, C.Writer);
        EXPECT_EQ(Error.empty(), C.bAllowed) << Error;
        if (!C.bAllowed)
        {
            EXPECT_EQ(A->GetPropertyValue(C.Property), Before) << "a refused write changed the value";
        }
    }
}

TEST_F(ObjectModel, PropertyWritesConvertOrRefuseWithoutChangingTheValue)
{
    AEventActor* A = Spawn<AEventActor>();
    struct FCase
    {
        const char* Property;
        FValue Value;
        FValue Expected; // monostate: refused
    };
    const FCase Cases[] = {
        {"Anywhere", 12.0, int64(12)},      // a whole number may arrive as a double
        {"Anywhere", 2.5, {}},              // but not a fraction
        {"Anywhere", int64(1) << 40, {}},   // nor one out of the int32 range
        {"Anywhere", std::string("3"), {}}, // nor a string
        {"Hidden", int64(255), int64(255)},
        {"Hidden", int64(256), {}}, // uint8 range
        {"Hidden", int64(-1), {}},
        {"DefaultsOnly", int64(3), 3.0}, // integers widen to floats
        {"Visible", int64(1), {}},       // no integer-to-bool guessing
        {"NoSuchProperty", int64(1), {}},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(testing::Message() << C.Property << " <- " << ValueToString(C.Value));
        const FValue Before = A->GetPropertyValue(C.Property);
        const std::string Error = A->SetPropertyValue(C.Property, C.Value);
        if (std::holds_alternative<std::monostate>(C.Expected))
        {
            EXPECT_FALSE(Error.empty());
            EXPECT_EQ(A->GetPropertyValue(C.Property), Before);
        }
        else
        {
            EXPECT_EQ(Error, "");
            EXPECT_EQ(A->GetPropertyValue(C.Property), C.Expected);
        }
    }
}

TEST_F(ObjectModel, WeakReferenceReadsNullFromDestroyOnAndNeverMatchesALaterObject)
{
    AEventActor* A = Spawn<AEventActor>();
    TWeakObjectPtr<AEventActor> Weak(A);
    TWeakObjectPtr<AActor> AsBase(Weak);
    ASSERT_EQ(Weak.Get(), A);
    EXPECT_EQ(AsBase.Get(), A);

    A->Destroy();
    // Null at once, before the world frees it at the end of the frame.
    EXPECT_EQ(Weak.Get(), nullptr);
    EXPECT_EQ(AsBase.Get(), nullptr);
    EXPECT_TRUE(Weak.IsStale());
    StepFrames(1);
    EXPECT_EQ(Weak.Get(), nullptr);

    // Objects made now take the freed slot (and perhaps the freed address); the old reference
    // must match none of them.
    std::vector<AEventActor*> Later;
    std::vector<TWeakObjectPtr<AEventActor>> LaterRefs;
    for (int I = 0; I < 8; ++I)
    {
        Later.push_back(Spawn<AEventActor>());
        LaterRefs.emplace_back(Later.back());
    }
    bool bSlotReused = false;
    for (size_t I = 0; I < Later.size(); ++I)
    {
        bSlotReused |= LaterRefs[I].RawIndex() == Weak.RawIndex();
        EXPECT_FALSE(LaterRefs[I] == Weak);
        EXPECT_EQ(LaterRefs[I].Get(), Later[I]);
    }
    EXPECT_TRUE(bSlotReused) << "the fixture no longer exercises a reused slot";
    EXPECT_EQ(Weak.Get(), nullptr);

    // An unset reference is neither live nor stale.
    const TWeakObjectPtr<AEventActor> Unset;
    EXPECT_EQ(Unset.Get(), nullptr);
    EXPECT_FALSE(Unset.IsStale());
    EXPECT_FALSE(Unset.IsSet());
}

// A reference made or copied after its object was marked for destruction must read null too, yet
// still be the same reference as one made before the mark; and both must miss the slot's next
// object.
TEST_F(ObjectModel, WeakReferenceMadeAfterTheMarkReadsNullAndEqualsOneMadeBefore)
{
    AEventActor* A = Spawn<AEventActor>();
    const TWeakObjectPtr<AEventActor> Before(A);
    A->Destroy();
    const TWeakObjectPtr<AEventActor> After(A);
    EXPECT_EQ(After.Get(), nullptr) << "a reference to a marked object must read null";
    EXPECT_TRUE(After.IsStale()) << "a reference to a marked object must read stale";
    EXPECT_TRUE(After == Before) << "references to one object must be equal whenever they were made";
    StepFrames(1);
    AEventActor* Next = Spawn<AEventActor>();
    const TWeakObjectPtr<AEventActor> ToNext(Next);
    ASSERT_EQ(ToNext.RawIndex(), Before.RawIndex()) << "the fixture no longer reuses the freed slot";
    EXPECT_EQ(ToNext.Get(), Next);
    EXPECT_EQ(Before.Get(), nullptr) << "a reference must not match the slot's next object";
    EXPECT_EQ(After.Get(), nullptr) << "a reference made while marked must not match the slot's next object";
}

// Names are interned: an object's name read back, found among its outer's sub-objects, and taken
// again by a new object once its first owner is gone, must all read the same text.
TEST_F(ObjectModel, AnObjectsNameReadsBackAndIsReusedAfterItsObjectIsGone)
{
    FActorSpawnParameters P;
    P.Name = FName(std::string("A_Name_Longer_Than_Fifteen_Characters"));
    AEventActor* First = World->SpawnActor<AEventActor>(FVector(), FRotator(), P);
    ASSERT_NE(First, nullptr);
    USceneComponent* Comp = First->AddComponent<USceneComponent>(FName(std::string("Extra") + "Component"));
    EXPECT_EQ(First->GetName(), "A_Name_Longer_Than_Fifteen_Characters")
        << "an object must read its own name";
    EXPECT_EQ(First->FindSubobject("ExtraComponent"), Comp) << "a sub-object must be found by its name";
    First->Destroy();
    StepFrames(1);
    AEventActor* Second = World->SpawnActor<AEventActor>(FVector(), FRotator(), P);
    ASSERT_NE(Second, nullptr);
    EXPECT_EQ(Second->GetName(), "A_Name_Longer_Than_Fifteen_Characters")
        << "a name must read the same once its first object is gone";
    EXPECT_EQ(Second->GetFName(), FName("A_Name_Longer_Than_Fifteen_Characters"));
    EXPECT_EQ(Second->FindSubobject("ExtraComponent"), nullptr) << "the new object has no such sub-object";
}

// An actor spawned without a name is named after its class with the world's count of them, and
// that name reads, compares and finds the actor exactly as the same text would, whenever it is
// first read; a world's count starts again at 0 and is never given back.
TEST_F(ObjectModel, ANumberedNameReadsAndComparesAsItsText)
{
    AEventActor* First = Spawn<AEventActor>();
    AEventActor* Second = Spawn<AEventActor>();
    ATypedActor* Other = Spawn<ATypedActor>();
    ASSERT_TRUE(First && Second && Other);
    EXPECT_EQ(Second->GetFName(), FName("AEventActor_1"))
        << "a numbered name must equal the name made from its text, read before any other";
    EXPECT_EQ(First->GetName(), "AEventActor_0") << "a numbered name must read as its class and number";
    EXPECT_EQ(Other->GetName(), "ATypedActor_0") << "each class must have its own count";
    EXPECT_EQ(World->FindActorByName("AEventActor_1"), Second) << "a numbered name must find its actor";
    EXPECT_EQ(&First->GetName(), &First->GetName()) << "a name's text must stay where it was first read";
    const std::string Kept = Second->GetName();
    Second->Destroy();
    StepFrames(1);
    AEventActor* Third = Spawn<AEventActor>();
    EXPECT_EQ(Third->GetName(), "AEventActor_2") << "a gone actor's number must not be given again";
    EXPECT_EQ(FName(Kept), FName("AEventActor_1")) << "a gone actor's name must still read as it did";

    // A number too large to wait is spelled out at once, and reads the same.
    const std::unique_ptr<UObject> Far(
        UObject::StaticClass()->CreateNumberedObject(FName("Far"), 123456789u));
    const std::unique_ptr<UObject> Near(UObject::StaticClass()->CreateNumberedObject(FName("Far"), 7u));
    EXPECT_EQ(Far->GetName(), "Far_123456789");
    EXPECT_EQ(Near->GetFName(), FName("Far_7"));

    TearDown();
    SetUp();
    EXPECT_EQ(Spawn<AEventActor>()->GetName(), "AEventActor_0") << "a new world's count must start at 0";
}

TEST_F(ObjectModel, SubobjectsAreNamedAndOwnedByTheirOuter)
{
    AEventActor* A = Spawn<AEventActor>();
    USceneComponent* Comp = A->AddComponent<USceneComponent>("Extra");
    ASSERT_NE(Comp, nullptr);
    EXPECT_EQ(Comp->GetOuter(), A);
    EXPECT_EQ(A->FindSubobject("Extra"), Comp);
    EXPECT_EQ(Comp->GetOwner(), A);
    EXPECT_EQ(Comp->GetWorld(), World.get());
    EXPECT_TRUE(Comp->IsRegistered());
    TWeakObjectPtr<USceneComponent> WeakComp(Comp);
    A->Destroy();
    EXPECT_EQ(WeakComp.Get(), nullptr); // components go with their actor
    StepFrames(1);
    EXPECT_EQ(WeakComp.Get(), nullptr);
}

// Tells, as it is deleted, how many sub-objects its outer still lists.
struct FDeletionLog
{
    std::vector<std::pair<const void*, size_t>> Deleted;
};
class UListedObject : public UObject
{
public:
    FDeletionLog* Log = nullptr;
    ~UListedObject() override
    {
        if (Log)
        {
            Log->Deleted.emplace_back(this, GetOuter()->GetSubobjects().size());
        }
    }
};

// An object's sub-objects stay in the order it adopted them however many it holds, and go newest
// first when it is deleted, each taken off the list before it goes.
TEST(ObjectSubobjects, KeepTheirOrderAsTheListGrowsAndGoNewestFirst)
{
    FDeletionLog Log;
    auto Outer = std::make_unique<UObject>();
    constexpr size_t Count = 19; // past several growths of the list
    std::vector<UObject*> Made;
    for (size_t I = 0; I < Count; ++I)
    {
        auto Sub = std::make_unique<UListedObject>();
        Sub->Log = &Log;
        Made.push_back(Outer->AdoptSubobject(std::move(Sub)));
        ASSERT_EQ(Outer->GetSubobjects().size(), I + 1);
    }
    const std::vector<UObject*> Listed(Outer->GetSubobjects().begin(), Outer->GetSubobjects().end());
    EXPECT_EQ(Listed, Made) << "sub-objects must be listed in the order their outer adopted them";
    for (size_t I = 0; I < Count; ++I)
    {
        EXPECT_EQ(Outer->GetSubobjects()[I], Made[I]);
        EXPECT_EQ(Made[I]->GetOuter(), Outer.get())
            << "a sub-object's outer must be the object that adopted it";
    }
    Outer.reset();
    ASSERT_EQ(Log.Deleted.size(), Count) << "every sub-object must be deleted with its outer";
    for (size_t I = 0; I < Count; ++I)
    {
        EXPECT_EQ(Log.Deleted[I].first, Made[Count - 1 - I]) << "sub-objects must be deleted newest first";
        EXPECT_EQ(Log.Deleted[I].second, Count - 1 - I)
            << "a sub-object must be off its outer's list by the time it is deleted";
    }
}

// Cast answers by the reflected class where it can; it must say what a dynamic cast says, for
// native and script classes, for their parents and siblings, and for objects made without their
// class's factory (which carry no class of their own).
TEST_F(ObjectModel, CastAgreesWithTheDynamicCast)
{
    std::vector<std::unique_ptr<UObject>> Made;
    Made.emplace_back(AEventActor::StaticClass()->CreateObject());
    Made.emplace_back(ADerivedEventActor::StaticClass()->CreateObject());
    Made.emplace_back(ScriptChild()->CreateObject());
    Made.emplace_back(AActor::StaticClass()->CreateObject());
    Made.emplace_back(new ADerivedEventActor());
    Made.emplace_back(new UObject());
    for (const auto& Obj : Made)
    {
        SCOPED_TRACE(Obj->GetClass()->GetName());
        EXPECT_EQ(Cast<AEventActor>(Obj.get()), dynamic_cast<AEventActor*>(Obj.get()));
        EXPECT_EQ(Cast<ADerivedEventActor>(Obj.get()), dynamic_cast<ADerivedEventActor*>(Obj.get()));
        EXPECT_EQ(Cast<AActor>(Obj.get()), dynamic_cast<AActor*>(Obj.get()));
        EXPECT_EQ(Cast<USceneComponent>(Obj.get()), dynamic_cast<USceneComponent*>(Obj.get()));
    }
    EXPECT_EQ(Cast<AActor>(static_cast<UObject*>(nullptr)), nullptr);
}

// A function's parameters are described by the traits of their types as properties are: a level
// file checks a call's arguments with the same kinds, enumerations, classes and integer ranges as
// property values, without reading anything back out of a type's name.
TEST(Reflection, FunctionParametersCarryThePropertiesTypeDescription)
{
    const UClass* Class = ATypedActor::StaticClass();
    const FFunction* Configure = Class->FindFunction("Configure");
    ASSERT_NE(Configure, nullptr);
    ASSERT_EQ(Configure->Params.size(), 7u);
    for (const FParamInfo& Param : Configure->Params)
    {
        SCOPED_TRACE(Param.Name);
        const FProperty* P = Class->FindProperty(Param.Name);
        ASSERT_NE(P, nullptr);
        EXPECT_EQ(Param.Type, P->Type);
        EXPECT_EQ(Param.TypeName, P->TypeName);
        EXPECT_EQ(Param.Enum, P->Enum);
        EXPECT_EQ(Param.ObjectClass, P->ObjectClass);
        EXPECT_EQ(Param.IntegerMin, P->IntegerMin);
        EXPECT_EQ(Param.IntegerMax, P->IntegerMax);
    }
    struct FExpected
    {
        const char* Name;
        EPropertyType Type;
        int64 Min;
        int64 Max;
    };
    const FExpected Integers[] = {
        {"Small", EPropertyType::Integer, 0, 255},
        {"Count", EPropertyType::Integer, -2147483648LL, 2147483647},
        {"Wide", EPropertyType::Integer, 0, 4294967295LL},
    };
    for (const FExpected& E : Integers)
    {
        SCOPED_TRACE(E.Name);
        const FProperty* P = Class->FindProperty(E.Name);
        EXPECT_EQ(P->Type, E.Type);
        EXPECT_EQ(P->IntegerMin, E.Min);
        EXPECT_EQ(P->IntegerMax, E.Max);
    }
    EXPECT_EQ(Class->FindProperty("Mood")->Enum, TEnumInfo<ETestMood>::Get());
    EXPECT_EQ(Class->FindProperty("Other")->ObjectClass, AEventActor::StaticClass());
    EXPECT_EQ(Class->FindProperty("Kind")->Type, EPropertyType::Class);
    EXPECT_EQ(Class->FindProperty("Kind")->ObjectClass, AEventActor::StaticClass());
    EXPECT_EQ(Class->FindProperty("Where")->Type, EPropertyType::Vector);
}
