// The player character as a whole: what construction builds, the start-up lock, damage intake,
// the control frame, the hitbox debug display and the character without an animation instance.
#include "Support/SelvaneFixture.h"

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

using namespace SelvaneTest;

namespace
{
// The order matters: construction is checked by index against this list, and the first nine
// entries are the boxes placed ahead of the player.
const char* const HitboxNames[] = {
    "LightGroundAttackOneHitbox", "LightGroundAttackTwoHitbox", "LightGroundAttackThreeHitbox",
    "LightAirAttackOneHitbox",    "LightAirAttackTwoHitbox",    "LightAirAttackThreeHitbox",
    "HeavyGroundAttackOneHitbox", "HeavyGroundAttackTwoHitbox", "HeavyGroundAttackThreeHitbox",
    "HeavyAirSlamAttackHitbox",   "SpecialOffensiveHitbox"};
} // namespace

using CharacterSelvaneTest = SelvaneFixture;

// The follow camera hangs from the boom's end, which turns with the control rotation without
// telling it, and the camera's transform is read several times a frame: after every change of
// what it hangs from, it is where the boom holds it now, never where it was.
TEST_F(CharacterSelvaneTest, TheFollowCameraIsWhereTheBoomHoldsItAfterEveryChange)
{
    SpawnReadyPlayer();
    USpringArmComponent* Boom = Player->CameraBoom;
    UCameraComponent* Camera = Player->AttachedCamera;
    // The changes add up, each starting from the state the one before it left. The expected pose
    // is worked out from live values, so entries can be added or reordered without new numbers.
    const std::vector<std::pair<const char*, std::function<void()>>> Changes = {
        {"the control rotation turns",
         [&] {
             Controller->SetControlRotation({-20.f, 135.f, 0.f});
         }},
        {"the player moves",
         [&] {
             Player->SetActorLocation({400.f, -250.f, StandZ});
         }},
        {"the boom lengthens", [&] { Boom->TargetArmLength = 450.f; }},
        {"the boom's end is offset",
         [&] {
             Boom->SocketOffset = {0.f, 60.f, 40.f};
         }},
        {"the camera turns on the boom",
         [&] {
             Camera->SetRelativeRotation({-10.f, 5.f, 0.f});
         }},
        {"the camera moves on the boom",
         [&] {
             Camera->SetRelativeLocation({0.f, 0.f, 30.f});
         }},
        {"the control rotation turns back",
         [&] {
             Controller->SetControlRotation({0.f, 10.f, 0.f});
         }},
    };
    for (const auto& [What, Change] : Changes)
    {
        SCOPED_TRACE(What);
        (void)Camera->GetComponentTransform(); // read before the change, as a frame does
        (void)Player->GetControlFrameRotation();
        // The reads above fill anything that is cached with the old pose. If a change fails to
        // refresh it, the stale value shows up in the comparisons below.
        Change();
        const FRotator Control = Controller->GetControlRotation();
        // The arm runs backwards along X, and the socket offset is added before the control
        // rotation turns the sum. With a length of 450 and an offset of (0, 60, 40), the end is at
        // (-450, 60, 40) in the control frame, so the offset swings round with the view.
        const FVector End =
            Player->GetActorLocation() +
            Control.RotateVector(FVector(-Boom->TargetArmLength, 0.f, 0.f) + Boom->SocketOffset);
        // The camera's own offset and turn apply on top of the boom's end, so its 30 units upwards
        // are measured along the tilted boom and not along the world's Z.
        const FTransform Expected =
            FTransform(Control, End)
                .Compose(FTransform(Camera->GetRelativeRotation(), Camera->GetRelativeLocation()));
        const FTransform Now = Camera->GetComponentTransform();
        EXPECT_TRUE(Now.Translation.Equals(Expected.Translation, 1e-2f))
            << "the camera at " << Now.Translation.X << "," << Now.Translation.Y << "," << Now.Translation.Z;
        EXPECT_TRUE(Now.Rotation.Equals(Expected.Rotation, 1e-3f)) << "the camera's rotation";
        // With no active camera actor set, movement takes its frame from the follow camera, so it
        // has to include the camera's own turn and not just the control rotation.
        EXPECT_TRUE(Player->GetControlFrameRotation().Equals(Expected.Rotation, 1e-3f))
            << "the control frame";
    }
}

