// The enemies' shared record, held by value by the game mode. Every enemy posts its distance to
// the player; the record keeps the known enemies ordered by distance, marks the NumAggressive
// nearest as aggressive, and hands passive enemies one of 20 fixed waiting slots on rings around
// the player, first come first served. Every pawn reference is weak: a destroyed pawn is never
// dereferenced and a pawn made later at its address inherits nothing from it.
//
// The order is kept, not rebuilt: the enemies sit in an ordered set by (distance, tie), where the
// tie reproduces a stable sort of the whole list after every post (a poster that came nearer goes
// behind the enemies it now ties with, one that went farther goes before them, a newcomer goes
// last), and the aggressive set is the head of that order up to a boundary that moves by a step or
// two per post. A post costs O(log N); a removal still measures everyone again, so it costs a sort.
#pragma once
#include "Core/FlatHashMap.h"
#include "Core/Math.h"
#include "Object/Object.h"

#include <array>
#include <set>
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
    // The order is linked to itself (the boundary, the index): it stays where it was made.
    FCommonKnowledge(const FCommonKnowledge&) = delete;
    FCommonKnowledge& operator=(const FCommonKnowledge&) = delete;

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
    const std::vector<FEnemyDistance>& GetEnemyDistances() const;
    bool IsKnown(const APawn* Enemy) const;
    const std::vector<FPassiveSlot>& GetPassiveLocations() const { return PassiveLocations; }

private:
    struct FEntry
    {
        // The place in the order. Changed in place only where the entry keeps its place between
        // its neighbours (see PlaceEntry), so the set's order always holds.
        mutable float SortKey = 0.f; // the distance, NaN read as infinitely far
        mutable int64 Tie = 0;       // order among equal keys
        TWeakObjectPtr<APawn> Enemy;
        // Not part of the order, so they may change in place.
        mutable float Distance = 0.f;
        mutable bool bAggressive = false;
    };
    struct FEntryOrder
    {
        bool operator()(const FEntry& A, const FEntry& B) const
        {
            return A.SortKey != B.SortKey ? A.SortKey < B.SortKey : A.Tie < B.Tie;
        }
    };
    using FOrder = std::set<FEntry, FEntryOrder>;
    // Entries are found by their weak reference's slot and generation, in constant time.
    struct FEnemyHash
    {
        uint64 operator()(const TWeakObjectPtr<APawn>& Enemy) const
        {
            return static_cast<uint64>(static_cast<uint32>(Enemy.RawIndex())) << 32 | Enemy.RawGeneration();
        }
    };

    void BuildPassiveLocations();
    // Whether Enemy may hold a slot: false means it holds none, so its slot needs no search.
    bool MayHoldSlot(const TWeakObjectPtr<APawn>& Enemy) const;
    void NoteSlotHolders();
    // Puts Enemy at Distance in the order, where a stable sort of the whole list would put it.
    void PlaceEntry(const TWeakObjectPtr<APawn>& Enemy, float Distance);
    // Gives the entry a new place in the order: where it stands when that is still between its
    // neighbours (most posts, as distances change slowly), else where the order puts it.
    FOrder::iterator MoveEntry(FOrder::iterator Old, float SortKey, int64 Tie, float Distance);
    FOrder::iterator EraseEntry(FOrder::iterator It);
    // The enemy's entry, or the order's end.
    FOrder::iterator FindEntry(const TWeakObjectPtr<APawn>& Enemy) const;
    void RefreshDistances();
    void RebuildAggressiveSet();
    void DropDestroyedEnemies();

    TWeakObjectPtr<APawn> PlayerPawn;
    uint32 NumAggressive = 0;
    int32 NumAttacking = 0;
    uint32 AggressiveCount = 0;

    FOrder Order;
    TFlatHashMap<TWeakObjectPtr<APawn>, FOrder::iterator, FEnemyHash> Entries;
    // The entry the last post placed, for the poster's next question (is it aggressive?), which
    // then needs no look-up. Forgotten whenever an entry leaves the order or the order is made again.
    TWeakObjectPtr<APawn> LastPosted;
    FOrder::iterator LastPostedEntry;
    // The first enemy of the order that is not aggressive (the end when all are); everything
    // before it is aggressive, FlaggedCount of them.
    FOrder::iterator Boundary = Order.end();
    uint32 FlaggedCount = 0;
    // Removed without a rebuild (no player known): still aggressive until the next rebuild.
    std::vector<TWeakObjectPtr<APawn>> Lingering;
    int64 LowestTie = 0;
    int64 HighestTie = 0;
    uint64 DeathsSeen = 0;

    // The order as a list, made when asked for.
    mutable std::vector<FEnemyDistance> DistanceList;
    mutable bool bDistanceListStale = false;

    std::vector<FPassiveSlot> PassiveLocations;
    // One bit for each holder's object slot, modulo the bits' count, set again whenever a slot is
    // handed out: most enemies hold no slot, and are told so without walking the slots.
    std::array<uint64, 4> HolderBits{};
    // The count of deaths when every slot was last found held: until an object dies, none is free.
    static constexpr uint64 NotAllHeld = ~uint64{0};
    uint64 AllSlotsHeldAtDeaths = NotAllHeld;
};
