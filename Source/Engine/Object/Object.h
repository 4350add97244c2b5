// The object model: UObject (a class, a name, an outer that owns it, sub-objects it owns),
// UClass with its small reflection (properties, functions, events, script-class data), the class
// registry and weak references with a generation check.
#pragma once
#include "Core/CoreTypes.h"
#include "Core/Name.h"
#include "Object/Value.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

class UObject;
class UClass;
class UWorld;

// ---------------------------------------------------------------------------------------------
// Reflection descriptors

enum class EEditAccess : uint8
{
    None,         // not shown to designers
    Visible,      // shown, not editable
    DefaultsOnly, // editable on class defaults (script classes) only
    Anywhere,     // editable on class defaults and on placed instances (level files)
};

enum class EScriptAccess : uint8
{
    None,
    ReadOnly,
    ReadWrite,
};

// Who is writing a property; decides which access rule applies.
enum class EPropertyWriter : uint8
{
    Native,   // the game's own code: no rule
    Defaults, // a script class's defaults: needs DefaultsOnly or Anywhere
    Instance, // a placed instance (level file): needs Anywhere
    Script,   // a script at run time: needs ReadWrite
};

enum class EPropertyType : uint8
{
    Bool,
    Integer,
    Float,
    Enum,
    Vector,
    Rotator,
    Color,
    Name,
    String,
    Object,
    Class,
    Struct,
    Array,
};

struct FEnum
{
    std::string Name;
    std::vector<std::string> Values; // in order, the trailing _MAX end marker included

    // The value's number, or -1 when the enumeration has no such name.
    int64 FindValue(const std::string& ValueName) const;
    std::string NameOf(int64 Value) const;
};

// What a reflected value is, as the traits of its C++ type describe it at registration: its kind,
// its name as a designer reads it ("int32", "float", "HealthStatus", "ASpawnLocation*"), and what
// narrows it: the enumeration, the class an object or class reference must be, an integer's range.
struct FValueType
{
    EPropertyType Type = EPropertyType::Struct;
    std::string TypeName;
    const FEnum* Enum = nullptr;
    UClass* ObjectClass = nullptr; // for Object and Class values: the class the value must be
    int64 IntegerMin = 0;          // for Integer values: the range the C++ type holds
    int64 IntegerMax = 0;
};

// One field of a reflected struct, with its own access. Get and Set work on the struct's storage.
struct FStructField : FValueType
{
    std::string Name;
    EEditAccess Edit = EEditAccess::None;
    EScriptAccess Script = EScriptAccess::None;
    std::string Description;
    std::function<FValue(const void*)> Get;
    // Converts and stores; returns an empty string on success, otherwise what was expected.
    std::function<std::string(void*, const FValue&)> Set;
};

// A reflected struct type: its name as designers read it and its fields in declaration order.
struct FStruct
{
    std::string Name;
    std::string Description;
    std::vector<FStructField> Fields;

    const FStructField* FindField(const std::string& FieldName) const;
};

struct FProperty : FValueType
{
    std::string Name;
    EEditAccess Edit = EEditAccess::None;
    EScriptAccess Script = EScriptAccess::None;
    std::function<FValue(const UObject*)> Get;
    // Converts and stores; returns an empty string on success, otherwise what was expected.
    std::function<std::string(UObject*, const FValue&)> Set;
    std::string Description;
    // A fixed array has ArrayDim elements (0: a single value). Its elements, and struct values,
    // are reached through their storage; plain elements through GetElement / SetElement.
    int32 ArrayDim = 0;
    const FStruct* Struct = nullptr; // the struct type of the value or of each element
    std::function<void*(const UObject*, int32 Index)> ElementAddress;
    std::function<FValue(const UObject*, int32 Index)> GetElement;
    std::function<std::string(UObject*, int32 Index, const FValue&)> SetElement;

    bool IsEditableOnInstance() const { return Edit == EEditAccess::Anywhere; }
    bool IsEditableOnDefaults() const
    {
        return Edit == EEditAccess::Anywhere || Edit == EEditAccess::DefaultsOnly;
    }
    bool IsScriptWritable() const { return Script == EScriptAccess::ReadWrite; }
    bool IsScriptReadable() const { return Script != EScriptAccess::None; }
};