TEST_F(CharacterSelvaneTest, ConstructionBuildsCamerasAndHitboxesInOrder)
{
    // The object is created directly instead of being spawned, so the values below come from
    // construction alone. The test owns it and frees it through the pointer.
    std::unique_ptr<UObject> Obj(ACharacterSelvane::StaticClass()->CreateObject("Fresh"));
    auto* C = Cast<ACharacterSelvane>(Obj.get());
    ASSERT_NE(C, nullptr);

    auto* Boom = Cast<USpringArmComponent>(C->FindSubobject("CameraBoom"));
    ASSERT_NE(Boom, nullptr);
    EXPECT_EQ(Boom, C->CameraBoom);
    EXPECT_EQ(Boom->GetAttachParent(), C->GetRootComponent());
    EXPECT_FLOAT_EQ(Boom->TargetArmLength, 300.f);
    EXPECT_TRUE(Boom->bUsePawnControlRotation);

    // The follow camera carries the sub-object name "CurrentActiveCamera"; the property of that
    // name is the camera actor, unset until SetActiveCamera.
    auto* Camera = Cast<UCameraComponent>(C->FindSubobject("CurrentActiveCamera"));
    ASSERT_NE(Camera, nullptr);
    EXPECT_EQ(Camera, C->AttachedCamera);
    EXPECT_EQ(Camera->GetAttachParent(), Boom);
    EXPECT_EQ(Camera->GetAttachSocketName(), FName("SpringEndpoint"));
    EXPECT_FALSE(Camera->bUsePawnControlRotation);
    EXPECT_FALSE(C->CurrentActiveCamera.IsSet());

    const std::vector<UBoxComponent*> Boxes = C->GetComponentsByClass<UBoxComponent>();
    // The size is asserted because the loop uses the same index for this list, the names and
    // GetAllHitboxes. A box added or created in another order has to be matched in all three.
    ASSERT_EQ(Boxes.size(), 11u);
    for (size_t I = 0; I < Boxes.size(); ++I)
    {
        SCOPED_TRACE(HitboxNames[I]);
        EXPECT_EQ(Boxes[I]->GetName(), HitboxNames[I]);
        EXPECT_EQ(Boxes[I], C->GetAllHitboxes()[I]);
        EXPECT_EQ(Boxes[I]->GetAttachParent(), C->GetRootComponent());
        EXPECT_EQ(Boxes[I]->GetCollisionEnabled(), ECollisionEnabled::QueryOnly);
        // The nine ground and air step boxes reach 40 units ahead of the player. The slam box and
        // the special's box, at indexes 9 and 10, are centred on the player.
        const FVector Expected = I < 9 ? FVector(40.f, 0.f, 0.f) : FVector();
        EXPECT_EQ(Boxes[I]->GetRelativeLocation(), Expected);
        EXPECT_TRUE(Boxes[I]->IsHiddenInGame());
    }

    EXPECT_FLOAT_EQ(C->GetCapsuleComponent()->GetUnscaledCapsuleRadius(), 42.f);
    EXPECT_FLOAT_EQ(C->GetCapsuleComponent()->GetUnscaledCapsuleHalfHeight(), 96.f);
    const UCharacterMovementComponent* Move = C->GetCharacterMovement();
    EXPECT_FLOAT_EQ(Move->MaxAcceleration, 6000.f);
    EXPECT_FLOAT_EQ(Move->MaxWalkSpeed, 600.f);
    EXPECT_FLOAT_EQ(Move->JumpZVelocity, 1500.f);
    EXPECT_FLOAT_EQ(Move->AirControl, 0.9f);
    EXPECT_FLOAT_EQ(Move->GravityScale, 5.f);
    EXPECT_FLOAT_EQ(Move->RotationRate.Yaw, 540.f);
    EXPECT_TRUE(Move->bOrientRotationToMovement);
    EXPECT_FALSE(C->bUseControllerRotationPitch || C->bUseControllerRotationYaw ||
                 C->bUseControllerRotationRoll);
    EXPECT_FLOAT_EQ(C->JumpDelay, 0.4f);
    EXPECT_EQ(C->LightFormCollision, FCollisionResponseContainer(ECR_Ignore));
    EXPECT_EQ(C->HumanFormCollision, FCollisionResponseContainer(ECR_Ignore));
    // Attacks start out refused, which the start-up lock relies on, while dashing and the double
    // jump are open from the beginning.
    EXPECT_FALSE(C->GetCanAttack());
    EXPECT_TRUE(C->GetCanDash());
    EXPECT_TRUE(C->GetCanDoubleJump());
}

