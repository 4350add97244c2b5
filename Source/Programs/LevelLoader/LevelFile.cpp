/*
 * Reads level and tuning files into checked structures and puts them into a world. Text passes a
 * nesting bound and the JSON parser before FLevelChecker walks it; the first problem is thrown as
 * an FRefusal and comes back as an FLevelError with file and place. A checked tuning goes to the
 * class defaults, the level's game mode or the actors of a world. A level goes through SpawnLevel,
 * before play begins, and then RunLevelStartCalls, which pairs descriptions with actors by index.
 * Failures in those two steps are thrown as FLevelStartError.
 */
#include "LevelLoader/LevelFile.h"

#include "GameFramework/GameMode.h"
#include "GameFramework/GameplayStatics.h"
#include "Match/JsonLines.h"
#include "Object/PropertyPath.h"
#include "Object/Reflection.h"
#include "World/World.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using Json = nlohmann::ordered_json;

// Thrown inside the checker at the first problem; turned into an FLevelError at the top.
struct FRefusal
{
    std::string Place;
    std::string Message;
};

// Places read `actors[2] "Spawner": properties.NumToSpawn`: an object's place ends in a colon,
// keys inside it follow, joined by dots.
[[noreturn]] void Refuse(std::string Place, const std::string& Message)
{
    // FLevelError::ToString writes its own colon after the place, so the one that ends an object's
    // place is dropped; otherwise a message would read "gameMode::".
    if (!Place.empty() && Place.back() == ':')
    {
        Place.pop_back();
    }
    throw FRefusal{Place, Message};
}

// A name a file gave, in quotes; a very long one (a corrupt file, a pasted blob) is cut so that the
// message stays readable, with its length said.
std::string Quoted(const std::string& S)
{
    return QuotedForMessage(S);
}

std::string Join(const std::vector<std::string>& Items, const char* Separator = ", ")
{
    std::string Out;
    for (size_t I = 0; I < Items.size(); ++I)
    {
        Out += (I ? Separator : "") + Items[I];
    }
    return Out;
}

// The separator depends on how Place ends: "gameMode:" and "class" give "gameMode: class", while
// "defaults" and "BP_Doctor" give "defaults.BP_Doctor". An overlong key is cut like other names,
// so it cannot swamp the message.
std::string SubPlace(const std::string& Place, const std::string& RawKey)
{
    const std::string Key = RawKey.size() > MaxNameLengthInMessages ? QuotedForMessage(RawKey) : RawKey;
    if (Place.empty())
    {
        return Key;
    }
    return Place + (Place.back() == ':' ? " " : ".") + Key;
}
std::string IndexPlace(const std::string& Place, size_t Index)
{
    return Place + "[" + std::to_string(Index) + "]";
}

// How a JSON value reads in a message: "the string "abc"", "the number 1.5", "an array", ...
std::string Describe(const Json& J)
{
    switch (J.type())
    {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return J.get<bool>() ? "true" : "false";
    case Json::value_t::string:
    {
        const auto& S = J.get_ref<const std::string&>();
        // dump() adds the quotes and escapes control characters, so a short string appears as it
        // would in the file.
        return "the string " + (S.size() > MaxNameLengthInMessages ? QuotedForMessage(S) : J.dump());
    }
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return "the number " + J.dump();
    case Json::value_t::array:
        return "an array of " + std::to_string(J.size());
    case Json::value_t::object:
        return "an object";
    default:
        return "a value of another kind";
    }
}

// The text starts with a space, or is empty when no candidate is near, so callers can append it
// without a test of their own.
std::string Suggestion(const std::string& Word, const std::vector<std::string>& Candidates)
{
    const auto Near = NearestName(Word, Candidates);
    return Near ? " (did you mean " + Quoted(*Near) + "?)" : "";
}

// ---------------------------------------------------------------------------------------------
// Types of values a level file can give

// Whole structs and arrays are given field by field and element by element; an enumeration with
// no value names cannot be written at all.
bool CanBeGiven(const FValueType& Type)
{
    // Convert and CheckCall ask this first. The tests on Enum and ObjectClass are what allow
    // EnumValue, ObjectValue and AClass to follow those pointers without checking them again.
    return Type.Type != EPropertyType::Struct && Type.Type != EPropertyType::Array &&
           (Type.Type != EPropertyType::Enum || Type.Enum) &&
           ((Type.Type != EPropertyType::Object && Type.Type != EPropertyType::Class) || Type.ObjectClass);
}

bool IsActorClass(const UClass* C)
{
    return C && C->IsChildOf(AActor::StaticClass());
}

// Names a class takes in messages: "an ASpawnLocation".
std::string AClass(const UClass* C)
{
    const std::string& N = C->GetName();
    // Read as letters: "an ASpawner", "an FVector", "a UClass".
    const bool bVowel = !N.empty() && std::string("AEFHILMNORSX").find(N[0]) != std::string::npos;
    return std::string(bVowel ? "an " : "a ") + N;
}

// A null Base means every registered class, which is what a tuning wants, since it may name
// classes that are not actors.
std::vector<std::string> ClassNamesUnder(const UClass* Base)
{
    std::vector<std::string> Out;
    for (UClass* C : FClassRegistry::All())
    {
        if (!Base || C->IsChildOf(Base))
        {
            Out.push_back(C->GetName());
        }
    }
    return Out;
}

// ---------------------------------------------------------------------------------------------
// The checker

struct FKnownActor
{
    // The entry's position in "actors". CheckName compares it with the entry being checked, to
    // tell an actor finding itself from a second actor with the same name.
    size_t Index = 0;
    UClass* Class = nullptr; // null when the entry's class is not known (it is refused in its turn)
};

// Each check either returns a finished value or throws, so a level or tuning that comes out of
// here has been checked as a whole. Checks go from the outside in: the kind of value, the allowed
// keys, the required keys, then the contents, and each step relies on the ones before it. Names
// belongs to one level, so a fresh checker is made for each text.
class FLevelChecker
{
public:
    FLevel Check(const Json& Root)
    {
        FLevel Level;
        if (!Root.is_object())
        {
            Refuse("top level",
                   "expected an object with \"actors\" (and optionally \"gameMode\", \"description\"), got " +
                       Describe(Root));
        }
        // Unknown keys are refused before required ones are looked for, so a misspelt "actors" is
        // reported as the unknown key it is, with a suggestion if one is near, and not as a
        // missing key.
        ExpectKeys(Root, "", {"description", "gameMode", "actors", "killZ"});
        // On a const JSON object operator[] requires the key to exist, which is why contains()
        // comes before each lookup in this class.
        if (Root.contains("description"))
        {
            Level.Description = String(Root["description"], "description");
        }
        if (Root.contains("killZ"))
        {
            Level.KillZ = Number(Root["killZ"], "killZ");
        }
        const Json* Actors = Root.contains("actors") ? &Root["actors"] : nullptr;
        if (!Actors)
        {
            Refuse("top level", "expected the key \"actors\": the list of the level's actors");
        }
        if (!Actors->is_array())
        {
            Refuse("actors", "expected an array of actors, got " + Describe(*Actors));
        }
        // Must run before the game mode and the actors are checked: their references are looked up
        // in Names and may point at an entry further down.
        CollectNames(*Actors);

        // The class for a file without "gameMode". When the key is present, CheckGameMode's result
        // replaces the whole object, this class included.
        Level.GameMode.Class = AGameMode::StaticClass();
        if (Root.contains("gameMode"))
        {
            Level.GameMode = CheckGameMode(Root["gameMode"]);
        }
        for (size_t I = 0; I < Actors->size(); ++I)
        {
            Level.Actors.push_back(CheckActor((*Actors)[I], I));
        }
        return Level;
    }

