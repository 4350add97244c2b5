#include "Collision/BroadPhase.h"

#include "Collision/PrimitiveComponent.h"

#include <algorithm>
#include <cmath>

namespace
{
// A shape spanning more cells than this is kept aside rather than binned.
constexpr int64 MaxCellsPerItem = 64;
// Cell coordinates are kept well inside the 32-bit range; anything farther shares the edge cells.
constexpr float MaxCellCoordinate = 1 << 24;

bool IsFinite(const FVector& V)
{
    return std::isfinite(V.X) && std::isfinite(V.Y) && std::isfinite(V.Z);
}

bool BoundsMeet(const FVector& AMin, const FVector& AMax, const FVector& BMin, const FVector& BMax)
{
    return AMin.X <= BMax.X && AMax.X >= BMin.X && AMin.Y <= BMax.Y && AMax.Y >= BMin.Y && AMin.Z <= BMax.Z &&
           AMax.Z >= BMin.Z;
}
} // namespace

// Far from the origin (2^23 cells out, or not a number): bounded well inside the 32-bit range.
int32 FBroadPhase::FarCellOf(float Scaled)
{
    const float Cell = std::floor(Scaled);
    return static_cast<int32>(std::clamp(Cell, -MaxCellCoordinate, MaxCellCoordinate));
}

void FBroadPhase::Add(UPrimitiveComponent* Component, uint64 Order)
{
    if (Component->BroadPhaseIndex >= 0)
    {
        return;
    }
    int32 Index;
    if (!FreeItems.empty())
    {
        Index = FreeItems.back();
        FreeItems.pop_back();
    }
    else
    {
        Index = static_cast<int32>(Items.size());
        Items.emplace_back();
    }
    FItem& Item = Items[static_cast<size_t>(Index)];
    Item = FItem();
    Item.Component = Component;
    Item.Order = Order;
    Component->BroadPhaseIndex = Index;
    MovedItems.push_back(Index);
}

void FBroadPhase::Remove(UPrimitiveComponent* Component)
{
    const int32 Index = Component->BroadPhaseIndex;
    if (Index < 0)
    {
        return;
    }
    Unbin(Index);
    Items[static_cast<size_t>(Index)] = FItem();
    Component->BroadPhaseIndex = -1;
    FreeItems.push_back(Index);
    // A freed item still listed as moved is skipped by Refresh (it has no component).
}

void FBroadPhase::MarkMoved(UPrimitiveComponent* Component)
{
    const int32 Index = Component->BroadPhaseIndex;
    if (Index < 0)
    {
        return;
    }
    FItem& Item = Items[static_cast<size_t>(Index)];
    if (!Item.bMoved)
    {
        Item.bMoved = true;
        MovedItems.push_back(Index);
    }
}

void FBroadPhase::Unbin(int32 Index)
{
    FItem& Item = Items[static_cast<size_t>(Index)];
    if (!Item.bBinned)
    {
        return;
    }
    Item.bBinned = false;
    if (Item.bOversized)
    {
        Oversized.erase(std::find(Oversized.begin(), Oversized.end(), Index));
        return;
    }
    for (int32 X = Item.X0; X <= Item.X1; ++X)
    {
        for (int32 Y = Item.Y0; Y <= Item.Y1; ++Y)
        {
            const uint64 Key = CellKey(X, Y);
            std::vector<int32>* List = Cells.Find(Key);
            if (!List)
            {
                continue;
            }
            const auto It = std::find(List->begin(), List->end(), Index);
            if (It != List->end())
            {
                *It = List->back();
                List->pop_back();
            }
            if (List->empty())
            {
                Cells.Remove(Key);
            }
        }
    }
}

