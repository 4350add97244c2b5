// The special heal and the special offensive: the energy check and lockout, their timelines, the
// freeze in place, and the whole-number heal.
#include "Support/SelvaneFixture.h"

#include <limits>

using namespace SelvaneTest;

using CharacterSelvaneSpecialsTest = SelvaneFixture;

// Each row rebuilds the fixture inside the loop, on top of the SetUp and TearDown that the test
// framework runs around the body. Without the rebuild, event counts and a lockout from one row
// would carry over into the next.
TEST_F(CharacterSelvaneSpecialsTest, EnergyDecidesAndARefusalLocksBothSpecialsForALockout)
{
    // The rows sit on both sides of the default cost: 100 is just enough and leaves 0, while 99.9
    // is refused and stays 99.9.
    const struct
    {
        const char* Key;
        float Energy;
        bool bSucceeds;
        const char* SuccessEvent;
    } Cases[] = {
        {HealKey, 100.f, true, "SpecialHealSuccessNotify"},
        {HealKey, 99.9f, false, "SpecialHealSuccessNotify"},
        {OffensiveKey, 100.f, true, "SpecialOffensiveSuccessNotify"},
        {OffensiveKey, 99.9f, false, "SpecialOffensiveSuccessNotify"},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << Case.Key << " with " << Case.Energy);
        SetUp();
        SpawnReadyPlayer();
        Player->EnergyComponent->CurrentEnergy = Case.Energy;
        const double T0 = TapAndStep(Case.Key);
        EXPECT_EQ(CountEvents(Case.SuccessEvent), Case.bSucceeds ? 1 : 0);
        EXPECT_EQ(CountEvents("ActivateSpecialNotify"), Case.bSucceeds ? 1 : 0);
        EXPECT_EQ(CountEvents("SpecialFailedNotify"), Case.bSucceeds ? 0 : 1);
        EXPECT_EQ(Anim()->bIsDoingSpecial, Case.bSucceeds);
        EXPECT_FLOAT_EQ(Energy(), Case.bSucceeds ? 0.f : Case.Energy);
        if (!Case.bSucceeds)
        {
            // Both specials stay refused for the lockout, whatever the energy, without a word.
            Player->EnergyComponent->CurrentEnergy = 100.f;
            // Energy is full from here on, so a refusal can come from the lockout alone and not
            // from the energy check.
            StepTo(T0 + 0.5);
            TapAndStep(HealKey);
            TapAndStep(OffensiveKey);
            // Deadlines are checked half a frame before and half a frame after, so rounding in the
            // summed frame times cannot decide the result.
            StepTo(T0 + 1.0 - Frame / 2);
            TapAndStep(HealKey);
            // The one failure event is that of the first press. Presses during the lockout must
            // not add another.
            EXPECT_EQ(CountEvents("SpecialFailedNotify"), 1);
            EXPECT_EQ(CountEvents("ActivateSpecialNotify"), 0);
            StepTo(T0 + 1.0 + Frame / 2);
            TapAndStep(OffensiveKey);
            EXPECT_EQ(CountEvents("SpecialOffensiveSuccessNotify"), 1);
        }
        TearDown();
    }
}

// Each special is judged by, and charges, its own cost (the defaults are equal, so only tuned
// costs tell them apart).
TEST_F(CharacterSelvaneSpecialsTest, EachSpecialChecksAndChargesItsOwnCost)
{
    // With costs of 30 and 70, a mix-up shows at once: a heal at 30 would fail against 70, and an
    // offensive at 69 would pass against 30. The rows at 100 check the charge, leaving 70 and 30.
    const struct
    {
        const char* Key;
        float Energy;
        bool bSucceeds;
        float EnergyAfter;
    } Cases[] = {
        {HealKey, 30.f, true, 0.f},      {HealKey, 29.f, false, 29.f},      {HealKey, 100.f, true, 70.f},
        {OffensiveKey, 70.f, true, 0.f}, {OffensiveKey, 69.f, false, 69.f}, {OffensiveKey, 100.f, true, 30.f},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << Case.Key << " with " << Case.Energy);
        SetUp();
        SpawnReadyPlayer();
        // The costs are changed after the player has spawned, so they must be read when the key is
        // pressed and not stored earlier.
        Player->SpecialAbilityStats.HealEnergyCost = 30.f;
        Player->SpecialAbilityStats.OffensiveEnergyCost = 70.f;
        Player->EnergyComponent->CurrentEnergy = Case.Energy;
        TapAndStep(Case.Key);
        EXPECT_EQ(CountEvents("ActivateSpecialNotify"), Case.bSucceeds ? 1 : 0);
        EXPECT_NEAR(Energy(), Case.EnergyAfter, 1e-3f);
        TearDown();
    }
}

