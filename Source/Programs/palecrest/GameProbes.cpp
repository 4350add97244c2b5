/*
 * Answers questions about live actors and the game mode, mostly by looking up properties,
 * functions and classes by name through the reflection. Health and energy go from the actor to a
 * component and then to a getter or property; the attack probes go from the character's mesh to
 * its animation instance and read bool flags. A lookup that finds nothing gives an empty optional,
 * null or false instead of an error, so a renamed member goes unnoticed by the probes themselves.
 * MissingNames makes such a rename visible by checking a table of names against the class
 * registry.
 */
#include "palecrest/GameProbes.h"

#include "GameFramework/AnimInstance.h"
#include "GameFramework/Character.h"
#include "GameFramework/GameMode.h"
#include "GameFramework/SkeletalMeshComponent.h"
#include "World/World.h"

#include <cctype>

// The enemy record is a plain member of the game's game mode, not reflected: read it natively.
#include "Palecrest/Combat/CharacterDoctor.h"
#include "Palecrest/Framework/PalecrestGameMode.h"

namespace
{
// Looks the property up on the class before reading it, so an actor without that component gives
// null, as does a null actor. A property that holds something other than an object, or an object
// IsValid rejects, gives null too; callers need only one test.
UObject* SubobjectProperty(const AActor* Actor, const char* Property)
{
    if (!Actor || !Actor->GetClass()->FindProperty(Property))
    {
        return nullptr;
    }
    const FValue V = Actor->GetPropertyValue(Property);
    const auto* Obj = std::get_if<UObject*>(&V);
    return Obj && IsValid(*Obj) ? *Obj : nullptr;
}

// Calls the function only if it exists, can be invoked and takes no parameters, since it is passed
// an empty argument list. A failed call or a result that is not an int64 gives empty, so a caller
// can tell "no answer" from 0.
std::optional<int64> CallIntegerGetter(UObject* Obj, const char* Function)
{
    const FFunction* F = Obj ? Obj->GetClass()->FindFunction(Function) : nullptr;
    if (!F || !F->Invoke || !F->Params.empty())
    {
        return std::nullopt;
    }
    const FInvokeResult R = F->Invoke(Obj, {});
    const auto* I = std::get_if<int64>(&R.Result);
    return R.bOk && I ? std::optional<int64>(*I) : std::nullopt;
}

// The reflection hands floating-point values over as double, so the variant is tested for double
// and then narrowed. An integer property would give empty, not a converted number.
std::optional<float> FloatProperty(const UObject* Obj, const char* Property)
{
    if (!Obj || !Obj->GetClass()->FindProperty(Property))
    {
        return std::nullopt;
    }
    const FValue V = Obj->GetPropertyValue(Property);
    const auto* D = std::get_if<double>(&V);
    return D ? std::optional<float>(static_cast<float>(*D)) : std::nullopt;
}

// Keeps empty as empty, so an actor without a health component is not reported as having 0 health.
std::optional<int32> ToInt32(const std::optional<int64>& V)
{
    return V ? std::optional<int32>(static_cast<int32>(*V)) : std::nullopt;
}
} // namespace