    // A tuning: class names, each with property paths and values, checked with the class-defaults
    // access rule.
    FTuning CheckTuning(const Json& Root)
    {
        FTuning Tuning;
        if (!Root.is_object())
        {
            Refuse("top level", "expected an object with \"defaults\" (and optionally \"description\"), got " +
                                    Describe(Root));
        }
        ExpectKeys(Root, "", {"description", "defaults", "gameMode", "instances"});
        if (Root.contains("description"))
        {
            Tuning.Description = String(Root["description"], "description");
        }
        if (Root.contains("gameMode"))
        {
            // Goes through the same checks as a level's game mode. Its calls and properties are
            // merged into the level later, by ApplyTuningCalls.
            Tuning.GameMode = CheckGameMode(Root["gameMode"]);
        }
        // Required even in a file that gives only a game mode or instances; an empty object is
        // enough then.
        if (!Root.contains("defaults"))
        {
            Refuse("top level", "expected the key \"defaults\": class names, each with its property paths and values");
        }
        const Json& Classes = Root["defaults"];
        if (!Classes.is_object())
        {
            Refuse("defaults", "expected an object of class names, got " + Describe(Classes));
        }
        // The JSON type keeps the keys in file order, so entries are stored, and later applied, in
        // the order they were written.
        for (const auto& [ClassName, Values] : Classes.items())
        {
            const std::string Place = SubPlace("defaults", ClassName);
            // The key is a plain string, so it is wrapped as a JSON value to pass through
            // ClassByName like a class name given as a value. The null base admits any registered
            // class.
            UClass* Class = ClassByName(Json(ClassName), Place, nullptr, "a class");
            if (!Values.is_object())
            {
                Refuse(Place, "expected an object of property paths and values, got " + Describe(Values));
            }
            for (const auto& [Path, Value] : Values.items())
            {
                Tuning.Entries.push_back(CheckTunedValue(Class, Path, Value, SubPlace(Place, Path)));
            }
        }
        if (Root.contains("instances"))
        {
            CheckInstances(Root["instances"], Tuning);
        }
        return Tuning;
    }

    // No actor is at hand while a file is checked, so each path is judged on the class the file
    // states. ApplyInstanceTuning later confirms that the actor of that name is of this class or
    // of one derived from it.
    void CheckInstances(const Json& Actors, FTuning& Tuning)
    {
        if (!Actors.is_object())
        {
            Refuse("instances", "expected an object of actor names, got " + Describe(Actors));
        }
        for (const auto& [ActorName, Desc] : Actors.items())
        {
            const std::string Place = SubPlace("instances", ActorName);
            if (!Desc.is_object())
            {
                Refuse(Place, "expected an object with \"class\" and \"properties\", got " + Describe(Desc));
            }
            ExpectKeys(Desc, Place, {"class", "properties"});
            if (!Desc.contains("class") || !Desc.contains("properties"))
            {
                Refuse(Place, "expected the keys \"class\" (the actor's class) and \"properties\"");
            }
            UClass* Class = ClassByName(Desc["class"], SubPlace(Place, "class"), nullptr, "a class");
            const Json& Values = Desc["properties"];
            if (!Values.is_object())
            {
                Refuse(SubPlace(Place, "properties"),
                       "expected an object of property paths and values, got " + Describe(Values));
            }
            for (const auto& [Path, Value] : Values.items())
            {
                const std::string ValuePlace = SubPlace(SubPlace(Place, "properties"), Path);
                // The path must resolve, then be open to an instance writer, then be settable, and
                // only then is the value converted, because the conversion takes its type and
                // range from the target found here.
                const FPathTarget Target = ResolvePropertyPath(Class, Path);
                if (!Target.Ok())
                {
                    Refuse(ValuePlace, Target.Error);
                }
                if (const std::string Refused = CheckWriteAccess(Target, Path, EPropertyWriter::Instance);
                    !Refused.empty())
                {
                    Refuse(ValuePlace, Refused + " (" + EditAccessReason(Target.Edit) + ")");
                }
                if (!Target.bSettable)
                {
                    Refuse(ValuePlace, Path + " (" + Target.TypeName + ") cannot be set by name");
                }
                const FLevelValue Checked = Convert(Value, Target, ValuePlace);
                if (Checked.IsActorReference())
                {
                    Refuse(ValuePlace, "an instance value of a tuning cannot name another actor");
                }
                Tuning.Instances.push_back(
                    FInstanceTunedValue{ActorName, Class, Path, Checked.Value, ValuePlace});
            }
        }
    }

    // Checks one value for a class's defaults; ParseTuningAssignment calls it for a single
    // assignment as well. Access is asked for as the Defaults writer, where placed actors ask as
    // Instance, so what may be written can differ between the two. The file of the result is left
    // empty here and filled in by the callers, which know it.
    FTunedValue CheckTunedValue(UClass* Class, const std::string& Path, const Json& Value, const std::string& Place)
    {
        const FPathTarget Target = ResolvePropertyPath(Class, Path);
        if (!Target.Ok())
        {
            Refuse(Place, Target.Error);
        }
        if (const std::string Refused = CheckWriteAccess(Target, Path, EPropertyWriter::Defaults); !Refused.empty())
        {
            Refuse(Place, Refused + " (" + EditAccessReason(Target.Edit) + ")");
        }
        if (!Target.bSettable)
        {
            // A whole struct cannot be given as one value, so the message points to its fields.
            Refuse(Place, Path + " (" + Target.TypeName + ") cannot be tuned by name" +
                              (Target.Struct ? "; name one of its fields" : ""));
        }
        const FLevelValue Checked = Convert(Value, Target, Place);
        if (Checked.IsActorReference())
        {
            Refuse(Place, "a tuning sets class defaults and cannot name an actor of a level");
        }
        return FTunedValue{Class, Path, Checked.Value, Place, {}};
    }

private:
    // From an actor's name to the first entry that carries it. Filled by CollectNames and read by
    // CheckName and CheckActorReference.
    std::map<std::string, FKnownActor> Names;

    // A first look at the names, so that references may point forward in the file.
    void CollectNames(const Json& Actors)
    {
        // This pass refuses nothing. An entry that is not an object, or whose name is not a
        // string, is passed over, and CheckActor reports it with its place. An unknown class is
        // kept as null, so the name is still known to references.
        for (size_t I = 0; I < Actors.size(); ++I)
        {
            const Json& A = Actors[I];
            if (A.is_object() && A.contains("name") && A["name"].is_string())
            {
                const std::string Name = A["name"].get<std::string>();
                UClass* Class = nullptr;
                if (A.contains("class") && A["class"].is_string())
                {
                    Class = FClassRegistry::Find(A["class"].get<std::string>());
                }
                // emplace keeps the first entry of a name. If actors[0] and actors[3] are both
                // "Gate", the map holds index 0, so CheckName accepts the first and refuses the
                // other, naming actors[0].
                Names.emplace(Name, FKnownActor{I, Class});
            }
        }
    }

    void ExpectKeys(const Json& Obj, const std::string& Place, const std::vector<std::string>& Allowed)
    {
        for (const auto& [Key, Value] : Obj.items())
        {
            if (std::find(Allowed.begin(), Allowed.end(), Key) == Allowed.end())
            {
                Refuse(SubPlace(Place, Key), "unknown key " + Quoted(Key) + Suggestion(Key, Allowed) +
                                                 "; expected one of " + Join(Allowed));
            }
        }
    }

    std::string String(const Json& J, const std::string& Place)
    {
        if (!J.is_string())
        {
            Refuse(Place, "expected a string, got " + Describe(J));
        }
        return J.get<std::string>();
    }

    double Number(const Json& J, const std::string& Place)
    {
        if (!J.is_number())
        {
            Refuse(Place, "expected a number, got " + Describe(J));
        }
        const double D = J.get<double>();
        // Numbers are read as doubles, but several callers narrow them to float, and C++ leaves
        // that conversion undefined for a value beyond float's range. 1e39 is refused here for
        // that reason, while 1e38 passes.
        if (std::fabs(D) > static_cast<double>(std::numeric_limits<float>::max()))
        {
            Refuse(Place, "expected a number within the range of a float, got " + J.dump());
        }
        return D;
    }

