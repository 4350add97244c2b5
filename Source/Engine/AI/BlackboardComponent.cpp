/*
 * Stores an AI's typed key values and tells observers when one changes. A blackboard first takes
 * an asset's key list, then holds one entry for each key at the same place in a parallel array.
 * Reads and writes turn a name or selector into that place and check the type; writers compare old
 * with new before calling observers. Until a key list is taken there are no entries, so reads give
 * defaults and writes do nothing.
 */
#include "AI/BlackboardComponent.h"

#include <algorithm>

REGISTER_ENUM(EBlackboardKeyType);

IMPLEMENT_CLASS(UBlackboardData, EnginePackage) {}

// Builds a longer copy and swaps it in instead of growing the shared list. A blackboard that took
// two keys still sees two after a third is added, so its entries stay in step with its names until
// it is initialized again.
bool UBlackboardData::AddKey(const FName& KeyName, EBlackboardKeyType KeyType)
{
    if (KeyName.IsNone() || KeyType >= EBlackboardKeyType::MAX || FindKey(KeyName))
    {
        return false;
    }
    auto Grown = std::make_shared<std::vector<FBlackboardEntry>>(*Keys);
    Grown->push_back({KeyName, KeyType});
    Keys = std::move(Grown);
    return true;
}

// The pointer leads into the current list. AddKey replaces that list, so don't keep the pointer
// across a call to it.
const FBlackboardEntry* UBlackboardData::FindKey(const FName& KeyName) const
{
    for (const FBlackboardEntry& E : *Keys)
    {
        if (E.EntryName == KeyName)
        {
            return &E;
        }
    }
    return nullptr;
}

IMPLEMENT_CLASS(UBlackboardComponent, EnginePackage)
{
    // The cast picks the name overload, since the selector overload makes the bare member name
    // ambiguous. SetValueAsFloat has one form and needs no cast.
    C.Function("SetValueAsBool",
               static_cast<void (UBlackboardComponent::*)(const FName&, bool)>(
                   &UBlackboardComponent::SetValueAsBool),
               FUNC_ScriptCallable, {"KeyName", "BoolValue"});
    C.Function("SetValueAsFloat", &UBlackboardComponent::SetValueAsFloat, FUNC_ScriptCallable,
               {"KeyName", "FloatValue"});
    C.Function("SetValueAsVector",
               static_cast<void (UBlackboardComponent::*)(const FName&, const FVector&)>(
                   &UBlackboardComponent::SetValueAsVector),
               FUNC_ScriptCallable, {"KeyName", "VectorValue"});
    C.Function("SetValueAsObject",
               static_cast<void (UBlackboardComponent::*)(const FName&, UObject*)>(
                   &UBlackboardComponent::SetValueAsObject),
               FUNC_ScriptCallable, {"KeyName", "ObjectValue"});
    C.Function("ClearValue", &UBlackboardComponent::ClearValue, FUNC_ScriptCallable, {"KeyName"});
    C.Function("GetValueAsBool", &UBlackboardComponent::GetValueAsBool, FUNC_ScriptCallable | FUNC_Pure,
               {"KeyName"});
    C.Function("GetValueAsFloat", &UBlackboardComponent::GetValueAsFloat, FUNC_ScriptCallable | FUNC_Pure,
               {"KeyName"});
    C.Function("GetValueAsVector", &UBlackboardComponent::GetValueAsVector, FUNC_ScriptCallable | FUNC_Pure,
               {"KeyName"});
    C.Function("GetValueAsObject", &UBlackboardComponent::GetValueAsObject, FUNC_ScriptCallable | FUNC_Pure,
               {"KeyName"});
}

bool UBlackboardComponent::InitializeBlackboard(UBlackboardData* NewAsset)
{
    if (!NewAsset)
    {
        return false;
    }
    Asset = NewAsset;
    // Keys and Entries must be replaced together, because a place found in one indexes the other.
    // Observers are not called, even though every value returns to its default.
    Keys = NewAsset->ShareKeys();
    Entries.clear();
    Entries.reserve(Keys->size());
    for (const FBlackboardEntry& Key : *Keys)
    {
        FEntry E;
        E.Type = Key.KeyType;
        Entries.push_back(E);
    }
    return true;
}

EBlackboardKeyType UBlackboardComponent::GetKeyType(const FName& KeyName) const
{
    const FEntry* E = FindEntry(KeyName);
    return E ? E->Type : EBlackboardKeyType::MAX;
}

