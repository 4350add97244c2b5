// Movement direction, facing, the delayed jump, the air jump, landing and the dash, driven through
// key events into the controller.
#include "Support/SelvaneFixture.h"

#include <cmath>

using namespace SelvaneTest;

using CharacterSelvaneMovementTest = SelvaneFixture;

TEST_F(CharacterSelvaneMovementTest, MovementDirectionIsTheStickInTheControlFrameUnnormalised)
{
    SpawnReadyPlayer();
    const struct
    {
        float Pitch;
        std::vector<const char*> Keys;
        FVector Expected;
    } Cases[] = {
        {0.f, {"W"}, {1.f, 0.f, 0.f}},
        {0.f, {"W", "D"}, {1.f, 1.f, 0.f}}, // length sqrt(2): not normalised
        {0.f, {"S", "A"}, {-1.f, -1.f, 0.f}},
        {-30.f, {"W"}, {std::cos(30.f * FMath::DegToRad), 0.f, 0.f}},
        {-30.f, {"D"}, {0.f, 1.f, 0.f}},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << "pitch " << Case.Pitch << ", keys " << Case.Keys.size());
        Controller->SetControlRotation(FRotator(Case.Pitch, 0.f, 0.f));
        for (const char* K : Case.Keys)
        {
            Press(K);
        }
        StepFrames(1);
        EXPECT_TRUE(Player->GetMovementDirection().Equals(Case.Expected, 1e-4f));
        for (const char* K : Case.Keys)
        {
            Release(K);
        }
        StepFrames(1);
    }
    EXPECT_EQ(Player->GetMovementDirection(), FVector());
}

TEST_F(CharacterSelvaneMovementTest, GhostModeTakesTheLastMovementInputWhateverTheSticks)
{
    SpawnReadyPlayer();
    Player->bIsGhost = true;
    Player->AddMovementInput(FVector(0.f, -1.f, 0.5f), 1.f);
    StepFrames(1);
    EXPECT_TRUE(Player->GetMovementDirection().Equals(FVector(0.f, -1.f, 0.f)));

    // With the sticks at rest the ghost still dashes, along that input.
    Player->AddMovementInput(FVector(0.f, -1.f, 0.f), 1.f);
    StepFrames(1);
    TapAndStep(DashKey);
    EXPECT_TRUE(Anim()->bIsDashing);
    EXPECT_TRUE(Player->GetDashDirection().Equals(FVector(0.f, -1.f, 0.f)));
}

TEST_F(CharacterSelvaneMovementTest, RotationCompletionTurnsTowardTheStickOnlyWhenEnabled)
{
    for (const bool bFinish : {true, false})
    {
        SCOPED_TRACE(bFinish ? "finishing rotation" : "not finishing rotation");
        SetUp();
        SpawnReadyPlayer();
        Player->bShouldFinishRotation = bFinish;
        // Stick to the right and the attack in the same frame: the step locks movement, so only
        // the rotation completion can turn the character.
        Press("D");
        TapAndStep(LightKey);
        FRotator Targ, Prev;
        Player->GetFacingVariables(Targ, Prev);
        EXPECT_NEAR(Targ.Yaw, 90.f, 1e-3f);
        StepSeconds(0.25);
        const float Yaw = Player->GetActorRotation().Yaw;
        if (bFinish)
        {
            EXPECT_GT(Yaw, 80.f);
            EXPECT_LT(Yaw, 90.f);
        }
        else
        {
            EXPECT_NEAR(Yaw, 0.f, 1e-3f);
        }
        Release("D");
        TearDown();
    }
}

// A step keeps the aim it was pressed with: the stick moved while movement is locked neither
// re-aims the step nor turns the body away from it.
TEST_F(CharacterSelvaneMovementTest, AStickMovedDuringAGroundStepKeepsTheStepsAim)
{
    SpawnReadyPlayer();
    Player->bShouldFinishRotation = true;
    Press("D");
    TapAndStep(LightKey);
    ASSERT_FALSE(Player->GetCanMove());
    Release("D");
    Press("A");
    StepSeconds(0.2);
    ASSERT_FALSE(Player->GetCanMove()) << "still inside the step";
    FRotator Targ, Prev;
    Player->GetFacingVariables(Targ, Prev);
    EXPECT_NEAR(Targ.Yaw, 90.f, 1e-3f);
    EXPECT_GT(Player->GetActorRotation().Yaw, 60.f);
    EXPECT_LE(Player->GetActorRotation().Yaw, 90.f);
    Release("A");
}

