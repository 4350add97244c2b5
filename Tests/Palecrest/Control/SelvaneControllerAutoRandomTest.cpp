#include "Palecrest/Control/SelvaneControllerAutoRandom.h"
#include "Input/PlayerInput.h"
#include "Support/WorldFixture.h"

#include <cstdlib>
#include <map>

namespace
{
using FKeyEvent = UPlayerInput::FKeyEvent;

bool IsMovementKey(const FKey& Key)
{
    for (const char* K : ASelvaneControllerAutoRandom::MovementKeys)
    {
        if (Key == FKey(K))
        {
            return true;
        }
    }
    return false;
}
} // namespace

class AutoRandomDriverTest : public WorldFixture
{
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        // A fixed seed makes the draws repeat from run to run. The test that expects some repeated
        // movement keys depends on it.
        std::srand(5);
        Driver = Spawn<ASelvaneControllerAutoRandom>();
        BeginPlay();
    }

    // One frame of DeltaSeconds; returns the key events the driver sent in it. They wait in the
    // player input until the next frame's input phase.
    std::vector<FKeyEvent> Tick(float DeltaSeconds = Frame)
    {
        World->Tick(DeltaSeconds);
        return Driver->PlayerInput->GetFrameEvents();
    }
    // Pred is a plain function pointer, so the predicates must be static members or lambdas
    // without captures.
    static int Count(const std::vector<FKeyEvent>& Events, bool (*Pred)(const FKeyEvent&))
    {
        return static_cast<int>(std::count_if(Events.begin(), Events.end(), Pred));
    }
    static bool IsActionPress(const FKeyEvent& E)
    {
        return E.Event == IE_Pressed && !IsMovementKey(E.Key) && !(E.Key == FKey("I"));
    }
    static bool IsMovementPress(const FKeyEvent& E) { return E.Event == IE_Pressed && IsMovementKey(E.Key); }
    static bool IsMovementRelease(const FKeyEvent& E)
    {
        return E.Event == IE_Released && IsMovementKey(E.Key);
    }

    ASelvaneControllerAutoRandom* Driver = nullptr;
};

TEST_F(AutoRandomDriverTest, EveryTickStartsWithAPressAndAReleaseOfI)
{
    for (int I = 0; I < 400; ++I)
    {
        const std::vector<FKeyEvent> Events = Tick();
        ASSERT_GE(Events.size(), 2u);
        EXPECT_EQ(Events[0].Key, FKey("I"));
        EXPECT_EQ(Events[0].Event, IE_Pressed);
        EXPECT_EQ(Events[0].Amount, 0.f);
        EXPECT_EQ(Events[1].Key, FKey("I"));
        EXPECT_EQ(Events[1].Event, IE_Released);
        EXPECT_EQ(Events[1].Amount, 0.f);
    }
}

TEST_F(AutoRandomDriverTest, FirstKeysComeOnceTheDefaultIntervalsHaveAccumulated)
{
    EXPECT_FLOAT_EQ(Driver->SecondsBetweenDirectionChange, 3.f);
    EXPECT_FLOAT_EQ(Driver->SecondsBetweenActionTrigger, 0.5f);
    EXPECT_FLOAT_EQ(Driver->SecondsBetweenReset, 30.f);
    // -1 stands for not seen yet. The loop ends at the first movement press, or after 400 frames
    // if none comes, in which case the last check fails.
    int FirstAction = -1, FirstMovement = -1;
    // This counter hides the frame length of the same name, but Tick() still uses the length,
    // because a default argument is bound where the function is declared.
    for (int Frame = 1; Frame <= 400 && FirstMovement < 0; ++Frame)
    {
        const std::vector<FKeyEvent> Events = Tick();
        if (FirstAction < 0 && Count(Events, IsActionPress) > 0)
        {
            FirstAction = Frame;
        }
        if (Count(Events, IsMovementPress) > 0)
        {
            FirstMovement = Frame;
        }
        // The held flag must turn true in the very frame of the first movement press, not before
        // it and not a frame later.
        EXPECT_EQ(Driver->IsDirectionKeyHeld(), FirstMovement > 0);
    }
    // Within a frame of 0.5 s and 3 s (the float sum of frames may land either side).
    EXPECT_NEAR(FirstAction, 60, 1);
    EXPECT_NEAR(FirstMovement, 360, 1);
}

