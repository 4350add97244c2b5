/*
 * Drives spawners through simulated time and checks their delays and counts, when they make
 * requests, where new actors appear and what scripts can reach. The spawners use script classes
 * whose OnSpawn handler records its argument in static logs and then may run the default, so the
 * length of the log is the number of requests, refused ones included. The logs outlive a single
 * test, so SetUp must clear them. Timing tests configure a spawner, begin play and step frames,
 * then compare the log with the timer.
 */
#include "Palecrest/World/Spawner.h"
#include "Object/ScriptClass.h"
#include "Palecrest/World/Pickup.h"
#include "Support/WorldFixture.h"

#include <cstdlib>

namespace
{
// A script spawner that keeps the argument of every OnSpawn and then runs the default.
struct FSpawnLog
{
    // Weak pointers let the log refer to spawned actors without keeping them alive.
    static std::vector<TWeakObjectPtr<AActor>>& Spawns()
    {
        static std::vector<TWeakObjectPtr<AActor>> S;
        return S;
    }
    // Records whether the argument was null at the moment of the call. A weak pointer in Spawns()
    // also reads null once its actor is gone, so it could not tell a refused spawn from a
    // destroyed actor later.
    static std::vector<bool>& WasNull()
    {
        static std::vector<bool> N;
        return N;
    }
};
// Returns one of two spawner classes that log in the same way; the flag picks whether the native
// OnSpawn still runs after the entry is written.
UClass* LoggingSpawnerClass(bool bCallParent)
{
    auto Handler = [](bool bParent)
    {
        // The flag is captured by value because the returned handler is called long after Handler
        // has returned.
        return [bParent](UObject*, const FEventArgs& Args, const std::function<void()>& CallParent)
        {
            // With no argument, or one that holds something other than an object, the pointer is
            // null and the request is still logged, as a null spawn.
            UObject* const* Obj = Args.empty() ? nullptr : std::get_if<UObject*>(&Args[0]);
            AActor* NewSpawn = Obj ? Cast<AActor>(*Obj) : nullptr;
            FSpawnLog::Spawns().push_back(NewSpawn);
            FSpawnLog::WasNull().push_back(NewSpawn == nullptr);
            if (bParent)
            {
                CallParent();
            }
        };
    };
    static UClass* Extending = FScriptClassBuilder("BP_SpawnerLogs", ASpawner::StaticClass())
                                   .On("OnSpawn", Handler(true))
                                   .Register();
    static UClass* Replacing = FScriptClassBuilder("BP_SpawnerLogsOnly", ASpawner::StaticClass())
                                   .On("OnSpawn", Handler(false))
                                   .Register();
    return bCallParent ? Extending : Replacing;
}
} // namespace

class SpawnerTest : public WorldFixture
{
protected:
    // The fixed seed makes values drawn from std::rand repeatable. The count test also calls this
    // by hand for each of its cases.
    void SetUp() override
    {
        WorldFixture::SetUp();
        FSpawnLog::Spawns().clear();
        FSpawnLog::WasNull().clear();
        std::srand(3);
    }

    // A null class selects the logging spawner that also runs the default, so requests are counted
    // unless a test chooses otherwise.
    ASpawner* MakeSpawner(UClass* Class = nullptr, const FVector& Location = FVector(0.f, 0.f, 200.f),
                          const FRotator& Rotation = {})
    {
        ASpawner* S = Spawn<ASpawner>(Class ? Class : LoggingSpawnerClass(true));
        // Content gives a placed spawner a root; a bare one stands at the origin.
        S->AddComponent<USceneComponent>("Root");
        // The root has to be added before this, since it is what gives the actor a place to be
        // moved to.
        S->SetActorLocation(Location);
        S->SetActorRotation(Rotation);
        return S;
    }
    ASpawnLocation* MakeLocation(const FVector& Location)
    {
        ASpawnLocation* L = Spawn<ASpawnLocation>();
        L->AddComponent<USceneComponent>("Root");
        L->SetActorLocation(Location);
        return L;
    }
    size_t Requests() const { return FSpawnLog::Spawns().size(); }
};