int32 UBlackboardComponent::IndexOf(const FName& KeyName) const
{
    // Bounded by Entries, not Keys: before initialization Keys is null, and the empty Entries
    // keeps it from being dereferenced.
    for (size_t I = 0; I < Entries.size(); ++I)
    {
        if ((*Keys)[I].EntryName == KeyName)
        {
            return static_cast<int32>(I);
        }
    }
    return -1;
}

int32 UBlackboardComponent::IndexOf(const FBlackboardKeySelector& Key) const
{
    // Key names are unique within an asset, so a remembered place that holds the name is the place
    // the full search would find.
    const uint32 Hint = Key.LastIndex;
    // A hint of 2 taken from a three-key asset fails the size check on a two-key blackboard and
    // falls through to the search.
    if (Hint < Entries.size() && (*Keys)[Hint].EntryName == Key.SelectedKeyName)
    {
        return static_cast<int32>(Hint);
    }
    const int32 Index = IndexOf(Key.SelectedKeyName);
    if (Index >= 0)
    {
        Key.LastIndex = static_cast<uint32>(Index);
    }
    return Index;
}

UBlackboardComponent::FEntry* UBlackboardComponent::EntryOfType(int32 Index, EBlackboardKeyType Type)
{
    FEntry* E = Index >= 0 ? &Entries[static_cast<size_t>(Index)] : nullptr;
    return E && E->Type == Type ? E : nullptr;
}

const UBlackboardComponent::FEntry* UBlackboardComponent::FindEntry(const FName& KeyName) const
{
    const int32 Index = IndexOf(KeyName);
    return Index >= 0 ? &Entries[static_cast<size_t>(Index)] : nullptr;
}

void UBlackboardComponent::SetValueAsBool(const FName& KeyName, bool Value)
{
    WriteBool(FindEntry(KeyName, EBlackboardKeyType::Bool), KeyName, Value);
}

void UBlackboardComponent::SetValueAsBool(const FBlackboardKeySelector& Key, bool Value)
{
    WriteBool(FindEntry(Key, EBlackboardKeyType::Bool), Key.SelectedKeyName, Value);
}

void UBlackboardComponent::WriteBool(FEntry* E, const FName& KeyName, bool Value)
{
    if (!E)
    {
        return;
    }
    // Compared before the store. The entry is fully written before observers run, so they read the
    // new value, and E is not touched after them.
    const bool bChanged = E->Bool != Value;
    E->Bool = Value;
    E->bSet = true;
    if (bChanged)
    {
        NotifyChanged(KeyName);
    }
}

void UBlackboardComponent::SetValueAsFloat(const FName& KeyName, float Value)
{
    FEntry* E = FindEntry(KeyName, EBlackboardKeyType::Float);
    if (!E)
    {
        return;
    }
    const bool bChanged = E->Float != Value;
    E->Float = Value;
    E->bSet = true;
    if (bChanged)
    {
        NotifyChanged(KeyName);
    }
}

void UBlackboardComponent::SetValueAsVector(const FName& KeyName, const FVector& Value)
{
    WriteVector(FindEntry(KeyName, EBlackboardKeyType::Vector), KeyName, Value);
}

void UBlackboardComponent::SetValueAsVector(const FBlackboardKeySelector& Key, const FVector& Value)
{
    WriteVector(FindEntry(Key, EBlackboardKeyType::Vector), Key.SelectedKeyName, Value);
}

void UBlackboardComponent::WriteVector(FEntry* E, const FName& KeyName, const FVector& Value)
{
    // Unlike bool and float, an unset vector differs from a stored zero: the first write of (0, 0,
    // 0) notifies, a second one does not.
    if (!E || (E->bSet && E->Vector == Value))
    {
        return;
    }
    E->Vector = Value;
    E->bSet = true;
    NotifyChanged(KeyName);
}

void UBlackboardComponent::SetValueAsObject(const FName& KeyName, UObject* Value)
{
    WriteObject(FindEntry(KeyName, EBlackboardKeyType::Object), KeyName, Value);
}

void UBlackboardComponent::SetValueAsObject(const FBlackboardKeySelector& Key, UObject* Value)
{
    WriteObject(FindEntry(Key, EBlackboardKeyType::Object), Key.SelectedKeyName, Value);
}

void UBlackboardComponent::WriteObject(FEntry* E, const FName& KeyName, UObject* Value)
{
    if (!E)
    {
        return;
    }
    // Compared by what a reader would get: a destroyed object reads as null, so writing null over
    // it changes nothing a reader can see.
    UObject* const New = IsValid(Value) ? Value : nullptr;
    // With a destroyed object stored, Old is null: writing null stays silent, while writing a live
    // object notifies.
    UObject* const Old = E->Object.Get();
    E->Object = New;
    E->bSet = New != nullptr;
    if (Old != New)
    {
        NotifyChanged(KeyName);
    }
}

