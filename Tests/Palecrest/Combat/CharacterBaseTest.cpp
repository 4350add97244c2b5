/*
 * Exercises the shared fighter base in a small running world: its body and pools, hit stuns,
 * knock-up, death, the attack hitbox window and the clean-up after an enemy's death. Most tests
 * act on one fighter with a linked animation instance, step the world past a timer or a landing,
 * then compare flags with the events the world recorded for that fighter. The death clean-up tests
 * build a new world for each mix of controller and game mode instead, because the game mode has to
 * be chosen before play begins.
 */
#include "Palecrest/Combat/CharacterBase.h"

#include "AI/BehaviorTreeComponent.h"
#include "Collision/PrimitiveComponent.h"
#include "GameFramework/SkeletalMeshComponent.h"
#include "Palecrest/AI/CoordinatedControllerAI.h"
#include "Palecrest/Combat/CustomCharAnimInstance.h"
#include "Palecrest/Combat/EnergyComponent.h"
#include "Palecrest/Combat/HealthComponent.h"
#include "Palecrest/Framework/PalecrestGameMode.h"
#include "Support/NewObject.h"
#include "Support/WorldFixture.h"

#include <cmath>
#include <limits>

namespace
{
// A fighter that links its mesh's animation instance, as every real subclass does.
class ATestFighter : public ACharacterBase
{
    DECLARE_CLASS(ATestFighter, ACharacterBase)
    ATestFighter() { GetMesh()->SetAnimInstanceClass(UCustomCharAnimInstance::StaticClass()); }
    void BeginPlay() override
    {
        Super::BeginPlay();
        // The cast leaves the link null if the mesh runs another kind of instance; the fixture's
        // setup would then stop at its assertion.
        AnimInstance = Cast<UCustomCharAnimInstance>(GetMesh()->GetAnimInstance());
    }
    bool IsHitStunTimerActive() const
    {
        // Looks at the timer itself, so a test can tell that no recovery is pending even when the
        // stun flags are already clear.
        return GetWorld()->GetTimerManager().IsTimerActive(HitStunTimerHandle);
    }
};
IMPLEMENT_CLASS(ATestFighter, "/Script/PalecrestTests") {}

class CharacterBaseTest : public WorldFixture
{
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        // Play begins before the fighter is spawned, so its own BeginPlay has run, and linked the
        // animation instance, by the time Anim is read below.
        BeginPlay();
        // 96 is the half height of the capsule, so the fighter starts out standing on the floor
        // and does not drop onto it.
        Fighter = Spawn<ATestFighter>(nullptr, FVector(0.f, 0.f, 96.f));
        ASSERT_NE(Fighter, nullptr);
        Anim = Fighter->GetAnimInstance();
        ASSERT_NE(Anim, nullptr);
    }

    ATestFighter* Fighter = nullptr;
    UCustomCharAnimInstance* Anim = nullptr;
};

TEST_F(CharacterBaseTest, ConstructionSetsBodyMovementAndPools)
{
    EXPECT_FLOAT_EQ(Fighter->GetCapsuleComponent()->GetUnscaledCapsuleRadius(), 42.f);
    EXPECT_FLOAT_EQ(Fighter->GetCapsuleComponent()->GetUnscaledCapsuleHalfHeight(), 96.f);
    EXPECT_FLOAT_EQ(Fighter->GetCharacterMovement()->JumpZVelocity, 600.f);
    EXPECT_FLOAT_EQ(Fighter->GetCharacterMovement()->AirControl, 0.2f);
    // The pools must be found under these names as well as through the members, and both ways must
    // lead to the same object.
    EXPECT_EQ(Fighter->FindSubobject("HealthComponent"), Fighter->HealthComponent);
    EXPECT_EQ(Fighter->FindSubobject("EnergyComponent"), Fighter->EnergyComponent);
    ASSERT_NE(Fighter->HealthComponent, nullptr);
    ASSERT_NE(Fighter->EnergyComponent, nullptr);
    EXPECT_TRUE(Fighter->IsAlive());
    EXPECT_TRUE(Fighter->bCanMove);
    EXPECT_FALSE(Fighter->bIsHitboxScanActive);
    EXPECT_TRUE(Fighter->HitActors.empty());
    // Standing from the start is not a landing.
    StepFrames(10);
    EXPECT_FALSE(Fighter->bCanJumpFromGround);

    // Scripts read the pools but cannot replace them.
    EXPECT_FALSE(Fighter->SetPropertyValue("HealthComponent", FValue{}, EPropertyWriter::Script).empty());
    // An empty result means the write was accepted: a placed instance may be made invulnerable,
    // but may not set bCanMove.
    EXPECT_TRUE(Fighter->SetPropertyValue("bIsInvulnerable", true, EPropertyWriter::Instance).empty());
    EXPECT_FALSE(Fighter->SetPropertyValue("bCanMove", false, EPropertyWriter::Instance).empty());
}