    FVector Triple(const Json& J, const std::string& Place, const char* Components)
    {
        if (!J.is_array() || J.size() != 3)
        {
            Refuse(Place, std::string("expected an array of three numbers [") + Components + "], got " +
                              Describe(J));
        }
        FVector V;
        for (int I = 0; I < 3; ++I)
        {
            // Each component is checked under its own place, so a bad second number of a location
            // is reported at "location[1]".
            V[I] = static_cast<float>(
                Number(J[static_cast<size_t>(I)], IndexPlace(Place, static_cast<size_t>(I))));
        }
        return V;
    }

    // Finds a class and, when Base is given, requires it to be Base or derived from it. Expected
    // is only wording for the messages.
    UClass* ClassByName(const Json& J, const std::string& Place, const UClass* Base,
                        const std::string& Expected)
    {
        const std::string Name = String(J, Place);
        UClass* Class = FClassRegistry::Find(Name);
        if (!Class)
        {
            // Suggestions are drawn from the classes under Base, so a suggested name would also
            // pass the test that follows.
            Refuse(Place, "no class named " + Quoted(Name) + Suggestion(Name, ClassNamesUnder(Base)) +
                              "; expected " + Expected);
        }
        if (Base && !Class->IsChildOf(Base))
        {
            Refuse(Place, Quoted(Name) + " is not " + AClass(Base) + "; expected " + Expected);
        }
        return Class;
    }

    // ----- objects -----

    FLevelObject CheckGameMode(const Json& J)
    {
        // The trailing colon marks an object's place, which SubPlace answers with a space and
        // Refuse removes.
        const std::string Place = "gameMode:";
        if (!J.is_object())
        {
            Refuse(Place, "expected an object with \"class\", got " + Describe(J));
        }
        ExpectKeys(J, Place, {"class", "properties", "calls"});
        if (!J.contains("class"))
        {
            Refuse(Place, "expected the key \"class\": the game mode's class");
        }
        FLevelObject Out;
        Out.Class = ClassByName(J["class"], SubPlace(Place, "class"), AGameModeBase::StaticClass(),
                                "a game-mode class");
        // Abstract classes are refused while the file and place are still known, instead of
        // failing later when the object is to be made.
        RequireCreatable(Out.Class, SubPlace(Place, "class"));
        CheckValues(J, Place, Out);
        return Out;
    }

    FLevelObject CheckActor(const Json& J, size_t Index)
    {
        // The place grows as the entry is read: "actors[2]" first, then with the quoted name, then
        // with the colon. Problems with the name itself are reported before the name joins the
        // place, so they are found by index.
        std::string Place = IndexPlace("actors", Index);
        if (!J.is_object())
        {
            Refuse(Place, "expected an object with \"class\", got " + Describe(J));
        }
        FLevelObject Out;
        if (J.contains("name"))
        {
            Out.Name = String(J["name"], Place + ": name");
            CheckName(Out.Name, Index, Place + ": name");
            Place += " " + Quoted(Out.Name);
        }
        Place += ":";
        ExpectKeys(J, Place, {"class", "name", "location", "rotation", "scale", "properties", "calls"});
        if (!J.contains("class"))
        {
            Refuse(Place, "expected the key \"class\": the actor's class");
        }
        Out.Class =
            ClassByName(J["class"], SubPlace(Place, "class"), AActor::StaticClass(), "an actor class");
        // A game mode can itself be an actor class and pass the test above, so it needs this
        // refusal of its own.
        if (Out.Class->IsChildOf(AGameModeBase::StaticClass()))
        {
            Refuse(SubPlace(Place, "class"),
                   "a game mode is not placed among the actors; name it under \"gameMode\"");
        }
        RequireCreatable(Out.Class, SubPlace(Place, "class"));
        if (J.contains("location"))
        {
            Out.Location = Triple(J["location"], SubPlace(Place, "location"), "X, Y, Z");
        }
        if (J.contains("rotation"))
        {
            const FVector R = Triple(J["rotation"], SubPlace(Place, "rotation"), "pitch, yaw, roll");
            // Triple returns the numbers in file order, so X, Y and Z hold pitch, yaw and roll
            // here.
            Out.Rotation = FRotator(R.X, R.Y, R.Z);
        }
        if (J.contains("scale"))
        {
            const Json& S = J["scale"];
            // A single number scales all three axes: 2 gives (2, 2, 2). An array gives each axis
            // its own factor.
            Out.Scale = S.is_number()
                            ? FVector(1.f, 1.f, 1.f) * static_cast<float>(Number(S, SubPlace(Place, "scale")))
                            : Triple(S, SubPlace(Place, "scale"), "X, Y, Z");
        }
        // Comes after the class is settled, because properties and functions are looked up on
        // Out.Class.
        CheckValues(J, Place, Out);
        return Out;
    }

    void RequireCreatable(UClass* Class, const std::string& Place)
    {
        if (!Class->GetNativeClass() || !Class->GetNativeClass()->CanCreate())
        {
            Refuse(Place, Class->GetName() + " is abstract; expected a class that can be made");
        }
    }

    void CheckName(const std::string& Name, size_t Index, const std::string& Place)
    {
        if (Name.empty())
        {
            Refuse(Place, "expected a non-empty name");
        }
        const auto It = Names.find(Name);
        // An entry normally finds itself in the map. A different index means that an earlier entry
        // took the name first.
        if (It != Names.end() && It->second.Index != Index)
        {
            Refuse(Place, "the name " + Quoted(Name) + " is already used by actors[" +
                              std::to_string(It->second.Index) + "]; expected a name of its own");
        }
        // The world names spawned actors <Class>_<n>; a placed actor with such a name would be
        // mistaken for one of them.
        const size_t Underscore = Name.rfind('_');
        // "Spawner_12" gets past this test and goes on to the class lookup; "Gate_1a" does not. A
        // name that ends in its underscore needs the length test, because all_of is true for an
        // empty range.
        if (Underscore != std::string::npos && Underscore + 1 < Name.size() &&
            std::all_of(Name.begin() + static_cast<std::ptrdiff_t>(Underscore) + 1, Name.end(),
                        [](unsigned char C) { return std::isdigit(C); }))
        {
            const UClass* C = FClassRegistry::Find(Name.substr(0, Underscore));
            // Digits alone do not condemn a name: "Gate_12" is allowed unless "Gate" is a
            // registered class. The comparison makes sure that the class found is called exactly
            // that.
            if (C && C->GetName() == Name.substr(0, Underscore))
            {
                Refuse(Place, "names of the form " + C->GetName() +
                                  "_<number> are given to spawned actors; expected another name");
            }
        }
    }

    void CheckValues(const Json& J, const std::string& Place, FLevelObject& Out)
    {
        if (J.contains("properties"))
        {
            CheckProperties(J["properties"], SubPlace(Place, "properties"), Out);
        }
        if (J.contains("calls"))
        {
            CheckCalls(J["calls"], SubPlace(Place, "calls"), Out);
        }
    }

    // ----- properties -----

