/*
 * Checks the arithmetic of the health pool: adding clamps to the bounds and reports a status,
 * setters keep minimum, health and maximum in order, and registration fills the pool. AddHealth is
 * what recomputes the status, while the setters change numbers only, so several tests set values
 * first and then add to see the status. Most cases use a bare component; registration needs an
 * owner in a world, and the last test goes through reflection as a script would.
 */
#include "Palecrest/Combat/HealthComponent.h"

#include "Object/ScriptClass.h"
#include "Support/NewObject.h"
#include "Support/WorldFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>

namespace
{
struct FAddCase
{
    int32 Start;
    int32 Added;
    int32 Health;
    HealthStatus Status;
};
// Names the sum when GoogleTest prints a failing case.
std::ostream& operator<<(std::ostream& Os, const FAddCase& C)
{
    return Os << C.Start << " + " << C.Added << " -> " << C.Health;
}

class HealthAddTest : public ::testing::TestWithParam<FAddCase>
{
};

// The status follows from health as a share of the maximum, after clamping. From 100, adding -24
// leaves 76, which is above 75 % and reads high, while -25 leaves exactly 75 and reads mid. The
// returned status and the stored one must agree.
TEST_P(HealthAddTest, AddsClampsAndReportsStatus)
{
    const FAddCase& Case = GetParam();
    UHealthComponent Health;
    Health.SetHealth(Case.Start);
    EXPECT_EQ(Health.AddHealth(Case.Added), Case.Status);
    EXPECT_EQ(Health.GetHealth(), Case.Health);
    EXPECT_EQ(Health.GetHealthStatus(), Case.Status);
}

// Bounds 0..100. The thresholds are strict: exactly 75 % is mid, exactly 25 % is low.
INSTANTIATE_TEST_SUITE_P(
    Thresholds, HealthAddTest,
    ::testing::Values(
        FAddCase{100, -10, 90, HealthStatus::S_HighHealth},
        FAddCase{100, -24, 76, HealthStatus::S_HighHealth}, FAddCase{100, -25, 75, HealthStatus::S_MidHealth},
        FAddCase{100, -30, 70, HealthStatus::S_MidHealth}, FAddCase{100, -74, 26, HealthStatus::S_MidHealth},
        FAddCase{100, -75, 25, HealthStatus::S_LowHealth}, FAddCase{100, -80, 20, HealthStatus::S_LowHealth},
        FAddCase{100, -99, 1, HealthStatus::S_LowHealth}, FAddCase{100, -100, 0, HealthStatus::S_NoHealth},
        FAddCase{100, -150, 0, HealthStatus::S_NoHealth}, FAddCase{100, 0, 100, HealthStatus::S_FullHealth},
        FAddCase{80, 50, 100, HealthStatus::S_FullHealth}, FAddCase{99, 1, 100, HealthStatus::S_FullHealth}));

// Sums that leave the 32-bit range still clamp to the bound they passed, instead of wrapping
// around to the other one.
INSTANTIATE_TEST_SUITE_P(NoOverflow, HealthAddTest,
                         ::testing::Values(FAddCase{100, INT32_MAX, 100, HealthStatus::S_FullHealth},
                                           FAddCase{50, INT32_MAX, 100, HealthStatus::S_FullHealth},
                                           FAddCase{0, INT32_MIN, 0, HealthStatus::S_NoHealth},
                                           FAddCase{50, INT32_MIN, 0, HealthStatus::S_NoHealth}));

// With the bounds at the ends of the 32-bit range, clamping alone can't hide a wrapped sum. -5 +
// INT32_MIN would wrap to 2147483643 and 5 + INT32_MAX to -2147483644, both inside the bounds, so
// the sum must be taken in a wider type or checked beforehand.
TEST(HealthComponent, OverflowClampsWithExtremeBounds)
{
    UHealthComponent Health;
    Health.SetMinHealthAllowed(INT32_MIN);
    Health.SetMaxHealthAllowed(INT32_MAX);
    Health.SetHealth(-5);
    EXPECT_EQ(Health.AddHealth(INT32_MIN), HealthStatus::S_NoHealth);
    EXPECT_EQ(Health.GetHealth(), INT32_MIN);
    Health.SetHealth(5);
    EXPECT_EQ(Health.AddHealth(INT32_MAX), HealthStatus::S_FullHealth);
    EXPECT_EQ(Health.GetHealth(), INT32_MAX);
}

TEST(HealthComponent, SettersLeaveTheStatusUntilTheNextAdd)
{
    UHealthComponent Health;
    Health.SetHealth(10);
    // A new component reads full, and SetHealth(10) doesn't change that. Adding zero is enough to
    // recompute it: 10 of 100 is below 25 %, so it turns low.
    EXPECT_EQ(Health.GetHealthStatus(), HealthStatus::S_FullHealth);
    EXPECT_EQ(Health.AddHealth(0), HealthStatus::S_LowHealth);
}

TEST(HealthComponent, BelowAZeroMaximumReadsLow)
{
    UHealthComponent Health;
    Health.SetMinHealthAllowed(-100);
    // The minimum is lowered first, which leaves room for a maximum of zero. No share of a zero
    // maximum can be formed, so -10, still above the minimum of -100, must get its status without
    // a division by zero.
    Health.SetMaxHealthAllowed(0);
    Health.SetHealth(0);
    EXPECT_EQ(Health.AddHealth(-10), HealthStatus::S_LowHealth);
    EXPECT_EQ(Health.GetHealth(), -10);
}

// The setter given wins over the other bound, and health follows into the new range.
struct FSetterCase
{
    const char* Name;
    // A plain function pointer, so the lambdas in the table can't capture anything.
    void (*Apply)(UHealthComponent&);
    int32 Min;
    int32 Max;
    int32 Health;
};
std::ostream& operator<<(std::ostream& Os, const FSetterCase& C)
{
    return Os << C.Name;
}

class HealthSetterTest : public ::testing::TestWithParam<FSetterCase>
{
};

TEST_P(HealthSetterTest, KeepsTheInvariant)
{
    const FSetterCase& Case = GetParam();
    UHealthComponent Health; // 0..100 at 100
    // Starting at 80 leaves room on both sides, so a case shows whether health was pushed up,
    // pulled down or left alone.
    Health.SetHealth(80);
    Case.Apply(Health);
    EXPECT_EQ(Health.GetMinHealthAllowed(), Case.Min);
    EXPECT_EQ(Health.GetMaxHealthAllowed(), Case.Max);
    EXPECT_EQ(Health.GetHealth(), Case.Health);
    // Stays full even where health was clamped, because no case calls AddHealth.
    EXPECT_EQ(Health.GetHealthStatus(), HealthStatus::S_FullHealth);
}

// A bound that crosses the other one takes it along: a maximum of -5 pulls the minimum from 0 and
// health from 80 down to -5, and a minimum of 120 lifts all three to 120. Moving a bound away from
// health leaves it at 80. The lambda at the end turns each Name into part of the test's name, so
// names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, HealthSetterTest,
    ::testing::Values(
        FSetterCase{"HealthBelowMin", [](UHealthComponent& H) { H.SetHealth(-20); }, 0, 100, 0},
        FSetterCase{"HealthAboveMax", [](UHealthComponent& H) { H.SetHealth(500); }, 0, 100, 100},
        FSetterCase{"HealthInRange", [](UHealthComponent& H) { H.SetHealth(42); }, 0, 100, 42},
        FSetterCase{"MaxBelowHealth", [](UHealthComponent& H) { H.SetMaxHealthAllowed(50); }, 0, 50, 50},
        FSetterCase{"MaxBelowMin", [](UHealthComponent& H) { H.SetMaxHealthAllowed(-5); }, -5, -5, -5},
        FSetterCase{"MaxAboveHealth", [](UHealthComponent& H) { H.SetMaxHealthAllowed(200); }, 0, 200, 80},
        FSetterCase{"MinAboveMax", [](UHealthComponent& H) { H.SetMinHealthAllowed(120); }, 120, 120, 120},
        FSetterCase{"MinAboveHealth", [](UHealthComponent& H) { H.SetMinHealthAllowed(90); }, 90, 100, 90},
        FSetterCase{"MinBelowHealth", [](UHealthComponent& H) { H.SetMinHealthAllowed(-10); }, -10, 100, 80}),
    [](const ::testing::TestParamInfo<FSetterCase>& Info) { return std::string(Info.param.Name); });

