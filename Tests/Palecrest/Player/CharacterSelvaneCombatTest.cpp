// Ground combos, hit detection, the light air combo, the air slam, being hit and cancelling.
#include "Support/SelvaneFixture.h"

using namespace SelvaneTest;

namespace
{
// An enemy that counts the hit stuns it is given; its script destroys it when it takes damage.
class ASelfDestroyingEnemy : public ACharacterDoctor
{
    DECLARE_CLASS(ASelfDestroyingEnemy, ACharacterDoctor)
    static int Stuns;
    // Both overrides add to one counter, so a stun shows whichever of the two forms the hit picks,
    // and then pass the call on to keep the normal stun behaviour.
    void ApplyHitStun(float StunDuration) override
    {
        ++Stuns;
        Super::ApplyHitStun(StunDuration);
    }
    void ApplyHitStunAirFreeze(float StunDuration) override
    {
        ++Stuns;
        Super::ApplyHitStunAirFreeze(StunDuration);
    }
};
// Shared by all instances and kept between tests, so a test has to set it to zero before it
// counts. Being static, it can still be read after the victim is gone.
int ASelfDestroyingEnemy::Stuns = 0;
IMPLEMENT_CLASS(ASelfDestroyingEnemy, "/Script/PalecrestTests") {}

UClass* SelfDestroyingEnemyClass()
{
    // The function-local static builds and registers the class on the first call; later calls
    // return the same pointer instead of registering the name again.
    static UClass* Class =
        FScriptClassBuilder("BP_TestSelfDestroyingEnemy", ASelfDestroyingEnemy::StaticClass())
            .Construct(ForClass<ACharacterDoctor>(
                [](ACharacterDoctor& E)
                {
                    SetUpEnemyBody(E);
                    E.CreateDefaultSubobject<UEnemyTypeComponent>("EnemyType");
                }))
            .On("ReceiveAnyDamage", [](UObject* Self, const FEventArgs&, const std::function<void()>&)
                { static_cast<AActor*>(Self)->Destroy(); })
            .Register();
    return Class;
}
} // namespace

class CharacterSelvaneCombatTest : public SelvaneFixture
{
protected:
    // Ready player with an enemy in front; each step deals its own damage so that the stats in
    // use show in the damage the enemy takes.
    void SetUpDuel()
    {
        // A test that loops over cases calls this several times on one fixture object, so names
        // noted for the previous case have to go first.
        Windows.clear();
        SpawnReadyPlayer();
        for (int I = 0; I < ACharacterSelvane::NumComboSteps; ++I)
        {
            Player->LightGroundAttackStats[I].AttackDamage = 11.f + I;
            Player->HeavyGroundAttackStats[I].AttackDamage = 21.f + I;
            Player->LightAirAttackStats[I].AttackDamage = 31.f + I;
        }
        Enemy = SpawnEnemyInFront();
        // Every opening of a window notes which box the hit scan uses.
        World->AddEventObserver(
            [this](UObject* Obj, const FName& Event)
            {
                // The observer is told of events from other objects too, hence the check on the
                // sender as well as on the name.
                if (Obj == Player && Event == FName("ActivateAttackHitboxNotify"))
                {
                    const UBoxComponent* Box = Player->GetHitboxInUse();
                    // A window without a box still adds an entry, so the list keeps one entry per
                    // opening and a missing box shows up in the comparison.
                    Windows.push_back(Box ? Box->GetName() : "none");
                }
            });
    }
    // Presses each key at its time from the first press (half a frame either side).
    double PressAt(const std::vector<std::pair<const char*, double>>& Presses)
    {
        // The first press is handled in the frame that TapAndStep runs, one frame from now. Later
        // times count from this T0 and not from the previous press, so rounding to whole frames
        // does not add up. List the presses in ascending time.
        const double T0 = Now() + Frame;
        for (const auto& [Key, At] : Presses)
        {
            // Aiming half a frame early keeps floating-point rounding from moving the press into
            // the neighbouring frame.
            StepTo(T0 + At - Frame / 2);
            TapAndStep(Key);
        }
        return T0;
    }
    std::vector<std::string> ImpactSounds() const
    {
        std::vector<std::string> Out;
        for (const FEffectRecord& E : World->EffectsLog)
        {
            // Picks the strike sounds by asset name, in the order they were played; others, such
            // as the slam's own S_AirSlam, are left out.
            if (E.Kind == FEffectRecord::EKind::Sound && (E.Asset.find("S_Light") != std::string::npos ||
                                                          E.Asset.find("S_Heavy") != std::string::npos))
            {
                // Drops the folder part: a path ending in "/S_Light1" gives "S_Light1". Without a
                // slash, rfind gives npos, npos + 1 wraps to 0 and the whole name is kept.
                Out.push_back(E.Asset.substr(E.Asset.rfind('/') + 1));
            }
        }
        return Out;
    }
    // Puts the player in the air at Height above its standing height, falling.
    void LiftPlayer(float Height)
    {
        Player->SetActorLocation(Player->GetActorLocation() + FVector(0.f, 0.f, Height));
        // Moving the actor does not update the animation flags by itself, so this steps until they
        // report the fall. A failed ASSERT here leaves only this helper, not the calling test.
        ASSERT_TRUE(StepUntil([&] { return Anim()->bIsFalling; }, 0.1));
    }

