/*
 * Fixes the order of work inside one world frame and what happens to the rest of that frame when
 * actors or components are spawned, destroyed or switched during it. The small classes below
 * append words to one shared log from their ticks, callbacks and destructors, and the tests
 * compare that log with an exact sequence. The log outlives the worlds, so the fixture empties it
 * before each test, and tests that look at several frames empty it in between. Further tests cover
 * refused spawns, odd frame times, life spans, console arguments and the list of ticking actors,
 * which must stay in spawn order.
 */
#include "Collision/PrimitiveComponent.h"
#include "GameFramework/Character.h"
#include "Input/InputComponent.h"
#include "Input/PlayerInput.h"
#include "Object/ScriptClass.h"
#include "Support/WorldFixture.h"

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace WorldTest
{
// A static inside the function is built on first use and lasts beyond every test, so a destructor
// that runs while a world is torn down can still write to it.
std::vector<std::string>& Log()
{
    static std::vector<std::string> L;
    return L;
}

class UOrderComponent : public UActorComponent
{
    DECLARE_CLASS(UOrderComponent, UActorComponent)
    UOrderComponent() { PrimaryComponentTick.bCanEverTick = true; }
    // Logs the owner's name rather than its own, so the line can be matched with the actor tick of
    // the same pawn.
    void TickComponent(float) override { Log().push_back("component tick " + GetOwner()->GetName()); }
};
IMPLEMENT_CLASS(UOrderComponent, "/Script/EngineTests") {}

// Ticks under its own name; the first tick may add a ticking component to its actor or start a
// sphere of it simulating.
class UNamedTicker : public UActorComponent
{
    DECLARE_CLASS(UNamedTicker, UActorComponent)
    UNamedTicker() { PrimaryComponentTick.bCanEverTick = true; }
    void TickComponent(float) override
    {
        Log().push_back(GetName());
        if (bAddOnFirstTick)
        {
            // The flag belongs to this component alone: the added one starts with it false, so
            // exactly one component is added and the chain ends there.
            bAddOnFirstTick = false;
            GetOwner()->AddComponent<UNamedTicker>("Added");
        }
        for (UPrimitiveComponent* Body : StartSimulating)
        {
            Body->SetSimulatePhysics(true);
        }
        // Emptied so that the bodies are started once. Otherwise the next tick would start a body
        // again after a test had stopped it.
        StartSimulating.clear();
    }
    bool bAddOnFirstTick = false;
    // Plain pointers, not owned: a test fills the list with bodies of the same actor before the
    // frame that uses them.
    std::vector<UPrimitiveComponent*> StartSimulating;
};
IMPLEMENT_CLASS(UNamedTicker, "/Script/EngineTests") {}

// Components in creation order: a sphere, a ticker, one that never ticks, another sphere and a
// second ticker.
class AWalkedActor : public AActor
{
    DECLARE_CLASS(AWalkedActor, AActor)
    AWalkedActor()
    {
        SetRootComponent(CreateDefaultSubobject<USceneComponent>("Root"));
        // The order of these calls is what the walk tests measure: Before lies ahead of First, and
        // After behind it.
        Before = CreateDefaultSubobject<USphereComponent>("Before");
        First = CreateDefaultSubobject<UNamedTicker>("First");
        CreateDefaultSubobject<UActorComponent>("Idle");
        After = CreateDefaultSubobject<USphereComponent>("After");
        CreateDefaultSubobject<UNamedTicker>("Second");
        for (USphereComponent* Body : {Before, After})
        {
            Body->SetupAttachment(GetRootComponent());
            // Both spheres sit at the root with no offset, so without this they could collide with
            // each other once they simulate.
            Body->SetCollisionEnabled(ECollisionEnabled::NoCollision);
        }
    }
    USphereComponent* Before = nullptr;
    USphereComponent* After = nullptr;
    UNamedTicker* First = nullptr;
};
IMPLEMENT_CLASS(AWalkedActor, "/Script/EngineTests") {}

// Logs its destruction, which only the world's last phase should cause.
class AOrderVictim : public AActor
{
    DECLARE_CLASS(AOrderVictim, AActor)
    ~AOrderVictim() override { Log().push_back("freed"); }
};
IMPLEMENT_CLASS(AOrderVictim, "/Script/EngineTests") {}

class AOrderPawn : public APawn
{
    DECLARE_CLASS(AOrderPawn, APawn)
    AOrderPawn()
    {
        SetRootComponent(CreateDefaultSubobject<USceneComponent>("Root"));
        CreateDefaultSubobject<UOrderComponent>("Order");
    }
    void SetupPlayerInputComponent(UInputComponent* Input) override
    {
        // These names must match the ones a test puts into the player's mappings, or the key
        // presses reach neither method.
        Input->BindAction("Act", IE_Pressed, this, &AOrderPawn::OnAct);
        Input->BindAxis("Move", this, &AOrderPawn::OnMove);
    }
    void OnAct() { Log().push_back("action"); }
    // The cast drops the decimals, so a value of 1 logs as "axis 1" and not as "axis 1.000000".
    void OnMove(float Value) { Log().push_back("axis " + std::to_string(static_cast<int>(Value))); }
    void Tick(float Dt) override
    {
        Super::Tick(Dt);
        Log().push_back("actor tick " + GetName());
        if (SpawnDuringTick)
        {
            // Cleared first, and the new pawn has its own flag at false, so one pawn named "Late"
            // is spawned and it spawns no others.
            SpawnDuringTick = false;
            FActorSpawnParameters P;
            P.Name = "Late";
            GetWorld()->SpawnActor<AOrderPawn>(FVector(), FRotator(), P);
        }
        // Read through a weak pointer, as this stays set after the target is gone: in the next
        // frame it gives null and nothing is destroyed twice.
        if (AActor* Target = DestroyDuringTick.Get())
        {
            Target->Destroy();
        }
    }
    void OnTimer()
    {
        Log().push_back("timer");
        if (AActor* V = Victim.Get())
        {
            V->Destroy();
            // Reading V after Destroy relies on the actor only being marked here and freed later
            // in the frame.
            Log().push_back(V->IsPendingKill() ? "destroy requested" : "destroy ignored");
        }
    }
    void SetScale(float S) { Scale = S; }

    FTimerHandle Timer;
    TWeakObjectPtr<AActor> Victim;
    TWeakObjectPtr<AActor> DestroyDuringTick;
    bool SpawnDuringTick = false;
    float Scale = 1.f;
};
IMPLEMENT_CLASS(AOrderPawn, "/Script/EngineTests")
{
    // Makes SetScale callable by name from a console line; the list names its single parameter.
    C.Function("SetScale", &AOrderPawn::SetScale, FUNC_ScriptCallable | FUNC_Exec, {"S"});
}

// Looks at the world while it is being freed, as a game class's clean-up might.
class ANosyActor : public AActor
{
    DECLARE_CLASS(ANosyActor, AActor)
    ~ANosyActor() override
    {
        // An actor may be freed without a world to ask, so the pointer is tested before use.
        if (UWorld* W = GetWorld())
        {
            Log().push_back("saw " + std::to_string(W->GetActors().size()));
        }
    }
};
IMPLEMENT_CLASS(ANosyActor, "/Script/EngineTests") {}

// Adds nothing to AActor: it serves where a test needs an actor that writes no log and has nothing
// to tick.
class ALifeActor : public AActor
{
    DECLARE_CLASS(ALifeActor, AActor)
};
IMPLEMENT_CLASS(ALifeActor, "/Script/EngineTests") {}

// Ticks under its own name. Its next tick switches, destroys and spawns what it is told to, in
// that order.
class ASwitchingTicker : public AActor
{
    DECLARE_CLASS(ASwitchingTicker, AActor)
    ASwitchingTicker() { PrimaryActorTick.bCanEverTick = true; }
    void Tick(float) override
    {
        Log().push_back(GetName());
        for (const auto& [Target, bEnable] : Switch)
        {
            Target->SetActorTickEnabled(bEnable);
        }
        // The orders hold for one tick; left in place, they would be carried out again in the next
        // frame.
        Switch.clear();
        for (AActor* Target : ToDestroy)
        {
            // The target may be this very actor. The lines that follow still use its members,
            // which works because a destroyed actor is freed only after the ticks.
            Target->Destroy();
        }
        ToDestroy.clear();
        if (!SpawnNamed.empty())
        {
            FActorSpawnParameters P;
            // The name is copied before it is cleared. The new ticker's own SpawnNamed is empty,
            // so it does not spawn another.
            P.Name = SpawnNamed;
            SpawnNamed.clear();
            GetWorld()->SpawnActor<ASwitchingTicker>(FVector(), FRotator(), P);
        }
    }
    std::vector<std::pair<AActor*, bool>> Switch;
    std::vector<AActor*> ToDestroy;
    std::string SpawnNamed;
};
IMPLEMENT_CLASS(ASwitchingTicker, "/Script/EngineTests") {}

// Has a registered class but a pure virtual method, so the class can be named in a spawn call
// while no object of it can be made.
class AAbstractActor : public AActor
{
    DECLARE_CLASS(AAbstractActor, AActor)
    virtual void Pure() = 0;
};
IMPLEMENT_CLASS(AAbstractActor, "/Script/EngineTests") {}
} // namespace WorldTest

