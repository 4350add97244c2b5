/*
 * Turns tuned values into JSON text and hands finished text to the whole-file writer. Both the
 * single-value text and the tuning file go through one visitor, which picks the JSON form from the
 * type the value holds. Integers become names where the property path leads to an enumeration. The
 * ordered JSON type keeps members as they were added, so the file follows the order of the
 * tuning's entries.
 */
#include "LevelLoader/TuningWriter.h"

#include "Object/PropertyPath.h"
#include "Serialization/WholeFile.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
using Json = nlohmann::ordered_json;

// A double that holds a float exactly is written with the float's shortest digits (0.3, not
// 0.30000001192092896).
double TidyNumber(double D)
{
    // A double that no float equals, such as 0.1, keeps its own digits; so do infinities and NaN.
    if (!std::isfinite(D) || static_cast<double>(static_cast<float>(D)) != D)
    {
        return D;
    }
    char Buffer[32];
    // to_chars writes no terminator, so one byte is held back for the one strtod needs.
    const auto Result = std::to_chars(Buffer, Buffer + sizeof(Buffer) - 1, static_cast<float>(D));
    *Result.ptr = '\0';
    return std::strtod(Buffer, nullptr);
}

Json ValueJson(const FValue& V, const FEnum* Enum)
{
    struct FVisitor
    {
        const FEnum* Enum;
        Json operator()(std::monostate) const { return nullptr; }
        Json operator()(bool B) const { return B; }
        Json operator()(int64 I) const
        {
            // The number itself is the index: with three names, 1 gives the second, while 3 or -1
            // stays a number.
            if (Enum && I >= 0 && static_cast<size_t>(I) < Enum->Values.size())
            {
                return Enum->Values[static_cast<size_t>(I)];
            }
            return I;
        }
        Json operator()(double D) const { return TidyNumber(D); }
        Json operator()(const FVector& Vec) const
        {
            return Json::array({TidyNumber(Vec.X), TidyNumber(Vec.Y), TidyNumber(Vec.Z)});
        }
        Json operator()(const FRotator& R) const
        {
            return Json::array({TidyNumber(R.Pitch), TidyNumber(R.Yaw), TidyNumber(R.Roll)});
        }
        Json operator()(const FColor& C) const { return Json::array({C.R, C.G, C.B, C.A}); }
        Json operator()(const std::string& S) const { return S; }
        Json operator()(UObject* O) const { return O ? Json(O->GetName()) : Json(nullptr); }
        Json operator()(UClass* C) const { return C ? Json(C->GetName()) : Json(nullptr); }
    };
    return std::visit(FVisitor{Enum}, V);
}

const FEnum* EnumOf(const UClass* Class, const std::string& Path)
{
    return Class ? ResolvePropertyPath(Class, Path).Enum : nullptr;
}
} // namespace

std::string LevelValueText(const FValue& Value, const FEnum* Enum)
{
    return ValueJson(Value, Enum).dump();
}

std::string TuningFileText(const FTuning& Tuning)
{
    Json Root = Json::object();
    if (!Tuning.Description.empty())
    {
        Root["description"] = Tuning.Description;
    }
    Json Defaults = Json::object();
    for (const FTunedValue& V : Tuning.Entries)
    {
        // Indexing creates a missing class or path; a path given twice for a class keeps its first
        // position but takes the later value.
        Defaults[V.Class->GetName()][V.Path] = ValueJson(V.Value, EnumOf(V.Class, V.Path));
    }
    Root["defaults"] = std::move(Defaults);
    if (!Tuning.Instances.empty())
    {
        Json Instances = Json::object();
        for (const FInstanceTunedValue& V : Tuning.Instances)
        {
            // Adding an actor may move the others in the ordered JSON's storage, so this reference
            // is good for one round only.
            Json& Actor = Instances[V.Actor];
            Actor["class"] = V.Class->GetName();
            Actor["properties"][V.Path] = ValueJson(V.Value, EnumOf(V.Class, V.Path));
        }
        Root["instances"] = std::move(Instances);
    }
    return Root.dump(2) + "\n";
}

std::string WriteFileWhole(const std::string& Path, const std::string& Text)
{
    std::string Error;
    return WriteWholeFile(Path, Text.data(), Text.size(), Error) ? std::string() : Error;
}