enum EFunctionFlags : uint32
{
    FUNC_None = 0,
    FUNC_ScriptCallable = 1u << 0,
    FUNC_Pure = 1u << 1,
    FUNC_Const = 1u << 2,
    FUNC_Exec = 1u << 3, // a console command
    FUNC_Static = 1u << 4,
    FUNC_Virtual = 1u << 5,
};

// A parameter of a function or an event. A function's parameters are described by the traits of
// their C++ types; an event's are declared by their type's name only (scripts read them, nothing
// converts into them).
struct FParamInfo : FValueType
{
    std::string Name;
    bool bOut = false;

    FParamInfo() = default;
    FParamInfo(std::string InName, std::string InTypeName, bool bInOut = false)
        : Name(std::move(InName)), bOut(bInOut)
    {
        TypeName = std::move(InTypeName);
    }
    FParamInfo(std::string InName, FValueType InType, bool bInOut)
        : FValueType(std::move(InType)), Name(std::move(InName)), bOut(bInOut)
    {
    }
};

struct FInvokeResult
{
    bool bOk = false;
    std::string Error;
    FValue Result;
};

struct FFunction
{
    std::string Name;
    uint32 Flags = FUNC_None;
    std::vector<FParamInfo> Params;
    std::string ReturnType = "void";
    std::function<FInvokeResult(UObject*, const std::vector<FValue>&)> Invoke;
    std::string Description;

    bool Has(EFunctionFlags F) const { return (Flags & F) != 0; }
};

struct FEventInfo
{
    std::string Name;
    std::vector<FParamInfo> Params;
    std::string Description;
};

// A script override of an event: receives the object, the event's arguments and a way to run the
// version it overrides (the parent script class's handler, or the native body).
using FScriptEventHandler =
    std::function<void(UObject* Self, const FEventArgs& Args, const std::function<void()>& CallParent)>;

// ---------------------------------------------------------------------------------------------

class UClass
{
public:
    using FFactory = std::function<UObject*()>;

    UClass(std::string InName, UClass* InSuper, std::string InPackage, FFactory InFactory, bool bInScript);
    ~UClass();

    const std::string& GetName() const { return Name; }
    const std::string& GetPackage() const { return Package; }
    std::string GetPathName() const { return Package + "." + Name; }
    UClass* GetSuperClass() const { return Super; }
    bool IsScriptClass() const { return bScript; }
    bool CanCreate() const { return static_cast<bool>(Factory); }
    // The nearest native class: this one, or the one a script class derives from.
    UClass* GetNativeClass();
    // Asked by every cast: answered from the chain kept at construction, not by a walk up it.
    bool IsChildOf(const UClass* Other) const
    {
        const size_t Depth = Other ? Other->Chain.size() : 0;
        return Depth > 0 && Depth <= Chain.size() && Chain[Depth - 1] == Other;
    }

    // Reflection, own members only; the Find functions search the parent chain too.
    std::vector<FProperty> Properties;
    std::vector<FFunction> Functions;
    std::vector<FEventInfo> Events;
    const FProperty* FindProperty(const std::string& PropName) const;
    const FFunction* FindFunction(const std::string& FuncName) const;
    const FEventInfo* FindEvent(const std::string& EventName) const;
    // Every property of the chain, parents first.
    std::vector<const FProperty*> AllProperties() const;
    // Gives one of the class's own properties, functions or events its description line; false
    // when the class declares no member of that name.
    bool Describe(const std::string& Member, const std::string& Text);

    // Script-class data, applied to every new object of the class after the native constructor.
    std::map<std::string, FScriptEventHandler> EventHandlers;
    std::vector<std::pair<std::string, FValue>> DefaultValues;
    std::vector<std::function<void(UObject*)>> Constructors;
    // Tuning given before play (a tuning file, --set): property paths set on every new object of
    // the class after its own script layer, so they win over the class's content defaults. Read it
    // here; change it through SetTunedValue and ClearTunedValues only.
    std::vector<std::pair<std::string, FValue>> TunedValues;
    void SetTunedValue(const std::string& Path, FValue Value);
    void ClearTunedValues();

