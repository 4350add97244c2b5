/*
 * Turns the running world's actors, camera and difficulty into plain values for a watcher of the
 * game. File-local helpers find the game mode, the player's character or a fighter's health and
 * energy pool; many public functions build on them and give an empty result when that thing is
 * absent, so a caller can tell absent from zero. Observe joins the smaller readers into one record
 * per actor. DrainForFall stands apart: it takes a mutable actor and changes its health. Nothing
 * is remembered between calls, so an answer holds for the moment it is asked.
 */
#include "Palecrest/Observation/Observation.h"

#include "Palecrest/Combat/BaseEnemyAnimInstance.h"
#include "Palecrest/Combat/CharacterDoctor.h"
#include "Palecrest/Combat/EnergyComponent.h"
#include "Palecrest/Combat/HealthComponent.h"
#include "Palecrest/Combat/SelvaneAnimInstance.h"
#include "Palecrest/Framework/PalecrestGameMode.h"
#include "Palecrest/Observation/DifficultyNames.h"
#include "Palecrest/Player/CharacterSelvane.h"
#include "Palecrest/World/LightPickup.h"
#include "Palecrest/World/PhysicsText.h"
#include "Palecrest/World/Pickup.h"
#include "Palecrest/World/SpawnLocation.h"
#include "Palecrest/World/Spawner.h"

#include "GameFramework/Camera.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "GameFramework/Controller.h"
#include "GameFramework/SkeletalMeshComponent.h"
#include "World/World.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace
{
// Null when the world has no game mode or one of another class; the cast is reached only after IsA
// has confirmed the type.
const APalecrestGameMode* GameModeOf(UWorld& World)
{
    const AGameModeBase* Mode = World.GetAuthGameMode();
    return Mode && Mode->IsA<APalecrestGameMode>() ? static_cast<const APalecrestGameMode*>(Mode) : nullptr;
}

// Looks at the first player controller alone. Null when there is no controller, it has no pawn, or
// the pawn is of another class.
const ACharacterSelvane* SelvaneOf(UWorld& World)
{
    const APlayerController* PC = World.GetFirstPlayerController();
    const APawn* Pawn = PC ? PC->GetPawn() : nullptr;
    return Pawn && Pawn->IsA<ACharacterSelvane>() ? static_cast<const ACharacterSelvane*>(Pawn) : nullptr;
}

// Why the specials cannot start now, in the order the game checks; empty when they can.
std::string SpecialsLockedReason(const ACharacterSelvane& Player, const USelvaneAnimInstance* Anim)
{
    // The first match wins, so a player who dies in mid-dash reads "dead", not "dashing".
    if (!Player.IsAlive())
    {
        return "dead";
    }
    // Must stay ahead of the flag checks below, which dereference Anim.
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
        // The same lock gets two names by world time: at 2.9 seconds it reads "starting up", from
        // 3.0 on "recovering". A player without a world also reads "recovering".
        return Player.GetWorld() && Player.GetWorld()->GetTimeSeconds() < 3.0 ? "starting up" : "recovering";
    }
    return {};
}

// Several conditions can hold at once, so the order of the checks decides: a doctor that is
// air-stunned and also falling reads AirFrozen, not KnockedUp. Aggressive or Passive is what
// remains when nothing else applies.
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
    // The animation may be missing; the doctor then skips the wind-up and stun states but can
    // still be Striking, KnockedUp, Aggressive or Passive.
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

// A value beyond the levels reads by its own name, DS_MAX as "max".
std::string DifficultyValueName(DifficultySettings Setting)
{
    const FEnum* Names = TEnumInfo<DifficultySettings>::Get();
    // Without a description of the enum the number itself is the name, so a value of 7 would read
    // "7".
    std::string Level =
        Names ? Names->NameOf(static_cast<int64>(Setting)) : std::to_string(static_cast<int64>(Setting));
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test. Names without the prefix keep their case.
    if (Level.rfind("DS_", 0) == 0)
    {
        Level = Level.substr(3);
        for (char& C : Level)
        {
            // Goes through unsigned char because tolower is undefined for negative values other
            // than EOF, which a plain char can hold.
            C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
        }
    }
    return Level;
}
} // namespace

// Flattens a world shape for a snapshot. Of the rotation only the yaw survives, and the sizes are
// copied whatever the kind, so a reader must go by Kind to know which of them matter. A shape of
// kind None gives a default FSnapShape.
FSnapShape SnapShapeOf(const FWorldShape& W)
{
    FSnapShape S;
    if (W.Kind == FWorldShape::EKind::None)
    {
        return S;
    }
    S.Kind = W.Kind;
    S.Center = W.Center;
    S.Yaw = W.Rotation.Yaw;
    S.Extent = W.BoxExtent;
    S.Radius = W.Radius;
    S.HalfHeight = W.HalfHeight;
    return S;
}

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

