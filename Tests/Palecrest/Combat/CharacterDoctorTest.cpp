/*
 * Drives a doctor enemy through its timed attack, its reactions to hits and its death, by stepping
 * a simulated world frame by frame and then reading actor state and the world's event log. The
 * fixture begins play, spawns one doctor with a hitbox in front of it and keeps its animation
 * instance. Targets are scripted fighters whose damage event lowers their health, so the health
 * they lose tells how often they were struck. Timeline tests take the clock just before DoAttack
 * and measure from there, and tests that need a fresh world for each case call TearDown and SetUp
 * themselves.
 */
#include "Palecrest/Combat/CharacterDoctor.h"

#include "AI/BehaviorTreeComponent.h"
#include "Collision/PrimitiveComponent.h"
#include "GameFramework/SkeletalMeshComponent.h"
#include "Object/ScriptClass.h"
#include "Palecrest/AI/CoordinatedControllerAI.h"
#include "Palecrest/Combat/BaseEnemyAnimInstance.h"
#include "Palecrest/Combat/HealthComponent.h"
#include "Palecrest/Framework/PalecrestGameMode.h"
#include "Support/NewObject.h"
#include "Support/WorldFixture.h"

#include <cmath>
#include <functional>

namespace
{
// Content stand-ins: a doctor whose mesh runs the enemy animation instance, and a "Player"
// fighter whose damage handling lowers its health, so that its health counts the strikes.
UClass* DoctorClass()
{
    // The function-local static registers the class on the first call only, and every later test
    // gets the same class back. The animation class is set during construction, so a spawned
    // doctor already has the instance that the fixture's SetUp asks for.
    static UClass* Class =
        FScriptClassBuilder("DoctorTest_Doctor", ACharacterDoctor::StaticClass())
            .Construct(ForClass<ACharacterDoctor>(
                [](ACharacterDoctor& D)
                { D.GetMesh()->SetAnimInstanceClass(UBaseEnemyAnimInstance::StaticClass()); }))
            .Register();
    return Class;
}

// Written by the damage event of whichever target was hit last. It is shared by all targets and
// outlives each test, so SetUp clears it.
AActor* LastDamageCauser = nullptr;

// Registers a new class on each call, so callers must cache the result under a name of its own.
// The construct lambda keeps the Tag pointer rather than a copy of the text, so the string has to
// live as long as the class; string literals do.
UClass* TargetClass(const char* Name, const char* Tag)
{
    return FScriptClassBuilder(Name, ACharacterBase::StaticClass())
        .Construct(ForClass<ACharacterBase>([Tag](ACharacterBase& C) { C.Tags.emplace_back(Tag); }))
        .On("ReceiveAnyDamage",
            [](UObject* Self, const FEventArgs& Args, const std::function<void()>&)
            {
                auto* C = static_cast<ACharacterBase*>(Self);
                // Damage arrives as a double and is rounded to the nearest whole number before it
                // is subtracted: 5.0 becomes AddHealth(-5).
                C->HealthComponent->AddHealth(-static_cast<int32>(std::lround(std::get<double>(Args[0]))));
                LastDamageCauser = Cast<AActor>(std::get<UObject*>(Args[3]));
            })
        .Register();
}
UClass* PlayerTargetClass()
{
    static UClass* Class = TargetClass("DoctorTest_Player", "Player");
    return Class;
}
UClass* EnemyTargetClass()
{
    static UClass* Class = TargetClass("DoctorTest_OtherEnemy", "Enemy");
    return Class;
}

// The hitbox is centred 100 units ahead of the doctor with a half-length of 50, so it covers X
// from 50 to 150. InReach sits at its centre and OutOfReach is far beyond it.
const FVector DoctorAt(0.f, 0.f, 96.f);
const FVector InReach(100.f, 0.f, 96.f);
const FVector OutOfReach(1000.f, 0.f, 96.f);

class CharacterDoctorTest : public WorldFixture
{
protected:
    // Play begins before the doctor is spawned, and the animation instance is fetched last because
    // it belongs to the spawned doctor's mesh.
    void SetUp() override
    {
        WorldFixture::SetUp();
        BeginPlay();
        LastDamageCauser = nullptr;
        Doctor = SpawnDoctor(DoctorAt);
        ASSERT_NE(Doctor, nullptr);
        Anim = Doctor->GetEnemyAnimInstance();
        ASSERT_NE(Anim, nullptr);
    }