TEST_F(CharacterSelvaneSpecialsTest, HealRestoresHealthAtItsDelayEvenAfterAHitAndEndsAtRecovery)
{
    SpawnReadyPlayer();
    // Starting at 20 leaves room for the whole default heal: 20 + 50 = 70, below the maximum, so
    // clamping cannot hide a wrong amount.
    Player->HealthComponent->SetHealth(20);
    Player->EnergyComponent->CurrentEnergy = 100.f;
    const double T0 = TapAndStep(HealKey);
    EXPECT_FALSE(Player->GetCanMove());
    EXPECT_TRUE(Anim()->bIsDoingSpecialWindup);
    EXPECT_FALSE(Anim()->bRecoveredFromSpecialAbility);

    StepTo(T0 + 0.2);
    // The stun lies wholly inside the wind-up, from 0.2 to 0.3 seconds. It must neither cancel nor
    // delay the heal due at 0.5.
    Player->ApplyHitStun(0.1f);
    StepTo(T0 + 0.5 - Frame / 2);
    EXPECT_EQ(Player->HealthComponent->GetHealth(), 20);
    StepTo(T0 + 0.5 + Frame / 2);
    EXPECT_EQ(Player->HealthComponent->GetHealth(), 70);
    EXPECT_EQ(CountEvents("ActivateSpecialHealNotify"), 1);
    EXPECT_TRUE(Anim()->bIsDoingSpecialHeal);
    EXPECT_FALSE(Anim()->bIsDoingSpecialWindup);

    // Inputs other than movement are refused while the special runs.
    Press("W");
    TapAndStep(LightKey);
    TapAndStep(DashKey);
    TapAndStep(JumpKey);
    Release("W");
    // Counts cannot be negative, so a sum of zero means that neither event was raised.
    EXPECT_EQ(CountEvents("LightAttackNotify") + CountEvents("BeginDashNotify"), 0);
    EXPECT_FALSE(Anim()->bIsJumpStarting);

    StepTo(T0 + 1.0 - Frame / 2);
    EXPECT_TRUE(Anim()->bIsDoingSpecial);
    StepTo(T0 + 1.0 + Frame / 2);
    EXPECT_FALSE(Anim()->bIsDoingSpecial || Anim()->bIsDoingSpecialHeal);
    EXPECT_TRUE(Anim()->bRecoveredFromSpecialAbility);
    EXPECT_TRUE(Player->GetCanMove());
    EXPECT_TRUE(Player->bCanUseSpecialAbilities);
    // Gravity must be back at its default once the special ends, or later jumps and falls would
    // run with the wrong pull.
    EXPECT_FLOAT_EQ(Player->GetCharacterMovement()->GravityScale, Player->DefaultGravityScale);
}

// The amount loses its fraction before it is added to a health of 10: 50.9 gives 10 + 50 = 60, and
// -3.7 gives 10 - 3 = 7, where rounding down would give 6. NaN counts as 0. The two huge values
// must end at the health limits of 100 and 0 without wrapping round.
TEST_F(CharacterSelvaneSpecialsTest, HealIsTheWholeNumberTowardZeroSaturatingWithNaNHealingNothing)
{
    const float NaN = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        float HealAmount;
        int Expected;
    } Cases[] = {{50.9f, 60}, {-3.7f, 7}, {0.99f, 10}, {NaN, 10}, {1e20f, 100}, {-1e20f, 0}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << "HealAmount " << Case.HealAmount);
        SetUp();
        SpawnReadyPlayer();
        Player->HealthComponent->SetHealth(10);
        Player->SpecialAbilityStats.HealAmount = Case.HealAmount;
        Player->EnergyComponent->CurrentEnergy = 100.f;
        TapAndStep(HealKey);
        // The heal lands 0.5 seconds after the press, so 0.6 is just past it.
        StepSeconds(0.6);
        EXPECT_EQ(Player->HealthComponent->GetHealth(), Case.Expected);
        TearDown();
    }
}

