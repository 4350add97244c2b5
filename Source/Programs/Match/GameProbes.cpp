#include "Match/GameProbes.h"

#include "AI/AIController.h"

#include "Collision/PrimitiveComponent.h"
#include "GameFramework/AnimInstance.h"
#include "GameFramework/Camera.h"
#include "GameFramework/Character.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "GameFramework/Controller.h"
#include "GameFramework/GameMode.h"
#include "GameFramework/SkeletalMeshComponent.h"
#include "World/World.h"

#include <cctype>
#include <cmath>

// What the picture needs of the game's state is asked of the game's own classes: the hitbox its
// rule uses, its enemy record (a plain member of the game mode, not reflected), its animation flags.
#include "Palecrest/Combat/BaseEnemyAnimInstance.h"
#include "Palecrest/Combat/CharacterDoctor.h"
#include "Palecrest/Combat/SelvaneAnimInstance.h"
#include "Palecrest/Framework/PalecrestGameMode.h"
#include "Palecrest/Observation/DifficultyNames.h"
#include "Palecrest/Player/CharacterSelvane.h"
#include "Palecrest/World/PhysicsText.h"
#include "Palecrest/World/Pickup.h"
#include "Palecrest/World/SpawnLocation.h"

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

FSnapShape ShapeOf(const FWorldShape& W)
{
    FSnapShape S;
    switch (W.Kind)
    {
    case FWorldShape::EKind::Box:
        S.Kind = FSnapShape::EKind::Box;
        break;
    case FWorldShape::EKind::Sphere:
        S.Kind = FSnapShape::EKind::Sphere;
        break;
    case FWorldShape::EKind::Capsule:
        S.Kind = FSnapShape::EKind::Capsule;
        break;
    default:
        return S;
    }
    S.Center = W.Center;
    S.Yaw = W.Rotation.Yaw;
    S.Extent = W.BoxExtent;
    S.Radius = W.Radius;
    S.HalfHeight = W.HalfHeight;
    return S;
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
    return Prim ? ShapeOf(Prim->GetWorldShape()) : FSnapShape{};
}

const APalecrestGameMode* GameModeOf(UWorld& World)
{
    const AGameModeBase* Mode = World.GetAuthGameMode();
    return Mode && Mode->IsA<APalecrestGameMode>() ? static_cast<const APalecrestGameMode*>(Mode) : nullptr;
}

const ACharacterSelvane* PlayerCharacter(UWorld& World)
{
    const APlayerController* PC = World.GetFirstPlayerController();
    const APawn* Pawn = PC ? PC->GetPawn() : nullptr;
    return Pawn && Pawn->IsA<ACharacterSelvane>() ? static_cast<const ACharacterSelvane*>(Pawn) : nullptr;
}

// Why the specials cannot start now, in the order the game checks; empty when they can.
std::string SpecialsLockedReason(const ACharacterSelvane& Player, const USelvaneAnimInstance* Anim)
{
    if (!Player.IsAlive())
    {
        return "dead";
    }
    if (!Anim)
    {
        return "no animation";
    }
    if (Anim->bIsDashing)
    {
        return "dashing";
    }
    if (Anim->bIsDoingSpecial)
    {
        return "in a special";
    }
    if (!Player.bCanUseSpecialAbilities)
    {
        return Player.GetWorld() && Player.GetWorld()->GetTimeSeconds() < 3.0 ? "starting up" : "recovering";
    }
    return {};
}

FSnapPlayer ProbePlayer(const ACharacterSelvane& Player)
{
    FSnapPlayer P;
    const USelvaneAnimInstance* Anim = Player.GetSelvaneAnimInstance();
    P.Energy = GameProbes::Energy(&Player).value_or(0.f);
    P.MaxEnergy = GameProbes::MaxEnergy(&Player).value_or(0.f);
    P.bLightForm = Anim && (Anim->bIsDashing || Anim->bHeavyAirSlamming);
    P.LightGroundCombo = Player.GetCurrentLightGroundAttackCombo();
    P.LightAirCombo = Player.GetCurrentLightAirAttackCombo();
    P.HeavyGroundCombo = Player.GetCurrentHeavyGroundAttackCombo();
    P.SpecialsLocked = SpecialsLockedReason(Player, Anim);
    P.HealCost = Player.SpecialAbilityStats.HealEnergyCost;
    P.OffensiveCost = Player.SpecialAbilityStats.OffensiveEnergyCost;
    if (const AController* C = Player.GetController())
    {
        P.ControlYaw = FRotator::NormalizeAxis(C->GetControlRotation().Yaw);
    }
    if (Player.bIsHitboxScanActive)
    {
        if (const UBoxComponent* Box = Player.GetHitboxInUse())
        {
            P.Hitbox = ShapeOf(Box->GetWorldShape());
            P.HitboxKind = GameProbes::StrikingAttack(&Player);
        }
    }
    return P;
}

