// One headless match: a checked level played at a fixed frame until a time limit or the player's
// death, with the counters of the summary gathered from outside the simulation and, optionally, a
// replay of one JSON line per frame.
#pragma once
#include "LevelLoader/LevelFile.h"
#include "Match/FrameSnapshot.h"
#include "Match/InputRecording.h"
#include "Match/Playtester.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

enum class EPlayerDriver : uint8
{
    Level, // the level's game mode chooses the player controller
    Auto,  // the random input driver plays
    Idle,  // a player controller that nobody drives
    Human, // the same controller, driven by recorded or live key events
    Bot,   // the same controller, driven by a playtesting player's key events
};

// The frame rates a match plays at: below one frame a second a frame outlasts what was asked for,
// above a thousand a frame is shorter than anything the game times.
inline constexpr double MinFps = 1.0;
inline constexpr double MaxFps = 1000.0;

// How a match ends: the first of the player's death, a level cleared (every spawner spent and no
// doctor alive) and the time limit; or a stop asked for from outside (a signal).
namespace MatchEnd
{
inline constexpr const char* Defeated = "defeated";
inline constexpr const char* Cleared = "cleared";
inline constexpr const char* TimeLimit = "time limit";
inline constexpr const char* Interrupted = "interrupted";
} // namespace MatchEnd

class UWorld;

struct FMatchOptions
{
    double Seconds = 60.0; // the longest the match may last
    // Any 64-bit value; StreamSeed says what reaches the C runtime's stream.
    uint64 Seed = 1;
    std::optional<std::string> Difficulty; // "easy", "normal" or "hard"; otherwise the level's choice
    EPlayerDriver Player = EPlayerDriver::Auto;
    // Which playtesting player plays, when Player is Bot.
    FPlaytesterKind Bot;
    bool bPlayerChosen = false; // given on the command line, so it must be honoured
    double Fps = 60.0;
    // Key events delivered to the player controller before the frames they name (run --inputs).
    const std::vector<FRecordedKey>* Inputs = nullptr;
    // Take the picture of every frame even without a replay (a window watches).
    bool bSnapshots = false;
    // The replay gives each moving AI pawn its "path": the points it still walks through.
    bool bDebugPaths = false;
    // Asked before every frame; true stops the match there ("interrupted").
    std::function<bool()> ShouldStop;
    // Told before the world runs each frame (with its number), after the level has started: a
    // branch changes the fight here.
    std::function<void(UWorld& World, uint64 Frame)> BeforeFrame;
    // A branch's replay says where it branched and what it changed (the tuning file's JSON).
    std::optional<uint64> BranchFrame;
    std::string BranchTuningJson;
};

struct FMatchSummary
{
    // What was played.
    std::string Level;
    uint64 Seed = 0;
    std::string Difficulty; // the level played at, "none" for a game mode without one
    // The enemy record's limits as played (after the level's calls and --difficulty).
    std::optional<int64> NumAggressive;
    std::optional<int64> NumAttacking;
    std::string Player;
    double Fps = 0.0;
    double TimeLimit = 0.0; // the longest it might have lasted

    // How it ended.
    std::string EndReason; // one of MatchEnd
    double GameSeconds = 0.0;
    uint64 Frames = 0;

    // The player.
    bool bHasPlayer = false;
    std::string PlayerClass;
    std::optional<int32> Health;
    std::optional<int32> MaxHealth;
    std::optional<float> Energy;
    std::optional<float> MaxEnergy;
    int64 DamageDealt = 0;
    int64 DamageTaken = 0;
    std::map<std::string, int64> HitsByAttack;  // "light ground", "air slam", ...
    std::map<std::string, int64> AttacksByKind; // attacks started, by the same kinds
    int64 SpecialHeals = 0;
    int64 SpecialOffensives = 0;
    int64 SpecialsRefused = 0;
    int64 Dashes = 0;
    int64 Jumps = 0;
    int64 AirJumps = 0; // of Jumps, those taken in the air

    // Pickups in the level and those collected, by what they give.
    int64 PickupsPlaced = 0;
    int64 HealthPickupsCollected = 0;
    int64 EnergyPickupsCollected = 0;