    // Makes an object of this class (native construction, then every script layer from the
    // native class down). The caller takes ownership. Null when the class is abstract.
    UObject* CreateObject(FName ObjectName = {});
    // The same, named Base_Number ("BP_Doctor_12"): the name is spelled out when it is first read,
    // so a name nobody reads costs nothing in the name table.
    UObject* CreateNumberedObject(FName Base, uint32 Number);
    // An object of the class that holds its defaults, made on first use and kept.
    const UObject* GetDefaultObject();

private:
    struct FCreationSteps;
    // The chain of classes with their defaults and tuning, resolved for objects of this class.
    std::shared_ptr<const FCreationSteps> CreationSteps();
    // NameNumber: 0, or the number of a numbered name plus one.
    UObject* CreateObject(FName ObjectName, uint32 NameNumber);

    std::string Name;
    UClass* Super = nullptr;
    // Every class from the root down to this one.
    std::vector<const UClass*> Chain;
    std::string Package;
    FFactory Factory;
    bool bScript = false;
    std::unique_ptr<UObject> DefaultObject;
    std::shared_ptr<const FCreationSteps> Steps;
};

// The registry of every class by name.
namespace FClassRegistry
{
void Register(UClass* Class);
// By registered name ("ASpawner"), by the name without its prefix ("Spawner"), or by path
// ("/Script/Palecrest.ASpawner").
UClass* Find(const std::string& Name);
std::vector<UClass*> All();
// Takes ownership of a class made at run time (script classes).
UClass* Adopt(std::unique_ptr<UClass> Class);
void RegisterEnum(const FEnum* Enum);
void RegisterStruct(const FStruct* Struct);
const FStruct* FindStruct(const std::string& Name);
std::vector<const FStruct*> AllStructs();
const FEnum* FindEnum(const std::string& Name);
std::vector<const FEnum*> AllEnums();
} // namespace FClassRegistry

// ---------------------------------------------------------------------------------------------

// An object's sub-objects, owned, in the order it adopted them. Most objects own none, so the
// list is one block (its count, its room and the pointers) made with the first sub-object.
class FSubobjectList
{
public:
    FSubobjectList() = default;
    FSubobjectList(const FSubobjectList&) = delete;
    FSubobjectList& operator=(const FSubobjectList&) = delete;
    ~FSubobjectList();

    UObject* const* begin() const { return Block ? Items() : nullptr; }
    UObject* const* end() const { return Block ? Items() + Header()->Num : nullptr; }
    size_t size() const { return Block ? Header()->Num : 0; }
    bool empty() const { return size() == 0; }
    UObject* operator[](size_t Index) const { return Items()[Index]; }

    void Add(std::unique_ptr<UObject> Sub);
    // Takes the newest off the list, then deletes it; false when the list is empty.
    bool DeleteNewest();
    // The list's storage (null before the first sub-object), for measuring what it costs.
    const void* GetStorage() const { return Block; }

private:
    struct FHeader
    {
        uint32 Num = 0;
        uint32 Capacity = 0;
    };
    FHeader* Header() const { return static_cast<FHeader*>(Block); }
    UObject** Items() const { return reinterpret_cast<UObject**>(static_cast<FHeader*>(Block) + 1); }

    void* Block = nullptr;
};

class UObject
{
public:
    using Super = UObject;
    static UClass* StaticClass() { return KeptStaticClass ? KeptStaticClass : MakeStaticClass(); }

    UObject();
    virtual ~UObject();
    UObject(const UObject&) = delete;
    UObject& operator=(const UObject&) = delete;