TEST_F(CharacterBaseTest, NonPositiveStunOnlyZeroesTheRecoveryTime)
{
    // NaN is included because it compares false with everything: a test for "zero or less" alone
    // would let it through as a duration.
    const float Durations[] = {0.f, -1.f, std::numeric_limits<float>::quiet_NaN()};
    for (const bool bAir : {false, true})
    {
        for (const float D : Durations)
        {
            SCOPED_TRACE(testing::Message() << (bAir ? "air freeze " : "hit stun ") << D);
            // Starts at a value other than zero, so that the zero below must come from the call.
            Fighter->HitstunRecoveryTime = 3.f;
            bAir ? Fighter->ApplyHitStunAirFreeze(D) : Fighter->ApplyHitStun(D);
            EXPECT_EQ(Fighter->HitstunRecoveryTime, 0.f);
            EXPECT_FALSE(Fighter->IsHitStunTimerActive());
            EXPECT_FALSE(Anim->bIsHitStunned);
            EXPECT_FALSE(Anim->bIsAirStunned);
        }
    }

    // A stun already running is left to end on its own schedule.
    Fighter->ApplyHitStun(0.5f);
    // The stun of 0.5 gets a zero call at 0.25 and is checked again at 0.55. Had that call
    // cancelled the timer, the flag would still be set then; had it ended the stun, the flag would
    // be clear too early.
    StepSeconds(0.25);
    Fighter->ApplyHitStun(0.f);
    EXPECT_TRUE(Anim->bIsHitStunned);
    StepSeconds(0.3);
    EXPECT_FALSE(Anim->bIsHitStunned);
}

TEST_F(CharacterBaseTest, ASecondStunRestartsTheRecovery)
{
    Fighter->ApplyHitStun(0.1f);
    EXPECT_TRUE(Anim->bIsHitStunned);
    EXPECT_FALSE(Anim->bIsAirStunned);
    // The first stun would end at 0.10. The second, given at 0.05, moves the end to 0.55, so the
    // checks at 0.54 and 0.56 lie on either side of it. The extra second then shows that the first
    // timer did not raise a recovery of its own.
    StepSeconds(0.05);
    Fighter->ApplyHitStun(0.5f);
    EXPECT_FLOAT_EQ(Fighter->HitstunRecoveryTime, 0.5f);
    StepSeconds(0.49);
    EXPECT_TRUE(Anim->bIsHitStunned);
    EXPECT_EQ(CountEvents("RecoveredFromHitStunNotify", Fighter), 0);
    StepSeconds(0.02);
    EXPECT_FALSE(Anim->bIsHitStunned);
    StepSeconds(1.0);
    EXPECT_EQ(CountEvents("RecoveredFromHitStunNotify", Fighter), 1);
}

TEST_F(CharacterBaseTest, AirFreezeSetsBothFlagsUntilRecovery)
{
    Fighter->ApplyHitStunAirFreeze(0.5f);
    EXPECT_TRUE(Anim->bIsHitStunned);
    EXPECT_TRUE(Anim->bIsAirStunned);
    EXPECT_FLOAT_EQ(Fighter->HitstunRecoveryTime, 0.5f);
    StepSeconds(0.49);
    EXPECT_TRUE(Anim->bIsAirStunned);
    StepSeconds(0.02);
    EXPECT_FALSE(Anim->bIsHitStunned);
    EXPECT_FALSE(Anim->bIsAirStunned);
}