    void CheckProperties(const Json& J, const std::string& Place, FLevelObject& Out)
    {
        if (!J.is_object())
        {
            Refuse(Place, "expected an object of property names and values, got " + Describe(J));
        }
        for (const auto& [Name, Value] : J.items())
        {
            const std::string PropPlace = SubPlace(Place, Name);
            // A dot or a bracket makes the name a path into a struct, an array or a sub-object. It
            // is resolved by CheckPathValue, and the plain lookup below is skipped.
            if (Name.find_first_of(".[") != std::string::npos)
            {
                Out.Properties.push_back({Name, CheckPathValue(Out.Class, Name, Value, PropPlace)});
                continue;
            }
            const FProperty* P = Out.Class->FindProperty(Name);
            if (!P)
            {
                // Only properties editable on instances are offered, so following the suggestion
                // does not run into the next refusal.
                std::vector<std::string> Editable;
                for (const FProperty* Each : Out.Class->AllProperties())
                {
                    if (Each->IsEditableOnInstance())
                    {
                        Editable.push_back(Each->Name);
                    }
                }
                Refuse(PropPlace, "no property named " + Quoted(Name) + " on " + Out.Class->GetName() +
                                      Suggestion(Name, Editable));
            }
            if (!P->IsEditableOnInstance())
            {
                Refuse(PropPlace, Name + " is not editable on placed instances (" +
                                      EditAccessReason(P->Edit) + "); expected a property editable anywhere");
            }
            // A property without a setter may be editable and still have no way to take a value
            // from a file.
            if (!P->Set)
            {
                Refuse(PropPlace, Name + " (" + P->TypeName + ") cannot be given in a level file");
            }
            Out.Properties.push_back({Name, Convert(Value, *P, PropPlace)});
        }
    }

    // A struct field, array element or sub-object property of a placed actor.
    FLevelValue CheckPathValue(UClass* Class, const std::string& Path, const Json& Value, const std::string& Place)
    {
        // Applies the same tests as the instance values of a tuning, with one difference: the name
        // of another actor is accepted, because SpawnLevel links references once the actors exist.
        const FPathTarget Target = ResolvePropertyPath(Class, Path);
        if (!Target.Ok())
        {
            Refuse(Place, Target.Error);
        }
        if (const std::string Refused = CheckWriteAccess(Target, Path, EPropertyWriter::Instance); !Refused.empty())
        {
            Refuse(Place,
                   Refused + " (" + EditAccessReason(Target.Edit) + "); expected a value editable anywhere");
        }
        if (!Target.bSettable)
        {
            Refuse(Place, Path + " (" + Target.TypeName + ") cannot be given in a level file");
        }
        return Convert(Value, Target, Place);
    }

    // ----- calls -----

    void CheckCalls(const Json& J, const std::string& Place, FLevelObject& Out)
    {
        if (!J.is_array())
        {
            Refuse(Place,
                   "expected an array of calls {\"function\": ..., \"args\": [...]}, got " + Describe(J));
        }
        for (size_t I = 0; I < J.size(); ++I)
        {
            Out.Calls.push_back(CheckCall(J[I], IndexPlace(Place, I), Out.Class));
        }
    }

    // Checks a call fully against the function's declaration, so RunCalls can pass the stored
    // arguments on without looking at their types again. Calls are run later, in the order of the
    // array.
    FLevelCall CheckCall(const Json& J, const std::string& Place, UClass* Class)
    {
        if (!J.is_object())
        {
            Refuse(Place, "expected an object {\"function\": ..., \"args\": [...]}, got " + Describe(J));
        }
        ExpectKeys(J, Place, {"function", "args"});
        if (!J.contains("function"))
        {
            Refuse(Place, "expected the key \"function\": the name of a script-callable function");
        }
        FLevelCall Call;
        Call.Function = String(J["function"], SubPlace(Place, "function"));
        const FFunction* F = Class->FindFunction(Call.Function);
        if (!F)
        {
            // The suggestion considers script-callable functions only, the ones the next test
            // would let through.
            Refuse(SubPlace(Place, "function"), "no function named " + Quoted(Call.Function) + " on " +
                                                    Class->GetName() +
                                                    Suggestion(Call.Function, CallableNames(Class)));
        }
        if (!F->Has(FUNC_ScriptCallable))
        {
            Refuse(SubPlace(Place, "function"), Call.Function + " is not callable from scripts");
        }
        for (const FParamInfo& Param : F->Params)
        {
            // A level has nowhere to put a value that the function hands back, so one output
            // parameter rules the function out.
            if (Param.bOut)
            {
                Refuse(SubPlace(Place, "function"), Call.Function + " has the output parameter " +
                                                        Param.Name + "; a level cannot call it");
            }
        }
        if (!F->Invoke)
        {
            Refuse(SubPlace(Place, "function"), Call.Function + " takes values a level file cannot give");
        }
        const Json Empty = Json::array();
        // Both branches are const objects that already exist, so Args refers to one of them and
        // nothing is copied. Empty has a name so that it lives as long as the reference. Leaving
        // out "args" therefore means the same as giving [].
        const Json& Args = J.contains("args") ? J["args"] : Empty;
        if (!Args.is_array())
        {
            Refuse(SubPlace(Place, "args"), "expected an array of arguments, got " + Describe(Args));
        }
        // The count must match exactly; a parameter cannot be left out. The loop below depends on
        // this when it indexes Params by the argument's position.
        if (Args.size() != F->Params.size())
        {
            Refuse(SubPlace(Place, "args"), Call.Function + Signature(*F) + " takes " +
                                                std::to_string(F->Params.size()) + " argument(s), got " +
                                                std::to_string(Args.size()));
        }
        for (size_t I = 0; I < Args.size(); ++I)
        {
            const FParamInfo& Param = F->Params[I];
            const std::string ArgPlace = IndexPlace(SubPlace(Place, "args"), I);
            if (!CanBeGiven(Param))
            {
                Refuse(ArgPlace, Param.Name + " (" + Param.TypeName + ") cannot be given in a level file");
            }
            // The parameter's name is added to the place, so a problem reads like
            // "calls[0].args[1] (Amount)".
            Call.Args.push_back(Convert(Args[I], Param, ArgPlace + " (" + Param.Name + ")"));
        }
        return Call;
    }

    static std::string Signature(const FFunction& F)
    {
        std::vector<std::string> Parts;
        for (const FParamInfo& P : F.Params)
        {
            Parts.push_back(P.TypeName + " " + P.Name);
        }
        return "(" + Join(Parts) + ")";
    }

    // Walks from the class up through its superclasses, so inherited functions are suggested too.
    static std::vector<std::string> CallableNames(const UClass* Class)
    {
        std::vector<std::string> Out;
        for (const UClass* C = Class; C; C = C->GetSuperClass())
        {
            for (const FFunction& F : C->Functions)
            {
                if (F.Has(FUNC_ScriptCallable))
                {
                    Out.push_back(F.Name);
                }
            }
        }
        return Out;
    }

    // ----- values -----

    FLevelValue Convert(const Json& J, const FValueType& Type, const std::string& Place)
    {
        // The one conversion used for plain properties, paths, tuned values and call arguments, so
        // a value is written the same way in all of them. The type decides which JSON kind is
        // accepted; nothing is coerced, so "1" is not a number and 1 is not a bool.
        FLevelValue Out;
        if (!CanBeGiven(Type))
        {
            Refuse(Place, Type.TypeName + " cannot be given in a level file");
        }
        switch (Type.Type)
        {
        case EPropertyType::Bool:
            if (!J.is_boolean())
            {
                Refuse(Place, "expected true or false (bool), got " + Describe(J));
            }
            Out.Value = J.get<bool>();
            break;
        case EPropertyType::Integer:
            Out.Value = Integer(J, Type, Place);
            break;
        case EPropertyType::Float:
            Out.Value = Number(J, Place);
            break;
        case EPropertyType::Enum:
            Out.Value = EnumValue(J, Type, Place);
            break;
        case EPropertyType::Vector:
            Out.Value = Triple(J, Place, "X, Y, Z");
            break;
        case EPropertyType::Rotator:
        {
            const FVector R = Triple(J, Place, "pitch, yaw, roll");
            Out.Value = FRotator(R.X, R.Y, R.Z);
            break;
        }
        case EPropertyType::Color:
            Out.Value = Color(J, Place);
            break;
        case EPropertyType::Name:
        case EPropertyType::String:
            Out.Value = String(J, Place);
            break;
        case EPropertyType::Class:
            // null is a valid class value and means no class. The cast gives the null its type, so
            // that it is stored as a class pointer.
            Out.Value = J.is_null()
                            ? static_cast<UClass*>(nullptr)
                            : ClassByName(J, Place, Type.ObjectClass, AClass(Type.ObjectClass) + " class");
            break;
        case EPropertyType::Object:
            // Sets the whole result and not just Value, because the answer may be an actor's name
            // in place of a value.
            Out = ObjectValue(J, Type, Place);
            break;
        default:
            Refuse(Place, Type.TypeName + " cannot be given in a level file");
        }
        return Out;
    }