using namespace WorldTest;

class WorldFrame : public WorldFixture
{
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        // Comes after the base set-up so that words left by an earlier test, or written during the
        // set-up, are gone before the test body starts.
        Log().clear();
    }
};

TEST_F(WorldFrame, InputThenActorAndComponentTicksThenTimersThenDestruction)
{
    FActorSpawnParameters P;
    P.Name = "First";
    AOrderPawn* Pawn = World->SpawnActor<AOrderPawn>(FVector(), FRotator(), P);
    AOrderVictim* Victim = Spawn<AOrderVictim>();
    APlayerController* PC = PossessWithPlayer(Pawn);
    // Starts from empty mappings, so F and W are the only keys that do anything here.
    PC->PlayerInput->Mappings = FInputMappings();
    PC->PlayerInput->Mappings.Action("Act", "F").Axis("Move", "W", 1.f);
    BeginPlay();
    Pawn->Victim = Victim;
    // Half a frame is short enough to fall due within the single frame stepped below.
    World->GetTimerManager().SetTimer(Pawn->Timer, Pawn, &AOrderPawn::OnTimer, Frame / 2);

    Press("F");
    Press("W");
    EXPECT_TRUE(Log().empty()) << "key events wait for the frame";
    StepFrames(1);
    // "destroy requested" comes before "freed": Destroy returns to the timer callback with the
    // actor still there, and its destructor runs later in the same frame.
    const std::vector<std::string> Expected = {
        "action", "axis 1", "actor tick First", "component tick First", "timer", "destroy requested", "freed",
    };
    EXPECT_EQ(Log(), Expected);
}