    // Returns the doctor without storing it in the fixture, so a test can add a second one beside
    // Doctor.
    ACharacterDoctor* SpawnDoctor(const FVector& At)
    {
        ACharacterDoctor* D = Spawn<ACharacterDoctor>(DoctorClass(), At);
        // A box reaching forward from the capsule.
        D->AttackHitbox->SetBoxExtent(FVector(50.f, 50.f, 90.f));
        D->AttackHitbox->SetRelativeLocation(FVector(100.f, 0.f, 0.f));
        return D;
    }
    ACharacterBase* SpawnTarget(const FVector& At, UClass* Class = PlayerTargetClass())
    {
        return Spawn<ACharacterBase>(Class, At);
    }
    // Turns lost health into a number of hits, given a target that starts at 100 and loses 5 for
    // each strike: 95 gives 1, 90 gives 2. The integer division drops any remainder.
    static int Strikes(const ACharacterBase* Target)
    {
        return (100 - Target->HealthComponent->GetHealth()) / 5;
    }

    // Steps until Seconds have passed since Start.
    void RunTo(double Start, double Seconds)
    {
        // Time advances in whole frames, so the loop may end up to a frame late. The small margin
        // keeps rounding in the summed frame times from costing one frame more.
        while (Now() - Start < Seconds - 1e-6)
        {
            StepFrames(1);
        }
    }
    // Finds the time of the Occurrence-th matching event, counting from 1, or -1 if there are
    // fewer. With a start time of zero or more, that -1 falls far outside the tolerances used by
    // the tests.
    double EventTime(const std::string& Name, int Occurrence = 1) const
    {
        for (const FEventRecord& E : World->EventLog)
        {
            // The order of the conditions matters: Occurrence is decremented only once name and
            // object both match, so events of other actors don't use up the count.
            if (E.EventName == Name && E.ObjectName == Doctor->GetName() && --Occurrence == 0)
            {
                return E.Time;
            }
        }
        return -1.0;
    }

    ACharacterDoctor* Doctor = nullptr;
    UBaseEnemyAnimInstance* Anim = nullptr;
};

TEST_F(CharacterDoctorTest, ConstructionMakesAQueryOnlyHitboxOnTheCapsule)
{
    // Created outside the world from the native class, so the values checked are those the
    // constructor leaves. No animation class has been set on the mesh, hence the null instance.
    const auto Fresh = NewObject<ACharacterDoctor>();
    ASSERT_NE(Fresh->AttackHitbox, nullptr);
    EXPECT_EQ(Fresh->AttackHitbox->GetName(), "LightGroundAttackOneHitbox");
    EXPECT_EQ(Fresh->AttackHitbox->GetAttachParent(), Fresh->GetCapsuleComponent());
    EXPECT_EQ(Fresh->AttackHitbox->GetCollisionEnabled(), ECollisionEnabled::QueryOnly);
    EXPECT_FLOAT_EQ(Fresh->GetCharacterMovement()->GravityScale, 1.f);
    EXPECT_FLOAT_EQ(Fresh->AttackStats.AttackStart, 0.1f);
    EXPECT_FLOAT_EQ(Fresh->AttackStats.AttackFullRecovery, 0.7f);
    EXPECT_EQ(Fresh->GetEnemyAnimInstance(), nullptr);
}

TEST_F(CharacterDoctorTest, DoAttackNeedsAnUnstunnedEnemyAnimationInstance)
{
    // No scripted class is passed, so this doctor lacks the animation instance that DoctorClass
    // sets up.
    ACharacterDoctor* Bare = Spawn<ACharacterDoctor>(nullptr, FVector(0.f, 500.f, 96.f));
    Bare->DoAttack();
    // An attack would open its hitbox after 0.1 s, so 0.3 s is long enough to prove that none was
    // started.
    StepSeconds(0.3);
    EXPECT_EQ(CountEvents("ActivateAttackHitboxNotify", Bare), 0);

    // The flag is set directly instead of through ApplyHitStun, so nothing but the flag can be
    // what refuses the attack.
    Anim->bIsHitStunned = true;
    Doctor->DoAttack();
    EXPECT_FALSE(Anim->bIsAttacking);
    StepSeconds(0.3);
    EXPECT_EQ(CountEvents("ActivateAttackHitboxNotify", Doctor), 0);
}

// The samples fall between the steps of the timeline: 0.15 s is inside the hitbox window of 0.1 to
// 0.2 s, 0.25 s is in the recovery, and 0.71 s is just past its end at 0.7 s. The logged times get
// a tolerance of one frame because the world moves on in frames.
TEST_F(CharacterDoctorTest, AttackTimelineFlags)
{
    const double Start = Now();
    Doctor->DoAttack();
    EXPECT_TRUE(Anim->bIsAttacking);
    EXPECT_TRUE(Anim->bIsWindingUpAttack);
    EXPECT_FLOAT_EQ(Doctor->CurrentAttackFullRecovery, 0.7f);
    RunTo(Start, 0.15);
    EXPECT_TRUE(Doctor->bIsHitboxScanActive);
    EXPECT_TRUE(Anim->bIsAttacking);
    EXPECT_FALSE(Anim->bIsWindingUpAttack);
    RunTo(Start, 0.25);
    EXPECT_FALSE(Doctor->bIsHitboxScanActive);
    EXPECT_TRUE(Anim->bIsAttacking);
    RunTo(Start, 0.71);
    EXPECT_FALSE(Anim->bIsAttacking);
    EXPECT_NEAR(EventTime("ActivateAttackHitboxNotify") - Start, 0.1, Frame);
    EXPECT_NEAR(EventTime("DeactivateAttackHitboxNotify") - Start, 0.2, Frame);
}

// A "Player" target is struck once if it is in the box at any time of the window, never outside it.
TEST_F(CharacterDoctorTest, StrikesAPlayerOnlyInsideTheWindow)
{
    struct FCase
    {
        double EnterAt; // seconds after DoAttack; negative: inside from the start
        int Strikes;
    };
    // The second target steps in halfway through the window and is still struck, so the box is
    // scanned throughout and not just when it opens. The third arrives 0.05 s after the window
    // closed at 0.2 s.
    const FCase Cases[] = {{-1.0, 1}, {0.15, 1}, {0.25, 0}};
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.EnterAt);
        ACharacterBase* Target = SpawnTarget(Case.EnterAt < 0 ? InReach : OutOfReach);
        const double Start = Now();
        Doctor->DoAttack();
        if (Case.EnterAt >= 0)
        {
            RunTo(Start, Case.EnterAt);
            Target->SetActorLocation(InReach);
        }
        // Running past the full recovery at 0.7 s lets the attack finish, so the next case starts
        // from an idle doctor.
        RunTo(Start, 0.8);
        EXPECT_EQ(Strikes(Target), Case.Strikes);
        if (Case.Strikes > 0)
        {
            EXPECT_EQ(LastDamageCauser, Doctor);
            EXPECT_FLOAT_EQ(Target->HitstunRecoveryTime, 0.1f);
        }
        // Removes this target, with a frame for it to take effect, so that it doesn't stand in the
        // box during the next case.
        Target->Destroy();
        StepFrames(1);
    }
}

