// Level files: a level written as JSON (its game mode, its actors by class name with their
// transforms, property values, references to each other and calls to make when play starts).
// A file is read and checked whole before anything is spawned, so a bad file is refused with the
// file, the place in it and what was expected, and a good one cannot fail half-way.
//
//   {
//     "gameMode": { "class": "BP_PalecrestGameMode",
//                   "calls": [ { "function": "SetDifficultyLevel", "args": ["DS_EASY"] } ] },
//     "actors": [
//       { "class": "ABlockingBox", "name": "Floor", "location": [0, 0, -50],
//         "properties": { "BoxExtent": [2000, 2000, 50] } },
//       { "class": "BP_SpawnLocation", "name": "NorthGate", "location": [0, 1600, 150] },
//       { "class": "BP_Spawner", "name": "Spawner", "properties": { "WhereToSpawn": "NorthGate" },
//         "calls": [ { "function": "SetIsActive", "args": [true] } ] }
//     ]
//   }
#pragma once
#include "Core/Math.h"
#include "Core/NameSuggest.h"
#include "Object/Object.h"

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class AActor;
class AGameModeBase;
class UWorld;
struct stat;

// Why a file was refused: "<File>: <Place>: <Message>".
struct FLevelError
{
    std::string File;
    std::string Place;   // `actors[2] "Spawner": properties.NumToSpawn`, or `line 4, column 7`
    std::string Message; // what was expected, and what was found
    std::string ToString() const;
};

// A checked property value or call argument. A reference to another actor of the level is kept by
// name and resolved when the level is spawned.
struct FLevelValue
{
    FValue Value;
    std::string ActorName; // set for references to actors of the level
    bool IsActorReference() const { return !ActorName.empty(); }
};

struct FLevelProperty
{
    std::string Name;
    FLevelValue Value;
};

struct FLevelCall
{
    std::string Function;
    std::vector<FLevelValue> Args;
};

// What a level file says about one object it places (an actor, or the game mode).
struct FLevelObject
{
    UClass* Class = nullptr;
    std::string Name; // empty: the world names it
    FVector Location;
    FRotator Rotation;
    FVector Scale{1.f, 1.f, 1.f};
    std::vector<FLevelProperty> Properties;
    std::vector<FLevelCall> Calls;
};

struct FLevel
{
    std::string File;
    std::string Description;
    FLevelObject GameMode; // AGameMode unless the file names another
    std::vector<FLevelObject> Actors;
    // The kill height: what falls below it dies or is removed. Unset, the match puts it 1000
    // below the lowest static geometry.
    std::optional<double> KillZ;
};

struct FLevelLoadResult
{
    std::optional<FLevel> Level;
    FLevelError Error; // when Level is empty
};

// Bounds on what a level file may be, so that a hostile or corrupt one is refused rather than
// exhausting memory or the stack.
inline constexpr size_t MaxLevelFileBytes = size_t{64} << 20;
inline constexpr size_t MaxLevelNestingDepth = 256;   // arrays and objects inside each other
inline constexpr size_t MaxNameLengthInMessages = 64; // longer names are cut in messages, never suggested for

// Why a value of this access cannot be set where it was given ("it is shown read-only"), as every
// refusal of the level and tuning files, and of the designer's panel, words it.
std::string EditAccessReason(EEditAccess Edit);

// Reads and checks a level file: a regular file of at most MaxLevelFileBytes.
FLevelLoadResult LoadLevelFile(const std::string& Path);
// Checks level text; FileLabel names it in messages.
FLevelLoadResult ParseLevel(const std::string& Text, const std::string& FileLabel);

// Tuning: values that override class defaults before play, by class and property path, checked
// with the class-defaults access rule. A file reads
//   { "description": "...", "defaults": { "BP_Doctor": { "HealthComponent.MaxHealthAllowed": 60,
//                                                        "AttackStats.AttackDamage": 6 } } }
// with values written as in level files; `--set CLASS.PATH=VALUE` gives one value. A tuning may
// also change actors of a running fight by name, with the placed-instance access rule (what a
// "what if" branch changes on the actors alive at its frame):
//   "instances": { "BP_Doctor_2": { "class": "BP_Doctor",
//                                   "properties": { "HealthComponent.MaxHealthAllowed": 1 } } }
struct FTunedValue
{
    UClass* Class = nullptr;
    std::string Path;
    FValue Value;
    std::string Place; // where it was given, for messages
    std::string File;  // the tuning file, or "--set"
};

// One value set on a living actor, found by its name; the actor must be of Class.
struct FInstanceTunedValue
{
    std::string Actor;
    UClass* Class = nullptr;
    std::string Path;
    FValue Value;
    std::string Place;
};

struct FTuning
{
    std::string File;
    std::string Description;
    std::vector<FTunedValue> Entries;
    std::vector<FInstanceTunedValue> Instances;
    // Calls on the level's game mode (its difficulty pairs), run before the level's own calls, so
    // that the level's and the command line's SetDifficultyLevel apply them. Class: the game mode
    // class they are written for; a level's game mode must be one.
    std::optional<FLevelObject> GameMode;
    std::string GameModeFile;
};

struct FTuningLoadResult
{
    std::optional<FTuning> Tuning;
    FLevelError Error; // when Tuning is empty
};

FTuningLoadResult LoadTuningFile(const std::string& Path);
FTuningLoadResult ParseTuning(const std::string& Text, const std::string& FileLabel);
// One `--set` assignment: "CLASS.PATH=VALUE".
FTuningLoadResult ParseTuningAssignment(const std::string& Assignment);
// Sets (or takes back) the tuned values on their classes; every object made afterwards has them.
void ApplyTuning(const FTuning& Tuning);
// Puts the tuning's game-mode calls before the level's own; empty, or why the level's game mode
// cannot take them.
std::string ApplyTuningCalls(const FTuning& Tuning, FLevel& Level);
void ClearTuning(const FTuning& Tuning);
// Sets the tuning's instance values on the world's actors; empty on success, otherwise what was
// missing or refused ("instances.BP_Doctor_9: no actor named ...").
std::string ApplyInstanceTuning(const FTuning& Tuning, UWorld& World);

// A checked level failed to spawn or start (a class refused to be made, a call failed at run time).
class FLevelStartError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct FSpawnedLevel
{
    AGameModeBase* GameMode = nullptr;
    std::vector<AActor*> Actors;                 // in file order
    std::map<std::string, AActor*> ActorsByName; // the named ones
};

// Spawns the game mode and every actor (placed actors are never refused for collision), sets
// their properties and links their references. The world must not have begun play; the caller
// begins it (the game mode then logs the player in) and runs the start calls.
FSpawnedLevel SpawnLevel(const FLevel& Level, UWorld& World);
// The level's calls, the game mode's first, then each actor's in file order.
void RunLevelStartCalls(const FLevel& Level, const FSpawnedLevel& Spawned);

// Helpers shared with the command line (NearestName, from Core/NameSuggest.h, suggests names).
// A name as messages show it: in quotes, cut to MaxNameLengthInMessages with its length said.
std::string QuotedForMessage(const std::string& Name);
// "no class named "X" (did you mean "Y"?)": the message of every place a class is looked up by name.
std::string NoClassNamedText(const std::string& Name);
// What an opened path is when it is not a regular file, in the words of a message ("is a
// directory", "is a pipe (FIFO)"); null for a regular file. Every reader of a whole file says it so.
const char* KindOfNonRegularFile(const struct stat& Info);