TEST_F(CharacterSelvaneMovementTest, GroundJumpWindsUpThenTakesOffAndOneAirJumpFollows)
{
    SpawnReadyPlayer();
    const double T0 = TapAndStep(JumpKey);
    EXPECT_TRUE(Anim()->bIsJumpStarting);
    EXPECT_FALSE(Player->bCanJumpFromGround);

    // A second press during the wind-up only clears the wind-up flag.
    StepTo(T0 + 0.2);
    TapAndStep(JumpKey);
    EXPECT_FALSE(Anim()->bIsJumpStarting);
    EXPECT_TRUE(OnGround());
    StepTo(T0 + 0.4 - Frame / 2);
    EXPECT_TRUE(OnGround());
    StepFrames(2);
    EXPECT_TRUE(Player->GetCharacterMovement()->IsFalling());
    EXPECT_TRUE(Anim()->bIsJumping);
    EXPECT_FALSE(Anim()->bIsIdling);
    // The air slam opens shortly after take-off.
    EXPECT_FALSE(Player->GetCanHeavyAttack());
    StepTo(T0 + 0.4 + 0.2 + 1.5 * Frame);
    EXPECT_TRUE(Player->GetCanHeavyAttack());

    TapAndStep(JumpKey);
    EXPECT_TRUE(Anim()->bIsDoubleJumping);
    EXPECT_FALSE(Player->GetCanDoubleJump());
    EXPECT_NEAR(Player->GetCharacterMovement()->Velocity.Z, 1500.f, 60.f);
    ASSERT_EQ(CountEffects(FEffectRecord::EKind::Particle, "/Game/FX/P_DoubleJump"), 1);
    const FEffectRecord& Fx = World->EffectsLog.back();
    EXPECT_EQ(Fx.AttachedTo, Player->GetName() + ".CharacterMesh0");
    EXPECT_NEAR(Fx.Location.Z - Player->GetActorLocation().Z, 96.f, 30.f); // half-height up the body

    // Further presses in the same fall do nothing.
    StepSeconds(0.1);
    const float Vz = Player->GetCharacterMovement()->Velocity.Z;
    TapAndStep(JumpKey);
    EXPECT_LT(Player->GetCharacterMovement()->Velocity.Z, Vz);
    EXPECT_EQ(CountEffects(FEffectRecord::EKind::Particle, "/Game/FX/P_DoubleJump"), 1);

    ASSERT_TRUE(StepUntil([&] { return OnGround(); }));
    const double Landed = Now();
    EXPECT_TRUE(Anim()->bLanded);
    EXPECT_FALSE(Anim()->bIsJumping || Anim()->bIsDoubleJumping || Anim()->bIsIdling);
    EXPECT_TRUE(Player->bCanJumpFromGround);
    EXPECT_TRUE(Player->GetCanDoubleJump());
    EXPECT_EQ(CountEvents("LandedNotify"), 1);
    StepTo(Landed + 1.0 - Frame / 2);
    EXPECT_FALSE(Anim()->bIsIdling);
    StepTo(Landed + 1.0 + Frame / 2);
    EXPECT_TRUE(Anim()->bIsIdling);
}

TEST_F(CharacterSelvaneMovementTest, WalkingOffALedgeLeavesTheAirJumpEvenDuringStartUp)
{
    SpawnBox(FVector(0.f, 0.f, 100.f), FVector(100.f, 100.f, 100.f)); // top at 200
    SpawnPlayer(nullptr, nullptr, FVector(0.f, 0.f, 200.f + StandZ));
    Press("W");
    ASSERT_TRUE(StepUntil([&] { return Player->GetCharacterMovement()->IsFalling(); }, 2.0));
    Release("W");
    ASSERT_LT(Now(), 3.0); // still locked for ground jumps and attacks
    TapAndStep(JumpKey);
    EXPECT_TRUE(Anim()->bIsDoubleJumping);
    EXPECT_GT(Player->GetCharacterMovement()->Velocity.Z, 1000.f);
    EXPECT_FALSE(Player->GetCanDoubleJump());
}