TEST_F(CharacterDoctorTest, NeverStrikesAnotherEnemy)
{
    // Stands where a player would be struck and differs from that target only in class name and
    // tag, so the tag decides.
    ACharacterBase* Other = SpawnTarget(InReach, EnemyTargetClass());
    Doctor->DoAttack();
    StepSeconds(0.8);
    EXPECT_EQ(Strikes(Other), 0);
}

TEST_F(CharacterDoctorTest, EachVictimOncePerWindowAndAgainInTheNext)
{
    ACharacterBase* Target = SpawnTarget(InReach);
    // The window is opened by hand, without DoAttack, so no timeline closes it. It stays open for
    // 30 frames, and the target must still lose health once only.
    Doctor->ActivateAttackHitbox();
    StepFrames(30);
    EXPECT_EQ(Strikes(Target), 1);
    Doctor->DeactivateAttackHitbox();
    // Opening a new window forgets the earlier victims, so the same target can be hit again:
    // health goes from 100 to 95 to 90.
    Doctor->ActivateAttackHitbox();
    StepFrames(30);
    EXPECT_EQ(Strikes(Target), 2);
}

TEST_F(CharacterDoctorTest, AVictimDestroyedInTheWindowIsForgottenNotMistaken)
{
    ACharacterBase* First = SpawnTarget(InReach);
    Doctor->ActivateAttackHitbox();
    StepFrames(2);
    ASSERT_EQ(Strikes(First), 1);
    First->Destroy();
    StepFrames(2); // the victim is freed; its entry reads null from now on
    // The entry stays in the list after the victim is gone and merely stops resolving to an actor.
    // Comparing raw addresses instead could take a newcomer for the old victim.
    ASSERT_EQ(Doctor->HitActors.size(), 1u);
    EXPECT_EQ(Doctor->HitActors[0].Get(), nullptr);

    // A newcomer in the same window (possibly at the freed address) is struck.
    ACharacterBase* Second = SpawnTarget(InReach);
    StepFrames(2);
    EXPECT_EQ(Strikes(Second), 1);
}