TEST_F(SpawnerTest, DelaySettersKeepTheMinimumAtOrBelowTheMaximum)
{
    struct FCase
    {
        const char* Name;
        bool bSetMin;
        float Value;
        float ExpectedMin;
        float ExpectedMax;
    };
    // Each case starts from the defaults of 0.5 and 1. A minimum of 5 drags the maximum up to 5,
    // while 0.2 leaves it at 1; a maximum of 0.2 pulls the minimum down from 0.5 to 0.2.
    const FCase Cases[] = {
        {"min above max raises max", true, 5.f, 5.f, 5.f},
        {"min below max", true, 0.2f, 0.2f, 1.f},
        {"max below min lowers min", false, 0.2f, 0.2f, 0.2f},
        {"max above min", false, 4.f, 0.5f, 4.f},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        ASpawner* S = MakeSpawner();
        const float Timer = S->GetSpawnTimer();
        Case.bSetMin ? S->SetMinSpawnDelay(Case.Value) : S->SetMaxSpawnDelay(Case.Value);
        EXPECT_FLOAT_EQ(S->GetMinSpawnDelay(), Case.ExpectedMin);
        EXPECT_FLOAT_EQ(S->GetMaxSpawnDelay(), Case.ExpectedMax);
        // Changing a bound does not redraw the delay that is already running, so the timer must be
        // exactly what it was.
        EXPECT_EQ(S->GetSpawnTimer(), Timer);
    }
}

TEST_F(SpawnerTest, CountBelowMinusOneMeansUnlimited)
{
    ASpawner* S = MakeSpawner();
    EXPECT_EQ(S->GetNumToSpawn(), -1);
    // Negative counts collapse to the single value -1, down to the smallest int32, so callers can
    // test for unlimited with one comparison.
    for (int32 Value : {-7, -1, std::numeric_limits<int32>::min()})
    {
        S->SetNumToSpawn(Value);
        EXPECT_EQ(S->GetNumToSpawn(), -1) << Value;
    }
    S->SetNumToSpawn(4);
    EXPECT_EQ(S->GetNumToSpawn(), 4);
}

TEST_F(SpawnerTest, StartsInactiveWithItsFirstDelayDrawnFromTheDefaultRange)
{
    // Each spawner draws its own first delay, so many are made to sample the range instead of
    // trusting one draw.
    for (int I = 0; I < 50; ++I)
    {
        ASpawner* S = MakeSpawner();
        EXPECT_FALSE(S->GetIsActive());
        EXPECT_GE(S->GetSpawnTimer(), 0.5f);
        EXPECT_LE(S->GetSpawnTimer(), 1.f);
    }
}

TEST_F(SpawnerTest, InactiveSpawnerFreezesItsTimer)
{
    ASpawner* S = MakeSpawner();
    S->WhatToSpawn = APickup::StaticClass();
    BeginPlay();
    const float Timer = S->GetSpawnTimer();
    StepSeconds(5.0);
    EXPECT_EQ(S->GetSpawnTimer(), Timer);
    EXPECT_EQ(Requests(), 0u);

    S->SetIsActive(true);
    // A quarter of a second is shorter than the smallest first delay of 0.5, so the timer cannot
    // expire and be redrawn while the subtraction is measured.
    StepSeconds(0.25);
    EXPECT_NEAR(S->GetSpawnTimer(), Timer - 0.25f, 1e-4f);
    S->SetIsActive(false);
    StepSeconds(2.0);
    EXPECT_NEAR(S->GetSpawnTimer(), Timer - 0.25f, 1e-4f);
}

TEST_F(SpawnerTest, ActiveSpawnerAttemptsEveryHalfSecondToSecondForEver)
{
    ASpawner* S = MakeSpawner();
    // A class without components: cheap to spawn in numbers.
    S->WhatToSpawn = ASpecialEffect::StaticClass();
    S->SetIsActive(true);
    BeginPlay();
    std::vector<double> Times;
    // This counter hides the fixture's Frame inside the loop. The checks after the loop use the
    // fixture's value again, as the tolerance of one frame.
    for (int Frame = 0; Frame < 120 * 30; ++Frame)
    {
        const size_t Before = Requests();
        StepFrames(1);
        ASSERT_LE(Requests() - Before, 1u);
        if (Requests() > Before)
        {
            Times.push_back(Now());
        }
    }
    ASSERT_GT(Times.size(), 28u);
    EXPECT_LE(Times.front(), 1.0 + Frame);
    for (size_t I = 1; I < Times.size(); ++I)
    {
        // Requests happen only on frame boundaries, so the gap between two of them can differ from
        // the drawn delay by up to one frame either way.
        EXPECT_GE(Times[I] - Times[I - 1], 0.5 - Frame - 1e-6);
        EXPECT_LE(Times[I] - Times[I - 1], 1.0 + Frame + 1e-6);
    }
    EXPECT_EQ(S->GetNumToSpawn(), -1);
}

