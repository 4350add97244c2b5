// The enemies' shared record, held by value by the game mode. Every enemy posts its distance to
// the player; the record keeps the known enemies ordered by distance, marks the NumAggressive
// nearest as aggressive, and hands passive enemies one of 20 fixed waiting slots on rings around
// the player, first come first served. Every pawn reference is weak: a destroyed pawn is never
// dereferenced and a pawn made later at its address inherits nothing from it.
#pragma once
#include "Core/Math.h"
#include "Object/Object.h"

#include <vector>

class APawn;

class FCommonKnowledge
{
public:
    static constexpr int32 NumPassiveLocations = 20;
    static constexpr float PassiveRingSpacing = 250.f;

    struct FEnemyDistance
    {
        TWeakObjectPtr<APawn> Enemy;
        float Distance = 0.f;
    };
    struct FPassiveSlot
    {
        FVector Offset;               // from the player's location, in world axes
        TWeakObjectPtr<APawn> Holder; // unset or reading null: free
    };

    FCommonKnowledge();

    // Store a limit; it takes effect at the next post or removal.
    void SetNumAggressive(uint32 Count) { NumAggressive = Count; }
    void SetNumAttacking(int32 Count) { NumAttacking = Count; }

    // Looks up the player, records the enemy's distance to it and rebuilds the aggressive set.
    void PostEnemy(APawn* Enemy);
    // Forgets the enemy; with a player known, refreshes every distance and rebuilds.
    void RemoveEnemy(APawn* Enemy);
    bool IsAggressive(const APawn* Enemy) const;
    // The offset of the slot Enemy holds, or of the first free slot, which it then holds.
    FVector GetPassiveLocation(APawn* Enemy);

    // ----- read access -----
    APawn* GetPlayerPawn() const { return PlayerPawn.Get(); }
    uint32 GetNumAggressive() const { return NumAggressive; }
    int32 GetNumAttacking() const { return NumAttacking; }
    uint32 GetAggressiveCount() const { return AggressiveCount; }
    // Known enemies, nearest first as of the last rebuild.
    const std::vector<FEnemyDistance>& GetEnemyDistances() const { return EnemyDistances; }
    bool IsKnown(const APawn* Enemy) const;
    const std::vector<FPassiveSlot>& GetPassiveLocations() const { return PassiveLocations; }

private:
    void BuildPassiveLocations();
    void RefreshDistances();
    void RebuildAggressiveSet();
    void DropDestroyedEnemies();
    std::vector<FEnemyDistance>::iterator FindEntry(const APawn* Enemy);

    TWeakObjectPtr<APawn> PlayerPawn;
    uint32 NumAggressive = 0;
    int32 NumAttacking = 0;
    uint32 AggressiveCount = 0;
    std::vector<FEnemyDistance> EnemyDistances;
    std::vector<TWeakObjectPtr<APawn>> AggressiveEnemies; // a set: each pawn once
    std::vector<FPassiveSlot> PassiveLocations;
};