TEST_F(CharacterBaseTest, WithoutAnAnimationInstanceAStunIsOnlyRecorded)
{
    // No animation class is set on this mesh, so there are no flags to raise, and no recovery
    // event may follow either.
    ACharacterBase* Bare = Spawn<ACharacterBase>(nullptr, FVector(300.f, 0.f, 96.f));
    Bare->ApplyHitStunAirFreeze(0.3f);
    EXPECT_FLOAT_EQ(Bare->HitstunRecoveryTime, 0.3f);
    StepSeconds(1.0);
    EXPECT_EQ(CountEvents("RecoveredFromHitStunNotify", Bare), 0);
}

TEST_F(CharacterBaseTest, KnockUpLaunchesStraightUpUntilTheNextLanding)
{
    // A landing first, so that the knock-up has something to clear.
    Fighter->SetActorLocation(FVector(0.f, 0.f, 150.f));
    // The fighter falls 150 - 96 = 54 units and lands, which is what sets bCanJumpFromGround.
    StepSeconds(0.5);
    ASSERT_TRUE(Fighter->bCanJumpFromGround);

    // The sideways speed is there to be lost: the knock-up replaces the velocity instead of adding
    // to it.
    Fighter->GetCharacterMovement()->Velocity = FVector(600.f, 0.f, 0.f);
    Fighter->ApplyKnockUp(600.f);
    const FVector V = Fighter->GetCharacterMovement()->Velocity;
    EXPECT_FLOAT_EQ(V.X, 0.f);
    EXPECT_FLOAT_EQ(V.Y, 0.f);
    EXPECT_FLOAT_EQ(V.Z, 600.f);
    EXPECT_TRUE(Fighter->GetCharacterMovement()->IsFalling());
    EXPECT_FALSE(Fighter->bCanJumpFromGround);

    StepSeconds(2.0);
    EXPECT_FALSE(Fighter->GetCharacterMovement()->IsFalling());
    EXPECT_TRUE(Fighter->bCanJumpFromGround);
    // Landing is the character's own business: the engine's landing event stays silent.
    EXPECT_EQ(CountEvents("OnLanded", Fighter), 0);
}

TEST_F(CharacterBaseTest, DiesOnceWhenHealthIsGoneAndItIsVulnerable)
{
    Fighter->bIsInvulnerable = true;
    // Health runs out while the fighter is invulnerable, which only puts the death off. Once the
    // flag is cleared further down, a single frame is enough to die without any new damage.
    Fighter->HealthComponent->AddHealth(-500);
    StepFrames(5);
    EXPECT_TRUE(Fighter->IsAlive());
    EXPECT_EQ(CountEvents("DeathNotify", Fighter), 0);

    // The death event is raised first, while the character still counts as alive (its handlers,
    // a death animation or a score, see it as it was); it is dead once the event is over.
    std::vector<bool> AliveDuringDeathNotify;
    World->AddEventObserver(
        [&](UObject* Obj, const FName& Event)
        {
            if (Obj == Fighter && Event == FName("DeathNotify"))
            {
                AliveDuringDeathNotify.push_back(Fighter->IsAlive());
            }
        });
    Fighter->bIsInvulnerable = false;
    StepFrames(1);
    // Starts as true, so the false must have been written by GetIsAlive.
    bool bAlive = true;
    Fighter->GetIsAlive(bAlive);
    EXPECT_FALSE(bAlive);
    EXPECT_EQ(CountEvents("DeathNotify", Fighter), 1);
    EXPECT_EQ(AliveDuringDeathNotify, std::vector<bool>{true});

    // Health dropping further, or coming back and going again, never kills twice.
    Fighter->HealthComponent->SetMinHealthAllowed(-100);
    // The lower limit is moved first to make room for a health below zero.
    Fighter->HealthComponent->SetHealth(-50);
    StepFrames(5);
    // Health is back for one frame and then gone again, so it reaches zero a second time on a
    // fighter that is already dead.
    Fighter->HealthComponent->SetHealth(50);
    StepFrames(1);
    Fighter->HealthComponent->SetHealth(0);
    StepFrames(5);
    EXPECT_EQ(CountEvents("DeathNotify", Fighter), 1);
}

