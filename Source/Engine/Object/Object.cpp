/*
 * Gives objects their identity and life: a slot with a generation and a serial number, a class, a
 * name, owned sub-objects and events. Classes, enums and structs gather in a registry, and
 * UClass::CreateObject makes an object with the factory of the nearest native class, then applies
 * the cached creation steps from the root class down. Changing any class's tuning moves a shared
 * epoch, which makes those cached steps stale. Construction takes a slot; destruction deletes the
 * sub-objects and then gives the slot back. Events run from the most derived script handler toward
 * the native body.
 */
#include "Object/Object.h"

#include "Object/PropertyPath.h"
#include "Object/Reflection.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <sstream>
#include <stdexcept>

// ---------------------------------------------------------------------------------------------
// FValue helpers

std::string ValueToString(const FValue& V)
{
    std::ostringstream Os;
    struct FVisitor
    {
        // Refers to the stream outside, so the const call operators can still write to it.
        std::ostringstream& Os;
        void operator()(std::monostate) const { Os << "none"; }
        void operator()(bool B) const { Os << (B ? "true" : "false"); }
        void operator()(int64 I) const { Os << I; }
        void operator()(double D) const { Os << D; }
        void operator()(const FVector& Vec) const
        {
            Os << "(" << Vec.X << ", " << Vec.Y << ", " << Vec.Z << ")";
        }
        void operator()(const FRotator& R) const
        {
            Os << "(pitch " << R.Pitch << ", yaw " << R.Yaw << ", roll " << R.Roll << ")";
        }
        void operator()(const FColor& C) const
        {
            Os << "(R " << int(C.R) << ", G " << int(C.G) << ", B " << int(C.B) << ", A " << int(C.A) << ")";
        }
        void operator()(const std::string& S) const { Os << '"' << S << '"'; }
        void operator()(UObject* O) const { Os << (O ? O->GetName() : std::string("none")); }
        void operator()(UClass* C) const { Os << (C ? C->GetName() : std::string("none")); }
    };
    std::visit(FVisitor{Os}, V);
    return Os.str();
}

const char* ValueKindName(const FValue& V)
{
    // Indexed by the variant's index, so the order here must match the order of FValue's
    // alternatives; a new alternative needs its name at the same position.
    static const char* Names[] = {"nothing",   "a bool",   "an integer", "a number",  "a vector",
                                  "a rotator", "a colour", "a string",   "an object", "a class"};
    return Names[V.index()];
}

int64 FEnum::FindValue(const std::string& ValueName) const
{
    // Takes the short or the qualified spelling: in an enum EMode with values Off and On, both
    // "On" and "EMode::On" give 1. The result is the position in Values, and -1 means no match.
    for (size_t I = 0; I < Values.size(); ++I)
    {
        if (Values[I] == ValueName || Name + "::" + Values[I] == ValueName)
        {
            return static_cast<int64>(I);
        }
    }
    return -1;
}

std::string FEnum::NameOf(int64 Value) const
{
    if (Value >= 0 && static_cast<size_t>(Value) < Values.size())
    {
        return Values[static_cast<size_t>(Value)];
    }
    // A number outside the list is still shown, as its digits: with three names, 3 gives "3" and
    // -1 gives "-1".
    return std::to_string(Value);
}

