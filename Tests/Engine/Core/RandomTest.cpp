#include "Core/Math.h"

#include <gtest/gtest.h>

#include <cstdlib>

// The game's rules count with draws of 0 to 32767 and fractions of 0 to 1, whatever range the C
// library's rand() has.
TEST(Random, DrawsStayInTheGamesRange)
{
    std::srand(11);
    bool bLowHalf = false, bHighHalf = false;
    for (int I = 0; I < 20000; ++I)
    {
        const int32 Draw = FMath::Rand15();
        ASSERT_GE(Draw, 0);
        ASSERT_LE(Draw, 32767);
        const float F = FMath::FRand();
        ASSERT_GE(F, 0.f);
        ASSERT_LE(F, 1.f);
        bLowHalf |= F < 0.5f;
        bHighHalf |= F >= 0.5f;
        const float R = FMath::FRandRange(-10.f, 10.f);
        ASSERT_GE(R, -10.f);
        ASSERT_LE(R, 10.f);
    }
    EXPECT_TRUE(bLowHalf && bHighHalf);
}

TEST(Random, SameSeedSameDraws)
{
    std::srand(5);
    const float A = FMath::FRand(), B = FMath::FRand();
    std::srand(5);
    EXPECT_EQ(FMath::FRand(), A);
    EXPECT_EQ(FMath::FRand(), B);
}