TEST_F(WorldFrame, ActorsSpawnedDuringTicksStartNextFrameAndDestroyedOnesStopAtOnce)
{
    FActorSpawnParameters P;
    P.Name = "Spawner";
    // Spawned first so that it ticks first: Doomed must still be waiting for its turn when it is
    // destroyed.
    AOrderPawn* First = World->SpawnActor<AOrderPawn>(FVector(), FRotator(), P);
    P.Name = "Doomed";
    AOrderPawn* Doomed = World->SpawnActor<AOrderPawn>(FVector(), FRotator(), P);
    BeginPlay();
    First->SpawnDuringTick = true;
    First->DestroyDuringTick = Doomed; // destroyed by an actor that ticks before it
    StepFrames(1);
    // Doomed loses both its actor tick and its component tick, and Late, though already in the
    // world, gets neither yet.
    EXPECT_EQ(Log(), (std::vector<std::string>{"actor tick Spawner", "component tick Spawner"}));
    Log().clear();
    StepFrames(1);
    EXPECT_EQ(Log(), (std::vector<std::string>{"actor tick Spawner", "component tick Spawner",
                                               "actor tick Late", "component tick Late"}));
    ASSERT_NE(World->FindActorByName("Late"), nullptr);
    EXPECT_EQ(World->FindActorByName("Doomed"), nullptr);
}