void FBroadPhase::Bin(int32 Index)
{
    FItem& Item = Items[static_cast<size_t>(Index)];
    Item.bBinned = true;
    const bool bFinite = Item.bFiniteBounds;
    Item.X0 = bFinite ? CellOf(Item.Min.X) : 0;
    Item.Y0 = bFinite ? CellOf(Item.Min.Y) : 0;
    Item.X1 = bFinite ? CellOf(Item.Max.X) : -1;
    Item.Y1 = bFinite ? CellOf(Item.Max.Y) : -1;
    const int64 Span =
        (static_cast<int64>(Item.X1) - Item.X0 + 1) * (static_cast<int64>(Item.Y1) - Item.Y0 + 1);
    Item.bOversized = !bFinite || Span > MaxCellsPerItem;
    if (Item.bOversized)
    {
        Oversized.push_back(Index);
        return;
    }
    for (int32 X = Item.X0; X <= Item.X1; ++X)
    {
        for (int32 Y = Item.Y0; Y <= Item.Y1; ++Y)
        {
            Cells.FindOrAdd(CellKey(X, Y)).push_back(Index);
        }
    }
}

bool FBroadPhase::ReadBounds(FItem& Item)
{
    const FWorldShape Shape = Item.Component->GetWorldShape();
    Item.Kind = Shape.Kind;
    if (Shape.Kind == FWorldShape::EKind::None)
    {
        return false;
    }
    // Padded, so that rounding in the bounds can never leave out a shape the exact test finds.
    // Spheres have no axes to speak of, and an upright capsule (the usual character) stands
    // along Z: the sine and cosine are needed only for the others.
    const bool bUpright = Shape.Rotation.Pitch == 0.f && Shape.Rotation.Roll == 0.f;
    const bool bNeedsAxes =
        Shape.Kind == FWorldShape::EKind::Box || (Shape.Kind == FWorldShape::EKind::Capsule && !bUpright);
    const FVector Half =
        ShapeMath::BoundsHalfSize(Shape, bNeedsAxes ? FRotationAxes(Shape.Rotation) : FRotationAxes());
    const float Pad = 1.f + 0.001f * std::max({std::fabs(Half.X), std::fabs(Half.Y), std::fabs(Half.Z)});
    Item.Min = Shape.Center - Half - FVector(Pad, Pad, Pad);
    Item.Max = Shape.Center + Half + FVector(Pad, Pad, Pad);
    Item.bFiniteBounds = IsFinite(Item.Min) && IsFinite(Item.Max);
    return true;
}

bool FBroadPhase::CellsMatchBounds(const FItem& Item)
{
    return Item.bBinned && !Item.bOversized && Item.bFiniteBounds && CellOf(Item.Min.X) == Item.X0 &&
           CellOf(Item.Min.Y) == Item.Y0 && CellOf(Item.Max.X) == Item.X1 && CellOf(Item.Max.Y) == Item.Y1;
}

float FBroadPhase::DistanceOutsideCells(const FItem& Item)
{
    const float LoX = static_cast<float>(Item.X0) * CellSize,
                HiX = static_cast<float>(Item.X1 + 1) * CellSize;
    const float LoY = static_cast<float>(Item.Y0) * CellSize,
                HiY = static_cast<float>(Item.Y1 + 1) * CellSize;
    return std::max({0.f, LoX - Item.Min.X, Item.Max.X - HiX, LoY - Item.Min.Y, Item.Max.Y - HiY});
}

void FBroadPhase::Refresh()
{
    for (const int32 Index : MovedItems)
    {
        FItem& Item = Items[static_cast<size_t>(Index)];
        if (!Item.Component || !Item.bMoved)
        {
            continue;
        }
        Item.bMoved = false;
        const bool bWasInCells = Item.bBinned && !Item.bOversized;
        if (!ReadBounds(Item))
        {
            // Nothing to meet: kept out of the cells until it has a shape.
            Unbin(Index);
            continue;
        }
        if (CellsMatchBounds(Item) || (bInMovementPhase && KeptInCellsForPhase(Index, bWasInCells)))
        {
            continue;
        }
        Unbin(Index);
        Bin(Index);
    }
    MovedItems.clear();
}