    // Set by SetUpDuel and null in a test that does not call it. It is not cleared when a test
    // destroys the enemy, so it must not be used after that.
    ACharacterDoctor* Enemy = nullptr;
    std::vector<std::string> Windows;
};

TEST_F(CharacterSelvaneCombatTest, GroundCombosFollowTheOrderOfAcceptedPresses)
{
    struct FStep
    {
        const char* Box;
        float Damage;
        const char* Sound;
    };
    // What each step should leave behind. The damage values have to match those that SetUpDuel
    // assigns.
    const FStep L1{"LightGroundAttackOneHitbox", 11.f, "S_Light1"},
        L2{"LightGroundAttackTwoHitbox", 12.f, "S_Light2"},
        L3{"LightGroundAttackThreeHitbox", 13.f, "S_Light3"},
        H1{"HeavyGroundAttackOneHitbox", 21.f, "S_Heavy1"},
        H2{"HeavyGroundAttackTwoHitbox", 22.f, "S_Heavy2"},
        H3{"HeavyGroundAttackThreeHitbox", 23.f, "S_Heavy3"};
    const char* L = LightKey;
    const char* H = HeavyKey;
    // Times are seconds from the first press. A step's combo window opens 0.3 s after its press,
    // and light and heavy share their place in the combo: after a light at 0.0, a press at 0.2 is
    // too early, while a heavy at 0.31 continues as heavy step two. The third step, pressed at
    // 0.7, recovers fully at 1.4, so the press at 1.05 is lost and the one at 1.45 starts again at
    // step one.
    const struct
    {
        const char* Name;
        std::vector<std::pair<const char*, double>> Presses;
        std::vector<FStep> Steps;
    } Cases[] = {
        {"light light light", {{L, 0.0}, {L, 0.35}, {L, 0.7}}, {L1, L2, L3}},
        {"light heavy light", {{L, 0.0}, {H, 0.35}, {L, 0.7}}, {L1, H2, L3}},
        {"heavy heavy heavy", {{H, 0.0}, {H, 0.35}, {H, 0.7}}, {H1, H2, H3}},
        {"a press before the combo window is ignored", {{L, 0.0}, {L, 0.2}, {H, 0.31}}, {L1, H2}},
        {"a fourth press waits for the third step's full recovery",
         {{L, 0.0}, {L, 0.35}, {L, 0.7}, {L, 1.05}, {H, 1.45}},
         {L1, L2, L3, H1}},
        {"without a press the combo ends and restarts at step one", {{L, 0.0}, {L, 0.8}}, {L1, L1}},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // Each case gets a fresh world. GoogleTest also calls SetUp before the test body and
        // TearDown after it, so the fixture has to bear two SetUp calls in a row, and likewise two
        // TearDown calls.
        SetUp();
        SetUpDuel();
        PressAt(Case.Presses);
        // Longer than the 0.7 s full recovery, so the last step has ended and the counters are
        // back at zero when they are checked.
        StepSeconds(1.0);

        std::vector<std::string> Boxes, Sounds;
        std::vector<float> Damage;
        for (const FStep& S : Case.Steps)
        {
            Boxes.push_back(S.Box);
            Damage.push_back(S.Damage);
            Sounds.push_back(S.Sound);
        }
        // Comparing whole lists checks the order and the number of strikes together: an extra,
        // missing or swapped step fails.
        EXPECT_EQ(Windows, Boxes);
        EXPECT_EQ(DamageTo(Enemy), Damage);
        EXPECT_EQ(ImpactSounds(), Sounds);
        // One enemy struck gives 5 energy, so a three-step combo ends at 15.
        EXPECT_FLOAT_EQ(Energy(), 5.f * Case.Steps.size());
        EXPECT_EQ(CountEvents("LightGroundAttackNotify") + CountEvents("HeavyGroundAttackNotify"),
                  static_cast<int>(Case.Steps.size()));
        // Every accepted press notifies, the ignored ones too.
        EXPECT_EQ(CountEvents("LightAttackNotify") + CountEvents("HeavyAttackNotify"),
                  static_cast<int>(Case.Presses.size()));
        EXPECT_EQ(Player->GetCurrentLightGroundAttackCombo(), 0);
        EXPECT_EQ(Player->GetCurrentHeavyGroundAttackCombo(), 0);
        EXPECT_TRUE(Player->GetCanMove());
        TearDown();
    }
}