// A tick that adds a component or starts a body simulating changes the rest of the same walk as a
// walk of every component would: what comes later in creation order is stepped this frame, what
// came earlier from the next.
TEST_F(WorldFrame, ComponentsAddedOrStartedDuringAnActorsTickAreWalkedInCreationOrder)
{
    // High above the floor, so the spheres have room to fall.
    AWalkedActor* Actor = Spawn<AWalkedActor>(nullptr, {0.f, 0.f, 1000.f});
    BeginPlay();
    Actor->First->bAddOnFirstTick = true;
    // The creation order is Before, First, Idle, After, Second. When First ticks and starts both
    // bodies, the walk has passed Before but not yet reached After.
    Actor->First->StartSimulating = {Actor->Before, Actor->After};
    StepFrames(1);
    EXPECT_EQ(Log(), (std::vector<std::string>{"First", "Second", "Added"}))
        << "the added one ticks at the end";
    EXPECT_EQ(Actor->Before->GetComponentLocation().Z, 1000.f) << "started behind the walk: waits a frame";
    EXPECT_LT(Actor->After->GetComponentLocation().Z, 1000.f) << "started ahead of it: falls this frame";

    Log().clear();
    // After has already fallen for one frame, so its second step is measured from here and not
    // from 1000.
    const float AfterZ = Actor->After->GetComponentLocation().Z;
    StepFrames(1);
    // Still one "Added": the flag that caused it was dropped in the first frame.
    EXPECT_EQ(Log(), (std::vector<std::string>{"First", "Second", "Added"}));
    EXPECT_LT(Actor->Before->GetComponentLocation().Z, 1000.f);
    EXPECT_LT(Actor->After->GetComponentLocation().Z, AfterZ);

    Actor->After->SetSimulatePhysics(false);
    const float Stopped = Actor->After->GetComponentLocation().Z;
    StepFrames(1);
    EXPECT_EQ(Actor->After->GetComponentLocation().Z, Stopped) << "a body that stops simulating stays put";
}

TEST_F(WorldFrame, ActorsFreedAtTheEndOfTheFrameSeeAWholeWorld)
{
    ANosyActor* First = Spawn<ANosyActor>();
    Spawn<ALifeActor>();
    ANosyActor* Third = Spawn<ANosyActor>();
    Spawn<ALifeActor>();
    // The destroyed actors are mixed with ones that stay, so entries are taken from among the
    // others and not just off the end.
    First->Destroy();
    Third->Destroy();
    // Both destructors must count 3. Had the first been freed while the second was still listed,
    // it would have seen 4.
    StepFrames(1);
    // The floor and the two that stay.
    EXPECT_EQ(Log(), (std::vector<std::string>{"saw 3", "saw 3"}));
    EXPECT_EQ(World->GetActors().size(), 3u);
}