const FStructField* FStruct::FindField(const std::string& FieldName) const
{
    for (const FStructField& F : Fields)
    {
        if (F.Name == FieldName)
        {
            return &F;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Object slots. The tables live for the whole process (never destroyed), so objects destroyed by
// static destructors can still unregister.

namespace
{
// Generations has one entry per slot ever made and does not shrink. Free is used as a stack, so
// the slot given back last is the first to be used again.
struct FSlotTable
{
    std::vector<uint32> Generations;
    std::vector<int32> Free;
    uint64 NextSerial = 1;
};
FSlotTable& Table()
{
    static FSlotTable* T = new FSlotTable();
    return *T;
}
} // namespace

void FObjectSlots::Add(UObject* Obj)
{
    FSlotTable& T = Table();
    int32 Index;
    if (!T.Free.empty())
    {
        Index = T.Free.back();
        T.Free.pop_back();
    }
    else
    {
        Index = static_cast<int32>(T.Generations.size());
        T.Generations.push_back(FirstGeneration);
        // Growing the vector may move its storage, so the published pointer and count are
        // refreshed after each push. Reusing a free slot changes neither.
        SlotData = T.Generations.data();
        SlotCount = T.Generations.size();
    }
    Obj->SlotIndex = Index;
    // Non-zero once the next serial needs more than SerialBits bits. Serials start at 1 and are
    // not handed out again, unlike slots, so they tell apart objects that held the same slot.
    if (T.NextSerial >> UObject::SerialBits)
    {
        throw std::length_error("too many objects for their serial numbers");
    }
    Obj->SerialNumber = T.NextSerial++;
}

void FObjectSlots::MarkPendingKill(const UObject* Obj)
{
    // An object that has given its slot back has index -1; without this test the cast would index
    // far outside the table.
    if (Obj->SlotIndex >= 0)
    {
        Table().Generations[static_cast<size_t>(Obj->SlotIndex)] |= PendingKillBit;
    }
}

void UObject::MarkPendingKill()
{
    // Marking twice counts one death. Deleting the object later moves Deaths once more, in Remove.
    if (!bPendingKill)
    {
        bPendingKill = true;
        FObjectSlots::MarkPendingKill(this);
        ++FObjectSlots::Deaths;
    }
}

void FObjectSlots::Remove(UObject* Obj)
{
    FSlotTable& T = Table();
    if (Obj->SlotIndex < 0)
    {
        return;
    }
    ++Deaths;
    uint32& Generation = T.Generations[static_cast<size_t>(Obj->SlotIndex)];
    // The next even generation: references to this object or made while it was marked match no
    // later object of the slot. It wraps only after two billion objects in one slot.
    Generation = (Generation | PendingKillBit) + 1;
    // A slot at generation 6, or at 7 once marked, goes to 8. From the highest 32-bit value the
    // sum wraps to 0, which is replaced so that no slot is left at generation 0.
    if (Generation == 0)
    {
        Generation = FirstGeneration;
    }
    T.Free.push_back(Obj->SlotIndex);
    Obj->SlotIndex = -1;
}

// ---------------------------------------------------------------------------------------------
// Class registry

namespace
{
struct FRegistry
{
    std::vector<UClass*> Classes;
    std::vector<std::unique_ptr<UClass>> Owned;
    std::vector<const FEnum*> Enums;
    std::vector<const FStruct*> Structs;
};
FRegistry& Registry()
{
    static FRegistry* R = new FRegistry();
    return *R;
}

// Drops the A or U only when a capital follows: "UObject" gives "Object", while "Apple" stays
// whole.
std::string WithoutPrefix(const std::string& Name)
{
    if (Name.size() > 1 && (Name[0] == 'A' || Name[0] == 'U') &&
        std::isupper(static_cast<unsigned char>(Name[1])))
    {
        return Name.substr(1);
    }
    return Name;
}
} // namespace

namespace FClassRegistry
{
void Register(UClass* Class)
{
    auto& Classes = Registry().Classes;
    // Compares pointers, not names, so registering the same class again changes nothing, while two
    // classes that share a name are both kept.
    if (std::find(Classes.begin(), Classes.end(), Class) == Classes.end())
    {
        Classes.push_back(Class);
    }
}

UClass* Find(const std::string& Name)
{
    auto& Classes = Registry().Classes;
    for (UClass* C : Classes)
    {
        if (C->GetName() == Name || C->GetPathName() == Name)
        {
            return C;
        }
    }
    // Runs only after no class matched by full name or path, so a script class called "Door" is
    // found before a native "ADoor". Script classes are left out because their names are matched
    // as written.
    for (UClass* C : Classes)
    {
        if (!C->IsScriptClass() && WithoutPrefix(C->GetName()) == Name)
        {
            return C;
        }
    }
    return nullptr;
}

std::vector<UClass*> All()
{
    // A copy, so the caller can go on iterating while classes are being registered.
    return Registry().Classes;
}

UClass* Adopt(std::unique_ptr<UClass> Class)
{
    // The raw pointer is taken before the move empties Class. The registry then owns the class for
    // the rest of the process.
    UClass* Raw = Class.get();
    Registry().Owned.push_back(std::move(Class));
    Register(Raw);
    return Raw;
}

void RegisterEnum(const FEnum* Enum)
{
    // Keeps the pointer without owning it, so the enum must outlive its use through the registry.
    // Of two enums with one name, FindEnum returns the one registered first.
    Registry().Enums.push_back(Enum);
}

const FEnum* FindEnum(const std::string& Name)
{
    for (const FEnum* E : Registry().Enums)
    {
        if (E->Name == Name)
        {
            return E;
        }
    }
    return nullptr;
}

std::vector<const FEnum*> AllEnums()
{
    return Registry().Enums;
}

void RegisterStruct(const FStruct* Struct)
{
    Registry().Structs.push_back(Struct);
}

const FStruct* FindStruct(const std::string& Name)
{
    for (const FStruct* S : Registry().Structs)
    {
        if (S->Name == Name)
        {
            return S;
        }
    }
    return nullptr;
}

std::vector<const FStruct*> AllStructs()
{
    return Registry().Structs;
}
} // namespace FClassRegistry

// ---------------------------------------------------------------------------------------------
// UClass

namespace
{
// Counts changes of any class's tuning: creation steps made before the last change are made again,
// since a parent's tuning applies to its subclasses' objects too.
uint64 TuningEpoch = 1;
} // namespace

// What making an object of a class does after its native construction, layer by layer from the
// root class down, with every property path of the script defaults and the tuning resolved once.
struct UClass::FCreationSteps
{
    struct FLayer
    {
        UClass* Class = nullptr;
        std::vector<std::pair<FPathSetter, FValue>> Defaults; // script layers only
        std::vector<std::pair<FPathSetter, FValue>> Tuned;
    };
    std::vector<FLayer> Layers;
    uint64 Epoch = 0;

    // Whether the steps were made from the defaults and the tuning the chain has now.
    bool IsCurrent() const
    {
        if (Epoch != TuningEpoch)
        {
            return false;
        }
        for (const FLayer& Layer : Layers)
        {
            // Tuning changes already move the epoch, but script defaults have no such counter, so
            // a default added since is noticed by the differing count. Native layers hold no
            // defaults and are expected to have 0.
            if (Layer.Tuned.size() != Layer.Class->TunedValues.size() ||
                Layer.Defaults.size() != (Layer.Class->bScript ? Layer.Class->DefaultValues.size() : 0))
            {
                return false;
            }
        }
        return true;
    }
};

UClass::UClass(std::string InName, UClass* InSuper, std::string InPackage, FFactory InFactory, bool bInScript)
    : Name(std::move(InName)), Super(InSuper), Package(std::move(InPackage)), Factory(std::move(InFactory)),
      bScript(bInScript)
{
    // Copies the parent's chain and adds this class, so the chain runs from the root to this
    // class. The parent must therefore be constructed first.
    if (Super)
    {
        Chain = Super->Chain;
    }
    Chain.push_back(this);
}

UClass::~UClass() = default;

std::shared_ptr<const UClass::FCreationSteps> UClass::CreationSteps()
{
    // Reuses the steps while they are current. Replacing them doesn't disturb a creation already
    // under way, since CreateObject holds its own shared reference to the set it started with.
    if (Steps && Steps->IsCurrent())
    {
        return Steps;
    }
    auto Made = std::make_shared<FCreationSteps>();
    for (UClass* C = this; C; C = C->Super)
    {
        // The walk goes from this class up to the root, so inserting at the front leaves the root
        // first, the order in which CreateObject applies the layers.
        Made->Layers.insert(Made->Layers.begin(), FCreationSteps::FLayer{C, {}, {}});
    }
    // Paths are resolved on this class, the one every object made with these steps is of.
    for (FCreationSteps::FLayer& Layer : Made->Layers)
    {
        if (Layer.Class->bScript)
        {
            for (const auto& [Path, Value] : Layer.Class->DefaultValues)
            {
                Layer.Defaults.emplace_back(FPathSetter::Resolve(this, Path), Value);
            }
        }
        for (const auto& [Path, Value] : Layer.Class->TunedValues)
        {
            Layer.Tuned.emplace_back(FPathSetter::Resolve(this, Path), Value);
        }
    }
    Made->Epoch = TuningEpoch;
    Steps = std::move(Made);
    return Steps;
}

UClass* UClass::GetNativeClass()
{
    // Climbs past script classes to the nearest native one, whose factory makes the actual C++
    // object. A native class returns itself; a chain without a native class gives null.
    UClass* C = this;
    while (C && C->bScript)
    {
        C = C->Super;
    }
    return C;
}

const FProperty* UClass::FindProperty(const std::string& PropName) const
{
    // Searches from this class up, so a property redeclared in a subclass hides its parent's. The
    // pointer refers into that class's Properties and lasts only while that list isn't changed.
    // FindFunction and FindEvent work the same way.
    for (const UClass* C = this; C; C = C->Super)
    {
        for (const FProperty& P : C->Properties)
        {
            if (P.Name == PropName)
            {
                return &P;
            }
        }
    }
    return nullptr;
}

const FFunction* UClass::FindFunction(const std::string& FuncName) const
{
    for (const UClass* C = this; C; C = C->Super)
    {
        for (const FFunction& F : C->Functions)
        {
            if (F.Name == FuncName)
            {
                return &F;
            }
        }
    }
    return nullptr;
}

const FEventInfo* UClass::FindEvent(const std::string& EventName) const
{
    for (const UClass* C = this; C; C = C->Super)
    {
        for (const FEventInfo& E : C->Events)
        {
            if (E.Name == EventName)
            {
                return &E;
            }
        }
    }
    return nullptr;
}

std::vector<const FProperty*> UClass::AllProperties() const
{
    std::vector<const UClass*> Chain;
    for (const UClass* C = this; C; C = C->Super)
    {
        Chain.push_back(C);
    }
    std::vector<const FProperty*> Out;
    // Walked backwards so that the root's properties come first and this class's last, each
    // class's in declared order. A redeclared name appears once for every class that declares it.
    for (auto It = Chain.rbegin(); It != Chain.rend(); ++It)
    {
        for (const FProperty& P : (*It)->Properties)
        {
            Out.push_back(&P);
        }
    }
    return Out;
}

// Looks at this class's own members, not at inherited ones. A property, a function and an event
// sharing the name all receive the text; false means none had it.
bool UClass::Describe(const std::string& Member, const std::string& Text)
{
    bool bFound = false;
    for (FProperty& P : Properties)
    {
        if (P.Name == Member)
        {
            P.Description = Text;
            bFound = true;
        }
    }
    for (FFunction& F : Functions)
    {
        if (F.Name == Member)
        {
            F.Description = Text;
            bFound = true;
        }
    }
    for (FEventInfo& E : Events)
    {
        if (E.Name == Member)
        {
            E.Description = Text;
            bFound = true;
        }
    }
    return bFound;
}

namespace
{
// A numbered name as its text: "BP_Doctor_12".
FName SpelledName(const FName& Base, uint64 Number)
{
    return FName(Base.ToString() + "_" + std::to_string(Number));
}
} // namespace

UObject* UClass::CreateNumberedObject(FName Base, uint32 Number)
{
    // The number is stored plus one so that 0 can mean an unnumbered name: 12 is kept as 13. A
    // number too big for its bits is spelled into the name instead. The ull makes the sum 64-bit,
    // so the largest uint32 can't wrap to 0 and pass the test.
    if (Number + 1ull >= (1ull << UObject::NameNumberBits))
    {
        return CreateObject(SpelledName(Base, Number));
    }
    return CreateObject(Base, Number + 1);
}

UObject* UClass::CreateObject(FName ObjectName)
{
    return CreateObject(ObjectName, 0);
}

UObject* UClass::CreateObject(FName ObjectName, uint32 NameNumber)
{
    // The factory comes from the native ancestor, while defaults and tuning come from the whole
    // chain. Without a factory the result is null, so callers must check it.
    UClass* Native = GetNativeClass();
    if (!Native || !Native->Factory)
    {
        return nullptr;
    }
    // Held for the whole construction: a constructor may make objects of this class too.
    const std::shared_ptr<const FCreationSteps> Made = CreationSteps();
    UObject* Obj = Native->Factory();
    // Set after the native constructor has run, so that constructor can't yet see the final class
    // or name, while the script construction steps below can.
    Obj->Class = this;
    Obj->Name = ObjectName;
    Obj->NameNumber = NameNumber;
    // Every class of the chain from the root down: a native class's tuning follows the native
    // construction; a script layer sets its defaults, runs its construction steps, then its tuning.
    for (const FCreationSteps::FLayer& Layer : Made->Layers)
    {
        for (const auto& [Setter, Value] : Layer.Defaults)
        {
            Setter.Set(Obj, Value);
        }
        if (Layer.Class->bScript)
        {
            for (const auto& Construct : Layer.Class->Constructors)
            {
                Construct(Obj);
            }
        }
        for (const auto& [Setter, Value] : Layer.Tuned)
        {
            Setter.Set(Obj, Value);
        }
    }
    return Obj;
}

void UClass::SetTunedValue(const std::string& Path, FValue Value)
{
    // Appended, not replaced: values are applied in order, so of two set for one path the later
    // wins. Moving the epoch makes subclasses resolve their steps again too.
    TunedValues.emplace_back(Path, std::move(Value));
    ++TuningEpoch;
    // The defaults object shows the tuned values too.
    DefaultObject.reset();
}

void UClass::ClearTunedValues()
{
    TunedValues.clear();
    ++TuningEpoch;
    DefaultObject.reset();
}

const UObject* UClass::GetDefaultObject()
{
    // Made on first use through the same steps as any other object, so it shows script defaults
    // and tuning. A change to this class's tuning discards it, so ask again instead of keeping the
    // pointer.
    if (!DefaultObject)
    {
        DefaultObject.reset(CreateObject(FName("Default__" + Name)));
    }
    return DefaultObject.get();
}

// ---------------------------------------------------------------------------------------------
// UObject

UClass* UObject::MakeStaticClass()
{
    static UClass Class("UObject", nullptr, EnginePackage, ReflectionDetail::FactoryFor<UObject>(), false);
    KeptStaticClass = &Class;
    return &Class;
}
static const FClassRegistrar UObject_Registrar(UObject::StaticClass(), nullptr);

UObject::UObject() : Class(StaticClass())
{
    FObjectSlots::Add(this);
}

UObject::~UObject()
{
    // Sub-objects go newest first. They must not reach back into this object from their destructors.
    while (Subobjects.DeleteNewest())
    {
    }
    // Comes after the sub-objects are gone, so this object's slot can't pass to another object
    // while their destructors run.
    FObjectSlots::Remove(this);
}

FSubobjectList::~FSubobjectList()
{
    while (DeleteNewest())
    {
    }
    ::operator delete(Block);
}

void FSubobjectList::Add(std::unique_ptr<UObject> Sub)
{
    const uint32 Num = Block ? Header()->Num : 0;
    // The header and the pointers share one block, which doubles when full: adding a third
    // sub-object finds 2 of 2 used, allocates room for 4 and copies the two pointers across.
    if (!Block || Num == Header()->Capacity)
    {
        // Room for an even number of pointers fills the allocator's blocks (a multiple of 16 bytes
        // less its own 8).
        const uint32 Capacity = Num == 0 ? 2 : Num * 2;
        void* Grown = ::operator new(sizeof(FHeader) + Capacity * sizeof(UObject*));
        auto* Head = new (Grown) FHeader{Num, Capacity};
        if (Block)
        {
            std::memcpy(reinterpret_cast<UObject**>(Head + 1), Items(), Num * sizeof(UObject*));
            ::operator delete(Block);
        }
        Block = Grown;
    }
    // Ownership is released only once there is room. Had the allocation thrown, Sub would still
    // own the object and delete it.
    Items()[Num] = Sub.release();
    Header()->Num = Num + 1;
}

bool FSubobjectList::DeleteNewest()
{
    if (empty())
    {
        return false;
    }
    // The count drops before the delete, so while the destructor runs the list no longer includes
    // the object being destroyed.
    UObject* Newest = Items()[--Header()->Num];
    delete Newest;
    return true;
}

void UObject::SpellOutName() const
{
    // Undoes the plus-one storage: "BP_Doctor" with 13 becomes "BP_Doctor_12". NameNumber must not
    // be 0 here, or the subtraction would wrap. Clearing it afterwards keeps the number from being
    // added twice.
    Name = SpelledName(Name, NameNumber - 1);
    NameNumber = 0;
}

UWorld* UObject::GetWorld() const
{
    // Asks the outer, which may ask its own in turn; an object without an outer has no world by
    // this route.
    return Outer ? Outer->GetWorld() : nullptr;
}

UObject* UObject::AdoptSubobject(std::unique_ptr<UObject> Sub)
{
    UObject* Raw = Sub.get();
    // The outer is set and the object stored before OnSubobjectAdopted runs, so the callback sees
    // a complete link in both directions. Sub must not be null.
    Raw->Outer = this;
    Subobjects.Add(std::move(Sub));
    OnSubobjectAdopted(Raw);
    return Raw;
}

UObject* UObject::FindSubobject(const FName& SubName) const
{
    // Looks at direct sub-objects only, not at theirs, and returns the first with the name.
    for (const auto& S : GetSubobjects())
    {
        if (S->GetFName() == SubName)
        {
            return S;
        }
    }
    return nullptr;
}

namespace
{
FEventRaisedHook& EventRaisedHookSlot()
{
    // Holds a single hook, so setting one replaces the last and setting null turns it off.
    static FEventRaisedHook Hook = nullptr;
    return Hook;
}
} // namespace

void SetEventRaisedHook(FEventRaisedHook Hook)
{
    EventRaisedHookSlot() = Hook;
}
FEventRaisedHook GetEventRaisedHook()
{
    return EventRaisedHookSlot();
}

void UObject::RaiseEvent(const FName& EventName, const std::function<void()>& NativeBody,
                         const FEventArgs& Args)
{
    // Handlers from the most derived script class up; each may call the next one as its parent.
    std::vector<const FScriptEventHandler*> Chain;
    // Stops at the first native class, since native behaviour comes in as NativeBody. Script
    // classes without a handler for the event are skipped and take up no level.
    for (UClass* C = Class; C && C->IsScriptClass(); C = C->GetSuperClass())
    {
        auto It = C->EventHandlers.find(EventName.ToString());
        if (It != C->EventHandlers.end())
        {
            Chain.push_back(&It->second);
        }
    }
    if (FEventRaisedHook Hook = GetEventRaisedHook())
    {
        // Called once per event before any handler, even when no class handles it.
        Hook(this, EventName, Args);
    }
    // With handlers in a class and its parent, Run(0) calls the class's, its continuation Run(1)
    // the parent's, and Run(2) the native body. A handler that doesn't call its continuation ends
    // the chain there. The continuation refers to this local function, so it must not be kept
    // after RaiseEvent returns.
    std::function<void(size_t)> Run = [&](size_t Level)
    {
        if (Level >= Chain.size())
        {
            if (NativeBody)
            {
                NativeBody();
            }
            return;
        }
        (*Chain[Level])(this, Args, [&Run, Level] { Run(Level + 1); });
    };
    Run(0);
}

std::string UObject::SetPropertyValue(const std::string& PropName, const FValue& Value,
                                      EPropertyWriter Writer)
{
    return SetPropertyByPath(this, PropName, Value, Writer);
}

FValue UObject::GetPropertyValue(const std::string& PropName) const
{
    return GetPropertyByPath(this, PropName).Value;
}