TEST_F(CharacterSelvaneCombatTest, AStepLocksMovementUntilItsComboWindow)
{
    SetUpDuel();
    const double T0 = PressAt({{LightKey, 0.0}});
    EXPECT_FALSE(Player->GetCanMove());
    EXPECT_TRUE(Anim()->bIsAttacking && Anim()->bIsGroundAttacking && Anim()->bLightGroundAttacking);
    EXPECT_FALSE(Anim()->bRecoveredFromGroundAttack);
    StepTo(T0 + 0.3 + Frame / 2);
    EXPECT_TRUE(Player->GetCanMove());
    // The counter moves on when the combo window opens, not at the press: it reads 0 during the
    // first step and 1 from here on, which makes the next press step two.
    EXPECT_EQ(Player->GetCurrentLightGroundAttackCombo(), 1);
    EXPECT_EQ(Anim()->CurrLightGroundAttack, 1);
    EXPECT_TRUE(Anim()->bRecoveredFromGroundAttack);
    // Nothing was pressed in the combo window, so the full recovery ends the combo and resets the
    // counter.
    StepTo(T0 + 0.7 + Frame / 2);
    EXPECT_FALSE(Anim()->bIsAttacking);
    EXPECT_TRUE(Anim()->bIsIdling);
    EXPECT_EQ(Player->GetCurrentLightGroundAttackCombo(), 0);
}

TEST_F(CharacterSelvaneCombatTest, EachEnemyIsStruckOncePerWindowAndOnlyEnemiesAtAll)
{
    SetUpDuel();
    // A long window: the enemy stays inside it for half a second.
    Player->LightGroundAttackStats[0].AttackEnd = 0.6f;
    // Has to stay later than AttackEnd. The counter advances at this time and also selects the
    // hitbox, so an earlier value would take step one's box away while its window is still open.
    Player->LightGroundAttackStats[0].AttackComboRecovery = 0.65f;
    // A fighter standing within reach but without the enemy tag, to show that the tag and not the
    // class decides who is struck.
    ACharacterDoctor* Bystander =
        SpawnEnemy(Enemy->GetActorLocation() + FVector(0.f, 30.f, 0.f), UntaggedClass());
    AActor* Prop = Spawn<AActor>(EnemyPropClass(), Enemy->GetActorLocation() + FVector(0.f, -30.f, 0.f));

    const double T0 = PressAt({{LightKey, 0.0}});
    StepTo(T0 + 0.3);
    // One that walks in during the window is struck once too.
    ACharacterDoctor* Late = SpawnEnemyInFront();
    StepTo(T0 + 0.7);
    EXPECT_EQ(DamageTo(Enemy), std::vector<float>{11.f});
    EXPECT_EQ(DamageTo(Late), std::vector<float>{11.f});
    EXPECT_EQ(DamageTo(Prop), std::vector<float>{11.f}); // an enemy that is no fighter: damage, no stun
    EXPECT_TRUE(DamageTo(Bystander).empty());
    EXPECT_FLOAT_EQ(Bystander->HitstunRecoveryTime, 0.f);
    EXPECT_FLOAT_EQ(Enemy->HitstunRecoveryTime, 0.1f);
    // Three victims at 5 energy each: the enemy, the late one and the prop. The bystander adds
    // nothing.
    EXPECT_FLOAT_EQ(Energy(), 15.f);

    // The next window strikes again.
    PressAt({{LightKey, 0.0}});
    StepSeconds(0.3);
    // The damage log still holds the first strike. Only the number of entries is compared, so it
    // does not matter which combo step this press began.
    EXPECT_EQ(DamageTo(Enemy).size(), 2u);
}

