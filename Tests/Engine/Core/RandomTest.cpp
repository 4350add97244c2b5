/*
 * Draws 200000 numbers from a fixed seed and checks that none leaves its range and that both ends
 * are nearly reached.
 */
#include "Core/Math.h"

#include <gtest/gtest.h>

#include <cstdlib>

// The game's draws assume a 15-bit generator, whatever the platform's RAND_MAX.
TEST(Random, DrawsStayInTheFifteenBitRangeAndFractionsInTheUnitInterval)
{
    std::srand(1);
    int32 Lowest = 32767, Highest = 0;
    for (int I = 0; I < 200000; ++I)
    {
        const int32 R = FMath::Rand();
        ASSERT_GE(R, 0);
        ASSERT_LE(R, 32767);
        Lowest = std::min(Lowest, R);
        Highest = std::max(Highest, R);
        const float F = FMath::FRand();
        ASSERT_GE(F, 0.f);
        ASSERT_LE(F, 1.f);
    }
    // Ten values of 32768 pass each bound; even draws would hit them about 61 times.
    EXPECT_LT(Lowest, 10);
    EXPECT_GT(Highest, 32757);
}