TEST_F(CharacterSelvaneTest, ScriptInterfaceListsEventsInOrderAndKeepsTheConsoleCommandPrivate)
{
    UClass* Class = ACharacterSelvane::StaticClass();
    std::vector<std::string> Events;
    for (const FEventInfo& E : Class->Events)
    {
        Events.push_back(E.Name);
    }
    // The whole list is compared, so adding, removing, renaming or moving an event fails here
    // until this list is changed with it.
    const std::vector<std::string> Expected = {"LandedNotify",
                                               "EndDashNotify",
                                               "BeginDashNotify",
                                               "SpecialFailedNotify",
                                               "SpecialHealSuccessNotify",
                                               "SpecialOffensiveSuccessNotify",
                                               "ActivateSpecialHealNotify",
                                               "ActivateSpecialOffensiveNotify",
                                               "ActivateSpecialNotify",
                                               "CancelAllAttacksNotify",
                                               "HeavyAirSlamAttackLandNotify",
                                               "HeavyAirSlamAttackStartNotify",
                                               "HeavyGroundAttackNotify",
                                               "HeavyAttackNotify",
                                               "LightAirAttackNotify",
                                               "LightGroundAttackNotify",
                                               "LightAttackNotify"};
    EXPECT_EQ(Events, Expected);

    const FFunction* Toggle = Class->FindFunction("CharDebug_ToggleShowHitboxes");
    ASSERT_NE(Toggle, nullptr);
    // The command can be reached from the console but not called from scripts.
    EXPECT_TRUE(Toggle->Has(FUNC_Exec));
    EXPECT_FALSE(Toggle->Has(FUNC_ScriptCallable));

    // Access rules content relies on.
    const struct
    {
        const char* Name;
        bool bEditableOnDefaults, bScriptReadable, bScriptWritable;
    } Props[] = {
        {"DashStrength", true, false, false},
        {"bIsGhost", true, true, false},
        {"CurrentActiveCamera", false, true, false},
        {"bCanGroundAttack", false, true, false},
        {"LightGroundAttackOneHitbox", false, true, false},
    };
    // Both answers are checked for each right. A property opened too far fails just like one that
    // has become too closed.
    for (const auto& P : Props)
    {
        SCOPED_TRACE(P.Name);
        const FProperty* Prop = Class->FindProperty(P.Name);
        ASSERT_NE(Prop, nullptr);
        EXPECT_EQ(Prop->IsEditableOnDefaults(), P.bEditableOnDefaults);
        EXPECT_EQ(Prop->IsScriptReadable(), P.bScriptReadable);
        EXPECT_EQ(Prop->IsScriptWritable(), P.bScriptWritable);
    }
    EXPECT_TRUE(Class->FindProperty("DashStrength")->IsEditableOnInstance());
}