// A victim whose own damage handling destroys it is not stunned afterwards: the scan reads it
// again through its weak reference once the damage is dealt.
TEST_F(CharacterSelvaneCombatTest, AVictimDestroyedByItsOwnDamageHandlingIsNotStunned)
{
    SetUpDuel();
    // Clears the place in front of the player for the self-destroying enemy.
    Enemy->Destroy();
    ASelfDestroyingEnemy::Stuns = 0;
    // A raw pointer would dangle once the victim is destroyed; the weak one then reads as null,
    // which is what the check below relies on.
    const TWeakObjectPtr<AActor> Victim(SpawnEnemyInFront(SelfDestroyingEnemyClass()));
    ASSERT_NE(Victim.Get(), nullptr);
    PressAt({{LightKey, 0.0}});
    StepSeconds(0.3);
    EXPECT_EQ(Victim.Get(), nullptr) << "the victim's script destroys it when it is struck";
    EXPECT_EQ(ASelfDestroyingEnemy::Stuns, 0);
}

TEST_F(CharacterSelvaneCombatTest, LightAirHitFreezesAnAirborneEnemyAndStunsAGroundedOne)
{
    const struct
    {
        const char* Name;
        bool bEnemyAirborne;
    } Cases[] = {{"airborne enemy", true}, {"grounded enemy", false}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        SetUp();
        SetUpDuel();
        // The two durations differ so that the recovery time read later tells which kind of stun
        // was applied.
        Player->LightAirAttackStats[0].HitStunDuration = 0.2f;
        Player->LightAirAttackStats[0].AirHitStunDuration = 0.6f;
        // The enemy has landed once (it can jump from the ground) unless it is airborne.
        Enemy->SetActorLocation(Enemy->GetActorLocation() + FVector(0.f, 0.f, 20.f));
        ASSERT_TRUE(StepUntil([&] { return Enemy->bCanJumpFromGround; }, 1.0));
        if (Case.bEnemyAirborne)
        {
            // The enemy has to be on the ground first, as waited for above; six frames later it is
            // still rising or falling when the player strikes.
            Enemy->ApplyKnockUp(300.f);
            StepFrames(6);
        }
        LiftPlayer(Case.bEnemyAirborne ? 40.f : 20.f);
        const double T0 = PressAt({{LightKey, 0.0}});
        EXPECT_TRUE(Anim()->bIsAirAttacking && Anim()->bLightAirAttacking);
        EXPECT_FALSE(Player->GetCanDoubleJump()); // the air jump is spent
        const float Z = Player->GetActorLocation().Z;
        StepTo(T0 + 0.25);
        EXPECT_EQ(Windows, std::vector<std::string>{"LightAirAttackOneHitbox"});
        EXPECT_NEAR(Player->GetActorLocation().Z, Z, 0.01f); // hanging in the air
        ASSERT_EQ(DamageTo(Enemy), std::vector<float>{31.f});
        EXPECT_EQ(ImpactSounds(), std::vector<std::string>{"S_Light1"});
        const UCustomCharAnimInstance* EnemyAnim = Enemy->GetAnimInstance();
        EXPECT_TRUE(EnemyAnim->bIsHitStunned);
        EXPECT_EQ(EnemyAnim->bIsAirStunned, Case.bEnemyAirborne);
        EXPECT_FLOAT_EQ(Enemy->HitstunRecoveryTime, Case.bEnemyAirborne ? 0.6f : 0.2f);
        // The step's end gives gravity back.
        StepTo(T0 + 0.7 + Frame / 2);
        // The hit left the player hanging at a constant height, so without this reset it would
        // never come down.
        EXPECT_FLOAT_EQ(Player->GetCharacterMovement()->GravityScale, Player->DefaultGravityScale);
        TearDown();
    }
}

