#include "Palecrest/AI/CommonKnowledge.h"

#include "GameFramework/GameplayStatics.h"
#include "GameFramework/Pawn.h"

#include <algorithm>
#include <cmath>
#include <limits>

FCommonKnowledge::FCommonKnowledge()
{
    BuildPassiveLocations();
}

void FCommonKnowledge::BuildPassiveLocations()
{
    // Ring k has radius k * spacing and k + 2 slots from angle 0; angle 0 points along +Y.
    PassiveLocations.clear();
    PassiveLocations.reserve(NumPassiveLocations);
    for (int32 Ring = 1; static_cast<int32>(PassiveLocations.size()) < NumPassiveLocations; ++Ring)
    {
        const float Radius = static_cast<float>(Ring) * PassiveRingSpacing;
        const int32 SlotsOnRing = Ring + 2;
        const float Step = 360.f / static_cast<float>(SlotsOnRing);
        for (int32 I = 0;
             I < SlotsOnRing && static_cast<int32>(PassiveLocations.size()) < NumPassiveLocations; ++I)
        {
            const float Radians = static_cast<float>(I) * Step * 0.017453292f;
            PassiveLocations.push_back(
                {FVector(Radius * std::sin(Radians), Radius * std::cos(Radians), 0.f), {}});
        }
    }
}

std::vector<FCommonKnowledge::FEnemyDistance>::iterator FCommonKnowledge::FindEntry(const APawn* Enemy)
{
    const TWeakObjectPtr<APawn> Key(Enemy);
    return std::find_if(EnemyDistances.begin(), EnemyDistances.end(),
                        [&Key](const FEnemyDistance& E) { return E.Enemy == Key; });
}

bool FCommonKnowledge::IsKnown(const APawn* Enemy) const
{
    if (!Enemy)
    {
        return false;
    }
    const TWeakObjectPtr<APawn> Key(Enemy);
    return std::any_of(EnemyDistances.begin(), EnemyDistances.end(),
                       [&Key](const FEnemyDistance& E) { return E.Enemy == Key; });
}

void FCommonKnowledge::PostEnemy(APawn* Enemy)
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
        It = EnemyDistances.end() - 1;
    }
    It->Distance = Enemy->GetDistanceTo(PlayerPawn.Get());
    RebuildAggressiveSet();
}

void FCommonKnowledge::RemoveEnemy(APawn* Enemy)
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
    if (!PlayerPawn.Get())
    {
        return;
    }
    RefreshDistances();
    RebuildAggressiveSet();
}

void FCommonKnowledge::DropDestroyedEnemies()
{
    // A pawn destroyed without the death handling leaves a stale entry: it must neither be read
    // nor keep an aggressive place from a live enemy.
    EnemyDistances.erase(std::remove_if(EnemyDistances.begin(), EnemyDistances.end(),
                                        [](const FEnemyDistance& E) { return E.Enemy.Get() == nullptr; }),
                         EnemyDistances.end());
}

void FCommonKnowledge::RefreshDistances()
{
    DropDestroyedEnemies();
    const APawn* Player = PlayerPawn.Get();
    for (FEnemyDistance& E : EnemyDistances)
    {
        E.Distance = E.Enemy.Get()->GetDistanceTo(Player);
    }
}

void FCommonKnowledge::RebuildAggressiveSet()
{
    DropDestroyedEnemies();
    // A strict order (NaN sorted last) keeps the sort well defined when distances tie.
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

bool FCommonKnowledge::IsAggressive(const APawn* Enemy) const
{
    if (!Enemy)
    {
        return false;
    }
    const TWeakObjectPtr<APawn> Key(Enemy);
    return std::find(AggressiveEnemies.begin(), AggressiveEnemies.end(), Key) != AggressiveEnemies.end();
}

FVector FCommonKnowledge::GetPassiveLocation(APawn* Enemy)
{
    if (!Enemy)
    {
        // Nobody to give a slot to; the nearest ring's first place is still off the player.
        return PassiveLocations.front().Offset;
    }
    const TWeakObjectPtr<APawn> Key(Enemy);
    for (const FPassiveSlot& Slot : PassiveLocations)
    {
        if (Slot.Holder == Key)
        {
            return Slot.Offset;
        }
    }
    // A holder that no longer exists reads null: its slot is free again. A dead enemy that still
    // exists keeps its slot.
    for (FPassiveSlot& Slot : PassiveLocations)
    {
        if (!Slot.Holder.Get())
        {
            Slot.Holder = Key;
            return Slot.Offset;
        }
    }
    // Every slot is held: share one, spread over the rings by the enemy's serial.
    return PassiveLocations[Enemy->GetUniqueID() % PassiveLocations.size()].Offset;
}