EDoctorState DoctorState(const ACharacterDoctor& Doctor, bool bAggressive)
{
    const UBaseEnemyAnimInstance* Anim = Doctor.GetEnemyAnimInstance();
    const UCharacterMovementComponent* Move = Doctor.GetCharacterMovement();
    if (!Doctor.IsAlive())
    {
        return EDoctorState::Dead;
    }
    if (Doctor.bIsHitboxScanActive)
    {
        return EDoctorState::Striking;
    }
    if (Anim && Anim->bIsWindingUpAttack)
    {
        return EDoctorState::WindingUp;
    }
    if (Anim && Anim->bIsAirStunned)
    {
        return EDoctorState::AirFrozen;
    }
    if (Anim && Anim->bIsHitStunned)
    {
        return EDoctorState::HitStunned;
    }
    if (Move && Move->IsFalling())
    {
        return EDoctorState::KnockedUp;
    }
    return bAggressive ? EDoctorState::Aggressive : EDoctorState::Passive;
}

FSnapCamera ProbeCamera(const ACharacterSelvane& Player)
{
    FSnapCamera Camera;
    if (const ACameraActor* Level = Player.CurrentActiveCamera.Get())
    {
        Camera.bLevelCamera = true;
        Camera.Location = Level->GetActorLocation();
        Camera.Rotation = Level->GetActorRotation();
        if (const UCameraComponent* C = Level->GetCameraComponent())
        {
            Camera.FieldOfView = C->FieldOfView;
        }
    }
    else if (const UCameraComponent* Follow = Player.AttachedCamera)
    {
        const FTransform T = Follow->GetComponentTransform();
        Camera.Location = T.GetLocation();
        Camera.Rotation = T.GetRotation();
        Camera.FieldOfView = Follow->FieldOfView;
    }
    return Camera;
}
} // namespace

const char* AttackKindName(EAttackKind Kind)
{
    switch (Kind)
    {
    case EAttackKind::LightGround:
        return "light ground";
    case EAttackKind::LightAir:
        return "light air";
    case EAttackKind::HeavyGround:
        return "heavy ground";
    case EAttackKind::AirSlam:
        return "air slam";
    case EAttackKind::SpecialOffensive:
        return "special offensive";
    default:
        return "other";
    }
}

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

EAttackKind StrikingAttack(const AActor* Player)
{
    if (!Player || !Player->IsA<ACharacterSelvane>())
    {
        return EAttackKind::Other;
    }
    const auto* Selvane = static_cast<const ACharacterSelvane*>(Player);
    const UBoxComponent* Box = Selvane->GetHitboxInUse();
    if (!Box)
    {
        return EAttackKind::Other;
    }
    // The hitboxes in their creation order: three steps of each combo, the slam, the offensive.
    static constexpr EAttackKind KindOfBox[ACharacterSelvane::NumHitboxes] = {
        EAttackKind::LightGround, EAttackKind::LightGround,     EAttackKind::LightGround,
        EAttackKind::LightAir,    EAttackKind::LightAir,        EAttackKind::LightAir,
        EAttackKind::HeavyGround, EAttackKind::HeavyGround,     EAttackKind::HeavyGround,
        EAttackKind::AirSlam,     EAttackKind::SpecialOffensive};
    const std::vector<UBoxComponent*> All = Selvane->GetAllHitboxes();
    for (size_t I = 0; I < All.size() && I < std::size(KindOfBox); ++I)
    {
        if (All[I] == Box)
        {
            return KindOfBox[I];
        }
    }
    return EAttackKind::Other;
}

std::string StrikingAttackKind(const AActor* Player)
{
    return AttackKindName(StrikingAttack(Player));
}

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

std::optional<FDifficultyInEffect> DifficultyInEffect(UWorld& World)
{
    const auto* GameMode = dynamic_cast<const APalecrestGameMode*>(World.GetAuthGameMode());
    if (!GameMode)
    {
        return std::nullopt;
    }
    const DifficultySettings Setting = GameMode->GetDifficultyLevel();
    if (const char* Option = DifficultyOptionName(Setting))
    {
        return FDifficultyInEffect{Option, GameMode->CommonKnowledge.GetNumAggressive(),
                                   GameMode->CommonKnowledge.GetNumAttacking()};
    }
    // A value beyond the levels reads by its own name, DS_MAX as "max".
    const FEnum* Names = TEnumInfo<DifficultySettings>::Get();
    std::string Level =
        Names ? Names->NameOf(static_cast<int64>(Setting)) : std::to_string(static_cast<int64>(Setting));
    if (Level.rfind("DS_", 0) == 0)
    {
        Level = Level.substr(3);
        for (char& C : Level)
        {
            C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
        }
    }
    return FDifficultyInEffect{Level, GameMode->CommonKnowledge.GetNumAggressive(),
                               GameMode->CommonKnowledge.GetNumAttacking()};
}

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