TEST_F(SpawnerTest, LongFrameMakesOneAttemptAndTheFollowingFramesCatchUpOneEach)
{
    ASpawner* S = MakeSpawner();
    S->WhatToSpawn = APickup::StaticClass();
    S->SetMaxSpawnDelay(1.f);
    S->SetMinSpawnDelay(1.f);
    S->SetIsActive(true);
    BeginPlay();
    // The first timer is in [0.5, 1]; with a fixed delay of 1 s, a 3 s frame leaves it at or
    // below zero for two more frames.
    World->Tick(3.f);
    // Take a first timer of 0.75: the long frame brings it to -2.25 and the new delay of 1 raises
    // it to -1.25. The next two frames lift it to about -0.25 and then about 0.75, one request
    // each, so the fourth frame makes none.
    EXPECT_EQ(Requests(), 1u);
    StepFrames(1);
    EXPECT_EQ(Requests(), 2u);
    StepFrames(1);
    EXPECT_EQ(Requests(), 3u);
    EXPECT_GT(S->GetSpawnTimer(), 0.f);
    StepFrames(1);
    EXPECT_EQ(Requests(), 3u);
}

TEST_F(SpawnerTest, CountOfThreeMakesExactlyThreeRequestsRefusedOnesIncluded)
{
    struct FCase
    {
        const char* Name;
        UClass* What;
        FVector Where;
        bool bRefused;
    };
    // A blocking box inside the floor is refused by the engine; a pickup in the air is not.
    const FCase Cases[] = {
        {"spawned", APickup::StaticClass(), FVector(0.f, 0.f, 300.f), false},
        {"refused", ABlockingBox::StaticClass(), FVector(0.f, 0.f, -50.f), true},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // Run by hand so that each case starts with empty logs and its own spawner. The test
        // framework also calls SetUp and TearDown around the whole test, so both have to tolerate
        // the repeated calls.
        SetUp();
        ASpawner* S = MakeSpawner();
        S->SetWhereToSpawn(MakeLocation(Case.Where));
        S->SetNumToSpawn(3);
        S->SetIsActive(true);
        BeginPlay();
        // Expiries while no class is set use up nothing.
        StepSeconds(4.0);
        EXPECT_EQ(Requests(), 0u);
        EXPECT_EQ(S->GetNumToSpawn(), 3);

        S->WhatToSpawn = Case.What;
        // Three delays of at most 1 second fit easily into ten, so it is the count and not the
        // time that stops the requests at three.
        StepSeconds(10.0);
        EXPECT_EQ(Requests(), 3u);
        EXPECT_EQ(S->GetNumToSpawn(), 0);
        for (bool bNull : FSpawnLog::WasNull())
        {
            // A refused spawn still reaches OnSpawn, with a null actor, and uses up one of the
            // count like a successful one.
            EXPECT_EQ(bNull, Case.bRefused);
        }
        // Still counting down, but no more requests until a new count is set.
        const float Timer = S->GetSpawnTimer();
        StepSeconds(1.0);
        EXPECT_NE(S->GetSpawnTimer(), Timer);
        EXPECT_EQ(Requests(), 3u);
        S->SetNumToSpawn(1);
        // The timer kept running at a count of zero, so the new request comes at its next expiry,
        // at most about one second away.
        StepSeconds(2.0);
        EXPECT_EQ(Requests(), 4u);
        TearDown();
    }
}

TEST_F(SpawnerTest, NewActorsComeFromTheSpawnerWithItsRotationAndPlayItsEffect)
{
    ASpawner* S = MakeSpawner(nullptr, FVector(0.f, 0.f, 200.f), FRotator(0.f, 45.f, 0.f));
    APawn* Instigator = Spawn<APawn>(nullptr, FVector(800.f, 0.f, 100.f));
    S->SetInstigator(Instigator);
    ASpecialEffect* Effect = Spawn<ASpecialEffect>();
    Effect->Particle = FAssets::Get<UParticleSystem>("/Game/FX/P_Spawner");
    Effect->Sound = FAssets::Get<USoundCue>("/Game/Audio/SC_Spawner");
    S->SpecialEffect = Effect;
    S->WhatToSpawn = APickup::StaticClass();
    S->SetWhereToSpawn(MakeLocation(FVector(500.f, 500.f, 400.f)));
    // Lowering the minimum first leaves the maximum at 1, and the next call brings both to 0.01.
    // The first delay was drawn before this and can still be up to 1 second.
    S->SetMinSpawnDelay(0.01f);
    S->SetMaxSpawnDelay(0.01f);
    S->SetIsActive(true);
    BeginPlay();
    // One second covers the longest first delay, and the rest covers the short ones that follow.
    StepSeconds(1.0 + 3 * 0.01);
    ASSERT_GE(Requests(), 3u);

    // Three plays in quick succession overlap, one particle and one sound at each new actor.
    for (size_t I = 0; I < 3; ++I)
    {
        AActor* New = FSpawnLog::Spawns()[I].Get();
        ASSERT_NE(New, nullptr);
        EXPECT_EQ(New->GetOwner(), S);
        EXPECT_EQ(New->GetInstigator(), Instigator);
        EXPECT_TRUE(New->GetActorRotation().Equals(FRotator(0.f, 45.f, 0.f)));
        // The point is drawn at random around the spawn location, so only its bound of 32 on each
        // axis can be checked, not an exact position.
        const FVector Local = New->GetActorLocation() - FVector(500.f, 500.f, 400.f);
        EXPECT_LE(std::max({std::fabs(Local.X), std::fabs(Local.Y), std::fabs(Local.Z)}), 32.f);
        for (FEffectRecord::EKind Kind : {FEffectRecord::EKind::Particle, FEffectRecord::EKind::Sound})
        {
            // Each actor owns two neighbouring log entries, the particle first. Actor 2, for
            // example, has its particle at index 4 and its sound at 5.
            const FEffectRecord& R = World->EffectsLog[2 * I + (Kind == FEffectRecord::EKind::Sound ? 1 : 0)];
            EXPECT_EQ(R.Kind, Kind);
            EXPECT_TRUE(R.Location.Equals(New->GetActorLocation()));
        }
    }
}