    UClass* GetClass() const { return Class; }
    const FName& GetFName() const
    {
        if (NameNumber != 0)
        {
            SpellOutName();
        }
        return Name;
    }
    const std::string& GetName() const { return GetFName().ToString(); }
    UObject* GetOuter() const { return Outer; }
    // A number unique to this object for the whole run, never reused.
    uint64 GetUniqueID() const { return SerialNumber; }
    bool IsA(const UClass* SomeClass) const { return Class && Class->IsChildOf(SomeClass); }
    template <class T> bool IsA() const { return IsA(T::StaticClass()); }

    bool IsPendingKill() const { return bPendingKill; }
    void MarkPendingKill();

    virtual UWorld* GetWorld() const;

    // Makes a sub-object owned by this object, named as given (constructors use it).
    template <class T> T* CreateDefaultSubobject(FName SubName, UClass* SubClass = nullptr)
    {
        UObject* Obj = (SubClass ? SubClass : T::StaticClass())->CreateObject(SubName);
        T* Typed = dynamic_cast<T*>(Obj);
        if (!Typed)
        {
            delete Obj;
            return nullptr;
        }
        AdoptSubobject(std::unique_ptr<UObject>(Obj));
        return Typed;
    }
    // Takes ownership of Sub and makes this object its outer.
    UObject* AdoptSubobject(std::unique_ptr<UObject> Sub);
    const FSubobjectList& GetSubobjects() const { return Subobjects; }
    UObject* FindSubobject(const FName& SubName) const;

    // Raises a script-overridable event by name: the script handler of the nearest script class
    // that has one runs, otherwise NativeBody.
    void RaiseEvent(const FName& EventName, const std::function<void()>& NativeBody,
                    const FEventArgs& Args = {});

    // Reflected property access with the access rule of the writer. Empty string on success,
    // otherwise the reason.
    std::string SetPropertyValue(const std::string& PropName, const FValue& Value,
                                 EPropertyWriter Writer = EPropertyWriter::Native);
    FValue GetPropertyValue(const std::string& PropName) const;

protected:
    // Called on the outer after it adopts a sub-object.
    virtual void OnSubobjectAdopted(UObject* /*Sub*/) {}

private:
    static inline UClass* KeptStaticClass = nullptr;
    static UClass* MakeStaticClass();
    // Serial numbers run to about 10^12 objects a process; names numbered up to about 8 million
    // wait to be spelled out, larger ones are spelled out at once.
    static constexpr int SerialBits = 40;
    static constexpr int NameNumberBits = 23;

    friend class UClass;
    // A numbered name as its text, from now on.
    void SpellOutName() const;
    // What every object carries, packed. A numbered name is its base in Name and its number plus
    // one in NameNumber until it is first read (0: Name is the whole name).
    UClass* Class = nullptr;
    UObject* Outer = nullptr;
    FSubobjectList Subobjects;
    uint64 SerialNumber : SerialBits = 0;
    mutable uint64 NameNumber : NameNumberBits = 0;
    uint64 bPendingKill : 1 = 0;
    mutable FName Name;
    int32 SlotIndex = -1;

    friend struct FObjectSlots;
};

// Told of every event raised, with its arguments, before it runs (the world uses it to keep its
// event log).
using FEventRaisedHook = void (*)(UObject* Obj, const FName& EventName, const FEventArgs& Args);
void SetEventRaisedHook(FEventRaisedHook Hook);
FEventRaisedHook GetEventRaisedHook();

// Casts by the reflected class where it tells the C++ type: an object made by its class's factory
// is of exactly that class's native type, so a class test (a walk up the class chain) answers
// what a dynamic cast would, without its cost. Objects made otherwise, and types that declare no
// class of their own, fall back to the dynamic cast.
template <class T> T* Cast(UObject* Obj)
{
    if constexpr (requires { typename T::ReflectedSelf; })
    {
        if constexpr (std::is_same_v<typename T::ReflectedSelf, T>)
        {
            if (Obj && Obj->GetClass() && Obj->GetClass() != UObject::StaticClass())
            {
                return Obj->IsA(T::StaticClass()) ? static_cast<T*>(Obj) : nullptr;
            }
        }
    }
    return dynamic_cast<T*>(Obj);
}
template <class T> const T* Cast(const UObject* Obj)
{
    return Cast<T>(const_cast<UObject*>(Obj));
}
inline bool IsValid(const UObject* Obj)
{
    return Obj && !Obj->IsPendingKill();
}