TEST_F(WorldFrame, TimeAdvancesOnlyByFiniteNonNegativeFrames)
{
    // 120 frames make up one second, which the bad frames below must not change.
    StepFrames(120);
    EXPECT_NEAR(Now(), 1.0, 1e-5);
    EXPECT_FLOAT_EQ(World->GetDeltaSeconds(), Frame);
    for (const float Bad :
         {-1.f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        World->Tick(Bad);
        EXPECT_NEAR(Now(), 1.0, 1e-5);
        // A refused frame reads as a step of zero, not as the length of the last good frame.
        EXPECT_EQ(World->GetDeltaSeconds(), 0.f);
    }
    EXPECT_EQ(World->GetGravityZ(), -980.f);
}

TEST_F(WorldFrame, SpawnIsRefusedWhereTheRootWouldBeBlocked)
{
    SpawnBox(FVector(500.f, 0.f, 150.f), FVector(50.f, 200.f, 150.f)); // a wall from X 450 to 550
    struct FCase
    {
        const char* What;
        FVector Location;
        ESpawnActorCollisionHandlingMethod Handling;
        bool bSpawns;
    };
    using E = ESpawnActorCollisionHandlingMethod;
    // The wall's near face is at X 450. At 430 the character's centre is 20 away and its body
    // reaches in; at 410 it is 40 away and clears it. Z 88 is its standing height, so Z 40 sinks
    // it 48 into the floor.
    const FCase Cases[] = {
        {"standing on the floor", {0.f, 0.f, 88.f}, E::Default, true},
        {"inside the wall", {500.f, 0.f, 100.f}, E::Default, false},
        {"half into the wall", {430.f, 0.f, 100.f}, E::Default, false},
        {"inside the wall, told not to", {500.f, 0.f, 100.f}, E::DontSpawnIfColliding, false},
        {"inside the wall, told to anyway", {500.f, 0.f, 100.f}, E::AlwaysSpawn, true},
        {"just clear of the wall", {410.f, 0.f, 100.f}, E::Default, true},
        {"sunk into the floor", {-300.f, 0.f, 40.f}, E::Default, false},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.What);
        // Counted anew for each case, so that a refused spawn which left a half-made actor in the
        // world would show.
        const size_t Before = World->GetActors().size();
        FActorSpawnParameters P;
        P.SpawnCollisionHandlingOverride = C.Handling;
        ACharacter* Pawn = World->SpawnActor<ACharacter>(C.Location, FRotator(), P);
        EXPECT_EQ(Pawn != nullptr, C.bSpawns);
        EXPECT_EQ(World->GetActors().size(), Before + (C.bSpawns ? 1 : 0));
        if (Pawn)
        {
            Pawn->Destroy();
            // Destroy alone does not free the actor; the frame does. The next case then starts
            // without this character standing in its way.
            StepFrames(1);
        }
    }
}

TEST_F(WorldFrame, SpawnOfNoClassOrAClassThatCannotBeMadeGivesNull)
{
    EXPECT_EQ(World->SpawnActor(nullptr), nullptr);
    EXPECT_EQ(World->SpawnActor(UActorComponent::StaticClass()), nullptr); // not an actor
    EXPECT_EQ(World->SpawnActor(AAbstractActor::StaticClass()), nullptr);
    // The same untyped call with a usable class, to show that the nulls above come from the
    // classes and not from the call.
    AActor* A = World->SpawnActor(ALifeActor::StaticClass());
    ASSERT_NE(A, nullptr);
    EXPECT_EQ(A->GetWorld(), World.get());
}

TEST_F(WorldFrame, SpawnCarriesOwnerAndInstigator)
{
    // Set at standing height, since a character that starts inside the floor would be refused and
    // the instigator would be null.
    ACharacter* Instigator = Spawn<ACharacter>(nullptr, {0.f, 0.f, 88.f});
    AActor* Owner = Spawn<ALifeActor>();
    FActorSpawnParameters P;
    P.Owner = Owner;
    P.Instigator = Instigator;
    AActor* A = World->SpawnActor<ALifeActor>(FVector(), FRotator(), P);
    ASSERT_NE(A, nullptr);
    EXPECT_EQ(A->GetOwner(), Owner);
    EXPECT_EQ(A->GetInstigator(), Instigator);
    Owner->Destroy();
    EXPECT_EQ(A->GetOwner(), nullptr); // a link, not a lifetime
}

