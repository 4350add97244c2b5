// The world's broad phase: every registered primitive with a shape, binned by its world-aligned
// bounds into a uniform grid of square cells in the horizontal plane, re-binned lazily after it
// moves (during the world's movement phase, once as the phase ends). A query costs what is near
// it, not what is in the level. Shapes too large for the grid (floors) are kept aside and offered
// to every query. Answers are supersets that the caller narrows with the exact test, given in the
// world's order (actor spawn order, then component order), so that a caller walking them sees
// what walking every actor would have shown.
#pragma once
#include "Collision/Shapes.h"
#include "Core/FlatHashMap.h"

#include <vector>

class UPrimitiveComponent;

class FBroadPhase
{
public:
    static constexpr float CellSize = 256.f;

    void Add(UPrimitiveComponent* Component, uint64 Order);
    void Remove(UPrimitiveComponent* Component);
    // The component moved or changed shape: its bounds are read again before the next query.
    void MarkMoved(UPrimitiveComponent* Component);

    // Components whose bounds (padded a little) meet the box [Min, Max], in world order, each
    // once, written into Out (cleared first). A box that is not finite meets everything. With a
    // kind, only shapes of that kind are offered (characters ask for capsules). A query first
    // re-bins what moved since the last one, and marks what it saw: it changes the broad phase.
    void Query(const FVector& Min, const FVector& Max, std::vector<UPrimitiveComponent*>& Out,
               FWorldShape::EKind OnlyKind = FWorldShape::EKind::None);

    // The movement phase: every shape is re-binned as it begins, then moved shapes keep their cells
    // until it ends (one re-bin then). Queries in between answer as an up-to-date grid would:
    // they widen their walk of the cells by the farthest any shape has left its cells, and meet
    // each shape by its current bounds.
    void BeginMovementPhase();
    void EndMovementPhase();

    size_t Num() const { return Items.size() - FreeItems.size(); }

private:
    struct FItem
    {
        UPrimitiveComponent* Component = nullptr;
        uint64 Order = 0;
        FVector Min, Max;
        FWorldShape::EKind Kind = FWorldShape::EKind::None;
        // The cells the item is binned in (inclusive), when binned.
        int32 X0 = 0, Y0 = 0, X1 = -1, Y1 = -1;
        bool bBinned = false;
        bool bOversized = false;
        bool bMoved = true;
        // Min and Max are finite: read by every query that meets the item, so kept with them.
        bool bFiniteBounds = true;
        uint64 SeenInQuery = 0;
    };

    // Re-bins what moved since the last query. During the movement phase a shape that has left
    // its cells by up to a cell stays in them (see KeptInCellsForPhase).
    void Refresh();
    // A moved shape whose bounds no longer match its cells, during the movement phase: true when
    // it stays in them till the phase ends, its distance outside them widening later queries.
    bool KeptInCellsForPhase(int32 Index, bool bWasInCells);
    // Reads the shape's kind and padded bounds again; false when it has no shape.
    static bool ReadBounds(FItem& Item);
    static bool CellsMatchBounds(const FItem& Item);
    // How far the item's bounds reach outside the cells it is binned in (0 when inside).
    static float DistanceOutsideCells(const FItem& Item);
    void Unbin(int32 Index);
    void Bin(int32 Index);
    static int32 CellOf(float Coordinate)
    {
        // Dividing by a power of two is exact. Below 2^23 every float truncates to an exact int,
        // and the floor is one less for a negative fraction: no call to the library's floor.
        const float Scaled = Coordinate / CellSize;
        if (Scaled < 0x1p23f && Scaled > -0x1p23f)
        {
            const auto Truncated = static_cast<int32>(Scaled);
            return Truncated - (Scaled < static_cast<float>(Truncated) ? 1 : 0);
        }
        return FarCellOf(Scaled);
    }
    static int32 FarCellOf(float Scaled);
    static uint64 CellKey(int32 X, int32 Y)
    {
        return (static_cast<uint64>(static_cast<uint32>(X)) << 32) | static_cast<uint32>(Y);
    }

    std::vector<FItem> Items;
    std::vector<int32> FreeItems;
    std::vector<int32> MovedItems;
    struct FCellHash
    {
        uint64 operator()(uint64 Key) const { return Key; }
    };
    TFlatHashMap<uint64, std::vector<int32>, FCellHash> Cells;
    std::vector<int32> Oversized;
    uint64 QueryStamp = 0;
    std::vector<const FItem*> FoundScratch;
    bool bInMovementPhase = false;
    // The farthest a shape's bounds have reached outside its cells during the phase.
    float PhaseDrift = 0.f;
    // Shapes that left their cells during the phase, re-binned as it ends.
    std::vector<int32> LeftTheirCells;
};