// A long frame fires its event once and keeps the excess, so the event fires again on following
// frames until the timer falls below the interval; an interval of zero or less fires every tick.
TEST_F(AutoRandomDriverTest, TimersKeepTheirExcessAndFireAtMostOncePerTick)
{
    struct FCase
    {
        const char* Name;
        float Interval;
        std::vector<float> Frames;
        std::vector<int> Presses;
    };
    // With an interval of 0.5 the long frame runs so: 1.2 fires and leaves 0.7, 0.71 fires and
    // leaves 0.21, 0.22 is too little, and 0.52 fires again. With zero or less, the timer is past
    // the interval on each tick.
    const FCase Cases[] = {
        {"long frame", 0.5f, {1.2f, 0.01f, 0.01f, 0.3f}, {1, 1, 0, 1}},
        {"zero interval", 0.f, {0.01f, 0.01f, 0.5f, 0.01f}, {1, 1, 1, 1}},
        {"negative interval", -1.f, {0.01f, 0.01f, 0.01f}, {1, 1, 1}},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // Each case needs a new driver, or the excess left by the case before would shift its
        // counts. This replaces Driver, so the intervals have to be set after it.
        SetUp();
        Driver->SecondsBetweenActionTrigger = Case.Interval;
        Driver->SecondsBetweenDirectionChange = Case.Interval;
        for (size_t I = 0; I < Case.Frames.size(); ++I)
        {
            const std::vector<FKeyEvent> Events = Tick(Case.Frames[I]);
            EXPECT_EQ(Count(Events, IsActionPress), Case.Presses[I]) << "frame " << I;
            // Both timers have the same interval and see the same frames, so one list of expected
            // presses serves for both.
            EXPECT_EQ(Count(Events, IsMovementPress), Case.Presses[I]) << "frame " << I;
        }
        TearDown();
    }
}

TEST_F(AutoRandomDriverTest, IntervalChangedByAScriptAppliesAtTheNextTickWithoutResettingTimers)
{
    // 0.3 s is below both default intervals, so nothing fires and both timers simply hold 0.3.
    World->Tick(0.3f);
    EXPECT_NEAR(Driver->GetActionTimer(), 0.3f, 1e-6f);
    EXPECT_EQ(Driver->SetPropertyValue("SecondsBetweenActionTrigger", 0.1, EPropertyWriter::Script), "");
    const std::vector<FKeyEvent> Events = Tick(0.01f);
    EXPECT_EQ(Count(Events, IsActionPress), 1);
    // The timer kept its 0.3 through the write: 0.31 passes the new interval of 0.1, fires once
    // and leaves 0.21. The direction timer, still waiting for 3 s, just grows to 0.31.
    EXPECT_NEAR(Driver->GetActionTimer(), 0.21f, 1e-5f);
    EXPECT_NEAR(Driver->GetDirectionTimer(), 0.31f, 1e-5f);
}

TEST_F(AutoRandomDriverTest, MovementChangeReleasesTheHeldKeyThenPressesTheNewOneEvenIfItIsTheSame)
{
    // Zero changes direction on each tick, while the huge action interval keeps action keys out of
    // the run.
    Driver->SecondsBetweenDirectionChange = 0.f;
    Driver->SecondsBetweenActionTrigger = 1e9f;
    FKey Previous;
    int Repeats = 0;
    for (int I = 0; I < 40; ++I)
    {
        const std::vector<FKeyEvent> Events = Tick();
        std::vector<FKeyEvent> Movement;
        std::copy_if(Events.begin(), Events.end(), std::back_inserter(Movement),
                     [](const FKeyEvent& E) { return IsMovementKey(E.Key); });
        // Nothing is held on the first tick, so there is only a press; from then on a release of
        // the old key must come first.
        if (I == 0)
        {
            ASSERT_EQ(Movement.size(), 1u);
        }
        else
        {
            ASSERT_EQ(Movement.size(), 2u);
            EXPECT_EQ(Movement[0].Key, Previous);
            EXPECT_EQ(Movement[0].Event, IE_Released);
            EXPECT_EQ(Movement[0].Amount, 0.f);
            Repeats += Movement[1].Key == Previous ? 1 : 0;
        }
        const FKeyEvent& Press = Movement.back();
        EXPECT_EQ(Press.Event, IE_Pressed);
        EXPECT_EQ(Press.Amount, 1.f);
        EXPECT_EQ(Press.Key, Driver->GetDirectionKey());
        EXPECT_TRUE(Driver->PlayerInput->IsPressed(Press.Key));
        Previous = Press.Key;
    }
    // One in four draws repeats the held key; the seed makes this run have some.
    EXPECT_GT(Repeats, 0);
}