    int64 Integer(const Json& J, const FValueType& Type, const std::string& Place)
    {
        const std::string Expected = "expected a whole number from " + std::to_string(Type.IntegerMin) +
                                     " to " + std::to_string(Type.IntegerMax) + " (" + Type.TypeName +
                                     "), got ";
        // The parser stores whole numbers without a minus sign as unsigned. They are compared
        // while still unsigned, because a number above the int64 range would turn negative if it
        // were read as int64 first. For a type that ends at 255, 300 is refused here.
        if (J.is_number_unsigned())
        {
            const uint64 U = J.get<uint64>();
            if (U > static_cast<uint64>(Type.IntegerMax))
            {
                Refuse(Place, Expected + J.dump());
            }
            return static_cast<int64>(U);
        }
        // A number written with a fraction or an exponent is a float to the parser, so 3.0 is
        // refused for a whole-number property even though its value is whole.
        if (!J.is_number_integer())
        {
            Refuse(Place, Expected + Describe(J));
        }
        const int64 I = J.get<int64>();
        if (I < Type.IntegerMin || I > Type.IntegerMax)
        {
            Refuse(Place, Expected + J.dump());
        }
        return I;
    }

    std::string EnumValue(const Json& J, const FValueType& Type, const std::string& Place)
    {
        // The last name is the _MAX end marker, which is never a value.
        std::vector<std::string> Values(Type.Enum->Values.begin(), Type.Enum->Values.empty()
                                                                       ? Type.Enum->Values.end()
                                                                       : Type.Enum->Values.end() - 1);
        const std::string Expected = "expected one of " + Join(Values) + " (" + Type.Enum->Name + "), got ";
        if (!J.is_string())
        {
            Refuse(Place, Expected + Describe(J));
        }
        const std::string Name = J.get<std::string>();
        const int64 Index = Type.Enum->FindValue(Name);
        // FindValue can also find the end marker, whose index equals Values.size() after the last
        // name was left out, so the upper bound refuses it along with unknown names.
        if (Index < 0 || static_cast<size_t>(Index) >= Values.size())
        {
            Refuse(Place, Expected + Quoted(Name) + Suggestion(Name, Values));
        }
        // The value is kept as the enumeration's own spelling of the name, not as its index.
        return Values[static_cast<size_t>(Index)];
    }

    FColor Color(const Json& J, const std::string& Place)
    {
        if (!J.is_array() || (J.size() != 3 && J.size() != 4))
        {
            Refuse(Place, "expected an array [R, G, B] or [R, G, B, A] of whole numbers from 0 to 255, got " +
                              Describe(J));
        }
        // Borrowing the type of uint8 makes Integer enforce its range, so the narrowing cast below
        // loses nothing: 255 passes and 256 is refused at its own index.
        const FValueType Byte = ValueTypeOf<uint8>();
        // Alpha starts at 255, so [255, 0, 0] gives an opaque red and a fourth number replaces it.
        uint8 C[4] = {0, 0, 0, 255};
        for (size_t I = 0; I < J.size(); ++I)
        {
            C[I] = static_cast<uint8>(Integer(J[I], Byte, IndexPlace(Place, I)));
        }
        return FColor(C[0], C[1], C[2], C[3]);
    }

    FLevelValue ObjectValue(const Json& J, const FValueType& Type, const std::string& Place)
    {
        FLevelValue Out;
        if (J.is_null())
        {
            Out.Value = static_cast<UObject*>(nullptr);
            return Out;
        }
        const std::string Text = String(J, Place);
        // An actor fits if the property asks for an actor class, or for a class that AActor itself
        // derives from, such as UObject. In the second case an asset may fit as well, and the
        // leading slash decides: text with one is an asset path, text without one an actor's name.
        const bool bMayBeActor =
            IsActorClass(Type.ObjectClass) || AActor::StaticClass()->IsChildOf(Type.ObjectClass);
        if (bMayBeActor && Text.rfind('/', 0) != 0)
        {
            CheckActorReference(Text, Type.ObjectClass, Place);
            // Only the name is stored, since no actor exists while the file is checked. Resolve
            // turns it into a pointer after spawning.
            Out.ActorName = Text;
            return Out;
        }
        if (Text.rfind('/', 0) != 0)
        {
            Refuse(Place, "expected the path of " + AClass(Type.ObjectClass) +
                              " asset (\"/Game/...\"), got " + Quoted(Text));
        }
        UObject* Asset = FAssets::FindOrCreate(Type.ObjectClass, Text);
        // Reached when no object of the wanted class could be had for this path. The second lookup
        // only serves the message, to say what the path already holds.
        if (!Asset)
        {
            const UObject* Existing = FAssets::Find(Text);
            Refuse(Place, "the asset " + Quoted(Text) + " is " +
                              (Existing ? AClass(Existing->GetClass()) : std::string("of another kind")) +
                              "; expected " + AClass(Type.ObjectClass));
        }
        Out.Value = Asset;
        return Out;
    }

    void CheckActorReference(const std::string& Name, const UClass* Required, const std::string& Place)
    {
        const auto It = Names.find(Name);
        if (It == Names.end())
        {
            std::vector<std::string> Candidates;
            for (const auto& [Known, Info] : Names)
            {
                // An actor whose class is unknown stays among the suggestions, since nothing shows
                // that it would not fit.
                if (!Info.Class || Info.Class->IsChildOf(Required))
                {
                    Candidates.push_back(Known);
                }
            }
            Refuse(Place, "no actor named " + Quoted(Name) + " in this level" + Suggestion(Name, Candidates) +
                              "; expected the name of " + AClass(Required));
        }
        // An unknown class is let through here; CheckActor refuses that entry itself, with a
        // message about the class, which is the real problem.
        if (It->second.Class && !It->second.Class->IsChildOf(Required))
        {
            Refuse(Place,
                   Quoted(Name) + " is " + AClass(It->second.Class) + "; expected " + AClass(Required));
        }
    }
};

// "line 3, column 5" for a byte offset (1-based, as the parser reports the last byte it read).
std::string LineAndColumn(const std::string& Text, size_t Byte)
{
    size_t Line = 1;
    size_t Column = 1;
    const size_t End = std::min(Byte > 0 ? Byte - 1 : 0, Text.size());
    for (size_t I = 0; I < End; ++I)
    {
        if (Text[I] == '\n')
        {
            ++Line;
            Column = 1;
        }
        else
        {
            ++Column;
        }
    }
    return "line " + std::to_string(Line) + ", column " + std::to_string(Column);
}