TEST_F(WorldFrame, LifeSpanDestroysAtItsTimeAndZeroCancels)
{
    BeginPlay();
    struct FCase
    {
        const char* What;
        float First, Second; // Second is set half a second later (NaN: not at all)
        double DiesAt;       // < 0: lives on
    };
    // Zero and negative spans are themselves under test, so "not set" needs a value outside them.
    // NaN is unequal to itself, hence the isnan test below.
    const float None = std::numeric_limits<float>::quiet_NaN();
    const FCase Cases[] = {
        {"one second", 1.f, None, 1.0},
        {"zero cancels", 1.f, 0.f, -1.0},
        {"negative cancels", 1.f, -2.f, -1.0},
        {"setting again replaces", 1.f, 2.f, 2.5},
        {"zero from the start never destroys", 0.f, None, -1.0},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.What);
        AActor* A = Spawn<ALifeActor>();
        // The only way to see the death: once the frame has freed the actor, A itself must not be
        // used.
        TWeakObjectPtr<AActor> Weak(A);
        const double Start = Now();
        A->SetLifeSpan(C.First);
        double DiedAt = -1.0;
        // At most 480 frames, four seconds, which is well past the latest expected death at 2.5.
        // The loop ends early once the actor is gone.
        for (int I = 0; I < 4 * 120 && DiedAt < 0.0; ++I)
        {
            // True for the one frame nearest to half a second after the start. In "setting again
            // replaces", 2 seconds set at 0.5 give a death at 2.5, not at 1.
            if (!std::isnan(C.Second) && std::fabs(Now() - Start - 0.5) < Frame / 2)
            {
                A->SetLifeSpan(C.Second);
            }
            StepFrames(1);
            if (!Weak.Get())
            {
                DiedAt = Now() - Start;
            }
        }
        if (C.DiesAt < 0.0)
        {
            EXPECT_LT(DiedAt, 0.0);
            // A may be used here because the actor has outlived the loop.
            EXPECT_EQ(A->GetLifeSpan(), 0.f);
            A->Destroy();
        }
        else
        {
            // Death is noticed only after a whole frame has been stepped, so it can be seen up to
            // a frame late; the extra half allows for rounding.
            EXPECT_NEAR(DiedAt, C.DiesAt, 1.5 * Frame);
        }
        StepFrames(1);
    }
}

TEST_F(WorldFrame, InitialLifeSpanOfAClassStartsWithPlay)
{
    // Static, so the class is registered once even if the test body runs again in the same
    // process.
    static UClass* Short = FScriptClassBuilder("SC_ShortLived", ALifeActor::StaticClass())
                               .Default("InitialLifeSpan", 0.5)
                               .Register();
    AActor* A = Spawn<AActor>(Short);
    TWeakObjectPtr<AActor> Weak(A);
    // Twice the class's span of 0.5 passes before play begins, and must not count.
    StepSeconds(1.0);
    EXPECT_NE(Weak.Get(), nullptr) << "the life span runs from begin-play";
    BeginPlay();
    EXPECT_NEAR(A->GetLifeSpan(), 0.5f, 1e-4f);
    // The two steps, to 0.45 and then 0.55, close in on the 0.5 from both sides.
    StepSeconds(0.45);
    EXPECT_NE(Weak.Get(), nullptr);
    StepSeconds(0.1);
    EXPECT_EQ(Weak.Get(), nullptr);
}

TEST_F(WorldFrame, ConsoleCommandsParseTheirArgumentsSafely)
{
    AOrderPawn* Pawn = Spawn<AOrderPawn>();
    // The command is given to the world, not to the pawn; possession is what ties the pawn to a
    // player.
    PossessWithPlayer(Pawn);
    BeginPlay();
    struct FCase
    {
        const char* Command;
        bool bOk;
        float Scale;
    };
    // The cases run in order on one pawn, and a refused command must leave its scale alone. That
    // is why the refused ones expect 1e23, the value of the last accepted command.
    const FCase Cases[] = {
        {"SetScale 2", true, 2.f},
        {"SetScale 0.5", true, 0.5f},
        {"SetScale -3", true, -3.f},
        {"SetScale 1e3", true, 1000.f},
        {"SetScale 99999999999999999999999", true, 1e23f}, // past the integer range: a number still
        {"SetScale inf", false, 1e23f},                    // not a finite number: a word
        {"SetScale nan", false, 1e23f},
        {"SetScale fast", false, 1e23f},
        {"SetScale", false, 1e23f},
        {"SetScale 1 2", false, 1e23f},
        {"NoSuchCommand 1", false, 1e23f},
        {"", false, 1e23f},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Command);
        std::string Error;
        EXPECT_EQ(World->Exec(C.Command, &Error), C.bOk) << Error;
        // An error text must appear exactly when the command fails; the string is new for each
        // case, so an old message cannot pass for this one's.
        EXPECT_EQ(Error.empty(), C.bOk);
        EXPECT_FLOAT_EQ(Pawn->Scale, C.Scale);
    }
}