FSnapLevel Level(UWorld& World)
{
    FSnapLevel L;
    if (const APalecrestGameMode* Mode = GameModeOf(World))
    {
        const char* Option = DifficultyOptionName(Mode->GetDifficultyLevel());
        L.Difficulty = Option ? Option : "default";
        L.NumAggressive = static_cast<int32>(Mode->CommonKnowledge.GetNumAggressive());
        L.NumAttacking = Mode->CommonKnowledge.GetNumAttacking();
    }
    for (const AActor* Actor : World.GetActors())
    {
        if (IsStaticGeometry(Actor))
        {
            L.Geometry.push_back({Actor->GetName(), RootShape(Actor)});
        }
        else if (Actor->IsA<ASpawnLocation>())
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

FFrameSnapshot Frame(UWorld& World, bool bPaths)
{
    FFrameSnapshot F;
    F.Frame = World.GetFrameNumber();
    F.Time = World.GetTimeSeconds();
    const APalecrestGameMode* Mode = GameModeOf(World);
    const ACharacterSelvane* Player = PlayerCharacter(World);
    std::map<const AActor*, int32> IndexOf;
    for (const AActor* Actor : World.GetActors())
    {
        if (!Actor->GetRootComponent() || IsStaticGeometry(Actor))
        {
            continue;
        }
        FSnapActor A;
        A.Class = Actor->GetClass()->GetName();
        A.Name = Actor->GetName();
        A.Location = Actor->GetActorLocation();
        A.Yaw = FRotator::NormalizeAxis(Actor->GetActorRotation().Yaw);
        A.Health = Health(Actor);
        if (A.Health)
        {
            A.MaxHealth = MaxHealth(Actor);
        }
        if (AnimInstance(Actor))
        {
            A.Flags = RaisedAnimFlags(Actor);
        }
        if (Actor->IsA<ACharacter>())
        {
            if (const UCharacterMovementComponent* Move =
                    static_cast<const ACharacter*>(Actor)->GetCharacterMovement())
            {
                A.Speed = std::hypot(Move->Velocity.X, Move->Velocity.Y);
            }
        }
        A.Shape = RootShape(Actor);
        if (bPaths)
        {
            A.Path = PathOf(*Actor);
        }
        if (Actor == Player)
        {
            A.Player = ProbePlayer(*Player);
        }
        else if (Actor->IsA<ACharacterDoctor>())
        {
            const auto& Doctor = static_cast<const ACharacterDoctor&>(*Actor);
            FSnapDoctor D;
            D.bAggressive = Mode && Mode->CommonKnowledge.IsAggressive(&Doctor);
            D.State = DoctorState(Doctor, D.bAggressive);
            if (D.State == EDoctorState::Dead)
            {
                D.RemovedIn = Doctor.GetLifeSpan();
            }
            else
            {
                ++F.Counts.DoctorsAlive;
                ++(D.bAggressive ? F.Counts.DoctorsAggressive : F.Counts.DoctorsWaiting);
            }
            A.Doctor = D;
        }
        else if (Actor->IsA<APhysicsText>())
        {
            const auto& Text = static_cast<const APhysicsText&>(*Actor);
            FSnapText T;
            T.Value = Text.Text ? Text.Text->GetText() : std::string();
            T.Colour = Text.GetTextInfo().TextColor;
            T.Life = Text.GetTextInfo().LifeSpan;
            T.Age = std::max(0.f, T.Life - Text.GetLifeSpan());
            A.Text = T;
        }
        else if (IsPickup(Actor))
        {
            A.Pickup = FSnapPickup{IsLightPickup(Actor), static_cast<const APickup*>(Actor)->bIsActive};
        }
        IndexOf[Actor] = static_cast<int32>(F.Actors.size());
        F.Actors.push_back(std::move(A));
    }
    if (Mode && Player)
    {
        const FVector Centre = Player->GetActorLocation();
        for (const FCommonKnowledge::FPassiveSlot& Slot : Mode->CommonKnowledge.GetPassiveLocations())
        {
            const auto It = IndexOf.find(Slot.Holder.Get());
            const int32 Holder = It == IndexOf.end() ? -1 : It->second;
            if (Holder >= 0 && F.Actors[Holder].Doctor)
            {
                F.Actors[Holder].Doctor->PassiveSlot = static_cast<int32>(F.PassiveSlots.size());
            }
            F.PassiveSlots.push_back(Centre + Slot.Offset);
            F.SlotHolders.push_back(Holder);
        }
    }
    if (Player)
    {
        F.Camera = ProbeCamera(*Player);
    }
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
