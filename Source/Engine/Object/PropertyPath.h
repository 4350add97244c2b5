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

// A path resolved once on a class, for setting values on many objects of that class (the script
// defaults and the tuning applied to every new object): the reflected steps from the object to the
// value, followed by pointer on each object, with no parsing and no look-up by name. Where an object
// is not as the class declares it (a sub-object of another class, or none), Set walks the path by
// name as SetPropertyByPath does, so that the result and its message are the same.
struct FPathSetter
{
    // A sub-object the path goes through: the property that holds it, and the class it declares.
    struct FHop
    {
        const FProperty* Property = nullptr;
        int32 Index = 0;
        const UClass* Declared = nullptr;
    };

    std::string Path;
    std::string Error; // why the path cannot be resolved; Set then walks it by name
    std::vector<FHop> Hops;
    const FProperty* Property = nullptr; // holds the value, or the struct whose Field is set
    int32 Index = 0;                     // the element, in a fixed array
    const FStructField* Field = nullptr;

    static FPathSetter Resolve(const UClass* Class, const std::string& Path);
    // Converts and stores on an object of the class the path was resolved on, with no access rule
    // (the native writer's); empty on success, otherwise the reason.
    std::string Set(UObject* Obj, const FValue& Value) const;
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