TEST_F(SpawnerTest, WithoutASpawnLocationActorsAppearAtTheSpawner)
{
    const FVector At(-300.f, 120.f, 250.f);
    ASpawner* S = MakeSpawner(nullptr, At, FRotator(0.f, -90.f, 0.f));
    S->WhatToSpawn = APickup::StaticClass();
    S->SetIsActive(true);
    BeginPlay();
    StepSeconds(1.0);
    ASSERT_EQ(Requests(), 1u);
    AActor* New = FSpawnLog::Spawns()[0].Get();
    ASSERT_NE(New, nullptr);
    // With no region to draw from, the position is the spawner's own and can be compared exactly.
    EXPECT_TRUE(New->GetActorLocation().Equals(At));
    EXPECT_TRUE(New->GetActorRotation().Equals(FRotator(0.f, -90.f, 0.f)));
}

TEST_F(SpawnerTest, WithoutAnEffectSpawnsSilentlyAndAnOverrideReplacesTheDefault)
{
    ASpecialEffect* Effect = Spawn<ASpecialEffect>();
    Effect->Sound = FAssets::Get<USoundCue>("/Game/Audio/SC_Spawner");
    // The two stay quiet for different reasons: this one runs the default but has no effect set,
    // while the other has an effect but its handler does not call the parent. Two logged requests
    // show that both did spawn.
    ASpawner* Silent = MakeSpawner(LoggingSpawnerClass(true));
    ASpawner* Overridden = MakeSpawner(LoggingSpawnerClass(false), FVector(0.f, 300.f, 200.f));
    Overridden->SpecialEffect = Effect;
    for (ASpawner* S : {Silent, Overridden})
    {
        S->WhatToSpawn = APickup::StaticClass();
        S->SetIsActive(true);
    }
    BeginPlay();
    StepSeconds(1.0);
    EXPECT_EQ(Requests(), 2u);
    EXPECT_TRUE(World->EffectsLog.empty());
}

TEST_F(SpawnerTest, ScriptsReachTheSettersAndTheProperties)
{
    ASpawner* S = MakeSpawner();
    const FFunction* SetNum = ASpawner::StaticClass()->FindFunction("SetNumToSpawn");
    ASSERT_NE(SetNum, nullptr);
    EXPECT_TRUE(SetNum->Has(FUNC_ScriptCallable));
    // The script call passes a 64-bit integer and ends in the same setter, so -7 becomes -1 here
    // too.
    EXPECT_TRUE(SetNum->Invoke(S, {int64{-7}}).bOk);
    EXPECT_EQ(S->GetNumToSpawn(), -1);
    EXPECT_TRUE(ASpawner::StaticClass()->FindFunction("GetMinSpawnDelay")->Has(FUNC_Pure));
    // The count, delays, timer and flag are reached only through the functions.
    for (const char* Hidden : {"NumToSpawn", "MinSpawnDelay", "MaxSpawnDelay", "SpawnTimer", "bIsActive"})
    {
        EXPECT_EQ(ASpawner::StaticClass()->FindProperty(Hidden), nullptr) << Hidden;
    }
    EXPECT_EQ(S->SetPropertyValue("WhatToSpawn", APawn::StaticClass(), EPropertyWriter::Script), "");
    EXPECT_EQ(S->WhatToSpawn.Get(), APawn::StaticClass());
    // A component class is not an actor class, so the write returns an error text and the earlier
    // value stays in place.
    EXPECT_NE(S->SetPropertyValue("WhatToSpawn", UBoxComponent::StaticClass(), EPropertyWriter::Script), "");
    EXPECT_EQ(S->WhatToSpawn.Get(), APawn::StaticClass());
}