TEST_F(CharacterSelvaneTest, StartUpLockRefusesAttacksJumpAndSpecialsButNotMovesAndDashes)
{
    // The player is spawned without waiting for the lock to run out, unlike in the tests that use
    // SpawnReadyPlayer.
    SpawnPlayer();
    // With full energy, a missing special can only be due to the lock and not to its cost.
    Player->EnergyComponent->CurrentEnergy = 100.f;
    StepFrames(2);
    for (const char* Key : {LightKey, HeavyKey, OffensiveKey, HealKey, JumpKey})
    {
        Tap(Key);
        StepFrames(1);
    }
    // The wait gives a delayed jump or attack time to show itself, since a jump leaves the ground
    // only 0.4 seconds after the press.
    StepFrames(60);
    EXPECT_EQ(CountEvents("LightAttackNotify"), 0);
    EXPECT_EQ(CountEvents("HeavyAttackNotify"), 0);
    EXPECT_EQ(CountEvents("ActivateSpecialNotify"), 0);
    // The lock is silent: a special pressed during it does not even raise the failure event that
    // too little energy would.
    EXPECT_EQ(CountEvents("SpecialFailedNotify"), 0);
    EXPECT_FALSE(Anim()->bIsJumpStarting);
    EXPECT_TRUE(OnGround());

    const float X0 = Player->GetActorLocation().X;
    Press("W");
    StepSeconds(0.3);
    EXPECT_GT(Player->GetActorLocation().X, X0 + 50.f);
    Tap(DashKey);
    StepFrames(1);
    EXPECT_TRUE(Anim()->bIsDashing);
    Release("W");

    // The lock ends at 3.0 seconds on the world clock, counted from the start and not from the
    // last refused press. Half a frame more puts the check clearly past it.
    StepTo(3.0 + Frame / 2);
    EXPECT_TRUE(Player->GetCanAttack());
    EXPECT_TRUE(Player->bCanUseSpecialAbilities);
    EXPECT_TRUE(Player->bCanJumpFromGround);
    // The earlier presses must not have been stored, so this one press gives exactly one ground
    // attack.
    TapAndStep(LightKey);
    EXPECT_EQ(CountEvents("LightGroundAttackNotify"), 1);
}

TEST_F(CharacterSelvaneTest, DamageIsIgnoredOnlyWhileDashingAndInvulnerable)
{
    SpawnReadyPlayer();
    // The rows cover all four combinations of the two flags. Neither flag stops damage on its own;
    // 10 becomes 0 just when both are set.
    const struct
    {
        bool bDashing, bInvulnerable;
        float Expected;
    } Cases[] = {{false, false, 10.f}, {true, false, 10.f}, {false, true, 10.f}, {true, true, 0.f}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "dashing " << Case.bDashing << ", invulnerable " << Case.bInvulnerable);
        // The flags are set by hand, and no frame is stepped before the damage, so the player's
        // own update cannot change them in between.
        Anim()->bIsDashing = Case.bDashing;
        Player->bIsInvulnerable = Case.bInvulnerable;
        // The same player serves all the rows, so events add up. Each row therefore compares with
        // the count taken just before its damage.
        const int Before = CountEvents("ReceiveAnyDamage", Player);
        EXPECT_FLOAT_EQ(Player->TakeDamage(10.f, FCustomDamageEvent(), nullptr, nullptr), Case.Expected);
        EXPECT_EQ(CountEvents("ReceiveAnyDamage", Player) - Before, Case.Expected > 0.f ? 1 : 0);
    }
}

TEST_F(CharacterSelvaneTest, MovementFollowsTheActiveCameraActorThenTheFollowCameraAgain)
{
    SpawnReadyPlayer();
    // The camera is turned 90 degrees, so its forward is the world's Y. A push that still used the
    // follow camera would go along X instead.
    ACameraActor* Side = Spawn<ACameraActor>(nullptr, FVector(0.f, -500.f, 300.f), FRotator(0.f, 90.f, 0.f));
    Player->SetActiveCamera(Side);
    EXPECT_EQ(Player->CurrentActiveCamera.Get(), Side);

    // The key is held for half a second and then released for another half, so the player can come
    // to rest and one push does not carry over into the next.
    const auto PushForward = [&]
    {
        const FVector Start = Player->GetActorLocation();
        Press("W");
        StepSeconds(0.5);
        Release("W");
        StepSeconds(0.5);
        return Player->GetActorLocation() - Start;
    };
    const FVector AlongSide = PushForward();
    EXPECT_GT(AlongSide.Y, 100.f);
    EXPECT_NEAR(AlongSide.X, 0.f, 1.f);

    // Null is a valid argument and hands control back to the follow camera.
    Player->SetActiveCamera(nullptr);
    const FVector AlongFollow = PushForward();
    EXPECT_GT(AlongFollow.X, 100.f);
    EXPECT_NEAR(AlongFollow.Y, 0.f, 1.f);

    // A camera actor that goes away leaves the follow camera in charge.
    Player->SetActiveCamera(Side);
    Side->Destroy();
    // A frame passes after the destruction, and the player is not told of it, so it has to notice
    // by itself that its camera actor is gone.
    StepFrames(1);
    EXPECT_GT(PushForward().X, 100.f);
}

