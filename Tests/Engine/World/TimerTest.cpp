#include "Support/WorldFixture.h"

#include <limits>
#include <string>
#include <vector>

namespace TimerTest
{
// An actor whose timer callbacks write what fired and when.
class ATimerActor : public AActor
{
    DECLARE_CLASS(ATimerActor, AActor)

    void FireA() { Log("A"); }
    void FireB() { Log("B"); }
    void FireC() { Log("C"); }
    // Re-arms its own handle, as repeating game work does.
    void Repeat()
    {
        Log("R");
        GetWorld()->GetTimerManager().SetTimer(HandleA, this, &ATimerActor::Repeat, RepeatEvery);
    }
    // Arms a second, different timer from inside a callback.
    void Chain()
    {
        Log("chain");
        GetWorld()->GetTimerManager().SetTimer(HandleB, this, &ATimerActor::FireB, 0.5f);
    }
    void ClearOther()
    {
        Log("clear");
        GetWorld()->GetTimerManager().ClearTimer(HandleB);
    }

    void Log(const char* What)
    {
        Fired.push_back(What);
        Times.push_back(GetWorld()->GetTimeSeconds());
    }

    FTimerHandle HandleA, HandleB, HandleC;
    float RepeatEvery = 0.25f;
    std::vector<std::string> Fired;
    std::vector<double> Times;
};
IMPLEMENT_CLASS(ATimerActor, "/Script/EngineTests") {}
} // namespace TimerTest

using namespace TimerTest;

class Timers : public WorldFixture
{
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        A = Spawn<ATimerActor>();
        BeginPlay();
    }
    void Arm(FTimerHandle& H, void (ATimerActor::*Method)(), float Seconds)
    {
        World->GetTimerManager().SetTimer(H, A, Method, Seconds);
    }
    ATimerActor* A = nullptr;
};

TEST_F(Timers, FiresOnceWithinAFrameOfItsTime)
{
    Arm(A->HandleA, &ATimerActor::FireA, 1.0f);
    EXPECT_TRUE(World->GetTimerManager().IsTimerActive(A->HandleA));
    EXPECT_NEAR(World->GetTimerManager().GetTimerRemaining(A->HandleA), 1.0f, 1e-6f);
    StepSeconds(0.99);
    EXPECT_TRUE(A->Fired.empty());
    StepSeconds(0.02);
    ASSERT_EQ(A->Fired, std::vector<std::string>{"A"});
    EXPECT_NEAR(A->Times[0], 1.0, Frame);
    EXPECT_FALSE(World->GetTimerManager().IsTimerActive(A->HandleA));
    EXPECT_EQ(World->GetTimerManager().GetTimerRemaining(A->HandleA), -1.f);
    StepSeconds(2.0);
    EXPECT_EQ(A->Fired.size(), 1u);
}

TEST_F(Timers, ArmingAPendingHandleReplacesItsTimer)
{
    Arm(A->HandleA, &ATimerActor::FireA, 1.0f);
    StepSeconds(0.5);
    Arm(A->HandleA, &ATimerActor::FireB, 1.0f); // same handle, new method and time
    StepSeconds(3.0);
    ASSERT_EQ(A->Fired, std::vector<std::string>{"B"});
    EXPECT_NEAR(A->Times[0], 1.5, Frame);
}

TEST_F(Timers, ClearingAndNonPositiveDurationsCancelWithoutFiring)
{
    const float NaN = std::numeric_limits<float>::quiet_NaN();
    struct FCase
    {
        const char* What;
        float Rearm; // the pending handle is armed again with this duration...
        bool bClear; // ...or cleared instead
    };
    const FCase Cases[] = {{"cleared", 0.f, true},
                           {"zero", 0.f, false},
                           {"negative", -1.f, false},
                           {"not a number", NaN, false}};
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.What);
        A->Fired.clear();
        Arm(A->HandleA, &ATimerActor::FireA, 0.5f);
        if (C.bClear)
        {
            World->GetTimerManager().ClearTimer(A->HandleA);
        }
        else
        {
            Arm(A->HandleA, &ATimerActor::FireB, C.Rearm);
        }
        EXPECT_FALSE(A->HandleA.IsValid());
        EXPECT_FALSE(World->GetTimerManager().IsTimerActive(A->HandleA));
        StepSeconds(1.0);
        EXPECT_TRUE(A->Fired.empty());
    }
    // Clearing a handle that never was armed, or twice, is harmless.
    FTimerHandle Never;
    World->GetTimerManager().ClearTimer(Never);
    World->GetTimerManager().ClearTimer(Never);
    EXPECT_EQ(World->GetTimerManager().NumPending(), 0u);
}