TEST_F(CharacterSelvaneCombatTest, OneLightAirComboPerAirbornePeriod)
{
    SetUpDuel();
    LiftPlayer(300.f);
    const double T0 = PressAt({{LightKey, 0.0}, {LightKey, 0.35}, {LightKey, 0.7}});
    EXPECT_EQ(CountEvents("LightAirAttackNotify"), 3);
    // During the third step the counter reads 2; it becomes 3 only when that step's combo window
    // opens.
    EXPECT_EQ(Anim()->CurrLightAirAttack, 2);

    // After the third step's combo window a press attacks no more, but spends the air jump and
    // holds the slam back until the combo ends.
    StepTo(T0 + 0.7 + 0.35);
    ASSERT_EQ(Player->GetCurrentLightAirAttackCombo(), 3);
    ASSERT_TRUE(Player->GetCanHeavyAttack());
    TapAndStep(LightKey);
    EXPECT_EQ(CountEvents("LightAirAttackNotify"), 3);
    EXPECT_FALSE(Player->GetCanHeavyAttack());
    EXPECT_FALSE(Player->GetCanDoubleJump());
    TapAndStep(HeavyKey);
    EXPECT_EQ(CountEvents("HeavyAirSlamAttackStartNotify"), 0);

    // The third step's press at 0.7 plus its full recovery of 0.7 s.
    StepTo(T0 + 0.7 + 0.7 + Frame / 2);
    EXPECT_FALSE(Anim()->bIsAirAttacking);
    // The counter is back at 0 by now, so this flag alone keeps a second combo from starting in
    // the same fall. Landing sets it again.
    EXPECT_FALSE(Player->bCanLightAirAttack);
    EXPECT_TRUE(Player->GetCanHeavyAttack());
    EXPECT_EQ(Player->GetCurrentLightAirAttackCombo(), 0);
    TapAndStep(LightKey);
    EXPECT_EQ(CountEvents("LightAirAttackNotify"), 3);

    ASSERT_TRUE(StepUntil([&] { return OnGround(); }));
    EXPECT_TRUE(Player->bCanLightAirAttack);
    EXPECT_TRUE(Player->GetCanDoubleJump());
}