    // The doctors.
    // What the level brings in all: those placed and its spawners' counts at the start; empty when
    // a spawner has no limit.
    std::optional<int64> DoctorsInLevel;
    int64 DoctorsSpawned = 0;
    // Every spawned doctor that died, by how: struck down (in the game only the player strikes
    // doctors), dropped below the kill height, or dead on arrival (a health of 0 or less).
    int64 DoctorsKilled = 0;
    int64 DoctorsFell = 0;
    int64 DoctorsDeadOnArrival = 0;
    int64 DoctorsAlive = 0;
    std::optional<int64> MostAggressiveAtOnce; // empty when the game mode keeps no enemy record

    // Spawn requests that came back empty (each still used up one of the spawner's count), per
    // spawner and reason in the order they first happened.
    struct FRefusedSpawns
    {
        std::string Spawner;
        std::string Reason;
        int64 Count = 0;
    };
    std::vector<FRefusedSpawns> RefusedSpawns;

    // The player's health when the level was cleared (empty unless it was).
    std::optional<int32> HealthAtClear;

    // What fell below the kill height.
    double KillZ = 0.0;
    int64 FellDoctors = 0;
    int64 FellPlayer = 0;
    int64 FellOther = 0; // every other actor, removed

    // Floating combat text.
    int64 TextsSpawned = 0;
    int64 TextsExpired = 0;
};

// What a seed gives the C runtime's stream, which takes 32 bits and starts alike from 0 and 1.
// Seeds 1 to 2^32 - 1 go to it as they are; 0 and every larger seed are mixed onto one of those, so
// that seeds next to each other (0 and 1, 1 and 2^32 + 1) play different fights.
unsigned StreamSeed(uint64 Seed);

// The attack kinds in the order the summary lists them.
const std::vector<std::string>& AttackKinds();

// The players by the names command lines, replays and summaries give them, in the order help
// lists them: the one list of them.
struct FPlayerDriverName
{
    EPlayerDriver Driver;
    const char* Name;
};
inline constexpr FPlayerDriverName PlayerDriverNames[] = {
    {EPlayerDriver::Auto, "auto"},
    {EPlayerDriver::Idle, "idle"},
    {EPlayerDriver::Human, "human"},
    {EPlayerDriver::Bot, "bot"},
};
// The name of Driver; "level" for the level's own choice.
const char* PlayerDriverName(EPlayerDriver Driver);

// A name of PlayerDriverNames or "bot:PERSONA:SKILL"; anything else (also "") is the random
// driver. A bot's kind goes to Bot when given.
EPlayerDriver PlayerDriverNamed(const std::string& Name, FPlaytesterKind* Bot = nullptr);

// The player controller class that plays for Driver: the random input driver for Auto, the plain
// controller that key events drive for Idle, Human and Bot; nullptr for Level (the level's choice).
const char* PlayerControllerClassName(EPlayerDriver Driver);

// Refuses options that the level cannot honour (a difficulty for a game mode without one, a
// player driver class this build lacks) before anything runs; empty when all is well.
std::string CheckMatchOptions(const FLevel& Level, const FMatchOptions& Options);

// Plays the match. Replay, when given, receives one JSON line per frame (frame 0 is the level's
// start). Progress is told the game time after every frame. Throws FLevelStartError when the
// level cannot start.
FMatchSummary PlayMatch(const FLevel& Level, const FMatchOptions& Options, std::ostream* Replay = nullptr,
                        const std::function<void(double GameSeconds, double TotalSeconds)>& Progress = {});

class FMatch;
class UWorld;

// A match played one frame at a time by its caller (a window): Start, then Step until Ended.
class FMatchSession
{
public:
    FMatchSession(const FLevel& Level, const FMatchOptions& Options, std::ostream* Replay = nullptr);
    ~FMatchSession();
    FMatchSession(const FMatchSession&) = delete;
    FMatchSession& operator=(const FMatchSession&) = delete;

    // Throws FLevelStartError when the level cannot start.
    void Start();
    void Step(const std::vector<FRecordedKey>& Keys);
    bool Ended() const;
    // The frame the next Step runs (key events are recorded under it).
    uint64 NextFrameNumber() const;
    const FSnapLevel& Level() const;
    const FFrameSnapshot& Snapshot() const;
    // The summary as far as the match has gone.
    FMatchSummary Summary();
    // The live world, for a designer's tools that inspect and change it between frames.
    UWorld& World();

private:
    std::unique_ptr<FMatch> Match;
};

// The summary as text lines (the wall-time line last) or as one JSON object.
void PrintSummary(const FMatchSummary& Summary, double WallSeconds, std::ostream& Out);
void PrintSummaryJson(const FMatchSummary& Summary, double WallSeconds, std::ostream& Out);
