// Blackboard assets: the named, typed keys an AI's blackboard holds (bool, float, vector, object),
// and FBlackboardKeySelector, the way a behaviour-tree node names the key it reads or writes.
#pragma once
#include "Object/Reflection.h"

#include <memory>
#include <string>
#include <vector>

enum class EBlackboardKeyType : uint8
{
    Bool,
    Float,
    Vector,
    Object,
    MAX,
};
DECLARE_ENUM_NAMES(EBlackboardKeyType, "Bool", "Float", "Vector", "Object", "MAX")

struct FBlackboardEntry
{
    FName EntryName;
    EBlackboardKeyType KeyType = EBlackboardKeyType::Bool;
};

class UBlackboardData : public UObject
{
    DECLARE_CLASS(UBlackboardData, UObject)
    UBlackboardData() = default;

    // Adds a key; refused (false) for an empty name, a name already in use or an invalid type.
    bool AddKey(const FName& KeyName, EBlackboardKeyType KeyType);
    const FBlackboardEntry* FindKey(const FName& KeyName) const;
    const std::vector<FBlackboardEntry>& GetKeys() const { return *Keys; }
    // The keys as they stand, shared: every blackboard made from the asset keeps this one list
    // instead of a copy of its names, and a key added later makes a new list.
    std::shared_ptr<const std::vector<FBlackboardEntry>> ShareKeys() const { return Keys; }

private:
    std::shared_ptr<const std::vector<FBlackboardEntry>> Keys =
        std::make_shared<std::vector<FBlackboardEntry>>();
};

// Names one blackboard key. Content sets it from a plain key name.
struct FBlackboardKeySelector
{
    FName SelectedKeyName;
    // Where a blackboard last found the key through this selector: only a guess, which the
    // blackboard checks against its own keys before it uses it, so a selector shared by blackboards
    // of different assets still reaches the right key in each.
    mutable uint32 LastIndex = 0;

    FBlackboardKeySelector() = default;
    FBlackboardKeySelector(FName KeyName) : SelectedKeyName(std::move(KeyName)) {}
    bool IsSet() const { return !SelectedKeyName.IsNone(); }
};

template <> struct TStructName<FBlackboardKeySelector>
{
    static constexpr const char* Value = "FBlackboardKeySelector";
};

template <> struct TValueTraits<FBlackboardKeySelector>
{
    static constexpr bool bSupported = true;
    static constexpr EPropertyType Type = EPropertyType::Name;
    static std::string TypeName() { return "FBlackboardKeySelector"; }
    static FValue To(const FBlackboardKeySelector& V) { return V.SelectedKeyName.ToString(); }
    static bool From(const FValue& V, FBlackboardKeySelector& Out)
    {
        if (const std::string* S = std::get_if<std::string>(&V))
        {
            Out.SelectedKeyName = FName(*S);
            return true;
        }
        return false;
    }
};
