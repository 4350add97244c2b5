// What a seed gives the C runtime's stream: the fights of seeds below 2^32 stay as they were, and
// the seeds that the stream cannot tell apart on their own (0 and 1; S and 2^32 + S) are parted.
#include "Match/Match.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
constexpr uint64 TwoTo32 = uint64{1} << 32;

TEST(StreamSeed, SeedsTheStreamTakesAsTheyAreAreUnchanged)
{
    for (const uint64 Seed : {uint64{1}, uint64{2}, uint64{7}, uint64{559}, uint64{123456789}, TwoTo32 - 1})
    {
        EXPECT_EQ(StreamSeed(Seed), Seed);
    }
}

TEST(StreamSeed, ZeroAndSeedsAbove32BitsStartStreamsOfTheirOwn)
{
    // glibc starts the stream of 0 as that of 1, and the stream takes only the low 32 bits.
    const uint64 Mixed[] = {0,          TwoTo32,       TwoTo32 + 1, TwoTo32 + 2, 2 * TwoTo32 + 1,
                            ~uint64{0}, ~uint64{0} - 1};
    std::set<unsigned> Seen;
    for (const uint64 Seed : Mixed)
    {
        const unsigned Stream = StreamSeed(Seed);
        EXPECT_NE(Stream, 0u) << Seed << " would start the stream of seed 1";
        EXPECT_NE(Stream, 1u) << Seed;
        EXPECT_NE(Stream, static_cast<unsigned>(Seed)) << Seed << " plays the fight of its low half";
        EXPECT_TRUE(Seen.insert(Stream).second) << Seed << " shares its stream with another seed of the list";
    }
    EXPECT_EQ(StreamSeed(0), StreamSeed(0)) << "the same seed always plays the same fight";
}
} // namespace
