// The game's own count of a fight, kept as it is played: hits, damage, attacks, specials, dashes,
// jumps, pickups, doctors spawned and how each died, refused spawns, falls and floating texts. A
// host makes one for its world, passes it every event the world raises and tells it when a frame
// has run; it reads the counts as plain values and counts nothing itself.
#pragma once
#include "Object/Object.h"
#include "Palecrest/Observation/Observation.h"

#include <array>
#include <optional>
#include <set>
#include <string>
#include <vector>

class APawn;
class UWorld;

inline constexpr size_t AttackKindCount = static_cast<size_t>(EAttackKind::Other) + 1;

struct FGameCounters
{
    // Health the doctors lost to the player's strikes, and the player lost to anything.
    int64 DamageDealt = 0;
    int64 DamageTaken = 0;
    // By EAttackKind: the player's strikes that landed, and the attacks it started.
    std::array<int64, AttackKindCount> HitsByAttack{};
    std::array<int64, AttackKindCount> AttacksByKind{};
    int64 SpecialHeals = 0;
    int64 SpecialOffensives = 0;
    int64 SpecialsRefused = 0;
    int64 Dashes = 0;
    int64 Jumps = 0;
    int64 AirJumps = 0; // of Jumps, those taken in the air

    int64 PickupsPlaced = 0;
    int64 HealthPickupsCollected = 0;
    int64 EnergyPickupsCollected = 0;

    // What the level brings: the doctors placed and its spawners' counts of them at the start;
    // empty when a spawner has no limit.
    std::optional<int64> DoctorsInLevel;
    int64 DoctorsSpawned = 0;
    // Every spawned doctor that died, by how: struck down, dropped below the kill height, or dead
    // on arrival (a health of 0 or less).
    int64 DoctorsKilled = 0;
    int64 DoctorsFell = 0;
    int64 DoctorsDeadOnArrival = 0;
    std::optional<int64> MostAggressiveAtOnce; // empty when the game mode keeps no enemy record

    // Spawn requests that came back empty, per spawner and reason in the order they first happened.
    struct FRefusedSpawns
    {
        std::string Spawner;
        std::string Reason;
        int64 Count = 0;
    };
    std::vector<FRefusedSpawns> RefusedSpawns;

    // What fell below the kill height.
    int64 FellDoctors = 0;
    int64 FellPlayer = 0;
    int64 FellOther = 0;

    int64 TextsSpawned = 0;
};

// The counts of one world's fight.
class FGameCounting
{
public:
    explicit FGameCounting(UWorld& InWorld) : World(InWorld) {}

    // An event as the world raises it (before its handlers run).
    void OnEvent(UObject* Obj, const std::string& Event, const FEventArgs& Args);
    // Before the first frame: the doctors the level brings.
    void CountLevelsDoctors();
    // After every frame (and once at the start): what appeared, the player's jumps, the enemies
    // pressing at once.
    void AfterFrame();
    // An actor the host dropped below the kill height: a character drained of its health
    // (bCharacter), or anything else, removed.
    void CountFall(const AActor& Actor, bool bCharacter);

    // The counts so far, with a hit whose damage step has run settled.
    const FGameCounters& Counts();
    // Doctors alive and floating texts still shown now.
    int64 DoctorsAliveNow() const;
    int64 TextsAliveNow() const;
    // As of the last frame observed: the player's death, every spawner spent, the doctors alive.
    bool PlayerDied() const { return bPlayerDied; }
    bool SpawnersSpent() const { return bSpawnersSpent; }
    int64 LiveDoctors() const { return LiveDoctorCount; }

    // The game's events the counts are kept by that its classes do not declare, as
    // "<class>.<event> (event)": empty when all is well, so that a renamed event fails loudly
    // instead of leaving a count at 0.
    static std::vector<std::string> UndeclaredEvents();

private:
    UWorld& World;
    FGameCounters Counters;
    bool bPlayerDied = false;
    bool bSpawnersSpent = true;
    int64 LiveDoctorCount = 0;
    // Actors are made in spawn order, so anything newer than the newest actor seen is new.
    uint64 NewestSeen = 0;
    // What the counts follow from frame to frame, met once when it joins the world: the spawners,
    // and the doctors until they die.
    std::vector<TWeakObjectPtr<AActor>> KnownSpawners;
    std::vector<TWeakObjectPtr<AActor>> KnownDoctors;
    std::vector<AActor*> LiveDoctorsNow;
    std::set<uint64> DeadDoctors;
    std::set<uint64> StruckDoctors; // by the player
    std::set<uint64> FallenDoctors; // below the kill height
    std::set<uint64> ArrivedDead;   // health at or below 0 when first seen
    bool bWasJumping = false;
    bool bWasAirJumping = false;
    // A hit whose health loss is read once the victim's damage step has run (the host hears of
    // the event before its handlers run).
    struct FPendingHit
    {
        TWeakObjectPtr<AActor> Victim;
        int32 HealthBefore = 0;
        bool bOnPlayer = false;
    };
    std::optional<FPendingHit> PendingHit;

    APawn* PlayerPawn() const;
    void MeetNewActors();
    void MeetActor(AActor& Actor);
    bool AreSpawnersSpent();
    const std::vector<AActor*>& KeepLiveDoctors();
    void SettleHit();
    void CountDamage(const AActor* Victim, APawn* Player, const FEventArgs& Args);
    void CountDeath(UObject* Obj, APawn* Player);
    void CountDoctorDeath(uint64 Doctor);
    void CountSpawnRequest(const AActor& Spawner, const FEventArgs& Args);
    void CountPlayerEvent(const std::string& Event);
    void CountJumps(const AActor* Player);
};
