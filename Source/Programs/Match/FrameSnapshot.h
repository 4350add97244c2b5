// One picture of a frame as plain values: what the summary, the replay and the window know of the
// world at the end of a frame. The probes fill it from a live world; the replay reader fills it
// from a file; drawing code reads nothing else.
#pragma once
#include "Core/Math.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A collision volume in world space. Capsules stand along Z; HalfHeight includes the hemispheres.
struct FSnapShape
{
    enum class EKind : uint8
    {
        None,
        Box,
        Sphere,
        Capsule,
    };
    EKind Kind = EKind::None;
    FVector Center;
    float Yaw = 0.f;
    FVector Extent; // boxes: half sizes
    float Radius = 0.f;
    float HalfHeight = 0.f;

    bool operator==(const FSnapShape&) const = default;
};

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

struct FSnapActor
{
    std::string Class;
    std::string Name;
    FVector Location;
    float Yaw = 0.f;
    std::optional<int32> Health;
    std::optional<int32> MaxHealth;
    // The raised bool flags of its animation instance, when it has one.
    std::optional<std::vector<std::string>> Flags;
    // How fast it moves over the ground (cm/s): characters only, what a figure's gait follows.
    float Speed = 0.f;
    FSnapShape Shape;
    std::optional<FSnapPlayer> Player;
    std::optional<FSnapDoctor> Doctor;
    std::optional<FSnapText> Text;
    std::optional<FSnapPickup> Pickup;
    // The points its move still walks through, the goal last; kept only when paths are asked for.
    std::vector<FVector> Path;
};

struct FSnapEffect
{
    bool bSound = false;
    std::string Asset;
    FVector Location;
    std::string AttachedTo;
};

// The view the game would show: the active camera actor's, else the follow camera's.
struct FSnapCamera
{
    FVector Location;
    FRotator Rotation;
    float FieldOfView = 90.f;
    bool bLevelCamera = false;
};

// Running counts of the match, as far as this frame.
struct FSnapCounts
{
    int64 DamageDealt = 0;
    int64 DamageTaken = 0;
    int32 DoctorsAlive = 0;
    int32 DoctorsAggressive = 0;
    int32 DoctorsWaiting = 0;
};

struct FFrameSnapshot
{
    uint64 Frame = 0;
    double Time = 0.0;
    std::vector<FSnapActor> Actors; // in spawn order
    std::vector<FSnapEffect> Effects;
    std::optional<FSnapCamera> Camera;
    FSnapCounts Counts;
    // The passive slots around the player (world positions) and the actor index holding each.
    std::vector<FVector> PassiveSlots;
    std::vector<int32> SlotHolders;
    // What a playtesting player means to do at this frame, in its words; empty for anyone else.
    std::string Intent;

    const FSnapActor* PlayerActor() const;
};

// What a match is and the level's parts that never move: written once, at the head of a replay.
struct FSnapLevel
{
    std::string Level;
    uint64 Seed = 0;
    std::string Difficulty;
    std::optional<int32> NumAggressive;
    std::optional<int32> NumAttacking;
    double Fps = 60.0;
    std::string Player; // who plays: "auto", "idle", "human", "bot:brawler:skilled", ...
    struct FPiece
    {
        std::string Name;
        FSnapShape Shape;
    };
    std::vector<FPiece> Geometry;
    struct FSpawn
    {
        std::string Name;
        FVector Location;
        FSnapShape Shape;
    };
    std::vector<FSpawn> Spawns;
    // A branch of another fight: the frame from which it differs and the tuning (JSON) applied there.
    std::optional<uint64> BranchFrame;
    std::string BranchTuningJson;
};
