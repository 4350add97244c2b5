#include "Core/FlatHashMap.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_map>
#include <vector>

namespace
{
struct FSameHash
{
    uint64 operator()(uint64 Key) const { return Key; }
};
// Seven hashes in all: long runs that share slots, and run round the end of the array.
struct FCrowdedHash
{
    uint64 operator()(uint64 Key) const { return Key % 7; }
};

// Random adds, look-ups and removals, checked against the standard map after every step (every
// key ever used is looked up): a removal that leaves a key of the same run unreachable, or a
// growth that loses one, shows as a key the map no longer finds, or finds with another value.
template <class FHash> void CheckAgainstTheStandardMap(unsigned Seed)
{
    TFlatHashMap<uint64, int, FHash> Map;
    std::unordered_map<uint64, int> Expected;
    std::mt19937 Random{Seed};
    constexpr uint64 Keys = 300;
    for (int Step = 0; Step < 4000; ++Step)
    {
        const uint64 Key = Random() % Keys * 1009;
        switch (Random() % 3)
        {
        case 0:
            Map.FindOrAdd(Key) = Step;
            Expected[Key] = Step;
            break;
        case 1:
            ASSERT_EQ(Map.Remove(Key), Expected.erase(Key) == 1) << "step " << Step;
            break;
        default:
            EXPECT_EQ(Map.FindOrAdd(Key), Expected[Key]) << "step " << Step << ": a new key's value is not 0";
            break;
        }
        ASSERT_EQ(Map.Num(), Expected.size()) << "step " << Step;
        for (uint64 K = 0; K < Keys; ++K)
        {
            const int* Found = Map.Find(K * 1009);
            const auto It = Expected.find(K * 1009);
            ASSERT_EQ(Found != nullptr, It != Expected.end()) << "step " << Step << ", key " << K * 1009;
            if (Found)
            {
                ASSERT_EQ(*Found, It->second) << "step " << Step << ", key " << K * 1009;
            }
        }
    }
}
} // namespace

TEST(FlatHashMap, FindsWhatTheStandardMapFindsThroughAddsAndRemovals)
{
    {
        SCOPED_TRACE("a spread of hashes");
        CheckAgainstTheStandardMap<FSameHash>(3u);
    }
    {
        SCOPED_TRACE("seven hashes");
        CheckAgainstTheStandardMap<FCrowdedHash>(5u);
    }
}

// A removed key's value is let go: the key added again starts empty.
TEST(FlatHashMap, ARemovedKeyComesBackEmpty)
{
    TFlatHashMap<uint64, std::vector<int>, FSameHash> Map;
    EXPECT_EQ(Map.Find(1), nullptr) << "an empty map found a key";
    EXPECT_FALSE(Map.Remove(1));
    Map.FindOrAdd(1).assign(100, 7);
    ASSERT_TRUE(Map.Remove(1));
    EXPECT_TRUE(Map.IsEmpty());
    EXPECT_TRUE(Map.FindOrAdd(1).empty());
}
