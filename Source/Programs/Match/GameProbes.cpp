#include "Match/GameProbes.h"

#include "AI/AIController.h"

#include "Collision/PrimitiveComponent.h"
#include "GameFramework/AnimInstance.h"
#include "GameFramework/Character.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "GameFramework/SkeletalMeshComponent.h"
#include "World/World.h"

// What only the game knows of its classes (the hitbox its rule uses, its enemy record, its
// animation state) it tells through its observation; the rest is read through the reflection.
#include "Palecrest/Observation/Observation.h"

#include <cmath>
#include <map>

namespace
{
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

std::optional<int32> ToInt32(const std::optional<int64>& V)
{
    return V ? std::optional<int32>(static_cast<int32>(*V)) : std::nullopt;
}

const UPrimitiveComponent* RootPrimitive(const AActor* Actor)
{
    const USceneComponent* Root = Actor->GetRootComponent();
    return Root && Root->IsA<UPrimitiveComponent>() ? static_cast<const UPrimitiveComponent*>(Root) : nullptr;
}

bool IsStaticGeometry(const AActor* Actor)
{
    const UPrimitiveComponent* Prim = RootPrimitive(Actor);
    return Prim && Prim->GetCollisionObjectType() == ECC_WorldStatic;
}

FSnapShape RootShape(const AActor* Actor)
{
    const UPrimitiveComponent* Prim = RootPrimitive(Actor);
    return Prim ? SnapShapeOf(Prim->GetWorldShape()) : FSnapShape{};
}

} // namespace

const FSnapActor* FFrameSnapshot::PlayerActor() const
{
    for (const FSnapActor& A : Actors)
    {
        if (A.Player)
        {
            return &A;
        }
    }
    return nullptr;
}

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

std::string StrikingAttackKind(const AActor* Player)
{
    return AttackKindName(GameObservation::StrikingAttack(Player));
}

UClass* ClassNamed(const char* Name)
{
    UClass* C = FClassRegistry::Find(Name);
    return C && C->GetName() == Name ? C : nullptr;
}

bool IsFloatingText(const AActor* Actor)
{
    static UClass* const Text = ClassNamed("APhysicsText");
    return Text && Actor && Actor->IsA(Text);
}

std::optional<int64> SpawnsLeft(const AActor* Actor)
{
    static UClass* const Spawner = ClassNamed("ASpawner");
    return Spawner && Actor && Actor->IsA(Spawner)
               ? CallIntegerGetter(const_cast<AActor*>(Actor), "GetNumToSpawn")
               : std::nullopt;
}

bool SpawnsDoctors(const AActor* Spawner)
{
    static UClass* const Doctor = ClassNamed("ACharacterDoctor");
    const FValue What = Spawner ? Spawner->GetPropertyValue("WhatToSpawn") : FValue{};
    UClass* const* Class = std::get_if<UClass*>(&What);
    return Doctor && Class && *Class && (*Class)->IsChildOf(Doctor);
}