TEST_F(CharacterSelvaneSpecialsTest, OffensivePulsesStrikeEnemiesInTheBoxOncePerPulse)
{
    SpawnReadyPlayer();
    ACharacterDoctor* Enemy = SpawnEnemy(Player->GetActorLocation() + FVector(200.f, 0.f, 0.f));
    Player->EnergyComponent->CurrentEnergy = 100.f;
    const double T0 = TapAndStep(OffensiveKey);
    StepTo(T0 + 0.85);
    // This enemy arrives after the third pulse, due at about 0.7 seconds, so any damage to it
    // would mean that the box still strikes between or after pulses.
    ACharacterDoctor* Late = SpawnEnemy(Player->GetActorLocation() + FVector(0.f, 200.f, 0.f));
    StepTo(T0 + 1.2);

    const std::vector<double> Pulses = EventTimes("ActivateSpecialOffensiveNotify", T0);
    // The count is asserted because the loops below use the pulse number as an index. The pulses
    // are due at 0.5, 0.6 and 0.7 seconds.
    ASSERT_EQ(Pulses.size(), 3u);
    for (size_t I = 0; I < Pulses.size(); ++I)
    {
        EXPECT_NEAR(Pulses[I], 0.5 + 0.1 * I, 1.5 * Frame);
    }
    // Parentheses make this three entries of 50. A pulse that struck the same enemy twice would
    // make the list longer.
    EXPECT_EQ(DamageTo(Enemy), std::vector<float>(3, 50.f));
    for (size_t I = 0; I < SelvaneTest::Hits().size(); ++I)
    {
        EXPECT_NEAR(SelvaneTest::Hits()[I].Time - T0, Pulses[I], 1.5 * Frame);
    }
    EXPECT_FLOAT_EQ(Enemy->HitstunRecoveryTime, 0.1f);
    EXPECT_FALSE(Enemy->GetAnimInstance()->bIsAirStunned);
    EXPECT_TRUE(DamageTo(Late).empty());
    // Pulses give no energy and make no impact sound.
    EXPECT_FLOAT_EQ(Energy(), 0.f);
    EXPECT_EQ(CountEffects(FEffectRecord::EKind::Sound), 0);
    EXPECT_FALSE(Anim()->bIsDoingSpecial);
}

TEST_F(CharacterSelvaneSpecialsTest, AGroundStepAfterTheOffensiveStrikesInItsOwnWindow)
{
    SpawnReadyPlayer();
    ACharacterDoctor* Enemy = SpawnEnemyInFront();
    Player->EnergyComponent->CurrentEnergy = 100.f;
    const double T0 = TapAndStep(OffensiveKey);
    // The special is over at 1.0 seconds, so the light attack pressed next is accepted.
    StepTo(T0 + 1.1);
    ASSERT_EQ(DamageTo(Enemy).size(), 3u);

    // The enemy struck by the last pulse is struck by the step, at the step's hitbox time.
    const double T1 = TapAndStep(LightKey);
    StepTo(T1 + 0.1 - Frame / 2);
    EXPECT_EQ(DamageTo(Enemy).size(), 3u);
    StepTo(T1 + 0.3);
    // The braces list the hits in order: three pulses of 50, then the step's 5. The step must keep
    // its own record of who was struck, or the pulses would shield the enemy from it.
    EXPECT_EQ(DamageTo(Enemy), (std::vector<float>{50.f, 50.f, 50.f, 5.f}));
    EXPECT_NEAR(SelvaneTest::Hits().back().Time - T1, 0.1, 1.5 * Frame);
}

TEST_F(CharacterSelvaneSpecialsTest, ASpecialInTheAirHangsThereUntilItEnds)
{
    SpawnReadyPlayer();
    TapAndStep(JumpKey);
    // The first 0.4 seconds are the delay before the jump leaves the ground. The other 0.15 put
    // the player in the air, still rising.
    StepSeconds(0.4 + 0.15);
    ASSERT_TRUE(Player->GetCharacterMovement()->IsFalling());
    Player->EnergyComponent->CurrentEnergy = 100.f;
    const double T0 = TapAndStep(HealKey);
    const float Z = Player->GetActorLocation().Z;
    StepTo(T0 + 1.0 - Frame / 2);
    EXPECT_NEAR(Player->GetActorLocation().Z, Z, 0.01f);
    StepTo(T0 + 1.0 + 3 * Frame);
    // The player was rising when the special began, at roughly 1500 - 5 * 980 * 0.15 = 765. Being
    // lower three frames after the end shows that this speed was dropped, not resumed.
    EXPECT_LT(Player->GetActorLocation().Z, Z);
    EXPECT_TRUE(StepUntil([&] { return OnGround(); }));
}

TEST_F(CharacterSelvaneSpecialsTest, ASpecialDuringAStepEndsTheStepAtOnce)
{
    SpawnReadyPlayer();
    ACharacterDoctor* Enemy = SpawnEnemyInFront();
    Player->EnergyComponent->CurrentEnergy = 100.f;
    const double T0 = TapAndStep(LightKey);
    // The press comes at 0.05 seconds, before the step's hitbox opens at 0.1, so the step has not
    // struck yet.
    StepTo(T0 + 0.05);
    TapAndStep(HealKey);
    EXPECT_EQ(CountEvents("CancelAllAttacksNotify"), 1);
    EXPECT_FALSE(Anim()->bIsGroundAttacking || Anim()->bIsAttacking);
    EXPECT_EQ(Player->GetCurrentLightGroundAttackCombo(), 0);
    EXPECT_FALSE(Player->GetCanMove());
    // By now the step's window would have opened, while the heal is still running. Damage here
    // would mean that the cancelled step's timer still fired.
    StepTo(T0 + 0.25);
    EXPECT_TRUE(DamageTo(Enemy).empty());
}
