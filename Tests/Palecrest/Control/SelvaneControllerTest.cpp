// The player controller and its two variants: key events get the standard handling, and they
// reach each of the character's six actions and its axes.
#include "Palecrest/Control/SelvaneControllerReadIn.h"
#include "Palecrest/Control/SelvaneControllerSaveOut.h"
#include "Support/SelvaneFixture.h"

using namespace SelvaneTest;

using SelvaneControllerTest = SelvaneFixture;

// Sends the same events to a plain controller and to the game's own and compares the two after
// each one. The expected results come from the plain controller rather than from fixed values, so
// the test follows whatever the standard handling is.
TEST_F(SelvaneControllerTest, KeyEventsGetTheSameHandlingAsWithThePlainPlayerController)
{
    auto* Plain = Spawn<APlayerController>();
    // Spawned by class but held through the base type, so the cast below is what proves that the
    // derived class was created.
    auto* Ours = Spawn<APlayerController>(ASelvaneController::StaticClass());
    ASSERT_NE(dynamic_cast<ASelvaneController*>(Ours), nullptr);
    Plain->PlayerInput->Mappings = TestMappings();
    Ours->PlayerInput->Mappings = TestMappings();

    const struct
    {
        const char* Key;
        EInputEvent Event;
        float Amount;
        bool bGamepad;
    } Events[] = {
        {"W", IE_Pressed, 1.f, false},         {"W", IE_Released, 0.f, false},
        {"SpaceBar", IE_Pressed, 1.f, false},  {"SpaceBar", IE_Repeat, 1.f, false},
        {"Z", IE_Pressed, 1.f, false},         {"Z", IE_Released, 0.f, false}, // bound to nothing
        {"MouseX", IE_Axis, 3.5f, false},      {"Gamepad_RightX", IE_Axis, -0.5f, true},
        {"Gamepad_LeftY", IE_Axis, 1.f, true}, // not in these mappings
    };
    for (const auto& E : Events)
    {
        SCOPED_TRACE(E.Key);
        EXPECT_EQ(Ours->InputKey(FKey(E.Key), E.Event, E.Amount, E.bGamepad),
                  Plain->InputKey(FKey(E.Key), E.Event, E.Amount, E.bGamepad));
        EXPECT_EQ(Ours->PlayerInput->IsPressed(FKey(E.Key)), Plain->PlayerInput->IsPressed(FKey(E.Key)));
    }
    ASSERT_EQ(Ours->PlayerInput->GetFrameEvents().size(), Plain->PlayerInput->GetFrameEvents().size());
    // The values are compared exactly, since both controllers should do the same arithmetic on the
    // same input.
    for (const char* Axis : {"MoveForward", "Turn", "TurnRate"})
    {
        EXPECT_EQ(Ours->PlayerInput->GetAxisValue(Axis), Plain->PlayerInput->GetAxisValue(Axis));
    }
}

TEST_F(SelvaneControllerTest, KeyEventsReachEachOfTheSixActions)
{
    // Builds a function that counts one event on the player. It captures the fixture, not the
    // player, so Player is read at each call and the count follows the new player that each pass
    // of the loop spawns.
    const auto Raised = [this](const char* Event)
    { return [this, Event] { return CountEvents(Event, Player); }; };
    // Five actions are recognised by an event raised on the player. The jump is read from a flag
    // of the animation instance instead, turned into 0 or 1 so that the same checks fit; that flag
    // must still be set a frame later, when the release is checked.
    const struct
    {
        const char* Key;
        std::function<int()> Fired;
    } Actions[] = {
        {JumpKey, [this] { return Anim()->bIsJumpStarting ? 1 : 0; }},
        {DashKey, Raised("BeginDashNotify")},
        {LightKey, Raised("LightAttackNotify")},
        {HeavyKey, Raised("HeavyAttackNotify")},
        {OffensiveKey, Raised("SpecialOffensiveSuccessNotify")},
        {HealKey, Raised("SpecialHealSuccessNotify")},
    };
    for (const auto& A : Actions)
    {
        SCOPED_TRACE(A.Key);
        // A new world for each action, so that events and state from the action before cannot
        // enter its count.
        SetUp();
        SpawnReadyPlayer();
        // Filled up so that a lack of energy cannot be what keeps an action from firing.
        Player->EnergyComponent->CurrentEnergy = 100.f;
        Press("D"); // a direction for the dash
        EXPECT_TRUE(Controller->InputKey(FKey(A.Key), IE_Pressed, 1.f, false));
        // Nothing happens before the next frame's input phase.
        EXPECT_EQ(A.Fired(), 0);
        StepFrames(1);
        EXPECT_EQ(A.Fired(), 1);
        // The release fires nothing.
        Controller->InputKey(FKey(A.Key), IE_Released, 0.f, false);
        StepFrames(1);
        EXPECT_EQ(A.Fired(), 1);
        TearDown();
    }
}

TEST_F(SelvaneControllerTest, EveryControllerVariantPlaysTheSame)
{
    struct FOutcome
    {
        FVector Location;
        std::vector<std::string> Events;
    };
    // Plays one fixed script of keys and waits in a new world and returns where the player ended
    // and which events it raised. Only the controller class differs between calls, so any
    // difference in outcome comes from it.
    const auto Play = [&](UClass* PCClass)
    {
        SetUp();
        SpawnPlayer(nullptr, PCClass);
        StepSeconds(3.1);
        Press("W");
        StepSeconds(0.3);
        Tap(DashKey);
        StepSeconds(0.6);
        Release("W");
        TapAndStep(JumpKey);
        StepSeconds(0.6);
        TapAndStep(HeavyKey);
        StepSeconds(1.5);
        TapAndStep(LightKey);
        StepSeconds(1.0);
        // Has to be taken before TearDown, while the player still exists; the outcome holds its
        // own copies.
        FOutcome Out{Player->GetActorLocation(), EventNames(Player)};
        TearDown();
        return Out;
    };
    const FOutcome Base = Play(ASelvaneController::StaticClass());
    // Guards the comparison below: if the script raised hardly any events, equal lists would prove
    // little.
    EXPECT_GT(Base.Events.size(), 8u);
    for (UClass* Variant :
         {ASelvaneControllerSaveOut::StaticClass(), ASelvaneControllerReadIn::StaticClass()})
    {
        SCOPED_TRACE(Variant->GetName());
        const FOutcome Other = Play(Variant);
        // Exact equality is intended: a variant that handled a key even one frame late could shift
        // the final position.
        EXPECT_EQ(Other.Location, Base.Location);
        EXPECT_EQ(Other.Events, Base.Events);
    }
}

TEST_F(SelvaneControllerTest, SaveOutHoldsAnEmptyArchiveThatNothingWrites)
{
    SpawnPlayer(nullptr, ASelvaneControllerSaveOut::StaticClass());
    auto* PC = dynamic_cast<ASelvaneControllerSaveOut*>(Controller);
    ASSERT_NE(PC, nullptr);
    // Real input and a second of play come first, so an archive that recorded either would no
    // longer be empty at the end.
    Press("W");
    Tap(JumpKey);
    StepSeconds(1.0);
    const FBufferArchive& Archive = PC->GetArchive();
    EXPECT_TRUE(Archive.IsSaving());
    EXPECT_FALSE(Archive.IsLoading());
    EXPECT_FALSE(Archive.IsPersistent());
    EXPECT_TRUE(Archive.GetArchiveName().empty());
    EXPECT_EQ(Archive.Num(), 0u);
}