TEST_F(CharacterBaseTest, HitboxWindowRaisesItsEventsAndForgetsVictims)
{
    Fighter->ActivateAttackHitbox();
    EXPECT_TRUE(Fighter->bIsHitboxScanActive);
    // A victim is put in by hand, as no attack takes place here; the list must not carry it over
    // into the next window.
    Fighter->HitActors.emplace_back(Floor);
    Fighter->DeactivateAttackHitbox();
    EXPECT_FALSE(Fighter->bIsHitboxScanActive);
    EXPECT_TRUE(Fighter->HitActors.empty());
    // Clearing a vector keeps its storage, so a capacity of zero shows that the memory was given
    // back too.
    EXPECT_EQ(Fighter->HitActors.capacity(), 0u);
    const std::vector<std::string> Expected{"ActivateAttackHitboxNotify", "DeactivateAttackHitboxNotify"};
    EXPECT_EQ(EventNames(Fighter), Expected);
}

// Which parts of the enemy death bookkeeping run, by controller and game mode: the tree stops only
// under the coordinated controller, the record entry goes only under the game's own game mode.
enum class EController
{
    None,
    Player,
    PlainAI,
    Coordinated,
};

struct FDeathCase
{
    const char* Name;
    EController Controller;
    // A function rather than a class, so the class is fetched when the case runs; null leaves the
    // world's game mode unset by the test.
    UClass* (*GameMode)();
    // False covers both a tree that keeps running and a case that has no tree at all.
    bool bTreeStopped;
    bool bRemoved;
};

class OnAIDeathTest : public WorldFixture
{
protected:
    // Builds the world for one case, calls OnAIDeath directly, without draining any health, and
    // compares the two effects with the table.
    void Run(const FDeathCase& Case)
    {
        if (Case.GameMode)
        {
            World->SetGameMode(Case.GameMode());
        }
        BeginPlay();
        ACharacterBase* Enemy = Spawn<ACharacterBase>(nullptr, FVector(0.f, 0.f, 96.f));
        UBehaviorTreeComponent* Tree = nullptr;
        if (Case.Controller == EController::Player)
        {
            PossessWithPlayer(Enemy);
        }
        else if (Case.Controller != EController::None)
        {
            AAIController* AI = Case.Controller == EController::Coordinated
                                    ? Spawn<ACoordinatedControllerAI>()
                                    : Spawn<AAIController>();
            AI->Possess(Enemy);
            AI->RunBehaviorTree(TreeAsset.get());
            Tree = Cast<UBehaviorTreeComponent>(AI->GetBrainComponent());
            // The tree must be running beforehand; otherwise one that never started would look as
            // if the death had stopped it.
            ASSERT_TRUE(Tree && Tree->IsRunning());
        }
        // Null under any other game mode. Then there is no record to post to, and the last check
        // reads as not removed.
        APalecrestGameMode* GM = Cast<APalecrestGameMode>(World->GetAuthGameMode());
        if (GM)
        {
            // The enemy is entered first, so that its absence afterwards can only come from the
            // death.
            GM->CommonKnowledge.PostEnemy(Enemy);
            ASSERT_TRUE(GM->CommonKnowledge.IsKnown(Enemy));
        }
        Enemy->OnAIDeath();
        EXPECT_EQ(Tree && !Tree->IsRunning(), Case.bTreeStopped);
        EXPECT_EQ(GM && !GM->CommonKnowledge.IsKnown(Enemy), Case.bRemoved);
    }

    // Belongs to the test object and not to a world, so it lasts through the teardown between
    // cases.
    std::unique_ptr<UBehaviorTree> TreeAsset = NewObject<UBehaviorTree>();
};

TEST_F(OnAIDeathTest, RunsOnlyThePartsThatExist)
{
    const FDeathCase Cases[] = {
        {"coordinated, game's mode", EController::Coordinated, &APalecrestGameMode::StaticClass, true, true},
        {"plain AI, game's mode", EController::PlainAI, &APalecrestGameMode::StaticClass, false, true},
        {"coordinated, other mode", EController::Coordinated, &AGameMode::StaticClass, true, false},
        {"player, other mode", EController::Player, &AGameMode::StaticClass, false, false},
        {"no controller, no mode", EController::None, nullptr, false, false},
    };
    for (const FDeathCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // Each case gets a new world. The first pass discards the one the framework has just set
        // up, and the world of the last case is left to the framework's own teardown.
        TearDown();
        SetUp();
        // A failed assertion inside Run leaves only that function, so the remaining cases still
        // get their turn.
        Run(Case);
    }
}
} // namespace
