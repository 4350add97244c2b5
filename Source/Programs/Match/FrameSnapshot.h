// One picture of a frame as plain values: what the summary, the replay and the window know of the
// world at the end of a frame. The probes fill it from a live world: the engine's public state,
// and what the game tells of its own actors (its observation); the replay reader fills it from a
// file; drawing code reads nothing else.
#pragma once
#include "Core/Math.h"
#include "Palecrest/Observation/Observation.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// An actor as drawn: what the engine shows of any actor, beside what the game tells of it.
struct FSnapActor : FObservedActor
{
    std::string Class;
    std::string Name;
    FVector Location;
    float Yaw = 0.f;
    // How fast it moves over the ground (cm/s): characters only, what a figure's gait follows.
    float Speed = 0.f;
    FSnapShape Shape;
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