TEST_F(CharacterSelvaneTest, DebugDisplayShowsTheBoxOfTheRunningStepWhileItsWindowIsOpen)
{
    SpawnReadyPlayer();
    // This gathers the names of the boxes now drawn, so an unexpected extra box fails the
    // comparison as well as a missing one.
    const auto Visible = [&]
    {
        std::vector<std::string> Out;
        for (UBoxComponent* Box : Player->GetAllHitboxes())
        {
            if (!Box->IsHiddenInGame())
            {
                Out.push_back(Box->GetName());
            }
        }
        return Out;
    };

    // Off: a step's window draws nothing.
    double T0 = TapAndStep(LightKey);
    // The first step's window opens 0.1 seconds after the press, so it is open at 0.15.
    StepTo(T0 + 0.15);
    EXPECT_TRUE(Player->bIsHitboxScanActive);
    EXPECT_TRUE(Visible().empty());
    // The wait lets the step and its chain run out. The next light attack then starts again at
    // step one, as its box name below requires.
    StepTo(T0 + 0.8);

    std::string Error;
    ASSERT_TRUE(World->Exec("CharDebug_ToggleShowHitboxes", &Error)) << Error;
    EXPECT_TRUE(Player->IsShowingHitboxes());
    EXPECT_TRUE(Visible().empty()); // the display changes at the next opening

    T0 = TapAndStep(LightKey);
    StepTo(T0 + 0.15);
    EXPECT_EQ(Visible(), std::vector<std::string>{"LightGroundAttackOneHitbox"});
    // The window has closed by 0.35 seconds, and the box must be hidden with it, while the chain
    // can still be continued.
    StepTo(T0 + 0.35);
    EXPECT_TRUE(Visible().empty());

    // The second step of the chain shows its own box.
    TapAndStep(HeavyKey);
    // Light and heavy attacks share one chain, so a heavy attack after a first light one is the
    // second step and uses the second heavy box.
    StepTo(Now() + 0.15);
    EXPECT_EQ(Visible(), std::vector<std::string>{"HeavyGroundAttackTwoHitbox"});

    ASSERT_TRUE(World->Exec("CharDebug_ToggleShowHitboxes"));
    EXPECT_FALSE(Player->IsShowingHitboxes());
}

TEST_F(CharacterSelvaneTest, WithoutAnimationInstanceItOnlyMovesJumpsAndRaisesPressEvents)
{
    // This class has no animation instance. The test pins down which actions depend on one and
    // which go on without it.
    SpawnReadyPlayer(PlayerClassWithoutAnim());
    ASSERT_EQ(Anim(), nullptr);
    ACharacterDoctor* Enemy = SpawnEnemyInFront();

    // Damage is refused outright here, although the player is neither dashing nor invulnerable.
    EXPECT_FLOAT_EQ(Player->TakeDamage(10.f, FCustomDamageEvent(), nullptr, nullptr), 0.f);

    TapAndStep(LightKey);
    TapAndStep(HeavyKey);
    StepSeconds(0.5);
    // The press events are raised before the animation instance is needed. The events of the steps
    // themselves come later and must stay at zero.
    EXPECT_EQ(CountEvents("LightAttackNotify"), 1);
    EXPECT_EQ(CountEvents("HeavyAttackNotify"), 1);
    EXPECT_EQ(CountEvents("LightGroundAttackNotify") + CountEvents("ActivateAttackHitboxNotify"), 0);
    EXPECT_TRUE(DamageTo(Enemy).empty());

    // Energy is full, so the missing special below is due to the missing instance and not to its
    // cost.
    Player->EnergyComponent->CurrentEnergy = 100.f;
    TapAndStep(HealKey);
    // Away from the enemy: with no dash the player keeps its human form, which the enemy blocks.
    Press("S");
    TapAndStep(DashKey);
    // A dash that could not start must not use up the right to dash, or the player would be left
    // unable to dash afterwards.
    EXPECT_TRUE(Player->GetCanDash());
    EXPECT_EQ(CountEvents("ActivateSpecialNotify") + CountEvents("BeginDashNotify"), 0);
    const float X0 = Player->GetActorLocation().X;
    StepSeconds(0.3);
    Release("S");
    EXPECT_LT(Player->GetActorLocation().X, X0 - 50.f);

    TapAndStep(JumpKey);
    // The limit of one second leaves room for the 0.4 second delay before take-off.
    EXPECT_TRUE(StepUntil([&] { return Player->GetCharacterMovement()->IsFalling(); }, 1.0));
    EXPECT_TRUE(StepUntil([&] { return OnGround(); }, 3.0));
    EXPECT_EQ(CountEvents("LandedNotify"), 1);
}