// The byte offset at which arrays and objects first nest deeper than MaxLevelNestingDepth, if they
// do. The parser itself copes with any depth, but the values it builds are copied and compared
// recursively, so a deep file must be refused before it is parsed. Strings and comments are skipped
// as the parser reads them; where the text is malformed the parser reports it anyway.
std::optional<size_t> TooDeepAt(const std::string& Text)
{
    size_t Depth = 0;
    for (size_t I = 0; I < Text.size(); ++I)
    {
        const char C = Text[I];
        if (C == '"')
        {
            for (++I; I < Text.size() && Text[I] != '"'; ++I)
            {
                // A backslash takes the next character with it, so an escaped quote does not end
                // the string.
                I += Text[I] == '\\' ? 1 : 0;
            }
        }
        else if (C == '/' && I + 1 < Text.size() && Text[I + 1] == '/')
        {
            I = std::min(Text.find('\n', I), Text.size());
        }
        else if (C == '/' && I + 1 < Text.size() && Text[I + 1] == '*')
        {
            const size_t End = Text.find("*/", I + 2);
            I = End == std::string::npos ? Text.size() : End + 1;
        }
        else if (C == '[' || C == '{')
        {
            // Exactly MaxLevelNestingDepth open brackets are allowed; the one that goes beyond
            // gives the offset. Arrays and objects share the count.
            if (++Depth > MaxLevelNestingDepth)
            {
                return I;
            }
        }
        else if ((C == ']' || C == '}') && Depth > 0)
        {
            // A stray closing bracket must not take the unsigned depth below zero: it would wrap
            // to a huge value, and the next opening bracket would bring it back to zero.
            --Depth;
        }
    }
    return std::nullopt;
}

// The parser's own words, without its exception prefix and position.
std::string ParseErrorText(std::string What)
{
    if (const size_t Bracket = What.find("] ");
        What.rfind("[json.exception", 0) == 0 && Bracket != std::string::npos)
    {
        What = What.substr(Bracket + 2);
    }
    if (What.rfind("parse error", 0) == 0)
    {
        if (const size_t Colon = What.find(": "); Colon != std::string::npos)
        {
            What = What.substr(Colon + 2);
        }
    }
    return What;
}

// Writes as an instance writer, under the rule the checker applied to the file, and turns a
// refusal into an exception that names the object and the property.
void SetOrThrow(UObject* Obj, const std::string& Name, const FValue& Value, const std::string& Place)
{
    const std::string Failure = Obj->SetPropertyValue(Name, Value, EPropertyWriter::Instance);
    if (!Failure.empty())
    {
        throw FLevelStartError(Place + ": " + Name + ": " + Failure);
    }
}

// Gives a plain value as it is and looks an actor's name up among the spawned actors. Use it on
// references only after the actors have been spawned, because a name not yet in the map is an
// error.
FValue Resolve(const FLevelValue& V, const FSpawnedLevel& Spawned, const std::string& Place)
{
    if (!V.IsActorReference())
    {
        return V.Value;
    }
    const auto It = Spawned.ActorsByName.find(V.ActorName);
    if (It == Spawned.ActorsByName.end())
    {
        throw FLevelStartError(Place + ": the actor " + Quoted(V.ActorName) + " was not spawned");
    }
    return static_cast<UObject*>(It->second);
}

// Obj must be the level's own game mode or an element of its Actors: the index comes from
// subtracting pointers, which means nothing for a copy. Callers therefore pass references into the
// level along.
std::string PlaceOf(const FLevel& Level, const FLevelObject* Obj)
{
    if (Obj == &Level.GameMode)
    {
        return Level.File + ": gameMode";
    }
    const size_t Index = static_cast<size_t>(Obj - Level.Actors.data());
    return Level.File + ": actors[" + std::to_string(Index) + "]" +
           (Obj->Name.empty() ? "" : " " + Quoted(Obj->Name));
}

void RunCalls(const FLevel& Level, const FLevelObject& Desc, UObject* Target, const FSpawnedLevel& Spawned)
{
    for (size_t I = 0; I < Desc.Calls.size(); ++I)
    {
        const FLevelCall& Call = Desc.Calls[I];
        const std::string Place =
            PlaceOf(Level, &Desc) + ": calls[" + std::to_string(I) + "] " + Call.Function;
        // Tested before each call and not once, because an earlier call may have destroyed the
        // target.
        if (!IsValid(Target))
        {
            throw FLevelStartError(Place + ": the object is gone before play started");
        }
        // The function is looked up again on the class of the object that was really made; the
        // file check kept its name, not a pointer to it.
        const FFunction* F = Target->GetClass()->FindFunction(Call.Function);
        if (!F || !F->Invoke)
        {
            throw FLevelStartError(Place + ": no such function");
        }
        std::vector<FValue> Args;
        for (const FLevelValue& Arg : Call.Args)
        {
            // References are resolved just before the call, so an argument may name an actor
            // placed anywhere in the file.
            Args.push_back(Resolve(Arg, Spawned, Place));
        }
        const FInvokeResult Result = F->Invoke(Target, Args);
        if (!Result.bOk)
        {
            throw FLevelStartError(Place + ": " + Result.Error);
        }
    }
}
} // namespace

// The phrases are meant to stand in parentheses after a refusal, so they have no capital and no
// full stop. Access values without a case of their own fall through to the last one.
std::string EditAccessReason(EEditAccess Edit)
{
    switch (Edit)
    {
    case EEditAccess::DefaultsOnly:
        return "it is set on class defaults only";
    case EEditAccess::Visible:
        return "it is shown read-only";
    case EEditAccess::Anywhere:
        return "it is editable anywhere";
    case EEditAccess::None:
        break;
    }
    return "it is not shown to designers";
}

// Gives "FILE: PLACE: MESSAGE", or "FILE: MESSAGE" when the problem has no place, as with a file
// that cannot be opened.
std::string FLevelError::ToString() const
{
    std::string Out = File;
    if (!Place.empty())
    {
        Out += ": " + Place;
    }
    return Out + ": " + Message;
}

std::string NoClassNamedText(const std::string& Name)
{
    std::vector<std::string> Known;
    for (const UClass* C : FClassRegistry::All())
    {
        Known.push_back(C->GetName());
    }
    const auto Near = NearestName(Name, Known);
    return "no class named " + QuotedForMessage(Name) +
           (Near ? " (did you mean " + QuotedForMessage(*Near) + "?)" : std::string());
}

std::string QuotedForMessage(const std::string& Name)
{
    if (Name.size() <= MaxNameLengthInMessages)
    {
        return "\"" + Name + "\"";
    }
    // Cut on a character boundary: the rest of a UTF-8 sequence starts 10xxxxxx.
    size_t Cut = MaxNameLengthInMessages - 16;
    // If the byte at Cut is 0xA9, the second byte of a two-byte character that starts with 0xC3,
    // masking gives 0x80 and Cut moves back to the 0xC3. The character is then left out whole, not
    // split.
    while (Cut > 0 && (static_cast<unsigned char>(Name[Cut]) & 0xC0) == 0x80)
    {
        --Cut;
    }
    return "\"" + Name.substr(0, Cut) + "...\" (" + std::to_string(Name.size()) + " bytes)";
}

namespace
{
// The parsed JSON of a level or tuning file, or why not.
std::optional<Json> ParseJson(const std::string& Text, const std::string& FileLabel, const char* Expected,
                              FLevelError& Error)
{
    if (const auto Deep = TooDeepAt(Text))
    {
        // TooDeepAt counts from 0 and LineAndColumn from 1, as the parser's own offsets do, hence
        // the 1 added.
        Error = {FileLabel, LineAndColumn(Text, *Deep + 1),
                 "arrays and objects nested deeper than " + std::to_string(MaxLevelNestingDepth) +
                     " levels; expected " + Expected};
        return std::nullopt;
    }
    // The order of the handlers matters: parse_error derives from Json::exception, so it has to
    // come first or its byte offset would be lost.
    try
    {
        // A key given twice is refused with its place: which of the two values was meant is unknown.
        return JsonLines::ParseGuarded(Text, /*bComments=*/true, static_cast<int>(MaxLevelNestingDepth));
    }
    catch (const JsonLines::FLineError& E)
    {
        // A number beyond a double's range or a key given twice, named with its place.
        Error = {FileLabel, "", E.what()};
    }
    catch (const Json::parse_error& E)
    {
        Error = {FileLabel, LineAndColumn(Text, E.byte), "malformed JSON: " + ParseErrorText(E.what())};
    }
    catch (const Json::exception& E)
    {
        // A number beyond any range, for one: the parser gives no position for it.
        Error = {FileLabel, "", "malformed JSON: " + ParseErrorText(E.what())};
    }
    return std::nullopt;
}
} // namespace