TEST_F(AutoRandomDriverTest, MovementKeyStaysHeldAcrossActionPressesUntilTheNextChange)
{
    // Two frames beyond 3 s make sure the first direction change has happened, whichever side of 3
    // s the float sum falls.
    StepSeconds(3.0 + 2 * Frame);
    ASSERT_TRUE(Driver->IsDirectionKeyHeld());
    FKey Held = Driver->GetDirectionKey();
    int ActionPresses = 0;
    // Until just before the next change at 6 s.
    while (Now() < 6.0 - 2 * Frame)
    {
        const std::vector<FKeyEvent> Events = Tick();
        EXPECT_EQ(Count(Events, IsMovementRelease), 0);
        EXPECT_EQ(Count(Events, IsMovementPress), 0);
        ActionPresses += Count(Events, IsActionPress);
        EXPECT_TRUE(Driver->PlayerInput->IsPressed(Held));
    }
    // Actions fall due at about 3.5, 4, 4.5, 5 and 5.5 s, which gives five within the window.
    EXPECT_GE(ActionPresses, 5);
    // The action keys are only ever pressed, never released.
    for (const FKeyEvent& E : Tick())
    {
        EXPECT_FALSE(E.Event == IE_Released && !IsMovementKey(E.Key) && !(E.Key == FKey("I")));
    }
}

TEST_F(AutoRandomDriverTest, DrawSplitsTheGeneratorRangeEvenlyOverTheKeys)
{
    struct FCase
    {
        int32 N;
        std::vector<int> Expected;
    };
    const FCase Cases[] = {
        {4, {8192, 8192, 8192, 8192}},
        {6, {5462, 5461, 5461, 5462, 5461, 5461}},
    };
    for (const FCase& Case : Cases)
    {
        std::vector<int> Counts(static_cast<size_t>(Case.N), 0);
        for (int32 R = 0; R < 32768; ++R)
        {
            // The index is N * R / 32768 rounded down, so it stays between 0 and N - 1. For N = 6,
            // R = 5461 gives 32766 / 32768, index 0, and R = 5462 gives index 1. The first key
            // thus gets 5462 values and the second 5461, as 32768 does not divide by 6.
            const int32 Index = ASelvaneControllerAutoRandom::DrawIndex(R, Case.N);
            ASSERT_EQ(Index, static_cast<int32>((static_cast<int64>(Case.N) * R) / 32768)) << "r " << R;
            ++Counts[static_cast<size_t>(Index)];
        }
        EXPECT_EQ(Counts, Case.Expected) << "N = " << Case.N;
    }
}

TEST_F(AutoRandomDriverTest, DrivesWithoutAPawnAndEveryKeyComesFromTheTables)
{
    ASSERT_EQ(Driver->GetPawn(), nullptr);
    std::map<std::string, int> Seen;
    Driver->SecondsBetweenActionTrigger = 0.f;
    Driver->SecondsBetweenDirectionChange = 0.f;
    for (int I = 0; I < 600; ++I)
    {
        for (const FKeyEvent& E : Tick())
        {
            ++Seen[E.Key.KeyName.ToString()];
        }
    }
    for (const char* K :
         {"I", "W", "A", "S", "D", "LeftShift", "SpaceBar", "LeftMouseButton", "RightMouseButton", "F", "R"})
    {
        // Reading Seen[K] inserts a missing key with a count of 0, so a key that was never sent
        // fails here rather than in the size check.
        EXPECT_GT(Seen[K], 0) << K;
    }
    // All eleven names are in the map by now, so a larger size means the driver sent a key outside
    // the list.
    EXPECT_EQ(Seen.size(), 11u);
}