bool FBroadPhase::KeptInCellsForPhase(int32 Index, bool bWasInCells)
{
    // A shape that now reaches outside its cells stays in them till the phase ends; queries reach
    // it by widening. One that was not in cells (new, shapeless, oversized), has no finite bounds,
    // or went farther than a cell is binned now.
    const FItem& Item = Items[static_cast<size_t>(Index)];
    const float Outside = bWasInCells && Item.bFiniteBounds ? DistanceOutsideCells(Item) : CellSize + 1.f;
    if (Outside > CellSize)
    {
        return false;
    }
    PhaseDrift = std::max(PhaseDrift, Outside);
    LeftTheirCells.push_back(Index);
    return true;
}

void FBroadPhase::BeginMovementPhase()
{
    Refresh();
    bInMovementPhase = true;
    PhaseDrift = 0.f;
}

void FBroadPhase::EndMovementPhase()
{
    bInMovementPhase = false;
    PhaseDrift = 0.f;
    Refresh();
    for (const int32 Index : LeftTheirCells)
    {
        // The slot may have been freed, or taken by a shape added since: either way its cells
        // are made to match its bounds.
        const FItem& Item = Items[static_cast<size_t>(Index)];
        if (Item.Component && Item.bBinned && !CellsMatchBounds(Item))
        {
            Unbin(Index);
            Bin(Index);
        }
    }
    LeftTheirCells.clear();
}

void FBroadPhase::Query(const FVector& Min, const FVector& Max, std::vector<UPrimitiveComponent*>& Out,
                        FWorldShape::EKind OnlyKind)
{
    Out.clear();
    Refresh();
    // The rounding of the widened box's coordinates is covered by a margin.
    const float Widen = bInMovementPhase && PhaseDrift > 0.f
                            ? PhaseDrift + 1.f +
                                  0x1p-20f * std::max({std::fabs(Min.X), std::fabs(Min.Y), std::fabs(Max.X),
                                                       std::fabs(Max.Y)})
                            : 0.f;
    const uint64 Stamp = ++QueryStamp;
    std::vector<const FItem*>& Found = FoundScratch;
    Found.clear();
    const auto Offer = [&](FItem& Item, bool bQueryFinite)
    {
        if (Item.SeenInQuery == Stamp || !Item.bBinned ||
            (OnlyKind != FWorldShape::EKind::None && Item.Kind != OnlyKind))
        {
            return;
        }
        Item.SeenInQuery = Stamp;
        if (!bQueryFinite || !Item.bFiniteBounds || BoundsMeet(Item.Min, Item.Max, Min, Max))
        {
            Found.push_back(&Item);
        }
    };
    const bool bFinite = IsFinite(Min) && IsFinite(Max);
    // Shapes that left their cells during the movement phase are no farther than Widen from them:
    // the cells are walked that far around the box, and each shape met by its current bounds.
    const int32 X0 = bFinite ? CellOf(Min.X - Widen) : 0, X1 = bFinite ? CellOf(Max.X + Widen) : -1;
    const int32 Y0 = bFinite ? CellOf(Min.Y - Widen) : 0, Y1 = bFinite ? CellOf(Max.Y + Widen) : -1;
    const int64 Span = (static_cast<int64>(X1) - X0 + 1) * (static_cast<int64>(Y1) - Y0 + 1);
    if (!bFinite || Span > static_cast<int64>(Cells.Num()))
    {
        // A query wider than the occupied cells: walking the items is cheaper (and a box that is
        // not finite meets everything).
        for (FItem& Item : Items)
        {
            if (Item.Component)
            {
                Offer(Item, bFinite);
            }
        }
    }
    else
    {
        for (int32 X = X0; X <= X1; ++X)
        {
            for (int32 Y = Y0; Y <= Y1; ++Y)
            {
                if (const std::vector<int32>* Cell = Cells.Find(CellKey(X, Y)))
                {
                    for (const int32 Index : *Cell)
                    {
                        Offer(Items[static_cast<size_t>(Index)], true);
                    }
                }
            }
        }
        for (const int32 Index : Oversized)
        {
            Offer(Items[static_cast<size_t>(Index)], true);
        }
    }
    std::sort(Found.begin(), Found.end(), [](const FItem* A, const FItem* B) { return A->Order < B->Order; });
    Out.reserve(Found.size());
    for (const FItem* Item : Found)
    {
        Out.push_back(Item->Component);
    }
}