class HealthRegistrationTest : public WorldFixture
{
};

TEST_F(HealthRegistrationTest, RegistrationStartsFullAndResolvesCrossedBounds)
{
    // Class defaults don't pass through the setters, so they can hold a maximum of 40 below a
    // minimum of 60.
    static UClass* Crossed = FScriptClassBuilder("HealthTest_CrossedBounds", UHealthComponent::StaticClass())
                                 .Default("MaxHealthAllowed", int64{40})
                                 .Default("MinHealthAllowed", int64{60})
                                 .Default("CurrentHealth", int64{10})
                                 .Register();
    AActor* Owner = Spawn<AActor>();
    UHealthComponent* Health = Owner->AddComponent<UHealthComponent>("Health", Crossed);
    ASSERT_NE(Health, nullptr);
    // Registration settles the conflict in favour of the minimum, raising the maximum from 40 to
    // 60. Health then starts at that maximum, and the default of 10 is ignored.
    EXPECT_EQ(Health->GetMinHealthAllowed(), 60);
    EXPECT_EQ(Health->GetMaxHealthAllowed(), 60);
    EXPECT_EQ(Health->GetHealth(), 60);

    // A re-registration refills the pool.
    Health->AddHealth(-30);
    Health->UnregisterComponent();
    Health->RegisterComponent();
    EXPECT_EQ(Health->GetHealth(), 60);
    EXPECT_EQ(Health->GetHealthStatus(), HealthStatus::S_FullHealth);
}