// A hit reaction during the wind-up ends the attack at once, without a strike; the closing of
// the window still happens on time.
TEST_F(CharacterDoctorTest, AHitInTheWindUpCancelsTheStrike)
{
    // Each reaction receives the doctor as an argument because SetUp spawns a new one for every
    // case.
    const std::pair<const char*, std::function<void(ACharacterDoctor*)>> Reactions[] = {
        {"hit stun", [](ACharacterDoctor* D) { D->ApplyHitStun(0.1f); }},
        {"air freeze", [](ACharacterDoctor* D) { D->ApplyHitStunAirFreeze(0.1f); }},
        {"knock-up", [](ACharacterDoctor* D) { D->ApplyKnockUp(300.f); }},
    };
    for (const auto& [Name, React] : Reactions)
    {
        SCOPED_TRACE(Name);
        // A fresh world also starts the event log anew, so the event counts and first occurrences
        // below belong to this reaction alone.
        TearDown();
        SetUp();
        ACharacterBase* Target = SpawnTarget(InReach);
        const double Start = Now();
        Doctor->DoAttack();
        // Halfway through the wind-up, which lasts until the hitbox opens at 0.1 s.
        RunTo(Start, 0.05);
        React(Doctor);
        EXPECT_FALSE(Anim->bIsAttacking);
        EXPECT_FALSE(Anim->bIsWindingUpAttack);
        RunTo(Start, 0.8);
        EXPECT_EQ(Strikes(Target), 0);
        EXPECT_EQ(CountEvents("ActivateAttackHitboxNotify", Doctor), 0);
        EXPECT_NEAR(EventTime("DeactivateAttackHitboxNotify") - Start, 0.2, Frame);
    }
}

TEST_F(CharacterDoctorTest, ASecondDoAttackRestartsTheTimeline)
{
    // The first call opens the window at 0.1 s and would close it at 0.2 s. The second call, at
    // 0.15 s, replaces that pending close, so the window opens again at 0.25 s and closes once, at
    // 0.35 s: two openings against one closing.
    const double Start = Now();
    Doctor->DoAttack();
    RunTo(Start, 0.15);
    Doctor->DoAttack();
    RunTo(Start, 0.9);
    EXPECT_EQ(CountEvents("ActivateAttackHitboxNotify", Doctor), 2);
    EXPECT_NEAR(EventTime("ActivateAttackHitboxNotify", 2) - Start, 0.25, Frame);
    EXPECT_EQ(CountEvents("DeactivateAttackHitboxNotify", Doctor), 1);
    EXPECT_NEAR(EventTime("DeactivateAttackHitboxNotify") - Start, 0.35, Frame);

    // The attack ends 0.7 s after the second call, not the first.
    TearDown();
    SetUp();
    const double Again = Now();
    Doctor->DoAttack();
    RunTo(Again, 0.15);
    Doctor->DoAttack();
    // The recovery is due at 0.15 + 0.7 = 0.85 s, so the flag is sampled just before and just
    // after.
    RunTo(Again, 0.84);
    EXPECT_TRUE(Anim->bIsAttacking);
    RunTo(Again, 0.86);
    EXPECT_FALSE(Anim->bIsAttacking);
}

TEST_F(CharacterDoctorTest, AirFreezeHangsTheEnemyUntilRecovery)
{
    // High enough to be still in the air during the whole test, and well to the side of the
    // fixture's doctor.
    ACharacterDoctor* Flyer = SpawnDoctor(FVector(0.f, 800.f, 600.f));
    UBaseEnemyAnimInstance* FlyerAnim = Flyer->GetEnemyAnimInstance();
    StepSeconds(0.1);
    UCharacterMovementComponent* Move = Flyer->GetCharacterMovement();
    ASSERT_TRUE(Move->IsFalling());

    Flyer->ApplyHitStunAirFreeze(0.5f);
    EXPECT_TRUE(FlyerAnim->bIsAirStunned);
    EXPECT_FLOAT_EQ(Move->GravityScale, 0.f);
    // The height is taken once the freeze has begun, because the doctor was falling until then.
    const float HangZ = Flyer->GetActorLocation().Z;
    // Ends 0.05 s before the freeze of 0.5 s does; the next step of 0.1 s carries the clock past
    // the recovery.
    StepSeconds(0.45);
    EXPECT_NEAR(Flyer->GetActorLocation().Z, HangZ, 0.01f);
    StepSeconds(0.1);
    EXPECT_FALSE(FlyerAnim->bIsAirStunned);
    EXPECT_FLOAT_EQ(Move->GravityScale, 1.f);
    StepSeconds(0.1);
    EXPECT_LT(Flyer->GetActorLocation().Z, HangZ - 1.f);

    // A freeze of no duration suspends gravity with no recovery of its own; a later one restores it.
    Flyer->ApplyHitStunAirFreeze(0.f);
    const float StuckZ = Flyer->GetActorLocation().Z;
    StepSeconds(1.0);
    EXPECT_FLOAT_EQ(Move->GravityScale, 0.f);
    EXPECT_NEAR(Flyer->GetActorLocation().Z, StuckZ, 0.01f);
    // An ordinary hit stun is enough here: its recovery after 0.1 s also puts the gravity scale
    // back to 1.
    Flyer->ApplyHitStun(0.1f);
    StepSeconds(0.15);
    EXPECT_FLOAT_EQ(Move->GravityScale, 1.f);
}

