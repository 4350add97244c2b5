// The frame's movement phase: every actor ticks, then every character moves, one after another in
// the same order. Each tick sees the characters where the last phase left them, whatever the
// spawn order; each move collides with the moves made before it in the phase; an actor destroyed
// during the ticks does not move, and one spawned during the phase moves from the next frame.
#include "GameFramework/Character.h"
#include "Support/WorldFixture.h"

#include <functional>
#include <string>
#include <vector>

namespace MovementPhaseTest
{
// Shared by the probes and their actors, so the order of its entries is the order of the turns in
// a frame. SetUp clears it for each test and each case.
std::vector<std::string> Log;

// Ticks in the movement phase and writes down its turn there.
class UMovementProbe : public UActorComponent
{
    DECLARE_CLASS(UMovementProbe, UActorComponent)
    UMovementProbe()
    {
        PrimaryComponentTick.bCanEverTick = true;
        // The phase setting takes the component out of its owner's turn and puts it with the
        // moves; bCanEverTick is needed for it to tick at all.
        PrimaryComponentTick.TickPhase = ETickPhase::Movement;
    }
    void TickComponent(float DeltaTime) override
    {
        Super::TickComponent(DeltaTime);
        // Uses the owner's name, so that a move can be paired with the \"tick\" entry of the same
        // actor.
        Log.push_back("move " + GetOwner()->GetName());
        // The hook is empty unless a test sets it, and calling an empty std::function throws.
        if (OnMove)
        {
            OnMove();
        }
    }
    std::function<void()> OnMove;
};
IMPLEMENT_CLASS(UMovementProbe, "/Script/EngineTests") {}

// Writes down its own tick, destroys its target there when it has one, and moves in the phase.
class AProbedActor : public AActor
{
    DECLARE_CLASS(AProbedActor, AActor)
    AProbedActor()
    {
        PrimaryActorTick.bCanEverTick = true;
        Probe = CreateDefaultSubobject<UMovementProbe>("Probe");
    }
    void Tick(float DeltaSeconds) override
    {
        Super::Tick(DeltaSeconds);
        Log.push_back("tick " + GetName());
        // The weak pointer reads null once the target is gone, so later ticks do not destroy it a
        // second time.
        if (AActor* T = DestroyInTick.Get())
        {
            T->Destroy();
        }
    }
    UMovementProbe* Probe = nullptr;
    TWeakObjectPtr<AActor> DestroyInTick;
};
IMPLEMENT_CLASS(AProbedActor, "/Script/EngineTests") {}

// A character that walks where it is told from its own tick and notes where another stood then.
class AWatchingCharacter : public ACharacter
{
    DECLARE_CLASS(AWatchingCharacter, ACharacter)
    AWatchingCharacter() { PrimaryActorTick.bCanEverTick = true; }
    // Looks first and gives its input afterwards. Seen therefore holds the watched actor's place
    // at this tick, and the input is there for the move that follows in the same frame.
    void Tick(float DeltaSeconds) override
    {
        Super::Tick(DeltaSeconds);
        if (const AActor* W = Watched.Get())
        {
            Seen = W->GetActorLocation();
        }
        AddMovementInput(Walk, 1.f);
    }
    TWeakObjectPtr<AActor> Watched;
    FVector Walk;
    FVector Seen;
};
IMPLEMENT_CLASS(AWatchingCharacter, "/Script/EngineTests") {}

// A controller that notes where its pawn stood when it ticked.
class AWatchingController : public AController
{
    DECLARE_CLASS(AWatchingController, AController)
    AWatchingController() { PrimaryActorTick.bCanEverTick = true; }
    // Without a pawn Seen keeps its last value, so a test must possess a pawn before it compares.
    void Tick(float DeltaSeconds) override
    {
        Super::Tick(DeltaSeconds);
        if (const APawn* P = GetPawn())
        {
            Seen = P->GetActorLocation();
        }
    }
    FVector Seen;
};
IMPLEMENT_CLASS(AWatchingController, "/Script/EngineTests") {}
} // namespace MovementPhaseTest