std::string SpawnRefusalReason(const AActor* Spawner)
{
    // The spawner asks only for actor classes, so the world refuses one of them only for being
    // abstract or for a blocked spot.
    const FValue What = Spawner ? Spawner->GetPropertyValue("WhatToSpawn") : FValue{};
    UClass* const* Class = std::get_if<UClass*>(&What);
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

FSnapLevel Level(UWorld& World)
{
    FSnapLevel L;
    if (const auto Difficulty = GameObservation::LevelDifficulty(World))
    {
        L.Difficulty = Difficulty->Level;
        L.NumAggressive = static_cast<int32>(Difficulty->NumAggressive);
        L.NumAttacking = static_cast<int32>(Difficulty->NumAttacking);
    }
    for (const AActor* Actor : World.GetActors())
    {
        if (IsStaticGeometry(Actor))
        {
            L.Geometry.push_back({Actor->GetName(), RootShape(Actor)});
        }
        else if (GameObservation::IsSpawnLocation(Actor))
        {
            L.Spawns.push_back({Actor->GetName(), Actor->GetActorLocation(), RootShape(Actor)});
        }
    }
    return L;
}

// The points an AI pawn's move still walks through, when it has one under way.
std::vector<FVector> PathOf(const AActor& Actor)
{
    std::vector<FVector> Points;
    const auto* Pawn = Cast<APawn>(&Actor);
    if (const auto* AI = Pawn ? Cast<AAIController>(Pawn->GetController()) : nullptr)
    {
        AI->GetPathPoints(Points);
    }
    return Points;
}

namespace
{
// What any actor shows: its class and name, where it is, its health, its animation flags, how
// fast it moves and its shape.
FSnapActor ActorOf(const AActor& Actor, bool bPaths)
{
    FSnapActor A;
    A.Class = Actor.GetClass()->GetName();
    A.Name = Actor.GetName();
    A.Location = Actor.GetActorLocation();
    A.Yaw = FRotator::NormalizeAxis(Actor.GetActorRotation().Yaw);
    A.Health = Health(&Actor);
    if (A.Health)
    {
        A.MaxHealth = MaxHealth(&Actor);
    }
    if (AnimInstance(&Actor))
    {
        A.Flags = RaisedAnimFlags(&Actor);
    }
    if (Actor.IsA<ACharacter>())
    {
        if (const UCharacterMovementComponent* Move =
                static_cast<const ACharacter&>(Actor).GetCharacterMovement())
        {
            A.Speed = std::hypot(Move->Velocity.X, Move->Velocity.Y);
        }
    }
    A.Shape = RootShape(&Actor);
    if (bPaths)
    {
        A.Path = PathOf(Actor);
    }
    return A;
}

// What the game tells of the actor: the player's state, a doctor's, a text's or a pickup's.
void AddGameState(UWorld& World, const AActor& Actor, const AActor* Player, FSnapActor& A,
                  FSnapCounts& Counts)
{
    if (&Actor == Player)
    {
        A.Player = GameObservation::Player(Actor);
    }
    else if ((A.Doctor = GameObservation::Doctor(World, Actor)))
    {
        if (A.Doctor->State != EDoctorState::Dead)
        {
            ++Counts.DoctorsAlive;
            ++(A.Doctor->bAggressive ? Counts.DoctorsAggressive : Counts.DoctorsWaiting);
        }
    }
    else if (!(A.Text = GameObservation::Text(Actor)))
    {
        A.Pickup = GameObservation::Pickup(Actor);
    }
}

// The waiting slots around the player, each with the index of the actor holding it.
void AddPassiveSlots(UWorld& World, const std::map<const AActor*, int32>& IndexOf, FFrameSnapshot& F)
{
    for (const GameObservation::FPassiveSlot& Slot : GameObservation::PassiveSlots(World))
    {
        const auto It = IndexOf.find(Slot.Holder);
        const int32 Holder = It == IndexOf.end() ? -1 : It->second;
        if (Holder >= 0 && F.Actors[Holder].Doctor)
        {
            F.Actors[Holder].Doctor->PassiveSlot = static_cast<int32>(F.PassiveSlots.size());
        }
        F.PassiveSlots.push_back(Slot.Location);
        F.SlotHolders.push_back(Holder);
    }
}

} // namespace

FFrameSnapshot Frame(UWorld& World, bool bPaths)
{
    FFrameSnapshot F;
    F.Frame = World.GetFrameNumber();
    F.Time = World.GetTimeSeconds();
    const AActor* Player = GameObservation::PlayerCharacter(World);
    std::map<const AActor*, int32> IndexOf;
    for (const AActor* Actor : World.GetActors())
    {
        if (!Actor->GetRootComponent() || IsStaticGeometry(Actor))
        {
            continue;
        }
        FSnapActor A = ActorOf(*Actor, bPaths);
        AddGameState(World, *Actor, Player, A, F.Counts);
        IndexOf[Actor] = static_cast<int32>(F.Actors.size());
        F.Actors.push_back(std::move(A));
    }
    AddPassiveSlots(World, IndexOf, F);
    F.Camera = GameObservation::Camera(World);
    for (const FEffectRecord& E : World.EffectsLog)
    {
        F.Effects.push_back({E.Kind == FEffectRecord::EKind::Sound, E.Asset, E.Location, E.AttachedTo});
    }
    return F;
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
            static const char* Kinds[] = {"property", "function", "event"};
            Missing.push_back(std::string(N.Class) + "." + N.Name + " (" + Kinds[static_cast<int>(N.Kind)] +
                              ")" + (C ? "" : ": no such class"));
        }
    }
    return Missing;
}
} // namespace GameProbes