namespace GameProbes
{
std::optional<int32> Health(const AActor* Actor)
{
    return ToInt32(CallIntegerGetter(SubobjectProperty(Actor, "HealthComponent"), "GetHealth"));
}

std::optional<int32> MaxHealth(const AActor* Actor)
{
    return ToInt32(CallIntegerGetter(SubobjectProperty(Actor, "HealthComponent"), "GetMaxHealthAllowed"));
}

std::optional<float> Energy(const AActor* Actor)
{
    return FloatProperty(SubobjectProperty(Actor, "EnergyComponent"), "CurrentEnergy");
}

std::optional<float> MaxEnergy(const AActor* Actor)
{
    return FloatProperty(SubobjectProperty(Actor, "EnergyComponent"), "MaxEnergy");
}

UObject* AnimInstance(const AActor* Actor)
{
    const ACharacter* Character = dynamic_cast<const ACharacter*>(Actor);
    const USkeletalMeshComponent* Mesh = Character ? Character->GetMesh() : nullptr;
    return Mesh ? Mesh->GetAnimInstance() : nullptr;
}

// False means either that the flag is down or that it could not be read: no character, no mesh, no
// animation instance, no such property, or one that is not a bool.
bool AnimFlag(const AActor* Actor, const char* Flag)
{
    const UObject* Anim = AnimInstance(Actor);
    if (!Anim || !Anim->GetClass()->FindProperty(Flag))
    {
        return false;
    }
    const FValue V = Anim->GetPropertyValue(Flag);
    const bool* B = std::get_if<bool>(&V);
    return B && *B;
}

std::vector<std::string> RaisedAnimFlags(const AActor* Actor)
{
    std::vector<std::string> Out;
    const UObject* Anim = AnimInstance(Actor);
    if (!Anim)
    {
        return Out;
    }
    for (const FProperty* P : Anim->GetClass()->AllProperties())
    {
        if (P->Type == EPropertyType::Bool && P->Get)
        {
            const FValue V = P->Get(Anim);
            if (const bool* B = std::get_if<bool>(&V); B && *B)
            {
                Out.push_back(P->Name);
            }
        }
    }
    return Out;
}

// The order of the tests decides when several flags are up: a special beats a ground attack, which
// beats an air attack. A ground attack with neither the light nor the heavy flag falls through to
// the air test, and ends as "other" if that fails too.
std::string StrikingAttackKind(const AActor* Player)
{
    // The same precedence the player's hit scan uses to choose its values.
    if (AnimFlag(Player, "bIsDoingSpecial") && AnimFlag(Player, "bIsDoingSpecialOffensive"))
    {
        return "special offensive";
    }
    if (AnimFlag(Player, "bIsGroundAttacking"))
    {
        if (AnimFlag(Player, "bLightGroundAttacking"))
        {
            return "light ground";
        }
        if (AnimFlag(Player, "bHeavyGroundAttacking"))
        {
            return "heavy ground";
        }
    }
    if (AnimFlag(Player, "bIsAirAttacking"))
    {
        return AnimFlag(Player, "bLightAirAttacking") ? "light air" : "air slam";
    }
    return "other";
}

// The name comparison accepts only an exact match, so a class that Find returns under a different
// name counts as not found.
UClass* ClassNamed(const char* Name)
{
    UClass* C = FClassRegistry::Find(Name);
    return C && C->GetName() == Name ? C : nullptr;
}

bool IsDoctor(const AActor* Actor)
{
    return Actor && Actor->IsA<ACharacterDoctor>();
}

bool IsFloatingText(const AActor* Actor)
{
    // Looked up once, on the first call, and kept even when null. The class must be registered
    // before then, or the answer stays false for the rest of the run.
    static UClass* const Text = ClassNamed("APhysicsText");
    return Text && Actor && Actor->IsA(Text);
}

std::optional<int64> SpawnsLeft(const AActor* Actor)
{
    static UClass* const Spawner = ClassNamed("ASpawner");
    // Empty means the actor is no spawner or the getter gave no integer; a spawner that has
    // finished gives 0. The const_cast is there because the reflected call takes a non-const
    // object.
    return Spawner && Actor && Actor->IsA(Spawner)
               ? CallIntegerGetter(const_cast<AActor*>(Actor), "GetNumToSpawn")
               : std::nullopt;
}

std::string SpawnRefusalReason(const AActor* Spawner)
{
    // The spawner asks only for actor classes, so the world refuses one of them only for being
    // abstract or for a blocked spot.
    const FValue What = Spawner ? Spawner->GetPropertyValue("WhatToSpawn") : FValue{};
    UClass* const* Class = std::get_if<UClass*>(&What);
    // Only a class that cannot be created is named as the reason. A null spawner, or one with no
    // class set, falls through to "gate blocked".
    if (Class && *Class && !(*Class)->GetNativeClass()->CanCreate())
    {
        return "class " + (*Class)->GetName() + " cannot be made";
    }
    return "gate blocked";
}

bool IsPickup(const AActor* Actor)
{
    static UClass* const Pickup = ClassNamed("APickup");
    return Pickup && Actor && Actor->IsA(Pickup);
}

bool IsLightPickup(const AActor* Actor)
{
    static UClass* const Light = ClassNamed("ALightPickup");
    return Light && Actor && Actor->IsA(Light);
}

std::optional<FDifficultyInEffect> DifficultyInEffect(UWorld& World)
{
    const auto* GameMode = dynamic_cast<const APalecrestGameMode*>(World.GetAuthGameMode());
    if (!GameMode)
    {
        return std::nullopt;
    }
    const int64 Setting = static_cast<int64>(GameMode->GetDifficultyLevel());
    const FEnum* Names = TEnumInfo<DifficultySettings>::Get();
    std::string Level = Names ? Names->NameOf(Setting) : std::to_string(Setting);
    // DS_HARD reads as "hard", as the command line names it.
    if (Level.rfind("DS_", 0) == 0)
    {
        Level = Level.substr(3);
        for (char& C : Level)
        {
            // std::tolower is undefined for negative values, which a plain char may hold, hence
            // the cast to unsigned char.
            C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
        }
    }
    return FDifficultyInEffect{Level, GameMode->CommonKnowledge.GetNumAggressive(),
                               GameMode->CommonKnowledge.GetNumAttacking()};
}

// Counts within the list it is given, not the whole world: null entries and actors that are not
// pawns add nothing, and an actor listed twice counts twice. Empty means another kind of game
// mode, while 0 means no listed doctor is aggressive.
std::optional<int> AggressiveDoctors(UWorld& World, const std::vector<AActor*>& LiveDoctors)
{
    const auto* GameMode = dynamic_cast<const APalecrestGameMode*>(World.GetAuthGameMode());
    if (!GameMode)
    {
        return std::nullopt;
    }
    int Count = 0;
    for (const AActor* Doctor : LiveDoctors)
    {
        const auto* Pawn = dynamic_cast<const APawn*>(Doctor);
        Count += Pawn && GameMode->CommonKnowledge.IsAggressive(Pawn) ? 1 : 0;
    }
    return Count;
}

std::vector<std::string> MissingNames()
{
    enum class EKind
    {
        Property,
        Function,
        Event
    };
    struct FNamed
    {
        const char* Class;
        EKind Kind;
        const char* Name;
    };
    // A row names the class to search, the kind of member and its name. Add a row when a probe
    // starts to rely on a new name, or a later rename will just read as false or empty.
    static const FNamed Used[] = {
        {"ACharacterBase", EKind::Property, "HealthComponent"},
        {"ACharacterBase", EKind::Property, "EnergyComponent"},
        {"UHealthComponent", EKind::Function, "GetHealth"},
        {"UHealthComponent", EKind::Function, "GetMaxHealthAllowed"},
        {"UEnergyComponent", EKind::Property, "CurrentEnergy"},
        {"UEnergyComponent", EKind::Property, "MaxEnergy"},
        {"USelvaneAnimInstance", EKind::Property, "bIsJumping"},
        {"USelvaneAnimInstance", EKind::Property, "bIsDoubleJumping"},
        {"USelvaneAnimInstance", EKind::Property, "bIsDoingSpecial"},
        {"USelvaneAnimInstance", EKind::Property, "bIsDoingSpecialOffensive"},
        {"USelvaneAnimInstance", EKind::Property, "bIsGroundAttacking"},
        {"USelvaneAnimInstance", EKind::Property, "bLightGroundAttacking"},
        {"USelvaneAnimInstance", EKind::Property, "bHeavyGroundAttacking"},
        {"USelvaneAnimInstance", EKind::Property, "bIsAirAttacking"},
        {"USelvaneAnimInstance", EKind::Property, "bLightAirAttacking"},
        {"APalecrestGameMode", EKind::Function, "SetDifficultyLevel"},
        {"AActor", EKind::Event, "ReceiveAnyDamage"},
        {"ACharacterBase", EKind::Event, "DeathNotify"},
        {"APickup", EKind::Event, "OnPickedUp"},
        {"ACharacterSelvane", EKind::Event, "BeginDashNotify"},
        {"ACharacterSelvane", EKind::Event, "SpecialHealSuccessNotify"},
        {"ACharacterSelvane", EKind::Event, "SpecialOffensiveSuccessNotify"},
        {"ACharacterSelvane", EKind::Event, "SpecialFailedNotify"},
    };
    std::vector<std::string> Missing;
    for (const FNamed& N : Used)
    {
        const UClass* C = ClassNamed(N.Class);
        const bool bFound = C && (N.Kind == EKind::Property   ? C->FindProperty(N.Name) != nullptr
                                  : N.Kind == EKind::Function ? C->FindFunction(N.Name) != nullptr
                                                              : C->FindEvent(N.Name) != nullptr);
        if (!bFound)
        {
            // Indexed by the value of EKind, so the texts must keep the enum's order. A missing
            // class is reported once per row, as in "UEnergyComponent.MaxEnergy (property): no
            // such class".
            static const char* Kinds[] = {"property", "function", "event"};
            Missing.push_back(std::string(N.Class) + "." + N.Name + " (" + Kinds[static_cast<int>(N.Kind)] + ")" +
                              (C ? "" : ": no such class"));
        }
    }
    return Missing;
}
} // namespace GameProbes