TEST(HealthComponent, ReflectionKeepsHealthAwayFromScripts)
{
    const auto HealthObj = NewObject<UHealthComponent>();
    UHealthComponent& Health = *HealthObj;
    for (const char* Name : {"CurrentHealth", "MinHealthAllowed", "MaxHealthAllowed"})
    {
        SCOPED_TRACE(Name);
        const FProperty* P = UHealthComponent::StaticClass()->FindProperty(Name);
        ASSERT_NE(P, nullptr);
        EXPECT_TRUE(P->IsEditableOnDefaults());
        EXPECT_FALSE(P->IsEditableOnInstance());
        EXPECT_FALSE(P->IsScriptReadable());
        // SetPropertyValue returns an error text, so a non-empty result is a refusal. The same
        // write is refused to a script and accepted as a default.
        EXPECT_FALSE(Health.SetPropertyValue(Name, int64{5}, EPropertyWriter::Script).empty());
        EXPECT_TRUE(Health.SetPropertyValue(Name, int64{5}, EPropertyWriter::Defaults).empty());
    }
    // The status isn't a reflected property at all, so neither scripts nor defaults can reach it
    // by name.
    EXPECT_EQ(UHealthComponent::StaticClass()->FindProperty("CurrentStatus"), nullptr);
    // The loop has left 5 in all three fields. The maximum must be raised before health is set, or
    // health would be clamped to 5.
    Health.SetMinHealthAllowed(0);
    Health.SetMaxHealthAllowed(100);
    Health.SetHealth(100);
    const FFunction* Add = UHealthComponent::StaticClass()->FindFunction("AddHealth");
    ASSERT_NE(Add, nullptr);
    // Scripts change health through this function instead of the fields. The argument is passed as
    // a 64-bit integer, and 100 - 30 leaves 70.
    const FInvokeResult R = Add->Invoke(&Health, {int64{-30}});
    ASSERT_TRUE(R.bOk) << R.Error;
    EXPECT_EQ(Health.GetHealth(), 70);
}
} // namespace