// Result.Level is set only after the whole check has passed; otherwise Error says why and Level
// stays empty. The checker knows nothing of files, so the label is put on the level and the error
// here.
FLevelLoadResult ParseLevel(const std::string& Text, const std::string& FileLabel)
{
    FLevelLoadResult Result;
    const std::optional<Json> Root = ParseJson(Text, FileLabel, "a level file", Result.Error);
    if (!Root)
    {
        return Result;
    }
    try
    {
        FLevelChecker Checker;
        FLevel Level = Checker.Check(*Root);
        Level.File = FileLabel;
        Result.Level = std::move(Level);
    }
    catch (const FRefusal& R)
    {
        Result.Error = {FileLabel, R.Place, R.Message};
    }
    return Result;
}

// Null means a regular file, so a caller can use the result both as the test and as the text of
// the message.
const char* KindOfNonRegularFile(const struct stat& Info)
{
    if (S_ISDIR(Info.st_mode))
    {
        return "is a directory";
    }
    if (S_ISFIFO(Info.st_mode))
    {
        return "is a pipe (FIFO)";
    }
    if (S_ISCHR(Info.st_mode) || S_ISBLK(Info.st_mode))
    {
        return "is a device";
    }
    if (S_ISSOCK(Info.st_mode))
    {
        return "is a socket";
    }
    return S_ISREG(Info.st_mode) ? nullptr : "is not a regular file";
}

namespace
{
// The whole of a regular file of at most MaxLevelFileBytes, or why not. Opened without blocking and
// checked through the open descriptor, so a pipe with no writer or a device is refused at once and
// the file checked is the file read.
std::optional<std::string> ReadLevelText(const std::string& Path, std::string& Text, const std::string& What = "level file")
{
    const int Fd = ::open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (Fd < 0)
    {
        return std::string("cannot open the file (") + std::strerror(errno) + "); expected a readable " + What +
               " (.json)";
    }
    struct FCloser
    {
        // Closes the descriptor on each of the returns below, errors included, after the returned
        // message has been built.
        int Fd;
        ~FCloser() { ::close(Fd); }
    } Closer{Fd};
    struct stat Info
    {
    };
    if (::fstat(Fd, &Info) != 0)
    {
        return std::string("cannot read the file (") + std::strerror(errno) + ")";
    }
    if (const char* Kind = KindOfNonRegularFile(Info))
    {
        return std::string(Kind) + "; expected a " + What + " (.json)";
    }
    const std::string Limit = std::to_string(MaxLevelFileBytes >> 20) + " MiB";
    // Refuses by the size the system reports, before a byte is read. The loop below repeats the
    // bound on what really arrives, because that size can be out of date.
    if (static_cast<uint64_t>(Info.st_size) > MaxLevelFileBytes)
    {
        return "the file is " + std::to_string(Info.st_size) + " bytes; a " + What + " is at most " + Limit;
    }
    Text.clear();
    char Buffer[1 << 16];
    for (;;)
    {
        const ssize_t Got = ::read(Fd, Buffer, sizeof(Buffer));
        // A signal that interrupts the read is no failure; the same read is tried again.
        if (Got < 0 && errno == EINTR)
        {
            continue;
        }
        if (Got < 0)
        {
            return std::string("cannot read the file (") + std::strerror(errno) + ")";
        }
        // Reading nothing means the end of the file. An empty result is the success here, with the
        // contents in Text. After a failure Text may hold a part of the file and should not be
        // used.
        if (Got == 0)
        {
            return std::nullopt;
        }
        // A file that grows while it is read is held to the same bound.
        if (Text.size() + static_cast<size_t>(Got) > MaxLevelFileBytes)
        {
            return "the file is over " + Limit + "; a " + What + " is at most " + Limit;
        }
        Text.append(Buffer, static_cast<size_t>(Got));
    }
}
} // namespace

FLevelLoadResult LoadLevelFile(const std::string& Path)
{
    std::string Text;
    if (const auto Problem = ReadLevelText(Path, Text))
    {
        FLevelLoadResult Result;
        Result.Error = {Path, "", *Problem};
        return Result;
    }
    return ParseLevel(Text, Path);
}

FTuningLoadResult ParseTuning(const std::string& Text, const std::string& FileLabel)
{
    FTuningLoadResult Result;
    const std::optional<Json> Root = ParseJson(Text, FileLabel, "a tuning file", Result.Error);
    if (!Root)
    {
        return Result;
    }
    try
    {
        FLevelChecker Checker;
        FTuning Tuning = Checker.CheckTuning(*Root);
        Tuning.File = FileLabel;
        // Each entry carries its file because the warnings name it value by value.
        for (FTunedValue& V : Tuning.Entries)
        {
            V.File = FileLabel;
        }
        if (Tuning.GameMode)
        {
            Tuning.GameModeFile = FileLabel;
        }
        Result.Tuning = std::move(Tuning);
    }
    catch (const FRefusal& R)
    {
        Result.Error = {FileLabel, R.Place, R.Message};
    }
    return Result;
}

FTuningLoadResult LoadTuningFile(const std::string& Path)
{
    std::string Text;
    if (const auto Problem = ReadLevelText(Path, Text, "tuning file"))
    {
        FTuningLoadResult Result;
        Result.Error = {Path, "", *Problem};
        return Result;
    }
    return ParseTuning(Text, Path);
}

// Reads one command-line assignment into a tuning with a single entry, under the same checks as a
// file. In "BP_Doctor.HealthComponent.MaxHealthAllowed=60" the first dot ends the class and the
// first equals sign ends the path, giving "BP_Doctor", "HealthComponent.MaxHealthAllowed" and the
// number 60. Later equals signs belong to the value.
FTuningLoadResult ParseTuningAssignment(const std::string& Assignment)
{
    FTuningLoadResult Result;
    const std::string Label = "--set " + Assignment;
    const size_t Equals = Assignment.find('=');
    const size_t Dot = Assignment.find('.');
    // The class and the path must each have at least one character. A dot that first appears after
    // the equals sign, as in "Speed=1.5", belongs to the value, so the class is missing and the
    // text is refused.
    if (Equals == std::string::npos || Dot == std::string::npos || Dot > Equals || Dot == 0 || Dot + 1 == Equals)
    {
        Result.Error = {Label, "", "expected CLASS.PATH=VALUE, as in BP_Doctor.HealthComponent.MaxHealthAllowed=60"};
        return Result;
    }
    const std::string ClassName = Assignment.substr(0, Dot);
    const std::string Path = Assignment.substr(Dot + 1, Equals - Dot - 1);
    const std::string ValueText = Assignment.substr(Equals + 1);
    // The value is written as in a level file; a bare word (an enumeration value, a class name)
    // reads as a string.
    Json Value;
    try
    {
        // Text that is valid JSON keeps its JSON meaning: 60 is a number, true a bool and null a
        // null. To give such text as a string it has to carry quotes.
        Value = Json::parse(ValueText);
    }
    catch (const Json::exception&)
    {
        Value = ValueText;
    }
    try
    {
        FLevelChecker Checker;
        UClass* Class = FClassRegistry::Find(ClassName);
        if (!Class)
        {
            // Thrown as a refusal so that the handler below reports it like a problem found by the
            // checker.
            throw FRefusal{ClassName, NoClassNamedText(ClassName)};
        }
        FTuning Tuning;
        Tuning.File = Label;
        Tuning.Entries.push_back(Checker.CheckTunedValue(Class, Path, Value, ClassName + "." + Path));
        Tuning.Entries.back().File = "--set";
        Result.Tuning = std::move(Tuning);
    }
    catch (const FRefusal& R)
    {
        Result.Error = {"--set", R.Place, R.Message};
    }
    return Result;
}