using namespace MovementPhaseTest;

// Several tests run their cases in a loop and call SetUp and TearDown themselves, on top of the
// calls the test framework makes. Both must therefore bear being called again, and a case must not
// keep actors from the one before.
class MovementPhase : public WorldFixture
{
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        // Set outright, so that these tests do not hang on the world's default, which the console
        // test checks by itself.
        World->SetMovementPhase(true);
        Log.clear();
    }
    // Takes a place at floor level and puts the character 88 above it. Walk is set after the
    // spawn, which is early enough because it is first read in a tick.
    AWatchingCharacter* Walker(const FVector& At, const FVector& Walk)
    {
        auto* C = Spawn<AWatchingCharacter>(nullptr, At + FVector(0.f, 0.f, 88.f));
        C->Walk = Walk;
        return C;
    }
};

TEST_F(MovementPhase, EveryTickSeesTheCharactersWhereTheLastMovementLeftThem)
{
    enum class EWatcher
    {
        CharacterBefore,
        CharacterAfter,
        ControllerBefore,
        ControllerAfter,
    };
    const struct
    {
        const char* What;
        EWatcher Watcher;
    } Cases[] = {
        {"a character spawned before the one it watches", EWatcher::CharacterBefore},
        {"a character spawned after the one it watches", EWatcher::CharacterAfter},
        {"a controller spawned before its pawn", EWatcher::ControllerBefore},
        {"a controller spawned after its pawn", EWatcher::ControllerAfter},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        SetUp();
        AWatchingController* Watcher = nullptr;
        // The spawn order is what the cases vary, so the controller is made either before both
        // characters or after both.
        if (Case.Watcher == EWatcher::ControllerBefore)
        {
            Watcher = Spawn<AWatchingController>();
        }
        // One walks along Y and the other along X from 500 away, so their paths do not cross and
        // no collision disturbs the comparison.
        AWatchingCharacter* First = Walker({0.f, 0.f, 0.f}, {0.f, 1.f, 0.f});
        AWatchingCharacter* Second = Walker({500.f, 0.f, 0.f}, {1.f, 0.f, 0.f});
        if (Case.Watcher == EWatcher::ControllerAfter)
        {
            Watcher = Spawn<AWatchingController>();
        }
        // Only the case of the later character watches First. The earlier character and both
        // controllers watch Second.
        AWatchingCharacter* Watched = Case.Watcher == EWatcher::CharacterAfter ? First : Second;
        if (Watcher)
        {
            Watcher->Possess(Watched);
        }
        else
        {
            (Case.Watcher == EWatcher::CharacterBefore ? First : Second)->Watched = Watched;
        }
        BeginPlay();
        for (int Frame = 1; Frame <= 30; ++Frame)
        {
            // Taken before the step, this is where the last movement phase left the character.
            // Seen is a copy of that same location, so the comparison can be exact.
            const FVector Before = Watched->GetActorLocation();
            StepFrames(1);
            const FVector Seen =
                Watcher ? Watcher->Seen : (Case.Watcher == EWatcher::CharacterBefore ? First : Second)->Seen;
            ASSERT_EQ(Seen, Before) << "frame " << Frame
                                    << ": a tick sees a character where the last movement phase left it";
            // Without this check a character that stood still would satisfy the one above in any
            // frame order.
            ASSERT_NE(Watched->GetActorLocation(), Before)
                << "frame " << Frame << ": the input a tick gives is moved on in the same frame";
        }
        TearDown();
    }
}

