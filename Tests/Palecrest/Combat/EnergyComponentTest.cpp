/*
 * Checks that energy stays between zero and its maximum, both when an amount is added and when the
 * component ticks. The parameterized cases use a bare component, while the tick tests need an
 * owner in a playing world.
 */
#include "Palecrest/Combat/EnergyComponent.h"

#include "Support/WorldFixture.h"

#include <gtest/gtest.h>

#include <ostream>

namespace
{
struct FAddCase
{
    float Start;
    float Added;
    float Expected;
};
// GoogleTest prints the parameter through this operator when a case fails.
std::ostream& operator<<(std::ostream& Os, const FAddCase& C)
{
    return Os << C.Start << " + " << C.Added << " -> " << C.Expected;
}

class EnergyAddTest : public ::testing::TestWithParam<FAddCase>
{
};

TEST_P(EnergyAddTest, ClampsIntoZeroToMax)
{
    UEnergyComponent Energy;
    // Written straight to the field, so AddEnergy does all the clamping under test.
    Energy.CurrentEnergy = GetParam().Start;
    Energy.AddEnergy(GetParam().Added);
    EXPECT_FLOAT_EQ(Energy.CurrentEnergy, GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, EnergyAddTest,
                         ::testing::Values(FAddCase{30.f, -100.f, 0.f}, FAddCase{30.f, 500.f, 100.f},
                                           FAddCase{30.f, 20.f, 50.f}, FAddCase{30.f, -30.f, 0.f},
                                           FAddCase{100.f, -100.f, 0.f}, FAddCase{95.f, 5.f, 100.f}));

class EnergyTickTest : public WorldFixture
{
protected:
    UEnergyComponent* MakeEnergy()
    {
        AActor* Owner = Spawn<AActor>();
        BeginPlay();
        return Owner->AddComponent<UEnergyComponent>("Energy");
    }
};

TEST_F(EnergyTickTest, RegeneratesEveryFrameAndStopsAtMax)
{
    UEnergyComponent* Energy = MakeEnergy();
    ASSERT_TRUE(Energy->IsComponentTickEnabled());
    StepSeconds(1.0);
    EXPECT_NEAR(Energy->CurrentEnergy, 1.f, 1e-4f);

    Energy->EnergyRegenPerSecond = 60.f;
    // Three seconds at 60 would give 1 + 180 = 181, so the maximum of 100 has to stop it.
    StepSeconds(3.0);
    EXPECT_FLOAT_EQ(Energy->CurrentEnergy, 100.f);
}

TEST_F(EnergyTickTest, TickClampsScriptWritesAndNegativeRegenDrains)
{
    UEnergyComponent* Energy = MakeEnergy();
    // An empty result means the write was accepted. It isn't clamped at that point; the next tick
    // brings 150 down to 100.
    ASSERT_TRUE(Energy->SetPropertyValue("CurrentEnergy", 150.0, EPropertyWriter::Script).empty());
    StepFrames(1);
    EXPECT_FLOAT_EQ(Energy->CurrentEnergy, 100.f);

    Energy->EnergyRegenPerSecond = -50.f;
    // 100 - 3 * 50 would be -50, which is held at zero.
    StepSeconds(3.0);
    EXPECT_FLOAT_EQ(Energy->CurrentEnergy, 0.f);

    // A zero frame only clamps.
    Energy->EnergyRegenPerSecond = 1.f;
    Energy->CurrentEnergy = 42.f;
    Energy->TickComponent(0.f);
    EXPECT_FLOAT_EQ(Energy->CurrentEnergy, 42.f);
    Energy->CurrentEnergy = -3.f;
    Energy->TickComponent(0.f);
    EXPECT_FLOAT_EQ(Energy->CurrentEnergy, 0.f);
}
} // namespace
