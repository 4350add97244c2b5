// Readings of the game's state taken from outside the simulation: through the reflected names of
// the gameplay classes and the engine's public accessors, so that the game carries no hooks for
// the host. A reading that does not apply (an actor without health, a build without a class)
// comes back empty.
#pragma once
#include "Core/CoreTypes.h"
#include "Match/FrameSnapshot.h"

#include <optional>
#include <string>
#include <vector>

class AActor;
class UClass;
class UObject;
class UWorld;

namespace GameProbes
{
// The health component's GetHealth / GetMaxHealthAllowed.
std::optional<int32> Health(const AActor* Actor);
std::optional<int32> MaxHealth(const AActor* Actor);
// The energy component's CurrentEnergy / MaxEnergy.
std::optional<float> Energy(const AActor* Actor);
std::optional<float> MaxEnergy(const AActor* Actor);

// The animation instance of a character's body mesh.
UObject* AnimInstance(const AActor* Actor);
// A bool flag of the actor's animation instance; false without one.
bool AnimFlag(const AActor* Actor, const char* Flag);
// The names of the animation instance's bool flags that are set, in declaration order.
std::vector<std::string> RaisedAnimFlags(const AActor* Actor);

// The kind of attack whose hitbox the player's own rule uses now, as the summary names it:
// "light ground", "light air", "heavy ground", "air slam", "special offensive", or "other".
std::string StrikingAttackKind(const AActor* Player);

// A registered class by its exact name, or null in a build without it.
UClass* ClassNamed(const char* Name);
// Floating combat text (APhysicsText), known by name.
bool IsFloatingText(const AActor* Actor);
// A spawner's spawn requests left (GetNumToSpawn: -1 unlimited); empty for any other actor.
std::optional<int64> SpawnsLeft(const AActor* Actor);

// Whether a spawner's WhatToSpawn is a doctor class.
bool SpawnsDoctors(const AActor* Spawner);

// Why a spawner's request came back empty: "gate blocked" when the engine refused the spot, or
// that its class cannot be made.
std::string SpawnRefusalReason(const AActor* Spawner);

// Pickups (APickup), and of them the light kind (ALightPickup), known by name.
bool IsPickup(const AActor* Actor);
bool IsLightPickup(const AActor* Actor);

// The level's static geometry, its spawn locations and what the match is, once after the start.
FSnapLevel Level(UWorld& World);
// The picture of the frame that has just run. The counts are the match's to fill.
FFrameSnapshot Frame(UWorld& World, bool bPaths = false);
// Every name the probes and the match's counters read (properties, functions, events of the game's
// classes) that the registered classes do not declare, as "<class>.<name> (<what>)". Empty when
// all is well: a rename in the game fails loudly here instead of leaving a counter at 0.
std::vector<std::string> MissingNames();
} // namespace GameProbes
