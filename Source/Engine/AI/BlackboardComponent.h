// UBlackboardComponent: an AI's memory, one value per key of its blackboard asset. Writes are
// typed: a write to a key that does not exist or has another type leaves the blackboard as it was.
// Observers of a key hear of a write only when it changes the stored value. Bool and float keys
// start at false and 0; vector and object keys start unset.
#pragma once
#include "AI/BlackboardData.h"
#include "World/ActorComponent.h"

#include <functional>
#include <vector>

class UBlackboardComponent : public UActorComponent
{
    DECLARE_CLASS(UBlackboardComponent, UActorComponent)
    UBlackboardComponent() = default;

    // Takes the asset's keys, every value unset. Observers stay registered. False without an asset.
    bool InitializeBlackboard(UBlackboardData* Asset);
    UBlackboardData* GetBlackboardAsset() const { return Asset.Get(); }

    bool HasKey(const FName& KeyName) const { return FindEntry(KeyName) != nullptr; }
    // The key's type, or MAX when there is no such key.
    EBlackboardKeyType GetKeyType(const FName& KeyName) const;

    void SetValueAsBool(const FName& KeyName, bool Value);
    void SetValueAsFloat(const FName& KeyName, float Value);
    void SetValueAsVector(const FName& KeyName, const FVector& Value);
    void SetValueAsObject(const FName& KeyName, UObject* Value);
    // The same writes through a node's selector, which remembers where the key was found.
    void SetValueAsBool(const FBlackboardKeySelector& Key, bool Value);
    void SetValueAsVector(const FBlackboardKeySelector& Key, const FVector& Value);
    void SetValueAsObject(const FBlackboardKeySelector& Key, UObject* Value);
    // Returns the key to unset (false, 0, no vector, no object).
    void ClearValue(const FName& KeyName);

    // Reads of a missing key or of another type give false, 0, the zero vector or null.
    bool GetValueAsBool(const FName& KeyName) const;
    float GetValueAsFloat(const FName& KeyName) const;
    FVector GetValueAsVector(const FName& KeyName) const;
    // Null once the object is destroyed.
    UObject* GetValueAsObject(const FName& KeyName) const;
    // True once a value has been written and not cleared since.
    bool IsValueSet(const FName& KeyName) const;

    using FObserver = std::function<void(const UBlackboardComponent&, const FName& KeyName)>;
    // Called after each write that changes the key's value, in order of registration.
    uint64 RegisterObserver(const FName& KeyName, FObserver Observer);
    void UnregisterObserver(uint64 Handle);

private:
    // The value of the key at the same place in Keys.
    struct FEntry
    {
        EBlackboardKeyType Type = EBlackboardKeyType::Bool;
        bool bSet = false;
        bool Bool = false;
        float Float = 0.f;
        FVector Vector;
        TWeakObjectPtr<UObject> Object;
    };
    struct FObserverSlot
    {
        uint64 Handle = 0;
        FName Key;
        FObserver Callback;
    };

    FEntry* FindEntry(const FName& KeyName, EBlackboardKeyType Type)
    {
        return EntryOfType(IndexOf(KeyName), Type);
    }
    FEntry* FindEntry(const FBlackboardKeySelector& Key, EBlackboardKeyType Type)
    {
        return EntryOfType(IndexOf(Key), Type);
    }
    const FEntry* FindEntry(const FName& KeyName) const;
    // The entry at Index when it has the type, else null (also for -1).
    FEntry* EntryOfType(int32 Index, EBlackboardKeyType Type);
    // The place of the key's value in Entries, or -1.
    int32 IndexOf(const FName& KeyName) const;
    // The same, trying the selector's remembered place first and remembering the place found.
    int32 IndexOf(const FBlackboardKeySelector& Key) const;
    void WriteBool(FEntry* E, const FName& KeyName, bool Value);
    void WriteVector(FEntry* E, const FName& KeyName, const FVector& Value);
    void WriteObject(FEntry* E, const FName& KeyName, UObject* Value);
    void NotifyChanged(const FName& KeyName);

    TWeakObjectPtr<UBlackboardData> Asset;
    // The asset's keys when the blackboard took them, shared with every blackboard of the asset.
    std::shared_ptr<const std::vector<FBlackboardEntry>> Keys;
    std::vector<FEntry> Entries;
    std::vector<FObserverSlot> Observers;
    uint64 NextObserverHandle = 1;
};
