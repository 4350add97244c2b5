// A hash map for the per-frame look-ups of the engine's indexes (the broad phase's cells, the
// enemies' record): keys and values sit in one array, found by linear probing from the place the
// key's hash names, so that a look-up reads one or two neighbouring slots instead of a bucket list
// and a node elsewhere. Removal moves later keys of the same run back (no tombstones), so the
// runs stay as short as the keys in the map make them. The map is never iterated: nothing can
// depend on where its keys sit.
//
// FHash maps a key to a 64-bit number; the map mixes it, so a hash that is the key itself is fine.
// Pointers to values stay valid until the next Add, FindOrAdd or Remove.
#pragma once
#include "Core/CoreTypes.h"

#include <bit>
#include <cstddef>
#include <utility>
#include <vector>

template <class K, class V, class FHash> class TFlatHashMap
{
public:
    size_t Num() const { return Count; }
    bool IsEmpty() const { return Count == 0; }

    V* Find(const K& Key)
    {
        const size_t Place = PlaceOf(Key);
        return Place != NoPlace ? &Slots[Place].Value : nullptr;
    }
    const V* Find(const K& Key) const { return const_cast<TFlatHashMap*>(this)->Find(Key); }
    bool Contains(const K& Key) const { return PlaceOf(Key) != NoPlace; }

    // The key's value, made (value-initialised) when the key is new.
    V& FindOrAdd(const K& Key)
    {
        if (const size_t Place = PlaceOf(Key); Place != NoPlace)
        {
            return Slots[Place].Value;
        }
        GrowForOneMore();
        size_t Place = HomeOf(Key);
        while (Slots[Place].bUsed)
        {
            Place = (Place + 1) & Mask();
        }
        FSlot& Slot = Slots[Place];
        Slot.Key = Key;
        Slot.Value = V();
        Slot.bUsed = true;
        ++Count;
        return Slot.Value;
    }

    // False when the key was not there.
    bool Remove(const K& Key)
    {
        size_t Hole = PlaceOf(Key);
        if (Hole == NoPlace)
        {
            return false;
        }
        // Each later key of the run that may sit at the hole (its home is not after the hole, going
        // round) moves into it, leaving its own place as the next hole.
        for (size_t Next = (Hole + 1) & Mask(); Slots[Next].bUsed; Next = (Next + 1) & Mask())
        {
            const size_t Home = HomeOf(Slots[Next].Key);
            if (((Next - Home) & Mask()) >= ((Next - Hole) & Mask()))
            {
                Slots[Hole].Key = std::move(Slots[Next].Key);
                Slots[Hole].Value = std::move(Slots[Next].Value);
                Hole = Next;
            }
        }
        Slots[Hole].bUsed = false;
        Slots[Hole].Value = V();
        --Count;
        return true;
    }

    void Reset()
    {
        Slots.clear();
        Count = 0;
    }

private:
    struct FSlot
    {
        K Key{};
        V Value{};
        bool bUsed = false;
    };
    static constexpr size_t NoPlace = ~size_t{0};
    static constexpr size_t MinSlots = 16;

    size_t Mask() const { return Slots.size() - 1; }
    size_t HomeOf(const K& Key) const
    {
        // Fibonacci hashing: the high bits of the product depend on every bit of the hash.
        const uint64 Mixed = static_cast<uint64>(FHash()(Key)) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(Mixed >> (64 - Bits));
    }
    size_t PlaceOf(const K& Key) const
    {
        if (Slots.empty())
        {
            return NoPlace;
        }
        for (size_t Place = HomeOf(Key);; Place = (Place + 1) & Mask())
        {
            const FSlot& Slot = Slots[Place];
            if (!Slot.bUsed)
            {
                return NoPlace;
            }
            if (Slot.Key == Key)
            {
                return Place;
            }
        }
    }
    // At most five slots in eight are used, so every run ends at a free slot.
    void GrowForOneMore()
    {
        if ((Count + 1) * 8 <= Slots.size() * 5)
        {
            return;
        }
        std::vector<FSlot> Old = std::move(Slots);
        const size_t Size = Old.empty() ? MinSlots : Old.size() * 2;
        Slots.assign(Size, FSlot());
        Bits = std::countr_zero(Size);
        for (FSlot& Slot : Old)
        {
            if (Slot.bUsed)
            {
                size_t Place = HomeOf(Slot.Key);
                while (Slots[Place].bUsed)
                {
                    Place = (Place + 1) & Mask();
                }
                Slots[Place].Key = std::move(Slot.Key);
                Slots[Place].Value = std::move(Slot.Value);
                Slots[Place].bUsed = true;
            }
        }
    }

    std::vector<FSlot> Slots;
    size_t Count = 0;
    int Bits = 0;
};