TEST_F(MovementPhase, WithThePhaseOffACharacterMovesInItsComponentsTurn)
{
    // The interleaved order, kept selectable for comparison: a later actor sees the character
    // where it moved this frame, an earlier one where it stood.
    for (const bool bWatcherLater : {true, false})
    {
        SCOPED_TRACE(bWatcherLater ? "the watcher spawned after the character"
                                   : "the watcher spawned before it");
        SetUp();
        // Must come after SetUp, which switches the phase on.
        World->SetMovementPhase(false);
        AWatchingCharacter* First = Walker({0.f, 0.f, 0.f}, {0.f, 1.f, 0.f});
        AWatchingCharacter* Second = Walker({500.f, 0.f, 0.f}, {1.f, 0.f, 0.f});
        AWatchingCharacter* Watcher = bWatcherLater ? Second : First;
        AWatchingCharacter* Watched = bWatcherLater ? First : Second;
        Watcher->Watched = Watched;
        BeginPlay();
        for (int Frame = 1; Frame <= 30; ++Frame)
        {
            const FVector Before = Watched->GetActorLocation();
            StepFrames(1);
            ASSERT_NE(Watched->GetActorLocation(), Before) << "frame " << Frame;
            // When First is watched, it ticks and moves before Second ticks, so Second sees the
            // new place. When Second is watched, First ticks before that move and sees the old
            // one.
            ASSERT_EQ(Watcher->Seen, bWatcherLater ? Watched->GetActorLocation() : Before)
                << "frame " << Frame
                << ": with the phase off, a character moves in its movement component's turn, after its own "
                   "tick and before the ticks of actors spawned after it";
        }
        TearDown();
    }
}

TEST_F(MovementPhase, TheConsoleSwitchesTheFrameOrder)
{
    // Replaces the fixture's world, whose setting SetUp has already changed, with an untouched one
    // that still shows the default.
    World = std::make_unique<UWorld>();
    EXPECT_TRUE(World->MovesInPhase()) << "the movement phase is the world's frame order by default";
    // bOk tells whether the command is accepted, bAfter whether the phase is on afterwards.
    // Numbers other than 1 and 0, other words, a missing argument and an extra one are refused.
    const struct
    {
        const char* Command;
        bool bOk;
        bool bAfter;
    } Cases[] = {
        {"MovementPhase 1", true, true},     {"MovementPhase 0", true, false},
        {"MovementPhase true", true, true},  {"MovementPhase false", true, false},
        {"MovementPhase 2", false, false},   {"MovementPhase", false, false},
        {"MovementPhase 1 1", false, false}, {"MovementPhase on", false, false},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Command);
        // Starting from off, a refused command such as \"MovementPhase 1 1\" can be seen to change
        // nothing.
        World->SetMovementPhase(false);
        std::string Error;
        EXPECT_EQ(World->Exec(Case.Command, &Error), Case.bOk)
            << "MovementPhase takes one argument, 1 or 0 (true or false)";
        EXPECT_EQ(World->MovesInPhase(), Case.bAfter);
        // The error text must be filled exactly when the command is refused.
        EXPECT_EQ(Error.empty(), Case.bOk) << Error;
    }
}

TEST_F(MovementPhase, AMoveCollidesWithTheMovesMadeBeforeItInThePhase)
{
    // Two characters walk into each other, in both spawn orders: whichever moves second in the
    // phase meets the other where its move this frame left it.
    for (const bool bLeftFirst : {true, false})
    {
        SCOPED_TRACE(bLeftFirst ? "the left one spawned first" : "the right one spawned first");
        SetUp();
        AWatchingCharacter* Left = nullptr;
        AWatchingCharacter* Right = nullptr;
        if (bLeftFirst)
        {
            Left = Walker({0.f, 0.f, 0.f}, {1.f, 0.f, 0.f});
            Right = Walker({200.f, 0.f, 0.f}, {-1.f, 0.f, 0.f});
        }
        else
        {
            Right = Walker({200.f, 0.f, 0.f}, {-1.f, 0.f, 0.f});
            Left = Walker({0.f, 0.f, 0.f}, {1.f, 0.f, 0.f});
        }
        BeginPlay();
        // Two characters touch when their centres are 68 apart, 34 for each. They start 200 apart,
        // so there are 132 units to close.
        const float Touching = 2.f * 34.f;
        float Closest = 1e9f;
        for (int Frame = 1; Frame <= 120; ++Frame)
        {
            StepFrames(1);
            const float Apart = (Right->GetActorLocation() - Left->GetActorLocation()).Size2D();
            Closest = std::min(Closest, Apart);
            // The slack of 0.1 allows for rounding. A move tested against the other's old place
            // could end nearer than that.
            ASSERT_GE(Apart, Touching - 0.1f)
                << "frame " << Frame << ": a move collides with a character moved earlier in the same phase";
        }
        // Guards against passing because the two never came close: the smallest distance has to
        // fall below 69.
        EXPECT_LT(Closest, Touching + 1.f) << "the two met";
        TearDown();
    }
}