TEST_F(CharacterSelvaneMovementTest, DashTimelineHidesTheBodyAndStopsThenCoolsDown)
{
    SpawnReadyPlayer();
    USkeletalMeshComponent* Body = Player->GetMesh();
    UCapsuleComponent* Capsule = Player->GetCapsuleComponent();
    const FVector Start = Player->GetActorLocation();
    Press("W");
    const double T0 = TapAndStep(DashKey);
    EXPECT_TRUE(Anim()->bIsDashing && Anim()->bIsDashStarting);
    EXPECT_FALSE(Player->GetCanDash());
    EXPECT_EQ(Capsule->GetCollisionResponseToChannels(), Player->LightFormCollision);
    EXPECT_FLOAT_EQ(Player->GetCharacterMovement()->GravityScale, 0.f);
    EXPECT_EQ(CountEvents("BeginDashNotify"), 1);

    // The stick turning mid-dash changes nothing: the dash keeps its direction.
    Release("W");
    Press("D");
    StepTo(T0 + 0.1 - Frame / 2);
    EXPECT_FALSE(Body->IsHiddenInGame());
    StepTo(T0 + 0.1 + Frame / 2);
    EXPECT_TRUE(Body->IsHiddenInGame());
    EXPECT_FALSE(Anim()->bIsDashStarting);
    EXPECT_EQ(CountEffects(FEffectRecord::EKind::Particle, "/Game/FX/P_Dash"), 1);
    EXPECT_EQ(CountSounds("/Game/Audio/S_Dash"), 1);
    EXPECT_TRUE(Player->GetDashDirection().Equals(FVector(1.f, 0.f, 0.f)));
    EXPECT_NEAR(Player->GetActorRotation().Yaw, 0.f, 1e-3f);

    StepTo(T0 + 0.4 - Frame / 2);
    EXPECT_TRUE(Body->IsHiddenInGame());
    StepTo(T0 + 0.4 + Frame / 2);
    EXPECT_FALSE(Body->IsHiddenInGame());
    EXPECT_TRUE(Anim()->bIsDashEnding);
    EXPECT_EQ(CountEvents("EndDashNotify"), 1);

    StepTo(T0 + 0.5 - Frame / 2);
    EXPECT_TRUE(Anim()->bIsDashing);
    StepTo(T0 + 0.5 + Frame / 2);
    EXPECT_FALSE(Anim()->bIsDashing || Anim()->bIsDashStarting || Anim()->bIsDashEnding);
    Release("D");
    const FVector Travelled = Player->GetActorLocation() - Start;
    EXPECT_NEAR(Travelled.X, 2500.f * 0.5f + 40.f, 80.f);
    EXPECT_EQ(Capsule->GetCollisionResponseToChannels(), Player->HumanFormCollision);
    EXPECT_FLOAT_EQ(Player->GetCharacterMovement()->GravityScale, Player->DefaultGravityScale);
    EXPECT_TRUE(Player->GetCharacterMovement()->bOrientRotationToMovement);
    EXPECT_TRUE(OnGround());

    // The next dash comes 1.0 s after the press.
    Press("W");
    StepTo(T0 + 0.9);
    TapAndStep(DashKey);
    EXPECT_FALSE(Anim()->bIsDashing);
    StepTo(T0 + 1.0 + Frame / 2);
    TapAndStep(DashKey);
    EXPECT_TRUE(Anim()->bIsDashing);
    EXPECT_EQ(CountEvents("BeginDashNotify"), 2);
}

// The cooldown runs from the end of the dash for its own length (by default both are 0.5 s, so
// only tuned values tell the end time and the cooldown apart).
TEST_F(CharacterSelvaneMovementTest, TheNextDashWaitsForTheCooldownAfterTheDashEnds)
{
    const struct
    {
        float EndTime;
        float Cooldown;
    } Cases[] = {{0.5f, 0.2f}, {0.5f, 0.8f}, {0.3f, 0.5f}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << "end " << Case.EndTime << ", cooldown " << Case.Cooldown);
        SetUp();
        SpawnReadyPlayer();
        Player->DashTiming.EffectDuration = std::min(Player->DashTiming.EffectDuration, Case.EndTime - 0.05f);
        Player->DashTiming.EndTime = Case.EndTime;
        Player->DashTiming.Cooldown = Case.Cooldown;
        Press("W");
        const double T0 = TapAndStep(DashKey);
        ASSERT_TRUE(Anim()->bIsDashing);
        const double Ready = T0 + Case.EndTime + Case.Cooldown;
        StepTo(Ready - 3 * Frame);
        TapAndStep(DashKey);
        EXPECT_EQ(CountEvents("BeginDashNotify"), 1) << "dashed again before the cooldown was over";
        StepTo(Ready + Frame / 2);
        TapAndStep(DashKey);
        EXPECT_EQ(CountEvents("BeginDashNotify"), 2) << "no dash once the cooldown was over";
        TearDown();
    }
}