namespace
{
// Keeps the order of the list, so comparing the names checks the ticking order as well as who is
// in it.
std::vector<std::string> TickingNames(const UWorld& World)
{
    std::vector<std::string> Names;
    for (const AActor* A : World.GetTickingActors())
    {
        Names.push_back(A->GetName());
    }
    return Names;
}

// The tests take spawn order as tick order, so the order in which they call this matters.
ASwitchingTicker* SpawnTicker(UWorld& World, const char* Name)
{
    FActorSpawnParameters P;
    P.Name = Name;
    return World.SpawnActor<ASwitchingTicker>(FVector(), FRotator(), P);
}
} // namespace

// The frame walks only the list of ticking actors; switching ticks during the walk must give the
// ticks a walk of every actor would give: what is switched on later in spawn order ticks this
// frame, what is switched on earlier waits a frame, what is switched off before its turn stays
// still.
TEST_F(WorldFrame, ActorsSwitchedOnOrOffDuringTheTicksTickWhereAWalkOfEveryActorWould)
{
    ASwitchingTicker* A = SpawnTicker(*World, "A");
    ASwitchingTicker* B = SpawnTicker(*World, "B");
    ASwitchingTicker* C = SpawnTicker(*World, "C");
    ASwitchingTicker* D = SpawnTicker(*World, "D");
    BeginPlay();
    // Switched off once play has begun, so both actors have to be taken out of the list rather
    // than never put in.
    B->SetActorTickEnabled(false);
    D->SetActorTickEnabled(false);
    StepFrames(1);
    EXPECT_EQ(Log(), (std::vector<std::string>{"A", "C"})) << "an actor whose tick is off does not tick";
    EXPECT_EQ(TickingNames(*World), (std::vector<std::string>{"A", "C"}))
        << "an actor with nothing to tick leaves the ticking list";

    Log().clear();
    A->Switch = {{D, true}}; // later than A
    // When B joins, the list grows from A, C, D to A, B, C, D, and C moves from the second place
    // to the third. A walk that simply went on to the third place would tick C again.
    C->Switch = {{B, true}}; // earlier than C: joins the list ahead of the walk
    StepFrames(1);
    EXPECT_EQ(Log(), (std::vector<std::string>{"A", "C", "D"}))
        << "switched on later in spawn order: ticks this frame; earlier: from the next, and the "
           "walk neither repeats nor skips an actor when one joins ahead of it";
    EXPECT_EQ(TickingNames(*World), (std::vector<std::string>{"A", "B", "C", "D"}))
        << "an actor joins the ticking list in its spawn order";

    Log().clear();
    // The opposite case: C is taken out ahead of the walk, and D, which moves up into its place,
    // must still get its tick.
    A->Switch = {{C, false}};
    StepFrames(1);
    EXPECT_EQ(Log(), (std::vector<std::string>{"A", "B", "D"})) << "switched off before its turn: no tick";
    EXPECT_EQ(TickingNames(*World), (std::vector<std::string>{"A", "B", "D"}));
}

