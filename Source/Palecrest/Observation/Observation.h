// What the game tells its hosts of itself, as plain values: the player's and the doctors' state,
// floating texts, pickups, the camera, the waiting slots, the difficulty in effect and the attack
// whose hitbox is open. The game fills these from its own classes; a host (the match, its replay,
// the window) reads only these and the engine's public state, never the game's classes.
#pragma once
#include "Collision/Shapes.h"
#include "Core/Math.h"

#include <optional>
#include <string>
#include <vector>

class AActor;
class UObject;
class UWorld;

// A collision volume in world space. Capsules stand along Z; HalfHeight includes the hemispheres.
struct FSnapShape
{
    using EKind = FWorldShape::EKind;
    EKind Kind = EKind::None;
    FVector Center;
    float Yaw = 0.f;
    FVector Extent; // boxes: half sizes
    float Radius = 0.f;
    float HalfHeight = 0.f;

    bool operator==(const FSnapShape&) const = default;
};

// The engine's shape as drawn (none for a shape of no kind).
FSnapShape SnapShapeOf(const FWorldShape& Shape);

// What a doctor is doing, as the window colours it; the order is the precedence.
enum class EDoctorState : uint8
{
    Dead,
    Striking,
    WindingUp,
    AirFrozen,
    HitStunned,
    KnockedUp,
    Aggressive,
    Passive,
};

// The kind of attack whose hitbox is open, as the summary names it.
enum class EAttackKind : uint8
{
    LightGround,
    LightAir,
    HeavyGround,
    AirSlam,
    SpecialOffensive,
    Other,
};
const char* AttackKindName(EAttackKind Kind);

struct FSnapPlayer
{
    float Energy = 0.f;
    float MaxEnergy = 0.f;
    bool bLightForm = false; // dashing, or in the air slam's light form
    uint8 LightGroundCombo = 0;
    uint8 LightAirCombo = 0;
    uint8 HeavyGroundCombo = 0;
    // Empty when the specials may be used now; otherwise why not ("starting up", "dashing", ...).
    std::string SpecialsLocked;
    float HealCost = 0.f;
    float OffensiveCost = 0.f;
    float ControlYaw = 0.f;
    // The open hitbox of the running attack, while its window is open.
    std::optional<FSnapShape> Hitbox;
    EAttackKind HitboxKind = EAttackKind::Other;
};

struct FSnapDoctor
{
    bool bAggressive = false;
    int32 PassiveSlot = -1; // the waiting slot it holds, -1 for none
    EDoctorState State = EDoctorState::Passive;
    // A dead doctor's body: the seconds left before it is removed (0 for none set).
    float RemovedIn = 0.f;
};

struct FSnapPickup
{
    bool bEnergy = false; // a light pickup (energy) rather than health
    bool bActive = true;  // not yet collected
};

struct FSnapText
{
    std::string Value;
    FColor Colour;
    float Age = 0.f;
    float Life = 0.f;
};

// The view the game would show: the active camera actor's, else the follow camera's.
struct FSnapCamera
{
    FVector Location;
    FRotator Rotation;
    float FieldOfView = 90.f;
    bool bLevelCamera = false;
};

// What the game tells of any of its actors: a fighter's health and animation flags, and the state
// of the player, a doctor, a floating text or a pickup (one of them at most).
struct FObservedActor
{
    std::optional<int32> Health;
    std::optional<int32> MaxHealth;
    // The raised bool flags of its animation instance, when it has one.
    std::optional<std::vector<std::string>> Flags;
    std::optional<FSnapPlayer> Player;
    std::optional<FSnapDoctor> Doctor;
    std::optional<FSnapText> Text;
    std::optional<FSnapPickup> Pickup;
};

namespace GameObservation
{
// The character the player controls, or null when it controls none of the game's.
const AActor* PlayerCharacter(UWorld& World);

// All the game tells of one actor; Player is the character the player controls (or null).
FObservedActor Observe(UWorld& World, const AActor& Actor, const AActor* Player);

// A fighter's health now and the most it may hold: a fighting character's, or that of the health
// component any other actor carries; empty for an actor without one.
std::optional<int32> Health(const AActor* Actor);
std::optional<int32> MaxHealth(const AActor* Actor);
// Its energy now and the most it may hold, likewise; empty without an energy pool.
std::optional<float> Energy(const AActor* Actor);
std::optional<float> MaxEnergy(const AActor* Actor);
// The animation instance of a character's body mesh, as the animation graphs read it; null for
// any other actor.
const UObject* AnimInstanceOf(const AActor* Actor);
// The names of the bool flags of a character's animation instance that are set, in the order its
// class declares them; empty without an animation instance.
std::optional<std::vector<std::string>> RaisedAnimFlags(const AActor& Actor);

// One actor as the game knows it; empty when the actor is not of that kind.
std::optional<FSnapPlayer> Player(const AActor& Actor);
std::optional<FSnapDoctor> Doctor(UWorld& World, const AActor& Actor);
std::optional<FSnapText> Text(const AActor& Actor);
std::optional<FSnapPickup> Pickup(const AActor& Actor);
bool IsDoctor(const AActor* Actor);
bool IsSpawnLocation(const AActor* Actor);
bool IsFloatingText(const AActor* Actor);
bool IsPickup(const AActor* Actor);
// A light pickup (it gives energy rather than health).
bool IsLightPickup(const AActor* Actor);

// A spawner's spawn requests left (-1 unlimited); empty for any other actor.
std::optional<int64> SpawnsLeft(const AActor* Actor);
// Whether a spawner spawns doctors.
bool SpawnsDoctors(const AActor* Spawner);
// Why a spawner's request came back empty: that its class cannot be made, else "gate blocked" (the
// world refused the spot).
std::string SpawnRefusalReason(const AActor* Spawner);

// The player's view; empty without a player character.
std::optional<FSnapCamera> Camera(UWorld& World);

// The waiting slots around the player, each with the actor holding it (or null).
struct FPassiveSlot
{
    FVector Location;
    const AActor* Holder = nullptr;
};
std::vector<FPassiveSlot> PassiveSlots(UWorld& World);

// The kind of attack whose hitbox the player's own rule uses now; Other for anything else.
EAttackKind StrikingAttack(const AActor* Player);

// The difficulty the game mode plays at: its level ("easy", "normal", "hard", or the value's own
// name) and the two limits its enemy record holds now. Empty when the game mode keeps no record.
struct FDifficultyInEffect
{
    std::string Level;
    int64 NumAggressive = 0;
    int64 NumAttacking = 0;
};
std::optional<FDifficultyInEffect> DifficultyInEffect(UWorld& World);
// The difficulty as the level's picture names it ("default" for a value beyond the levels).
std::optional<FDifficultyInEffect> LevelDifficulty(UWorld& World);

// How many of the given live doctors the game mode's enemy record holds aggressive now; empty
// when the game mode keeps no such record.
std::optional<int> AggressiveDoctors(UWorld& World, const std::vector<AActor*>& LiveDoctors);

// A fall below the kill height: a living fighting character's health goes to the lowest it may
// hold (through the game's own loss of health), and its next tick finds it dead.
enum class EFallDrain : uint8
{
    NotACharacter, // anything else: the host removes it
    AlreadyDown,   // dead, or at its lowest already
    Drained,
};
EFallDrain DrainForFall(AActor& Actor);
} // namespace GameObservation