// Changes the class defaults, which the whole program shares, in the order of the entries. Only
// Entries are handled here; the game mode's part is merged by ApplyTuningCalls and the instances
// are set by ApplyInstanceTuning.
void ApplyTuning(const FTuning& Tuning)
{
    for (const FTunedValue& V : Tuning.Entries)
    {
        V.Class->SetTunedValue(V.Path, V.Value);
    }
}

// Merges the tuning's game-mode calls and properties into the level, before SpawnLevel makes the
// game mode from it. Returns an empty text on success. It is meant to run once for each loaded
// level, since a second run would add the same calls again.
std::string ApplyTuningCalls(const FTuning& Tuning, FLevel& Level)
{
    if (!Tuning.GameMode)
    {
        return {};
    }
    const UClass* Wanted = Tuning.GameMode->Class;
    // The calls and properties were checked on the tuning's class, so they are known to exist on
    // that class and on those derived from it. The test comes before the level is touched, so a
    // refusal leaves it unchanged.
    if (!Level.GameMode.Class->IsChildOf(Wanted))
    {
        return Tuning.GameModeFile + ": gameMode: the calls are for " + AClass(Wanted) + "; the level " +
               Level.File + " plays " + AClass(Level.GameMode.Class) + ", expected one of its kind";
    }
    // The tuning's calls go first and the level's own follow, so the level's calls run on a game
    // mode that the tuning has already set up.
    std::vector<FLevelCall> Calls = Tuning.GameMode->Calls;
    Calls.insert(Calls.end(), Level.GameMode.Calls.begin(), Level.GameMode.Calls.end());
    Level.GameMode.Calls = std::move(Calls);
    // The same order for properties: SpawnLevel sets them one after another, so where both give a
    // plain value for the same property, the level's is set last.
    std::vector<FLevelProperty> Properties = Tuning.GameMode->Properties;
    Properties.insert(Properties.end(), Level.GameMode.Properties.begin(), Level.GameMode.Properties.end());
    Level.GameMode.Properties = std::move(Properties);
    return {};
}

// ClearTunedValues takes no path and so acts on the class, not on one value. A class with several
// entries is simply cleared several times.
void ClearTuning(const FTuning& Tuning)
{
    for (const FTunedValue& V : Tuning.Entries)
    {
        V.Class->ClearTunedValues();
    }
}

// Sets values on actors that already exist, such as in the middle of a fight. It stops at the
// first problem and returns its text; values set before that stay set. An empty text means that
// all were applied.
std::string ApplyInstanceTuning(const FTuning& Tuning, UWorld& World)
{
    for (const FInstanceTunedValue& V : Tuning.Instances)
    {
        AActor* Actor = World.FindActorByName(V.Actor);
        if (!Actor)
        {
            return V.Place + ": no actor named " + Quoted(V.Actor) + " is in the fight";
        }
        // The path was checked on the class given in the file, so an actor of another class may
        // lack the property. A derived class is accepted.
        if (!Actor->GetClass()->IsChildOf(V.Class))
        {
            return V.Place + ": " + Quoted(V.Actor) + " is a " + Actor->GetClass()->GetName() + ", not a " +
                   V.Class->GetName();
        }
        // The path is resolved again, now on the live object, so it can still fail although the
        // file check passed, and the reason is passed on.
        if (const std::string Why = SetPropertyByPath(Actor, V.Path, V.Value, EPropertyWriter::Instance);
            !Why.empty())
        {
            return V.Place + ": " + Why;
        }
    }
    return {};
}

// Makes the game mode and the actors in three steps: plain values on the game mode, then each
// actor with its plain values, then the references. Out.Actors gets one entry for each level
// actor, in the same order, and later code relies on matching indices. A failure throws, and what
// was already spawned stays in the world.
FSpawnedLevel SpawnLevel(const FLevel& Level, UWorld& World)
{
    if (World.HasBegunPlay())
    {
        throw FLevelStartError(Level.File + ": the world has already begun play");
    }
    FSpawnedLevel Out;
    Out.GameMode = World.SetGameMode(Level.GameMode.Class);
    if (!Out.GameMode)
    {
        throw FLevelStartError(PlaceOf(Level, &Level.GameMode) + ": the game mode " +
                               Level.GameMode.Class->GetName() + " could not be made");
    }
    // Properties that refer to actors are passed over here, because no actor of the level has been
    // spawned yet; LinkReferences sets them at the end.
    for (const FLevelProperty& P : Level.GameMode.Properties)
    {
        if (!P.Value.IsActorReference())
        {
            SetOrThrow(Out.GameMode, P.Name, P.Value.Value, PlaceOf(Level, &Level.GameMode));
        }
    }
    for (const FLevelObject& Desc : Level.Actors)
    {
        const std::string Place = PlaceOf(Level, &Desc);
        FActorSpawnParameters Params;
        Params.Name = FName(Desc.Name);
        Params.Scale = Desc.Scale;
        // Placed actors stand where the designer put them, overlapping or not.
        Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
        std::string Failure;
        // Runs inside SpawnActor, so the actor has its values before its spawning is finished. The
        // lambda records the first failure and skips the remaining properties; it holds Desc and
        // Failure by reference, and both outlive the call.
        Params.CustomPreSpawnInitalization = [&Desc, &Failure](AActor* Actor)
        {
            for (const FLevelProperty& P : Desc.Properties)
            {
                if (!P.Value.IsActorReference() && Failure.empty())
                {
                    const std::string Why =
                        Actor->SetPropertyValue(P.Name, P.Value.Value, EPropertyWriter::Instance);
                    Failure = Why.empty() ? "" : P.Name + ": " + Why;
                }
            }
        };
        AActor* Actor = World.SpawnActor(Desc.Class, Desc.Location, Desc.Rotation, Params);
        // Looked at before the null test, so the reason given by a property is reported even when
        // no actor came back.
        if (!Failure.empty())
        {
            throw FLevelStartError(Place + ": " + Failure);
        }
        if (!Actor)
        {
            throw FLevelStartError(Place + ": " + Desc.Class->GetName() + " could not be spawned");
        }
        // Added for unnamed actors as well, which keeps the indices in step with Level.Actors. The
        // map below holds named ones only, since references go by name.
        Out.Actors.push_back(Actor);
        if (!Desc.Name.empty())
        {
            Out.ActorsByName[Desc.Name] = Actor;
        }
    }
    // References last, so that they may point at actors placed later in the file.
    const auto LinkReferences = [&](const FLevelObject& Desc, UObject* Target)
    {
        for (const FLevelProperty& P : Desc.Properties)
        {
            if (P.Value.IsActorReference())
            {
                const std::string Place = PlaceOf(Level, &Desc);
                SetOrThrow(Target, P.Name, Resolve(P.Value, Out, Place), Place);
            }
        }
    };
    // At this point the map is complete, so the game mode and the actors can refer to any named
    // actor, themselves included.
    LinkReferences(Level.GameMode, Out.GameMode);
    for (size_t I = 0; I < Level.Actors.size(); ++I)
    {
        LinkReferences(Level.Actors[I], Out.Actors[I]);
    }
    return Out;
}

// Runs the calls after SpawnLevel has linked the references, so a called function sees objects
// with their properties in place. The game mode's calls come first, then those of the actors in
// file order. Spawned must come from the same level, because descriptions and actors are matched
// by index.
void RunLevelStartCalls(const FLevel& Level, const FSpawnedLevel& Spawned)
{
    RunCalls(Level, Level.GameMode, Spawned.GameMode, Spawned);
    for (size_t I = 0; I < Level.Actors.size() && I < Spawned.Actors.size(); ++I)
    {
        RunCalls(Level, Level.Actors[I], Spawned.Actors[I], Spawned);
    }
}
