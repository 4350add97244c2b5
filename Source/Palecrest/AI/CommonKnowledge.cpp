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
    AllSlotsHeldAtDeaths = NotAllHeld;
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
    NoteSlotHolders();
}

bool FCommonKnowledge::MayHoldSlot(const TWeakObjectPtr<APawn>& Enemy) const
{
    const auto Bit = static_cast<uint32>(Enemy.RawIndex()) % (64 * HolderBits.size());
    return (HolderBits[Bit / 64] >> (Bit % 64) & 1) != 0;
}

void FCommonKnowledge::NoteSlotHolders()
{
    HolderBits.fill(0);
    for (const FPassiveSlot& Slot : PassiveLocations)
    {
        if (Slot.Holder.IsSet())
        {
            const auto Bit = static_cast<uint32>(Slot.Holder.RawIndex()) % (64 * HolderBits.size());
            HolderBits[Bit / 64] |= uint64{1} << (Bit % 64);
        }
    }
}

namespace
{
// Distances order ascending, NaN after everything (so the order stays strict when they tie).
float SortKeyOf(float Distance)
{
    return std::isnan(Distance) ? std::numeric_limits<float>::infinity() : Distance;
}
} // namespace

bool FCommonKnowledge::IsKnown(const APawn* Enemy) const
{
    return Enemy && Entries.Contains(TWeakObjectPtr<APawn>(Enemy));
}

void FCommonKnowledge::PostEnemy(APawn* Enemy)
{
    if (!Enemy)
    {
        return;
    }
    PlayerPawn = UGameplayStatics::GetPlayerPawn(Enemy, 0);
    const TWeakObjectPtr<APawn> Key(Enemy);
    if (Key.Get())
    {
        PlaceEntry(Key, Enemy->GetDistanceTo(PlayerPawn.Get()));
    }
    else if (const FOrder::iterator* Known = Entries.Find(Key))
    {
        // A poster already being destroyed is dropped by the rebuild, as any stale entry.
        EraseEntry(*Known);
    }
    RebuildAggressiveSet();
}

void FCommonKnowledge::PlaceEntry(const TWeakObjectPtr<APawn>& Enemy, float Distance)
{
    const float Key = SortKeyOf(Distance);
    FOrder::iterator It;
    FOrder::iterator* Known = Entries.Find(Enemy);
    if (!Known)
    {
        FEntry Entry;
        Entry.SortKey = Key;
        Entry.Enemy = Enemy;
        Entry.Distance = Distance;
        // A newcomer comes after everyone it ties with, as if appended to the list before its sort.
        Entry.Tie = ++HighestTie;
        It = Order.insert(Entry).first;
        Entries.FindOrAdd(Enemy) = It;
    }
    else
    {
        const FOrder::iterator Old = *Known;
        if (Key == Old->SortKey)
        {
            // Same place: a stable sort leaves it among its equals where it was.
            Old->Distance = Distance;
            bDistanceListStale = true;
            LastPosted = Enemy;
            LastPostedEntry = Old;
            return;
        }
        // Nearer than before: every enemy at its new distance stood before it, and stays there.
        // Farther: every one stood after it. Distances change slowly, so the new place is
        // usually next to the old one: the node is moved, not made again.
        const int64 Tie = Key < Old->SortKey ? ++HighestTie : --LowestTie;
        if (Old->bAggressive)
        {
            --FlaggedCount;
        }
        if (Old == Boundary)
        {
            ++Boundary;
        }
        It = MoveEntry(Old, Key, Tie, Distance);
        *Known = It;
    }
    LastPosted = Enemy;
    LastPostedEntry = It;
    // Inside the aggressive head, or at its very end while everyone is aggressive: counted in,
    // and the rebuild trims the head back to the limit.
    if (Boundary == Order.end() || FEntryOrder()(*It, *Boundary))
    {
        It->bAggressive = true;
        ++FlaggedCount;
    }
    bDistanceListStale = true;
}

FCommonKnowledge::FOrder::iterator FCommonKnowledge::MoveEntry(FOrder::iterator Old, float SortKey, int64 Tie,
                                                               float Distance)
{
    FEntry Moved;
    Moved.SortKey = SortKey;
    Moved.Tie = Tie;
    const FOrder::iterator Next = std::next(Old);
    const bool bAfterPrevious = Old == Order.begin() || FEntryOrder()(*std::prev(Old), Moved);
    if (bAfterPrevious && (Next == Order.end() || FEntryOrder()(Moved, *Next)))
    {
        // The same place the set would give it: the node stays, and so do the iterators to it.
        Old->SortKey = SortKey;
        Old->Tie = Tie;
        Old->Distance = Distance;
        Old->bAggressive = false;
        return Old;
    }
    FOrder::node_type Node = Order.extract(Old);
    Node.value().SortKey = SortKey;
    Node.value().Tie = Tie;
    Node.value().Distance = Distance;
    Node.value().bAggressive = false;
    return Order.insert(Next, std::move(Node));
}

FCommonKnowledge::FOrder::iterator FCommonKnowledge::FindEntry(const TWeakObjectPtr<APawn>& Enemy) const
{
    if (LastPosted.IsSet() && LastPosted == Enemy)
    {
        return LastPostedEntry;
    }
    const FOrder::iterator* Known = Entries.Find(Enemy);
    return Known ? *Known : Order.end();
}

FCommonKnowledge::FOrder::iterator FCommonKnowledge::EraseEntry(FOrder::iterator It)
{
    if (It->bAggressive)
    {
        --FlaggedCount;
    }
    if (It == Boundary)
    {
        ++Boundary;
    }
    Entries.Remove(It->Enemy);
    LastPosted.Reset();
    bDistanceListStale = true;
    return Order.erase(It);
}

