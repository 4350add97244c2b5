// Property paths: one reflected value named from an object or a class. A path is a property
// ("DashStrength"), a field of a struct property ("AttackStats.AttackDamage"), an element of a
// fixed array ("LightGroundAttackStats[1].AttackStart") or a property of a default sub-object
// ("HealthComponent.MaxHealthAllowed"). Every step applies its access: a struct field is as open as
// its property and its own access both allow, a sub-object's properties keep their own.
#pragma once
#include "Object/Object.h"

#include <functional>
#include <string>

// What a path names (the value's type as its property or field describes it), with the access the
// whole chain allows.
struct FPathTarget : FValueType
{
    std::string Error;               // why the path names nothing (with a suggestion), empty when it resolves
    const FStruct* Struct = nullptr; // the path ends on a whole struct
    EEditAccess Edit = EEditAccess::Anywhere;
    EScriptAccess Script = EScriptAccess::ReadWrite;
    std::string Description;
    bool bSettable = false; // a value of this type can be set by name
    // Bound to an object when resolved on one; empty on a class.
    std::function<FValue()> Read;
    std::function<std::string(const FValue&)> Write;

    bool Ok() const { return Error.empty(); }
};

// Resolves the path on a class, through the declared classes of its sub-object properties.
FPathTarget ResolvePropertyPath(const UClass* Class, const std::string& Path);
// Resolves the path on an object, through its actual sub-objects.
FPathTarget ResolvePropertyPath(const UObject* Obj, const std::string& Path);

// Empty when Writer may write what Target names, otherwise why not ("AttackStats.AttackDamage is
// read-only to scripts").
std::string CheckWriteAccess(const FPathTarget& Target, const std::string& Path, EPropertyWriter Writer);
// Empty when Reader may read it (scripts read what is visible to scripts; designers what is shown).
std::string CheckReadAccess(const FPathTarget& Target, const std::string& Path, EPropertyWriter Reader);

// Converts and stores with the writer's access rule; empty on success, otherwise the reason.
std::string SetPropertyByPath(UObject* Obj, const std::string& Path, const FValue& Value,
                              EPropertyWriter Writer = EPropertyWriter::Native);

struct FPathValue
{
    FValue Value;
    std::string Error;
};
FPathValue GetPropertyByPath(const UObject* Obj, const std::string& Path,
                             EPropertyWriter Reader = EPropertyWriter::Native);
