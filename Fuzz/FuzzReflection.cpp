// Script calls and property writes on every object of a running Arena (its actors and their
// components, of every gameplay class), through the reflection as scripts and designers reach
// them, with hostile values (NaN, infinities, limits, wrong kinds), interleaved with frames.
#include "FuzzArena.h"

#include "Object/Reflection.h"
#include "World/Actor.h"
#include "World/ActorComponent.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using Fuzz::FBytes;

double HostileNumber(FBytes& In)
{
    static const double Pool[] = {
        std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(),
        0.0,
        -0.0,
        -1.0,
        1.0,
        1e30,
        -1e30,
        static_cast<double>(std::numeric_limits<float>::max()),
        -static_cast<double>(std::numeric_limits<float>::max()),
        static_cast<double>(std::numeric_limits<float>::denorm_min()),
        1e300,
        static_cast<double>(std::numeric_limits<int32>::max()),
        static_cast<double>(std::numeric_limits<int64>::min()),
    };
    const uint8_t Pick = In.Byte();
    return Pick < 2 * std::size(Pool) ? Pool[Pick % std::size(Pool)] : static_cast<double>(In.AnyFloat());
}

int64 HostileInteger(FBytes& In)
{
    static const int64 Pool[] = {
        0,
        -1,
        1,
        2,
        3,
        255,
        256,
        -256,
        100000,
        std::numeric_limits<int32>::min(),
        std::numeric_limits<int32>::max(),
        std::numeric_limits<int64>::min(),
        std::numeric_limits<int64>::max(),
        static_cast<int64>(std::numeric_limits<uint32>::max()),
    };
    const uint8_t Pick = In.Byte();
    return Pick < 2 * std::size(Pool) ? Pool[Pick % std::size(Pool)] : static_cast<int32>(In.Word());
}

class FTargets
{
public:
    explicit FTargets(UWorld& World) : World(World) {}

    // The live objects scripts could reach now: actors and their components, in spawn order.
    std::vector<UObject*> Objects() const
    {
        std::vector<UObject*> Out;
        for (AActor* Actor : World.GetActors())
        {
            Out.push_back(Actor);
            for (UActorComponent* C : Actor->GetComponents())
            {
                Out.push_back(C);
            }
        }
        return Out;
    }

    FValue Value(FBytes& In, const std::string& TypeName, const std::vector<UObject*>& Objects)
    {
        // Now and then a value of the wrong kind: the reflection must refuse it, not misread it.
        const uint8_t Kind = In.Byte();
        const std::string Type = Kind < 224 ? TypeName : std::string(KindNames[Kind % std::size(KindNames)]);
        if (Type == "bool")
        {
            return (In.Byte() & 1) != 0;
        }
        if (Type == "float")
        {
            return HostileNumber(In);
        }
        if (Type == "FVector")
        {
            return FVector(static_cast<float>(HostileNumber(In)), static_cast<float>(In.AnyFloat()),
                           static_cast<float>(In.AnyFloat()));
        }
        if (Type == "FRotator")
        {
            return FRotator(In.AnyFloat(), In.AnyFloat(), In.AnyFloat());
        }
        if (Type == "FColor")
        {
            return FColor(In.Byte(), In.Byte(), In.Byte(), In.Byte());
        }
        if (Type == "FString" || Type == "FName")
        {
            return std::string(In.Byte() % 8 == 0 ? 4096 : In.Byte() % 16,
                               static_cast<char>('A' + In.Byte() % 26));
        }
        if (Type == "UClass*" || Type.rfind("TSubclassOf<", 0) == 0)
        {
            const std::vector<UClass*> Classes = FClassRegistry::All();
            const uint16_t Pick = In.Short();
            return Pick % 8 == 0 || Classes.empty() ? static_cast<UClass*>(nullptr)
                                                    : Classes[Pick % Classes.size()];
        }
        if (!Type.empty() && Type.back() == '*')
        {
            const uint16_t Pick = In.Short();
            return Pick % 8 == 0 || Objects.empty() ? static_cast<UObject*>(nullptr)
                                                    : Objects[Pick % Objects.size()];
        }
        // Integers and enumerations (by number or by a name of any enumeration).
        if (FClassRegistry::FindEnum(Type) && (In.Byte() & 1))
        {
            const FEnum* E = FClassRegistry::FindEnum(Type);
            return E->Values.empty() ? std::string() : E->Values[In.Byte() % E->Values.size()];
        }
        return HostileInteger(In);
    }

private:
    static constexpr const char* KindNames[] = {"bool",    "float",   "FVector", "FRotator", "FColor",
                                                "FString", "UClass*", "AActor*", "int32"};
    UWorld& World;
};

void CallFunction(FBytes& In, FTargets& Targets, UObject* Target, const std::vector<UObject*>& Objects)
{
    std::vector<const FFunction*> Callable;
    for (const UClass* C = Target->GetClass(); C; C = C->GetSuperClass())
    {
        for (const FFunction& F : C->Functions)
        {
            if (F.Has(FUNC_ScriptCallable) && F.Invoke)
            {
                Callable.push_back(&F);
            }
        }
    }
    if (Callable.empty())
    {
        return;
    }
    const FFunction& F = *Callable[In.Byte() % Callable.size()];
    std::vector<FValue> Args;
    for (const FParamInfo& P : F.Params)
    {
        Args.push_back(Targets.Value(In, P.TypeName, Objects));
    }
    // Now and then one argument too few or too many.
    const uint8_t Count = In.Byte();
    if (Count == 255 && !Args.empty())
    {
        Args.pop_back();
    }
    else if (Count == 254)
    {
        Args.push_back(HostileInteger(In));
    }
    F.Invoke(Target, Args);
}

void WriteProperty(FBytes& In, FTargets& Targets, UObject* Target, const std::vector<UObject*>& Objects)
{
    const std::vector<const FProperty*> Properties = Target->GetClass()->AllProperties();
    if (Properties.empty())
    {
        return;
    }
    const FProperty& P = *Properties[In.Byte() % Properties.size()];
    // As a script at run time would, or as a designer on a placed instance.
    const EPropertyWriter Writer = (In.Byte() & 1) ? EPropertyWriter::Script : EPropertyWriter::Instance;
    Target->SetPropertyValue(P.Name, Targets.Value(In, P.TypeName, Objects), Writer);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    FBytes In(Data, Size);
    Fuzz::FArenaWorld Arena = Fuzz::StartArena("ASelvaneControllerAutoRandom");
    FTargets Targets(*Arena.World);
    // At most 600 frames, so that one input stays quick.
    int FramesLeft = 600;
    for (int Step = 0; Step < 2000 && FramesLeft > 0 && !In.Empty(); ++Step)
    {
        const uint8_t Op = In.Byte();
        if (Op < 192)
        {
            // Objects are gathered afresh: the last step may have destroyed or spawned some.
            const std::vector<UObject*> Objects = Targets.Objects();
            UObject* Target = Objects[In.Short() % Objects.size()];
            (Op & 1) ? CallFunction(In, Targets, Target, Objects)
                     : WriteProperty(In, Targets, Target, Objects);
        }
        else
        {
            const int Frames = 1 + (Op & 0x1F);
            for (int I = 0; I < Frames && FramesLeft > 0; ++I, --FramesLeft)
            {
                Arena.World->Tick(1.f / 60.f);
            }
        }
    }
    return 0;
}