TEST_F(CharacterSelvaneCombatTest, AirSlamKnocksUpThenDamagesEveryEnemyWhereItLands)
{
    SpawnReadyPlayer();
    std::vector<ACharacterDoctor*> Enemies;
    // Three sides of the player at equal distance, to show that the slam strikes all around and
    // not just ahead. Each enemy starts 20 units up and has to land before it can be knocked up
    // from the ground.
    for (const FVector& Offset :
         {FVector(150.f, 0.f, 20.f), FVector(-150.f, 0.f, 20.f), FVector(0.f, 150.f, 20.f)})
    {
        Enemies.push_back(SpawnEnemy(Player->GetActorLocation() + Offset));
    }
    // Waiting for the last one is enough, as all of them drop from the same height.
    ASSERT_TRUE(StepUntil([&] { return Enemies.back()->bCanJumpFromGround; }, 1.0));
    TapAndStep(JumpKey);
    // The jump winds up for 0.4 s, and the slam opens about 0.2 s after take-off; the rest is
    // margin.
    StepSeconds(0.4 + 0.25); // take-off, then the slam becomes available
    ASSERT_TRUE(Player->GetCanHeavyAttack());
    TapAndStep(HeavyKey);
    EXPECT_TRUE(Anim()->bHeavyAirSlamming);
    EXPECT_FLOAT_EQ(Player->GetCharacterMovement()->GravityScale, 200.f);
    // The slam falls with the light form's collision responses and takes the human form's back on
    // landing.
    EXPECT_EQ(Player->GetCapsuleComponent()->GetCollisionResponseToChannels(), Player->LightFormCollision);
    EXPECT_EQ(CountEvents("HeavyAirSlamAttackStartNotify"), 1);

    ASSERT_TRUE(StepUntil([&] { return OnGround(); }, 2.0));
    const double Landed = Now();
    EXPECT_TRUE(Player->bIsHitboxScanActive);
    EXPECT_EQ(CountEvents("HeavyAirSlamAttackLandNotify"), 1);
    EXPECT_EQ(Player->GetCapsuleComponent()->GetCollisionResponseToChannels(), Player->HumanFormCollision);
    EXPECT_EQ(CountEffects(FEffectRecord::EKind::Particle, "/Game/FX/P_AirSlam"), 1);
    EXPECT_EQ(CountSounds("/Game/Audio/S_AirSlam"), 1);
    // Landing only opens the scan; the strikes come in the next frame.
    StepFrames(1);

    ASSERT_EQ(SelvaneTest::Hits().size(), 3u);
    for (const FHitRecord& Hit : SelvaneTest::Hits())
    {
        SCOPED_TRACE(Hit.Victim);
        EXPECT_FLOAT_EQ(Hit.Damage, 25.f);
        // Knocked up before the damage arrives.
        EXPECT_FLOAT_EQ(Hit.VictimVelocityZ, 600.f);
        EXPECT_FALSE(Hit.bVictimCouldJump);
    }
    for (ACharacterDoctor* E : Enemies)
    {
        EXPECT_FLOAT_EQ(E->HitstunRecoveryTime, 0.1f);
        // Although knocked up, the enemies get the ordinary stun and not the air freeze.
        EXPECT_FALSE(E->GetAnimInstance()->bIsAirStunned);
    }
    EXPECT_FLOAT_EQ(Energy(), 15.f);
    EXPECT_EQ(ImpactSounds(), std::vector<std::string>(3, "S_Heavy1"));

    // The landing scan lasts 0.1 s and the slam's recovery 1.0 s, both counted from touching down
    // and not from the press.
    StepTo(Landed + 0.1 + Frame / 2);
    EXPECT_FALSE(Player->bIsHitboxScanActive);
    StepTo(Landed + 1.0 - Frame / 2);
    EXPECT_TRUE(Anim()->bHeavyAirSlamming);
    StepTo(Landed + 1.0 + Frame / 2);
    EXPECT_FALSE(Anim()->bHeavyAirSlamming || Anim()->bIsAttacking);
    EXPECT_TRUE(Player->bCanLightAirAttack && Player->GetCanMove());
}

TEST_F(CharacterSelvaneCombatTest, BeingHitDuringStartUpEndsTheStepButItsComboWindowStillComes)
{
    SetUpDuel();
    const double T0 = PressAt({{LightKey, 0.0}});
    // Before the hitbox window opens at 0.1 s, so the step is interrupted in its start-up.
    StepTo(T0 + 0.05);
    Player->ApplyHitStun(0.5f);
    EXPECT_TRUE(Anim()->bIsHitStunned);
    EXPECT_FALSE(Anim()->bIsGroundAttacking);
    EXPECT_EQ(Player->GetCurrentLightGroundAttackCombo(), 0);
    EXPECT_TRUE(Player->GetCanMove());

    StepTo(T0 + 0.3 - Frame / 2);
    EXPECT_EQ(CountEvents("ActivateAttackHitboxNotify"), 0); // the hitbox never opened
    EXPECT_TRUE(DamageTo(Enemy).empty());
    StepTo(T0 + 0.3 + Frame / 2);
    // The combo window timer outlives the hit and raises both counters from 0 to 1, though the
    // step itself has ended. The full recovery timer outlives it too and brings them back to 0 at
    // 0.7 s.
    EXPECT_EQ(Player->GetCurrentLightGroundAttackCombo(), 1);
    EXPECT_EQ(Player->GetCurrentHeavyGroundAttackCombo(), 1);
    StepTo(T0 + 0.7 + Frame / 2);
    EXPECT_EQ(Player->GetCurrentLightGroundAttackCombo(), 0);

    // While stunned the stick does not move the character.
    Player->ApplyHitStun(0.5f);
    // The first stun ran out at 0.55 s, so a second one was applied above; its 0.5 s cover the 0.2
    // s of stick input.
    const FVector At = Player->GetActorLocation();
    Press("W");
    StepSeconds(0.2);
    Release("W");
    EXPECT_NEAR((Player->GetActorLocation() - At).Size(), 0.f, 1.f);
}

