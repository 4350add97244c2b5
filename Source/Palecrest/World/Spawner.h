// ASpawner: while active, spawns actors of one class at random points of its spawn location,
// waiting a random delay between a minimum and a maximum between attempts, for a set number of
// requests or without limit. Every request raises OnSpawn, whose default plays the spawner's
// special effect at the new actor.
#pragma once
#include "Palecrest/World/SpawnLocation.h"
#include "Palecrest/World/SpecialEffect.h"
#include "World/Actor.h"

class ASpawner : public AActor
{
    DECLARE_CLASS(ASpawner, AActor)
    ASpawner();

    // Region in which new actors appear; without one they appear at the spawner.
    TWeakObjectPtr<ASpawnLocation> WhereToSpawn;
    // Played at each new actor by the default OnSpawn.
    TWeakObjectPtr<ASpecialEffect> SpecialEffect;
    TSubclassOf<AActor> WhatToSpawn;
    // For scripts that launch the new actor; nothing native reads it.
    float LaunchStrength = 100.f;

    bool GetIsActive() const { return bIsActive; }
    void SetIsActive(bool isActive) { bIsActive = isActive; }
    float GetMinSpawnDelay() const { return MinSpawnDelay; }
    // Raises the maximum with it, so the minimum never exceeds the maximum.
    void SetMinSpawnDelay(float minSpawnDelay);
    float GetMaxSpawnDelay() const { return MaxSpawnDelay; }
    // Lowers the minimum with it, so the minimum never exceeds the maximum.
    void SetMaxSpawnDelay(float maxSpawnDelay);
    int32 GetNumToSpawn() const { return NumToSpawn; }
    // -1 means unlimited; anything below is stored as -1.
    void SetNumToSpawn(int32 numToSpawn);
    void SetWhereToSpawn(const ASpawnLocation* spawnLocation) { WhereToSpawn = spawnLocation; }

    // Counts down while active and makes at most one attempt per frame.
    void Tick(float DeltaSeconds) override;

    // Raised after every spawn request with its result, null when the engine refused it.
    void OnSpawn(AActor* NewSpawn);

    float GetSpawnTimer() const { return SpawnTimer; }

protected:
    virtual void OnSpawn_Implementation(AActor* NewSpawn);

private:
    void AttemptSpawn();

    // Spawn requests left: -1 unlimited, 0 none.
    int32 NumToSpawn = -1;
    float MinSpawnDelay = 0.5f;
    float MaxSpawnDelay = 1.f;
    // Time left until the next attempt.
    float SpawnTimer = 0.f;
    bool bIsActive = false;
};
