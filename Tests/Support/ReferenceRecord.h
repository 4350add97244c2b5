// The record as first written: a list of every known enemy, stable-sorted by distance after every
// post, the aggressive set rebuilt from its head each time. Kept beside the ordered record as the
// reference it must agree with, post for post (the differential test), and timed beside it (the
// record's benchmark).
#pragma once
#include "GameFramework/GameplayStatics.h"
#include "GameFramework/Pawn.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

// Ranks enemies by their distance to the player and marks the nearest few as aggressive. A post
// measures only the posted enemy, so the others keep the distance from their own last post, while
// a removal measures all that remain. Both then rebuild the set that the queries read. The player
// is looked up on a post, and a removal reuses that one.
class FReferenceRecord
{
public:
    struct FEnemyDistance
    {
        TWeakObjectPtr<APawn> Enemy;
        float Distance = 0.f;
    };

    // Takes effect at the next rebuild; the current set is left as it is.
    void SetNumAggressive(uint32 Count) { NumAggressive = Count; }

    void PostEnemy(APawn* Enemy)
    {
        if (!Enemy)
        {
            return;
        }
        PlayerPawn = UGameplayStatics::GetPlayerPawn(Enemy, 0);
        auto It = FindEntry(Enemy);
        if (It == EnemyDistances.end())
        {
            EnemyDistances.push_back({TWeakObjectPtr<APawn>(Enemy), 0.f});
            // push_back may reallocate the list, so the iterator is taken again.
            It = EnemyDistances.end() - 1;
        }
        It->Distance = Enemy->GetDistanceTo(PlayerPawn.Get());
        RebuildAggressiveSet();
    }

    void RemoveEnemy(APawn* Enemy)
    {
        if (!Enemy)
        {
            return;
        }
        const auto It = FindEntry(Enemy);
        if (It == EnemyDistances.end())
        {
            return;
        }
        EnemyDistances.erase(It);
        // With no player there is nothing to measure against: the entry is gone, but the
        // aggressive set stays as last built.
        if (!PlayerPawn.Get())
        {
            return;
        }
        // The loop below dereferences every enemy, so destroyed ones must go first.
        DropDestroyedEnemies();
        const APawn* Player = PlayerPawn.Get();
        for (FEnemyDistance& E : EnemyDistances)
        {
            E.Distance = E.Enemy.Get()->GetDistanceTo(Player);
        }
        RebuildAggressiveSet();
    }

    bool IsAggressive(const APawn* Enemy) const
    {
        const TWeakObjectPtr<APawn> Key(Enemy);
        return Enemy &&
               std::find(AggressiveEnemies.begin(), AggressiveEnemies.end(), Key) != AggressiveEnemies.end();
    }
    uint32 GetAggressiveCount() const { return AggressiveCount; }
    const std::vector<FEnemyDistance>& GetEnemyDistances() const { return EnemyDistances; }

private:
    std::vector<FEnemyDistance>::iterator FindEntry(const APawn* Enemy)
    {
        const TWeakObjectPtr<APawn> Key(Enemy);
        return std::find_if(EnemyDistances.begin(), EnemyDistances.end(),
                            [&Key](const FEnemyDistance& E) { return E.Enemy == Key; });
    }

    void DropDestroyedEnemies()
    {
        EnemyDistances.erase(std::remove_if(EnemyDistances.begin(), EnemyDistances.end(),
                                            [](const FEnemyDistance& E) { return E.Enemy.Get() == nullptr; }),
                             EnemyDistances.end());
    }

    void RebuildAggressiveSet()
    {
        DropDestroyedEnemies();
        // NaN compares false with everything, which would break the ordering the sort requires, so
        // it ranks as infinitely far. Distances 300, NaN, 100 sort to 100, 300, NaN, and with
        // NumAggressive 2 the first two are aggressive. Equal distances keep their earlier order.
        const auto Key = [](float D) { return std::isnan(D) ? std::numeric_limits<float>::infinity() : D; };
        std::stable_sort(EnemyDistances.begin(), EnemyDistances.end(),
                         [&Key](const FEnemyDistance& A, const FEnemyDistance& B)
                         { return Key(A.Distance) < Key(B.Distance); });
        AggressiveEnemies.clear();
        AggressiveCount = 0;
        for (const FEnemyDistance& E : EnemyDistances)
        {
            if (AggressiveCount >= NumAggressive)
            {
                break;
            }
            AggressiveEnemies.push_back(E.Enemy);
            ++AggressiveCount;
        }
    }

    TWeakObjectPtr<APawn> PlayerPawn;
    uint32 NumAggressive = 0;
    // Equals the size of AggressiveEnemies after a rebuild: NumAggressive, or fewer when the list
    // is shorter.
    uint32 AggressiveCount = 0;
    std::vector<FEnemyDistance> EnemyDistances;
    std::vector<TWeakObjectPtr<APawn>> AggressiveEnemies;
};