namespace
{
// A fighter's pool: a character's own, or the one any other actor carries.
template <class TPool> const TPool* PoolOf(const AActor* Actor, TPool* ACharacterBase::*Own)
{
    // A character answers with its own member even when that is null; the component search is for
    // other actors only. IsValid then filters the result, so callers need to test only for null.
    const ACharacterBase* Fighter = Cast<ACharacterBase>(Actor);
    const TPool* Pool = Fighter ? Fighter->*Own : Actor ? Actor->FindComponentByClass<TPool>() : nullptr;
    return IsValid(Pool) ? Pool : nullptr;
}

const UHealthComponent* HealthOf(const AActor* Actor)
{
    return PoolOf(Actor, &ACharacterBase::HealthComponent);
}

const UEnergyComponent* EnergyOf(const AActor* Actor)
{
    return PoolOf(Actor, &ACharacterBase::EnergyComponent);
}

// The class a spawner makes, or null for anything else.
UClass* SpawnedClassOf(const AActor* Actor)
{
    const ASpawner* Spawner = Cast<ASpawner>(Actor);
    return Spawner ? Spawner->WhatToSpawn.Get() : nullptr;
}

} // namespace

namespace GameObservation
{
const AActor* PlayerCharacter(UWorld& World)
{
    return SelvaneOf(World);
}

// Fills the parts that suit the actor and leaves the rest empty. At most one of Player, Doctor,
// Text and Pickup is set.
FObservedActor Observe(UWorld& World, const AActor& Actor, const AActor* Player)
{
    FObservedActor O;
    // The assignment is also the test: a maximum is looked up only for an actor that has a health
    // pool, and a health of 0 still counts as having one.
    if ((O.Health = Health(&Actor)))
    {
        O.MaxHealth = MaxHealth(&Actor);
    }
    O.Flags = RaisedAnimFlags(Actor);
    if (&Actor == Player)
    {
        // The qualified name is needed because the parameter Player hides the function of the same
        // name.
        O.Player = GameObservation::Player(Actor);
    }
    else if (!(O.Doctor = Doctor(World, Actor)) && !(O.Text = Text(Actor)))
    {
        // Reached only when the actor is neither a doctor nor a text, since the condition above
        // stops at the first reader that succeeds. For an actor of no known type this stays empty
        // too.
        O.Pickup = Pickup(Actor);
    }
    return O;
}

const UObject* AnimInstanceOf(const AActor* Actor)
{
    const ACharacter* Character = Cast<ACharacter>(Actor);
    const USkeletalMeshComponent* Mesh = Character ? Character->GetMesh() : nullptr;
    return Mesh ? Mesh->GetAnimInstance() : nullptr;
}

// Empty means no health pool, which differs from a pool standing at 0; the fight counts rely on
// that difference to spot doctors that arrive dead.
std::optional<int32> Health(const AActor* Actor)
{
    const UHealthComponent* Health = HealthOf(Actor);
    return Health ? std::optional<int32>(Health->GetHealth()) : std::nullopt;
}

std::optional<int32> MaxHealth(const AActor* Actor)
{
    const UHealthComponent* Health = HealthOf(Actor);
    return Health ? std::optional<int32>(Health->GetMaxHealthAllowed()) : std::nullopt;
}

std::optional<float> Energy(const AActor* Actor)
{
    const UEnergyComponent* Energy = EnergyOf(Actor);
    return Energy ? std::optional<float>(Energy->CurrentEnergy) : std::nullopt;
}

std::optional<float> MaxEnergy(const AActor* Actor)
{
    const UEnergyComponent* Energy = EnergyOf(Actor);
    return Energy ? std::optional<float>(Energy->MaxEnergy) : std::nullopt;
}

// No animation instance gives an empty optional, while an instance with no flag raised gives an
// empty list.
std::optional<std::vector<std::string>> RaisedAnimFlags(const AActor& Actor)
{
    const UObject* Anim = AnimInstanceOf(&Actor);
    if (!Anim)
    {
        return std::nullopt;
    }
    // Read through the class's own description, so that a script class's flags show too.
    std::vector<std::string> Raised;
    for (const FProperty* P : Anim->GetClass()->AllProperties())
    {
        // Properties without a getter are passed over, as calling an empty one would fail.
        if (P->Type == EPropertyType::Bool && P->Get)
        {
            const FValue V = P->Get(Anim);
            if (const bool* B = std::get_if<bool>(&V); B && *B)
            {
                Raised.push_back(P->Name);
            }
        }
    }
    return Raised;
}

std::optional<FSnapPlayer> Player(const AActor& Actor)
{
    if (!Actor.IsA<ACharacterSelvane>())
    {
        return std::nullopt;
    }
    const auto& Player = static_cast<const ACharacterSelvane&>(Actor);
    FSnapPlayer P;
    const USelvaneAnimInstance* Anim = Player.GetSelvaneAnimInstance();
    // Without an energy component both energy fields keep their defaults.
    if (const UEnergyComponent* Energy = Player.EnergyComponent)
    {
        P.Energy = Energy->CurrentEnergy;
        P.MaxEnergy = Energy->MaxEnergy;
    }
    P.bLightForm = Anim && (Anim->bIsDashing || Anim->bHeavyAirSlamming);
    P.LightGroundCombo = Player.GetCurrentLightGroundAttackCombo();
    P.LightAirCombo = Player.GetCurrentLightAirAttackCombo();
    P.HeavyGroundCombo = Player.GetCurrentHeavyGroundAttackCombo();
    // Anim may be null here; the function reports that as a reason of its own.
    P.SpecialsLocked = SpecialsLockedReason(Player, Anim);
    P.HealCost = Player.SpecialAbilityStats.HealEnergyCost;
    P.OffensiveCost = Player.SpecialAbilityStats.OffensiveEnergyCost;
    if (const AController* C = Player.GetController())
    {
        // Brings the yaw into the half-open range above -180 up to 180, so 270 becomes -90.
        P.ControlYaw = FRotator::NormalizeAxis(C->GetControlRotation().Yaw);
    }
    // The box in use is reported only while the scan runs. StrikingAttack does not check the scan
    // itself, so this condition is what keeps an idle hitbox out of the snapshot.
    if (Player.bIsHitboxScanActive)
    {
        if (const UBoxComponent* Box = Player.GetHitboxInUse())
        {
            P.Hitbox = SnapShapeOf(Box->GetWorldShape());
            P.HitboxKind = StrikingAttack(&Player);
        }
    }
    return P;
}

std::optional<FSnapDoctor> Doctor(UWorld& World, const AActor& Actor)
{
    if (!Actor.IsA<ACharacterDoctor>())
    {
        return std::nullopt;
    }
    const auto& Doctor = static_cast<const ACharacterDoctor&>(Actor);
    const APalecrestGameMode* Mode = GameModeOf(World);
    FSnapDoctor D;
    // Without this game's game mode there is no record to ask, and the doctor counts as not
    // aggressive.
    D.bAggressive = Mode && Mode->CommonKnowledge.IsAggressive(&Doctor);
    D.State = DoctorState(Doctor, D.bAggressive);
    // The remaining life span is copied for a dead doctor only; for the others RemovedIn keeps its
    // default.
    if (D.State == EDoctorState::Dead)
    {
        D.RemovedIn = Doctor.GetLifeSpan();
    }
    return D;
}

std::optional<FSnapText> Text(const AActor& Actor)
{
    if (!Actor.IsA<APhysicsText>())
    {
        return std::nullopt;
    }
    const auto& Text = static_cast<const APhysicsText&>(Actor);
    FSnapText T;
    T.Value = Text.Text ? Text.Text->GetText() : std::string();
    T.Colour = Text.GetTextInfo().TextColor;
    T.Life = Text.GetTextInfo().LifeSpan;
    // Age is the full life less what remains: a text of 2 seconds with 1.5 left is 0.5 old. The
    // floor of 0 covers a remaining span longer than the stated life.
    T.Age = std::max(0.f, T.Life - Text.GetLifeSpan());
    return T;
}

std::optional<FSnapPickup> Pickup(const AActor& Actor)
{
    if (!Actor.IsA<APickup>())
    {
        return std::nullopt;
    }
    return FSnapPickup{Actor.IsA<ALightPickup>(), static_cast<const APickup&>(Actor).bIsActive};
}

// Null is a valid argument here and in the four type tests that follow, and answers false.
bool IsDoctor(const AActor* Actor)
{
    return Actor && Actor->IsA<ACharacterDoctor>();
}

bool IsSpawnLocation(const AActor* Actor)
{
    return Actor && Actor->IsA<ASpawnLocation>();
}

bool IsFloatingText(const AActor* Actor)
{
    return Actor && Actor->IsA<APhysicsText>();
}

bool IsPickup(const AActor* Actor)
{
    return Actor && Actor->IsA<APickup>();
}

bool IsLightPickup(const AActor* Actor)
{
    return Actor && Actor->IsA<ALightPickup>();
}

// The presence of a value doubles as the test for a spawner, so a spent one must give 0 and not an
// empty result. FGameCounting reads a negative count as no limit.
std::optional<int64> SpawnsLeft(const AActor* Actor)
{
    const ASpawner* Spawner = Cast<ASpawner>(Actor);
    return Spawner ? std::optional<int64>(Spawner->GetNumToSpawn()) : std::nullopt;
}

bool SpawnsDoctors(const AActor* Spawner)
{
    const UClass* What = SpawnedClassOf(Spawner);
    // IsChildOf also accepts the class itself, so both ACharacterDoctor and classes derived from
    // it count.
    return What && What->IsChildOf(ACharacterDoctor::StaticClass());
}

// Meant to be asked after a request was refused: it does not look at the gate, but names it
// whenever the class is not the obstacle. A spawner with no class set also gets "gate blocked".
std::string SpawnRefusalReason(const AActor* Spawner)
{
    // The spawner asks only for actor classes, so the world refuses one of them only for being
    // abstract or for a blocked spot.
    UClass* What = SpawnedClassOf(Spawner);
    if (What && !What->GetNativeClass()->CanCreate())
    {
        return "class " + What->GetName() + " cannot be made";
    }
    return "gate blocked";
}

// A level camera takes precedence over the one attached to the player. With neither, the result is
// still present but holds default values; it is empty only when there is no player character.
std::optional<FSnapCamera> Camera(UWorld& World)
{
    const ACharacterSelvane* Player = SelvaneOf(World);
    if (!Player)
    {
        return std::nullopt;
    }
    FSnapCamera Camera;
    if (const ACameraActor* Level = Player->CurrentActiveCamera.Get())
    {
        Camera.bLevelCamera = true;
        Camera.Location = Level->GetActorLocation();
        Camera.Rotation = Level->GetActorRotation();
        if (const UCameraComponent* C = Level->GetCameraComponent())
        {
            Camera.FieldOfView = C->FieldOfView;
        }
    }
    else if (const UCameraComponent* Follow = Player->AttachedCamera)
    {
        // The component's world transform is used, not the player's own, so any offset of the
        // attached camera is included.
        const FTransform T = Follow->GetComponentTransform();
        Camera.Location = T.GetLocation();
        Camera.Rotation = T.GetRotation();
        Camera.FieldOfView = Follow->FieldOfView;
    }
    return Camera;
}

// The record keeps slots as offsets from the player, so the world positions move with the player
// and must be asked for afresh. A player at (100, 200, 0) and an offset of (300, 0, 0) give (400,
// 200, 0).
std::vector<FPassiveSlot> PassiveSlots(UWorld& World)
{
    std::vector<FPassiveSlot> Slots;
    const APalecrestGameMode* Mode = GameModeOf(World);
    const ACharacterSelvane* Player = SelvaneOf(World);
    if (!Mode || !Player)
    {
        return Slots;
    }
    const FVector Centre = Player->GetActorLocation();
    for (const FCommonKnowledge::FPassiveSlot& Slot : Mode->CommonKnowledge.GetPassiveLocations())
    {
        // The holder is held weakly in the record, so it can come out null and must be tested
        // before use.
        Slots.push_back({Centre + Slot.Offset, Slot.Holder.Get()});
    }
    return Slots;
}

// Names the attack by comparing the hitbox in use with the player's own boxes by address. A new
// hitbox has to be added to these comparisons, or its strikes are counted as Other.
EAttackKind StrikingAttack(const AActor* Player)
{
    if (!Player || !Player->IsA<ACharacterSelvane>())
    {
        return EAttackKind::Other;
    }
    const auto* Selvane = static_cast<const ACharacterSelvane*>(Player);
    const UBoxComponent* Box = Selvane->GetHitboxInUse();
    // Also protects the comparisons below: a null Box would match any hitbox member that is itself
    // null and name the wrong attack.
    if (!Box)
    {
        return EAttackKind::Other;
    }
    const auto IsOneOf = [Box](std::initializer_list<const UBoxComponent*> Boxes)
    { return std::find(Boxes.begin(), Boxes.end(), Box) != Boxes.end(); };
    const ACharacterSelvane& S = *Selvane;
    if (IsOneOf({S.LightGroundAttackOneHitbox, S.LightGroundAttackTwoHitbox, S.LightGroundAttackThreeHitbox}))
    {
        return EAttackKind::LightGround;
    }
    if (IsOneOf({S.LightAirAttackOneHitbox, S.LightAirAttackTwoHitbox, S.LightAirAttackThreeHitbox}))
    {
        return EAttackKind::LightAir;
    }
    if (IsOneOf({S.HeavyGroundAttackOneHitbox, S.HeavyGroundAttackTwoHitbox, S.HeavyGroundAttackThreeHitbox}))
    {
        return EAttackKind::HeavyGround;
    }
    return Box == S.HeavyAirSlamAttackHitbox ? EAttackKind::AirSlam
           : Box == S.SpecialOffensiveHitbox ? EAttackKind::SpecialOffensive
                                             : EAttackKind::Other;
}

// The limits come from the shared record, not from the game mode's stored pairs, so they are the
// ones in force even if a pair was changed since. With the initial pairs, setting DS_HARD gives
// "hard", 7 and 7.
std::optional<FDifficultyInEffect> DifficultyInEffect(UWorld& World)
{
    const APalecrestGameMode* GameMode = GameModeOf(World);
    if (!GameMode)
    {
        return std::nullopt;
    }
    const DifficultySettings Setting = GameMode->GetDifficultyLevel();
    const char* Option = DifficultyOptionName(Setting);
    // A value outside the three named levels keeps a readable name of its own, while its limits
    // are those of the easy pair.
    return FDifficultyInEffect{Option ? std::string(Option) : DifficultyValueName(Setting),
                               GameMode->CommonKnowledge.GetNumAggressive(),
                               GameMode->CommonKnowledge.GetNumAttacking()};
}

// Differs from DifficultyInEffect only in the name: a level without an option name is called
// "default" instead of by its value.
std::optional<FDifficultyInEffect> LevelDifficulty(UWorld& World)
{
    const APalecrestGameMode* GameMode = GameModeOf(World);
    if (!GameMode)
    {
        return std::nullopt;
    }
    const char* Option = DifficultyOptionName(GameMode->GetDifficultyLevel());
    return FDifficultyInEffect{Option ? Option : "default", GameMode->CommonKnowledge.GetNumAggressive(),
                               GameMode->CommonKnowledge.GetNumAttacking()};
}

// Counts within the list it is given and does not check who is alive, so the caller must leave out
// the dead. Empty means no record exists; 0 means nobody is aggressive.
std::optional<int> AggressiveDoctors(UWorld& World, const std::vector<AActor*>& LiveDoctors)
{
    const APalecrestGameMode* GameMode = GameModeOf(World);
    if (!GameMode)
    {
        return std::nullopt;
    }
    int Count = 0;
    for (const AActor* Doctor : LiveDoctors)
    {
        const APawn* Pawn = Cast<APawn>(Doctor);
        Count += Pawn && GameMode->CommonKnowledge.IsAggressive(Pawn) ? 1 : 0;
    }
    return Count;
}

// Takes a character's health down to its allowed minimum, which need not be 0. The result tells
// the caller whether this call did it, the character was down already, or the actor is no
// character and is left untouched.
EFallDrain DrainForFall(AActor& Actor)
{
    if (!Actor.IsA<ACharacterBase>())
    {
        return EFallDrain::NotACharacter;
    }
    auto& Character = static_cast<ACharacterBase&>(Actor);
    UHealthComponent* Health = Character.HealthComponent;
    bool bAlive = false;
    Character.GetIsAlive(bAlive);
    // A character without a health component counts as already down. Past this point health is
    // above the minimum, so the loss computed next is always negative.
    if (!bAlive || !Health || Health->GetHealth() <= Health->GetMinHealthAllowed())
    {
        return EFallDrain::AlreadyDown;
    }
    // Through AddHealth, so that the pool's status follows as for any loss.
    const int64 Loss = static_cast<int64>(Health->GetMinHealthAllowed()) - Health->GetHealth();
    // Health 80 with a minimum of 0 gives -80. The subtraction is done in 64 bits because it can
    // leave the 32-bit range: a minimum of -10 and a health of 2147483647 give -2147483657, which
    // is raised to -2147483648 before the narrowing cast. No upper bound is needed for a negative
    // loss.
    Health->AddHealth(static_cast<int32>(std::max<int64>(Loss, std::numeric_limits<int32>::min())));
    return EFallDrain::Drained;
}
} // namespace GameObservation