TEST_F(Timers, TimersDueInOneFrameFireInOrderOfDueTime)
{
    Arm(A->HandleA, &ATimerActor::FireA, 0.3f);
    Arm(A->HandleB, &ATimerActor::FireB, 0.1f);
    Arm(A->HandleC, &ATimerActor::FireC, 0.2f);
    World->Tick(1.0f); // one long frame covers all three
    EXPECT_EQ(A->Fired, (std::vector<std::string>{"B", "C", "A"}));

    // Equal due times fire in the order they were armed.
    A->Fired.clear();
    Arm(A->HandleC, &ATimerActor::FireC, 0.5f);
    Arm(A->HandleA, &ATimerActor::FireA, 0.5f);
    Arm(A->HandleB, &ATimerActor::FireB, 0.5f);
    World->Tick(1.0f);
    EXPECT_EQ(A->Fired, (std::vector<std::string>{"C", "A", "B"}));
}

TEST_F(Timers, ACallbackMayArmClearOrReArmTimers)
{
    // Arming another handle inside a callback: it counts from the moment of the call.
    Arm(A->HandleA, &ATimerActor::Chain, 0.25f);
    StepSeconds(1.0);
    ASSERT_EQ(A->Fired, (std::vector<std::string>{"chain", "B"}));
    EXPECT_NEAR(A->Times[1] - A->Times[0], 0.5, Frame);

    // Re-arming its own handle inside the callback repeats the work.
    A->Fired.clear();
    Arm(A->HandleA, &ATimerActor::Repeat, 0.25f);
    StepSeconds(1.0 + Frame / 2);
    EXPECT_EQ(A->Fired.size(), 4u);
    EXPECT_TRUE(World->GetTimerManager().IsTimerActive(A->HandleA));
    World->GetTimerManager().ClearTimer(A->HandleA);

    // A callback clearing a timer due later in the same frame stops it.
    A->Fired.clear();
    Arm(A->HandleC, &ATimerActor::ClearOther, 0.1f);
    Arm(A->HandleB, &ATimerActor::FireB, 0.2f);
    World->Tick(1.0f);
    EXPECT_EQ(A->Fired, std::vector<std::string>{"clear"});
}

TEST_F(Timers, ATimerReArmedWithATinyDurationWaitsForTheNextFrame)
{
    // However short the delay, a timer armed by a callback never fires within the same pass, so
    // a repeating timer cannot stall the frame.
    for (const float Tiny : {1e-9f, std::numeric_limits<float>::denorm_min()})
    {
        SCOPED_TRACE(Tiny);
        A->Fired.clear();
        A->RepeatEvery = Tiny;
        Arm(A->HandleA, &ATimerActor::Repeat, Tiny);
        StepFrames(5);
        EXPECT_EQ(A->Fired.size(), 5u);
        World->GetTimerManager().ClearTimer(A->HandleA);
    }
}

TEST_F(Timers, ATimerOfADestroyedObjectNeverFires)
{
    Arm(A->HandleA, &ATimerActor::FireA, 0.5f);
    ATimerActor* Other = Spawn<ATimerActor>();
    World->GetTimerManager().SetTimer(Other->HandleA, Other, &ATimerActor::FireA, 0.5f);
    TWeakObjectPtr<ATimerActor> WeakOther(Other);
    Other->Destroy();
    // Cleared with the actor, not left to be skipped when due: a long timer of a destroyed actor
    // would otherwise be held (with whatever its callback captured) until its time came.
    EXPECT_FALSE(World->GetTimerManager().IsTimerActive(Other->HandleA));
    EXPECT_EQ(World->GetTimerManager().NumPending(), 1u);
    StepSeconds(1.0);
    EXPECT_EQ(A->Fired, std::vector<std::string>{"A"});
    EXPECT_EQ(WeakOther.Get(), nullptr);
    EXPECT_EQ(World->GetTimerManager().NumPending(), 0u);
}