TEST_F(CharacterSelvaneCombatTest, CancellingDuringStartUpLeavesTheArmedWindowsRunning)
{
    SetUpDuel();
    const double T0 = PressAt({{LightKey, 0.0}});
    StepTo(T0 + 0.05);
    Player->CancelAllNonSpecialAttacks();
    EXPECT_EQ(CountEvents("CancelAllAttacksNotify"), 1);
    EXPECT_EQ(Player->GetCurrentLightGroundAttackCombo(), 0);
    EXPECT_FALSE(Anim()->bIsGroundAttacking);

    // The hitbox window still opens and closes at its times, striking nobody: no step is running.
    StepTo(T0 + 0.1 + Frame / 2);
    EXPECT_TRUE(Player->bIsHitboxScanActive);
    StepTo(T0 + 0.2 + Frame / 2);
    EXPECT_FALSE(Player->bIsHitboxScanActive);
    EXPECT_TRUE(DamageTo(Enemy).empty());

    // The combo window still advances the counters, and with the full recovery cleared they stay.
    StepTo(T0 + 0.3 + Frame / 2);
    EXPECT_EQ(Player->GetCurrentLightGroundAttackCombo(), 1);
    // Well past 0.7 s, when the full recovery would have reset the counters. Cancelling cleared
    // that timer, whereas being hit leaves it running.
    StepTo(T0 + 1.0);
    EXPECT_EQ(Player->GetCurrentLightGroundAttackCombo(), 1);
    EXPECT_EQ(Player->GetCurrentHeavyGroundAttackCombo(), 1);
    PressAt({{LightKey, 0.0}});
    StepSeconds(0.15);
    // The counter left at 1 makes this fresh press step two, hence the second box and 12 damage.
    // Only the last entry is compared, as the cancelled step's window came before it.
    EXPECT_EQ(Windows.back(), "LightGroundAttackTwoHitbox");
    EXPECT_EQ(DamageTo(Enemy), std::vector<float>{12.f});
}

TEST_F(CharacterSelvaneCombatTest, ASpentComboSelectsNoHitboxEvenWithTheWindowStillOpen)
{
    SetUpDuel();
    // With nobody in front the three steps strike nothing, so any damage or strike sound later
    // would have to come from the spent combo.
    Enemy->Destroy();
    // The third step's window outlasts its combo window, so the counter reads 3 while it is open.
    Player->LightGroundAttackStats[2].AttackEnd = 0.6f;
    const double T0 = PressAt({{LightKey, 0.0}, {LightKey, 0.35}, {LightKey, 0.7}});
    StepTo(T0 + 0.7 + 0.3 + Frame / 2);
    ASSERT_EQ(Player->GetCurrentLightGroundAttackCombo(), 3);
    ASSERT_TRUE(Player->bIsHitboxScanActive);
    EXPECT_EQ(Player->GetHitboxInUse(), nullptr);

    ACharacterDoctor* Late = SpawnEnemyInFront();
    // The third step's window runs until 0.7 + 0.6 = 1.3 s, and this stops at about 1.2 s. The
    // late enemy is therefore spared for want of a hitbox, not because the window has closed.
    StepSeconds(0.2);
    EXPECT_TRUE(DamageTo(Late).empty());
    EXPECT_TRUE(ImpactSounds().empty());
}