TEST_F(CharacterSelvaneMovementTest, DashWithTheStickAtRestDoesNothingNotEvenTheCooldown)
{
    SpawnReadyPlayer();
    TapAndStep(DashKey);
    EXPECT_FALSE(Anim()->bIsDashing);
    EXPECT_TRUE(Player->GetCanDash());
    EXPECT_EQ(CountEvents("BeginDashNotify"), 0);
    Press("A");
    TapAndStep(DashKey);
    EXPECT_TRUE(Anim()->bIsDashing);
    EXPECT_TRUE(Player->GetDashDirection().Equals(FVector(0.f, -1.f, 0.f)));
}

TEST_F(CharacterSelvaneMovementTest, DashEndsACombo)
{
    SpawnReadyPlayer();
    ACharacterDoctor* Enemy = SpawnEnemyInFront();
    const double T0 = TapAndStep(LightKey);
    // The window has just opened and not been scanned yet; stick and dash in the next frame.
    StepTo(T0 + 0.1 + Frame / 2);
    ASSERT_TRUE(Player->bIsHitboxScanActive);
    ASSERT_TRUE(DamageTo(Enemy).empty());
    Press("W");
    Tap(DashKey);
    StepFrames(1);
    EXPECT_TRUE(Anim()->bIsDashing);
    EXPECT_FALSE(Player->bIsHitboxScanActive);
    EXPECT_FALSE(Anim()->bIsGroundAttacking || Anim()->bIsAttacking);
    EXPECT_EQ(Player->GetCurrentLightGroundAttackCombo(), 0);
    EXPECT_TRUE(Player->GetCanMove());
    StepFrames(2);
    EXPECT_TRUE(DamageTo(Enemy).empty());
}

TEST_F(CharacterSelvaneMovementTest, AnEnemyInTheWayStopsAWalkButNotADash)
{
    SpawnReadyPlayer();
    const FVector Start = Player->GetActorLocation();
    const FVector EnemyAt = Start + FVector(300.f, 0.f, 0.f);
    ACharacterDoctor* Enemy = SpawnEnemy(EnemyAt);
    const float Contact = Player->GetCapsuleComponent()->GetScaledCapsuleRadius() +
                          Enemy->GetCapsuleComponent()->GetScaledCapsuleRadius();

    // The human form walks up to the enemy and stays against it.
    Press("W");
    StepSeconds(1.5);
    EXPECT_NEAR(Player->GetActorLocation().X, EnemyAt.X - Contact, 0.5f);
    EXPECT_NEAR(Player->GetActorLocation().Y, Start.Y, 0.01f);

    // The light form dashes on through it, and the human form it ends in stands clear of it.
    TapAndStep(DashKey);
    ASSERT_TRUE(Anim()->bIsDashing);
    StepSeconds(0.6);
    Release("W");
    EXPECT_FALSE(Anim()->bIsDashing);
    EXPECT_EQ(Player->GetCapsuleComponent()->GetCollisionResponseToChannels(), Player->HumanFormCollision);
    EXPECT_GT(Player->GetActorLocation().X, EnemyAt.X + Contact);
    EXPECT_TRUE(Enemy->GetActorLocation().Equals(EnemyAt, 0.5f)) << "the enemy was pushed";
}

TEST_F(CharacterSelvaneMovementTest, TurnAndLookAxesFeedTheController)
{
    SpawnReadyPlayer();
    // The rate axes scale by the base rates and the frame time.
    Controller->InputKey(FKey("Gamepad_RightX"), IE_Axis, 1.f, true);
    StepFrames(1);
    EXPECT_NEAR(Controller->GetControlRotation().Yaw, 45.f * Frame, 1e-3f);
    Controller->InputKey(FKey("Gamepad_RightX"), IE_Axis, 0.f, true);
    Controller->InputKey(FKey("MouseX"), IE_Axis, 10.f, false);
    Controller->InputKey(FKey("MouseY"), IE_Axis, 5.f, false);
    StepFrames(1);
    EXPECT_NEAR(Controller->GetControlRotation().Yaw, 45.f * Frame + 10.f, 1e-3f);
    EXPECT_NEAR(Controller->GetControlRotation().Pitch, 5.f, 1e-3f);
}
