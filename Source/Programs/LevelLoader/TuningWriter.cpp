#include "LevelLoader/TuningWriter.h"

#include "Object/PropertyPath.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace
{
using Json = nlohmann::ordered_json;

// A double that holds a float exactly is written with the float's shortest digits (0.3, not
// 0.30000001192092896).
double TidyNumber(double D)
{
    if (!std::isfinite(D) || static_cast<double>(static_cast<float>(D)) != D)
    {
        return D;
    }
    char Buffer[32];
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
        Defaults[V.Class->GetName()][V.Path] = ValueJson(V.Value, EnumOf(V.Class, V.Path));
    }
    Root["defaults"] = std::move(Defaults);
    if (!Tuning.Instances.empty())
    {
        Json Instances = Json::object();
        for (const FInstanceTunedValue& V : Tuning.Instances)
        {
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
    const std::string Temporary = Path + ".writing";
    const auto Failed = [&](const char* What)
    {
        const std::string Reason = std::strerror(errno);
        std::remove(Temporary.c_str());
        return "cannot write " + Path + ": " + What + ": " + Reason;
    };
    const int Fd = ::open(Temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (Fd < 0)
    {
        return "cannot write " + Path + ": " + std::strerror(errno);
    }
    size_t Done = 0;
    while (Done < Text.size())
    {
        const ssize_t N = ::write(Fd, Text.data() + Done, Text.size() - Done);
        if (N < 0 && errno == EINTR)
        {
            continue;
        }
        if (N <= 0)
        {
            ::close(Fd);
            return Failed("write");
        }
        Done += static_cast<size_t>(N);
    }
    if (::fsync(Fd) != 0)
    {
        ::close(Fd);
        return Failed("flush");
    }
    if (::close(Fd) != 0)
    {
        return Failed("close");
    }
    if (std::rename(Temporary.c_str(), Path.c_str()) != 0)
    {
        return Failed("rename");
    }
    return {};
}