void FCommonKnowledge::RemoveEnemy(APawn* Enemy)
{
    if (!Enemy)
    {
        return;
    }
    const FOrder::iterator* Known = Entries.Find(TWeakObjectPtr<APawn>(Enemy));
    if (!Known)
    {
        return;
    }
    const FOrder::iterator Entry = *Known;
    const bool bWasAggressive = Entry->bAggressive;
    EraseEntry(Entry);
    if (!PlayerPawn.Get())
    {
        // No rebuild: the aggressive set keeps what it had, this enemy included.
        if (bWasAggressive)
        {
            Lingering.push_back(TWeakObjectPtr<APawn>(Enemy));
        }
        return;
    }
    RefreshDistances();
    RebuildAggressiveSet();
}

void FCommonKnowledge::DropDestroyedEnemies()
{
    // A pawn destroyed without the death handling leaves a stale entry: it must neither be read
    // nor keep an aggressive place from a live enemy. Nothing can have gone stale while no object
    // died, so the walk is made only after deaths.
    if (FObjectSlots::DeathCount() == DeathsSeen)
    {
        return;
    }
    DeathsSeen = FObjectSlots::DeathCount();
    for (auto It = Order.begin(); It != Order.end();)
    {
        It = It->Enemy.Get() ? std::next(It) : EraseEntry(It);
    }
}

void FCommonKnowledge::RefreshDistances()
{
    DropDestroyedEnemies();
    // Everyone is measured again and the whole list sorted, stably, from its present order. The
    // nodes are taken out and put back, not made again.
    const APawn* Player = PlayerPawn.Get();
    LastPosted.Reset();
    std::vector<FOrder::node_type> Nodes;
    Nodes.reserve(Order.size());
    while (!Order.empty())
    {
        Nodes.push_back(Order.extract(Order.begin()));
        FEntry& E = Nodes.back().value();
        E.Distance = E.Enemy.Get()->GetDistanceTo(Player);
        E.SortKey = SortKeyOf(E.Distance);
        E.bAggressive = false;
    }
    std::stable_sort(Nodes.begin(), Nodes.end(),
                     [](const FOrder::node_type& A, const FOrder::node_type& B)
                     { return A.value().SortKey < B.value().SortKey; });
    LowestTie = 0;
    HighestTie = 0;
    for (FOrder::node_type& Node : Nodes)
    {
        Node.value().Tie = HighestTie++;
        const TWeakObjectPtr<APawn> Enemy = Node.value().Enemy;
        Entries.FindOrAdd(Enemy) = Order.insert(Order.end(), std::move(Node));
    }
    Boundary = Order.begin();
    FlaggedCount = 0;
    bDistanceListStale = true;
}

void FCommonKnowledge::RebuildAggressiveSet()
{
    DropDestroyedEnemies();
    Lingering.clear();
    // The head of the order up to the limit: move the boundary until it holds that many.
    const uint32 Wanted = static_cast<uint32>(std::min<uint64>(NumAggressive, Order.size()));
    while (FlaggedCount > Wanted)
    {
        --Boundary;
        Boundary->bAggressive = false;
        --FlaggedCount;
    }
    while (FlaggedCount < Wanted)
    {
        Boundary->bAggressive = true;
        ++Boundary;
        ++FlaggedCount;
    }
    AggressiveCount = FlaggedCount;
}

bool FCommonKnowledge::IsAggressive(const APawn* Enemy) const
{
    if (!Enemy)
    {
        return false;
    }
    const TWeakObjectPtr<APawn> Key(Enemy);
    if (const FOrder::iterator Known = FindEntry(Key); Known != Order.end() && Known->bAggressive)
    {
        return true;
    }
    return std::find(Lingering.begin(), Lingering.end(), Key) != Lingering.end();
}

const std::vector<FCommonKnowledge::FEnemyDistance>& FCommonKnowledge::GetEnemyDistances() const
{
    if (bDistanceListStale)
    {
        DistanceList.clear();
        DistanceList.reserve(Order.size());
        for (const FEntry& E : Order)
        {
            DistanceList.push_back({E.Enemy, E.Distance});
        }
        bDistanceListStale = false;
    }
    return DistanceList;
}

FVector FCommonKnowledge::GetPassiveLocation(APawn* Enemy)
{
    if (!Enemy)
    {
        // Nobody to give a slot to; the nearest ring's first place is still off the player.
        return PassiveLocations.front().Offset;
    }
    const TWeakObjectPtr<APawn> Key(Enemy);
    if (MayHoldSlot(Key))
    {
        for (const FPassiveSlot& Slot : PassiveLocations)
        {
            if (Slot.Holder == Key)
            {
                return Slot.Offset;
            }
        }
    }
    // A holder that no longer exists reads null: its slot is free again. A dead enemy that still
    // exists keeps its slot. (Where every slot was held and no object has died since, none is.)
    if (AllSlotsHeldAtDeaths != FObjectSlots::DeathCount())
    {
        for (FPassiveSlot& Slot : PassiveLocations)
        {
            if (!Slot.Holder.Get())
            {
                Slot.Holder = Key;
                NoteSlotHolders();
                return Slot.Offset;
            }
        }
        AllSlotsHeldAtDeaths = FObjectSlots::DeathCount();
    }
    // Every slot is held: share one, spread over the rings by the enemy's serial.
    return PassiveLocations[Enemy->GetUniqueID() % NumPassiveLocations].Offset;
}