// The table behind weak references: one generation a slot. A slot's generation moves on when its
// object is freed, and reads odd from the moment the object is marked for destruction, so a
// reference (which keeps an even generation and its object's address) is live exactly while the
// two generations are equal.
struct FObjectSlots
{
    // Counts objects marked for destruction or freed: while it stands still, no weak reference
    // has gone null (a record of many references checks them only when it moved).
    static uint64 DeathCount() { return Deaths; }
    static inline uint64 Deaths = 0;

    static void Add(UObject* Obj);
    static void Remove(UObject* Obj);
    static void MarkPendingKill(const UObject* Obj);
    // Read on every weak reference's every use, so it is answered here, from a view of the table
    // that Add keeps up to date.
    static bool IsLive(int32 Index, uint32 Generation)
    {
        return Index >= 0 && static_cast<size_t>(Index) < SlotCount && SlotData[Index] == Generation;
    }
    // Read whenever a weak reference is made or set: the generation its object was made in.
    static uint32 GenerationOf(int32 Index)
    {
        return Index >= 0 && static_cast<size_t>(Index) < SlotCount ? SlotData[Index] & ~PendingKillBit : 0;
    }
    static int32 SlotOf(const UObject* Obj) { return Obj ? Obj->SlotIndex : -1; }

    static constexpr uint32 PendingKillBit = 1;
    // Generations move on in steps of two, the marked bit clear.
    static constexpr uint32 FirstGeneration = 2;

private:
    // The table's storage as it stands (the table itself lives in Object.cpp, never destroyed).
    static inline const uint32* SlotData = nullptr;
    static inline size_t SlotCount = 0;
};

// A reference that does not keep its object alive: it reads as null once the object is destroyed
// (or marked for destruction), and an object made later at the same address never matches it.
template <class T> class TWeakObjectPtr
{
public:
    TWeakObjectPtr() = default;
    TWeakObjectPtr(std::nullptr_t) {}
    TWeakObjectPtr(const T* Obj) { Reset(Obj); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    TWeakObjectPtr(const TWeakObjectPtr<U>& Other)
        : Index(Other.RawIndex()), Generation(Other.RawGeneration()), Ptr(Other.RawPtr())
    {
    }

    void Reset(const T* Obj = nullptr)
    {
        Ptr = const_cast<T*>(Obj);
        Index = FObjectSlots::SlotOf(Obj);
        Generation = Index >= 0 ? FObjectSlots::GenerationOf(Index) : 0;
        if (Index < 0)
        {
            Ptr = nullptr;
        }
    }
    // The object, or null once it is destroyed or marked for destruction.
    T* Get() const { return FObjectSlots::IsLive(Index, Generation) ? Ptr : nullptr; }
    // True for a reference that was set and whose object is gone.
    bool IsStale() const { return Index >= 0 && Get() == nullptr; }
    bool IsSet() const { return Index >= 0; }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const TWeakObjectPtr& O) const { return Index == O.Index && Generation == O.Generation; }
    bool operator<(const TWeakObjectPtr& O) const
    {
        return Index != O.Index ? Index < O.Index : Generation < O.Generation;
    }

    int32 RawIndex() const { return Index; }
    uint32 RawGeneration() const { return Generation; }
    T* RawPtr() const { return Ptr; }

private:
    int32 Index = -1;
    uint32 Generation = 0;
    T* Ptr = nullptr;
};

// A class reference restricted to T and its subclasses.
template <class T> class TSubclassOf
{
public:
    TSubclassOf() = default;
    TSubclassOf(UClass* In) : Class(In && In->IsChildOf(T::StaticClass()) ? In : nullptr) {}
    UClass* Get() const { return Class; }
    operator UClass*() const { return Class; }
    UClass* operator->() const { return Class; }
    explicit operator bool() const { return Class != nullptr; }

private:
    UClass* Class = nullptr;
};