void UBlackboardComponent::ClearValue(const FName& KeyName)
{
    const int32 Index = IndexOf(KeyName);
    if (Index < 0)
    {
        return;
    }
    FEntry& E = Entries[static_cast<size_t>(Index)];
    // Worked out before the reset wipes the evidence. Clearing a bool that holds false or a float
    // that holds 0 is silent, while clearing a vector written as zero notifies, because bSet alone
    // tells it from an unset one.
    bool bWasVisible = false;
    switch (E.Type)
    {
    case EBlackboardKeyType::Bool:
        bWasVisible = E.Bool;
        break;
    case EBlackboardKeyType::Float:
        bWasVisible = E.Float != 0.f;
        break;
    case EBlackboardKeyType::Vector:
        bWasVisible = E.bSet;
        break;
    case EBlackboardKeyType::Object:
        bWasVisible = E.Object.Get() != nullptr;
        break;
    case EBlackboardKeyType::MAX:
        break;
    }
    E.bSet = false;
    E.Bool = false;
    E.Float = 0.f;
    E.Vector = FVector();
    E.Object = nullptr;
    if (bWasVisible)
    {
        NotifyChanged(KeyName);
    }
}

bool UBlackboardComponent::GetValueAsBool(const FName& KeyName) const
{
    const FEntry* E = FindEntry(KeyName);
    return E && E->Type == EBlackboardKeyType::Bool && E->Bool;
}

float UBlackboardComponent::GetValueAsFloat(const FName& KeyName) const
{
    const FEntry* E = FindEntry(KeyName);
    return E && E->Type == EBlackboardKeyType::Float ? E->Float : 0.f;
}

FVector UBlackboardComponent::GetValueAsVector(const FName& KeyName) const
{
    const FEntry* E = FindEntry(KeyName);
    return E && E->Type == EBlackboardKeyType::Vector ? E->Vector : FVector();
}

UObject* UBlackboardComponent::GetValueAsObject(const FName& KeyName) const
{
    const FEntry* E = FindEntry(KeyName);
    return E && E->Type == EBlackboardKeyType::Object ? E->Object.Get() : nullptr;
}

bool UBlackboardComponent::IsValueSet(const FName& KeyName) const
{
    const FEntry* E = FindEntry(KeyName);
    if (!E)
    {
        return false;
    }
    // bSet stays true after a stored object is destroyed, so object keys ask the weak pointer
    // instead.
    return E->Type == EBlackboardKeyType::Object ? E->Object.Get() != nullptr : E->bSet;
}

uint64 UBlackboardComponent::RegisterObserver(const FName& KeyName, FObserver Observer)
{
    if (!Observer)
    {
        // Handles start at 1, so 0 can mean that nothing was registered. An empty function would
        // throw when called.
        return 0;
    }
    const uint64 Handle = NextObserverHandle++;
    Observers.push_back({Handle, KeyName, std::move(Observer)});
    return Handle;
}

void UBlackboardComponent::UnregisterObserver(uint64 Handle)
{
    // remove_if keeps the remaining slots in order, which preserves the calling order. A handle
    // that matches nothing, such as 0, changes nothing.
    Observers.erase(std::remove_if(Observers.begin(), Observers.end(),
                                   [Handle](const FObserverSlot& S) { return S.Handle == Handle; }),
                    Observers.end());
}

void UBlackboardComponent::NotifyChanged(const FName& KeyName)
{
    // An observer may register or unregister observers (its own included) while it runs, so walk
    // a snapshot of handles and look each one up again before calling it.
    std::vector<uint64> Handles;
    for (const FObserverSlot& S : Observers)
    {
        if (S.Key == KeyName)
        {
            Handles.push_back(S.Handle);
        }
    }
    // Observers registered during this walk wait for the next change. A callback that writes a
    // different value to the same key starts a nested walk, so later observers here read the newer
    // value.
    for (uint64 Handle : Handles)
    {
        auto It = std::find_if(Observers.begin(), Observers.end(),
                               [Handle](const FObserverSlot& S) { return S.Handle == Handle; });
        if (It != Observers.end())
        {
            // Copied because the callback may unregister itself or add observers, which can
            // destroy or move the stored function while it is running.
            const FObserver Callback = It->Callback;
            Callback(*this, KeyName);
        }
    }
}