TEST_F(CharacterSelvaneTest, AfterDeathOnlyTheRawLookAxesAndTheAirJumpStillWork)
{
    SpawnReadyPlayer();
    Player->EnergyComponent->CurrentEnergy = 100.f;
    Player->HealthComponent->SetHealth(0);
    StepFrames(1);
    // The rest of the test means nothing with a living player, so it stops here if zero health has
    // not brought death by the next frame.
    ASSERT_FALSE(Player->IsAlive());

    const FVector At = Player->GetActorLocation();
    Press("W");
    for (const char* Key : {DashKey, LightKey, HeavyKey, OffensiveKey, HealKey})
    {
        TapAndStep(Key);
    }
    StepSeconds(0.3);
    Release("W");
    // Only the horizontal distance counts. The dash key is pressed with W held, so this rules out
    // a dash as well as a walk.
    EXPECT_NEAR((Player->GetActorLocation() - At).Size2D(), 0.f, 1.f);
    for (const char* Event : {"BeginDashNotify", "LightAttackNotify", "HeavyAttackNotify",
                              "ActivateSpecialNotify", "SpecialFailedNotify"})
    {
        // The failure event is checked too: with full energy, a dead player's special must be
        // ignored and not refused aloud.
        EXPECT_EQ(CountEvents(Event), 0) << Event;
    }

    // The two look inputs differ after death. The gamepad stick no longer turns the view, while a
    // mouse movement of 10 still adds 10 degrees of yaw.
    const float Yaw = Controller->GetControlRotation().Yaw;
    Controller->InputKey(FKey("Gamepad_RightX"), IE_Axis, 1.f, true);
    StepFrames(2);
    // The stick is set back to zero so that it cannot add to the mouse turn measured next.
    Controller->InputKey(FKey("Gamepad_RightX"), IE_Axis, 0.f, true);
    EXPECT_NEAR(Controller->GetControlRotation().Yaw, Yaw, 1e-3f);
    Controller->InputKey(FKey("MouseX"), IE_Axis, 10.f, false);
    StepFrames(1);
    EXPECT_NEAR(Controller->GetControlRotation().Yaw, Yaw + 10.f, 1e-3f);

    // On the ground the jump is refused. The wait is longer than the 0.4 second jump delay, so a
    // late take-off would be caught.
    TapAndStep(JumpKey);
    StepSeconds(0.5);
    EXPECT_TRUE(OnGround());
    // Lifting the player 300 units makes it fall without a jump, which leaves the air jump unused.
    Player->SetActorLocation(Player->GetActorLocation() + FVector(0.f, 0.f, 300.f));
    ASSERT_TRUE(StepUntil([&] { return Player->GetCharacterMovement()->IsFalling(); }, 0.1));
    TapAndStep(JumpKey);
    EXPECT_TRUE(Anim()->bIsDoubleJumping);
    // A falling player has a negative vertical speed, so a large positive one proves that the jump
    // launched it and did not merely set the flag.
    EXPECT_GT(Player->GetCharacterMovement()->Velocity.Z, 1000.f);
}