TEST_F(CharacterDoctorTest, WithoutAnAnimationInstanceOnlyKnockUpsReachIt)
{
    ACharacterDoctor* Bare = Spawn<ACharacterDoctor>(nullptr, FVector(0.f, 500.f, 96.f));
    Bare->ApplyHitStun(0.5f);
    Bare->ApplyHitStunAirFreeze(0.5f);
    // Both stuns return before they touch any state: no stun time is stored and gravity stays on.
    // The knock-up below needs no animation instance, since it works on the movement velocity.
    EXPECT_EQ(Bare->HitstunRecoveryTime, 0.f);
    EXPECT_FLOAT_EQ(Bare->GetCharacterMovement()->GravityScale, 1.f);
    Bare->ApplyKnockUp(600.f);
    EXPECT_FLOAT_EQ(Bare->GetCharacterMovement()->Velocity.Z, 600.f);
}

// Death raises DeathNotify while the tree still runs and the record still knows the enemy; both
// are gone right after.
TEST_F(CharacterDoctorTest, DeathNotifiesThenStopsTheTreeThenLeavesTheRecord)
{
    // The game mode has to be in place before play begins, and the fixture's SetUp has already
    // begun it. Only the base SetUp is repeated, so Doctor and Anim are not respawned and must not
    // be used in this test.
    TearDown();
    WorldFixture::SetUp();
    APalecrestGameMode* GM = Cast<APalecrestGameMode>(World->SetGameMode(APalecrestGameMode::StaticClass()));
    ASSERT_NE(GM, nullptr);
    BeginPlay();

    struct FSeen
    {
        int Calls = 0;
        bool bTreeRunning = false;
        bool bKnown = false;
    };
    // Static, so that the handler of the class registered below can reach it without a capture.
    // The class outlives the test, so the values are reset separately on each run.
    static FSeen Seen;
    Seen = {};
    static UClass* Watched = FScriptClassBuilder("DoctorTest_WatchedDoctor", DoctorClass())
                                 .On("DeathNotify",
                                     [](UObject* Self, const FEventArgs&, const std::function<void()>& Parent)
                                     {
                                         auto* D = static_cast<ACharacterDoctor*>(Self);
                                         auto* AI = Cast<AAIController>(D->GetController());
                                         auto* GameMode =
                                             Cast<APalecrestGameMode>(D->GetWorld()->GetAuthGameMode());
                                         ++Seen.Calls;
                                         // The state is recorded before Parent() runs the
                                         // inherited handling, so it shows what a listener finds
                                         // at the moment of the notification. A missing controller
                                         // or game mode reads as false.
                                         Seen.bTreeRunning = AI && AI->GetBrainComponent()->IsRunning();
                                         Seen.bKnown = GameMode && GameMode->CommonKnowledge.IsKnown(D);
                                         Parent();
                                     })
                                 .Register();

    ACharacterDoctor* Enemy = Spawn<ACharacterDoctor>(Watched, DoctorAt);
    auto* AI = Spawn<ACoordinatedControllerAI>();
    // Possession comes first, since the handler reaches the tree through the doctor's controller.
    AI->Possess(Enemy);
    const auto Tree = NewObject<UBehaviorTree>();
    AI->RunBehaviorTree(Tree.get());
    GM->CommonKnowledge.PostEnemy(Enemy);

    // Takes the full 100 health in one blow, which brings the doctor to zero.
    Enemy->HealthComponent->AddHealth(-100);
    StepFrames(3);
    EXPECT_EQ(Seen.Calls, 1);
    EXPECT_TRUE(Seen.bTreeRunning);
    EXPECT_TRUE(Seen.bKnown);
    EXPECT_FALSE(AI->GetBrainComponent()->IsRunning());
    EXPECT_FALSE(GM->CommonKnowledge.IsKnown(Enemy));
    EXPECT_FALSE(Enemy->IsAlive());
}
} // namespace