TEST_F(MovementPhase, EveryActorTicksThenEveryCharacterMovesInSpawnOrder)
{
    auto* A = Spawn<AProbedActor>();
    auto* B = Spawn<AProbedActor>();
    BeginPlay();
    StepFrames(1);
    // With moves in the actors' own turns the log would read tick, move, tick, move; here both
    // ticks stand before both moves.
    const std::vector<std::string> Expected = {"tick " + A->GetName(), "tick " + B->GetName(),
                                               "move " + A->GetName(), "move " + B->GetName()};
    EXPECT_EQ(Log, Expected) << "the actor ticks come first, then the movement phase, each in spawn order";
}

TEST_F(MovementPhase, AnActorDestroyedDuringTheTicksDoesNotMove)
{
    for (const bool bDestroyerFirst : {true, false})
    {
        SCOPED_TRACE(bDestroyerFirst ? "destroyed by an actor spawned before it"
                                     : "destroyed by one spawned after it");
        SetUp();
        AProbedActor* Destroyer = bDestroyerFirst ? Spawn<AProbedActor>() : nullptr;
        auto* Victim = Spawn<AProbedActor>();
        // Copied now because the victim is destroyed during the frame and must not be asked for
        // its name afterwards.
        const std::string VictimName = Victim->GetName();
        if (!Destroyer)
        {
            Destroyer = Spawn<AProbedActor>();
        }
        Destroyer->DestroyInTick = Victim;
        BeginPlay();
        StepFrames(1);
        // When the victim was spawned first it has already ticked by the time it is destroyed, and
        // its move must be dropped all the same.
        EXPECT_EQ(std::count(Log.begin(), Log.end(), "move " + VictimName), 0)
            << "an actor destroyed during the actor ticks does not move";
        // Shows that the movement phase did run, so the missing entry is due to the destruction.
        EXPECT_EQ(std::count(Log.begin(), Log.end(), "move " + Destroyer->GetName()), 1);
        TearDown();
    }
}

TEST_F(MovementPhase, AnActorSpawnedDuringTheMovementPhaseMovesFromTheNextFrame)
{
    auto* Spawner = Spawn<AProbedActor>();
    BeginPlay();
    std::string Spawned;
    // The hook holds references to this test's locals, so no frame may be stepped once the test
    // body has ended.
    Spawner->Probe->OnMove = [&]
    {
        // Spawns once. Without the check the second frame would add another actor and overwrite
        // the name.
        if (Spawned.empty())
        {
            Spawned = Spawn<AProbedActor>()->GetName();
        }
    };
    StepFrames(1);
    ASSERT_FALSE(Spawned.empty());
    EXPECT_EQ(std::count(Log.begin(), Log.end(), "move " + Spawned), 0)
        << "an actor spawned during the movement phase does not move in that frame";
    // Leaves the second frame's entries alone in the log, so that they can be compared as a whole.
    Log.clear();
    StepFrames(1);
    // The new actor takes its turn after its spawner in both halves of the frame, as spawn order
    // demands.
    const std::vector<std::string> Expected = {"tick " + Spawner->GetName(), "tick " + Spawned,
                                               "move " + Spawner->GetName(), "move " + Spawned};
    EXPECT_EQ(Log, Expected) << "it ticks and moves from the next frame, in its place";
}