// Destroyed actors leave the list before they are freed (a later frame must not reach them), and
// actors spawned during the ticks join it behind everyone and tick from the next frame.
TEST_F(WorldFrame, ActorsDestroyedOrSpawnedDuringTheTicksLeaveOrJoinTheTickingList)
{
    ASwitchingTicker* A = SpawnTicker(*World, "A");
    ASwitchingTicker* B = SpawnTicker(*World, "B");
    ASwitchingTicker* C = SpawnTicker(*World, "C");
    // Nothing is asked of D, so no pointer is kept. It is there to show that the walk still
    // reaches the actor behind the destroyed ones.
    SpawnTicker(*World, "D");
    BeginPlay();
    // Without A, B and C, D moves from the fourth place to the first while the walk is at B, yet
    // it must tick once.
    B->ToDestroy = {A, B, C}; // one that has ticked, itself, one yet to tick
    B->SpawnNamed = "Late";
    StepFrames(1);
    EXPECT_EQ(Log(), (std::vector<std::string>{"A", "B", "D"}))
        << "destroyed before its turn: no tick; spawned during the ticks: not this frame";
    EXPECT_EQ(TickingNames(*World), (std::vector<std::string>{"D", "Late"}))
        << "destroyed actors leave the ticking list, spawned ones join it in spawn order";

    Log().clear();
    // A and B were freed at the end of the last frame, so an entry left for them would be followed
    // into freed memory here. Two frames also show that Late keeps its place behind D.
    StepFrames(2);
    EXPECT_EQ(Log(), (std::vector<std::string>{"D", "Late", "D", "Late"}));
}

// An actor with no tick of its own is in the list exactly while one of its registered components
// ticks or simulates.
TEST_F(WorldFrame, AnActorIsInTheTickingListWhileAComponentOfItsTicksOrSimulates)
{
    AWalkedActor* Actor = Spawn<AWalkedActor>(nullptr, {0.f, 0.f, 1000.f});
    Spawn<ALifeActor>();
    BeginPlay();
    // In creation order: the first entry is First and the second is Second, the one the later
    // steps switch and register.
    const std::vector<UNamedTicker*> Tickers = Actor->GetComponentsByClass<UNamedTicker>();
    ASSERT_EQ(Tickers.size(), 2u);
    const std::vector<std::string> Walked{Actor->GetName()};
    EXPECT_EQ(TickingNames(*World), Walked) << "neither the floor nor an actor without ticks is in the list";

    struct FStep
    {
        const char* Rule;
        std::function<void()> Change;
        bool bListed;
    };
    // Each step starts from the state the last one left. After the first step both ticks are off,
    // so a single body or ticker alone decides whether the actor is listed. The last step also
    // shows that a tick left on survives unregistering.
    const FStep Steps[] = {
        {"every component's tick switched off: nothing left to tick",
         [&] { Tickers[0]->SetComponentTickEnabled(false), Tickers[1]->SetComponentTickEnabled(false); },
         false},
        {"a body starts simulating: it has a physics step", [&] { Actor->Before->SetSimulatePhysics(true); },
         true},
        {"the body stops simulating", [&] { Actor->Before->SetSimulatePhysics(false); }, false},
        {"a component's tick switched on", [&] { Tickers[1]->SetComponentTickEnabled(true); }, true},
        {"that component unregistered", [&] { Tickers[1]->UnregisterComponent(); }, false},
        {"registered again", [&] { Tickers[1]->RegisterComponent(); }, true},
    };
    for (const FStep& Step : Steps)
    {
        Step.Change();
        // The list is read after a whole frame, so a step passes if the list is right by the end
        // of the frame that follows the change.
        StepFrames(1);
        EXPECT_EQ(TickingNames(*World), Step.bListed ? Walked : std::vector<std::string>{}) << Step.Rule;
    }
    // The steps above have logged ticks of their own, which must not be counted with the last
    // frame.
    Log().clear();
    StepFrames(1);
    // First is absent because its tick has been off since the first step.
    EXPECT_EQ(Log(), (std::vector<std::string>{"Second"})) << "the registered ticker ticks again";
}
