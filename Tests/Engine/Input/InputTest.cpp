/*
 * These tests send raw key events to a player-possessed pawn and check what its bound handlers
 * receive. The fixture spawns and possesses the pawn, gives the controller a known set of mappings
 * and begins play. Key events are then sent first and frames stepped after, because handlers run
 * while a frame is processed and not inside the call that delivers the key. The pawn records what
 * reached it, and the records are cleared between steps so that a comparison covers only the
 * latest frames.
 */
#include "GameFramework/Character.h"
#include "Input/InputComponent.h"
#include "Input/PlayerInput.h"
#include "Support/WorldFixture.h"

#include <string>
#include <vector>

namespace InputTest
{
class AInputPawn : public ACharacter
{
    DECLARE_CLASS(AInputPawn, ACharacter)
    void SetupPlayerInputComponent(UInputComponent* Input) override
    {
        // Bindings go by name, so these names have to match the ones SetUp maps to keys.
        Input->BindAction("Jump", IE_Pressed, this, &AInputPawn::OnJumpPressed);
        Input->BindAction("Jump", IE_Released, this, &AInputPawn::OnJumpReleased);
        Input->BindAction("Light Attack", IE_Pressed, this, &AInputPawn::OnLight);
        Input->BindAxis("MoveForward", this, &AInputPawn::OnMoveForward);
        Input->BindAxis("Turn", this, &AInputPawn::OnTurn);
        // Counting the calls lets a test tell bindings that were kept from bindings that were
        // built again.
        ++Setups;
    }
    void OnJumpPressed() { Actions.push_back("jump pressed"); }
    void OnJumpReleased() { Actions.push_back("jump released"); }
    void OnLight() { Actions.push_back("light"); }
    void OnMoveForward(float V) { Forward.push_back(V); }
    // Nothing is recorded here: the turn test reads the effect from the controller's rotation
    // instead.
    void OnTurn(float V) { AddControllerYawInput(V); }

    std::vector<std::string> Actions;
    std::vector<float> Forward;
    int Setups = 0;
};
IMPLEMENT_CLASS(AInputPawn, "/Script/EngineTests") {}
} // namespace InputTest

using namespace InputTest;

class PlayerInput : public WorldFixture
{
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        Pawn = Spawn<AInputPawn>(nullptr, {0.f, 0.f, 88.f});
        PossessWithPlayer(Pawn);
        // The test's own mappings, whatever the content layer maps by default.
        Controller->PlayerInput->Mappings = FInputMappings();
        // The repeated entries matter to the later checks: a second W mapping that counted would
        // make MoveForward read 2 where 1 is expected.
        Controller->PlayerInput->Mappings.Action("Jump", "SpaceBar")
            .Action("Jump", "Gamepad_FaceButton_Bottom")
            .Action("Jump", "SpaceBar") // listed twice: still one mapping
            .Action("Light Attack", "LeftMouseButton")
            .Axis("MoveForward", "W", 1.f)
            .Axis("MoveForward", "W", 1.f)
            .Axis("MoveForward", "S", -1.f)
            .Axis("MoveForward", "Gamepad_LeftY", 1.f)
            .Axis("Turn", "MouseX", 1.f);
        BeginPlay();
    }
    AInputPawn* Pawn = nullptr;
};

TEST_F(PlayerInput, PossessionBuildsTheBindingsOnce)
{
    EXPECT_EQ(Pawn->GetController(), Controller);
    EXPECT_EQ(Controller->GetPawn(), Pawn);
    EXPECT_TRUE(Pawn->IsPlayerControlled());
    ASSERT_NE(Pawn->InputComponent, nullptr);
    EXPECT_EQ(Pawn->Setups, 1);
    Controller->UnPossess();
    EXPECT_EQ(Pawn->GetController(), nullptr);
    Controller->Possess(Pawn);
    // The count stays at 1 because the second possession has to reuse the bindings made for the
    // first.
    EXPECT_EQ(Pawn->Setups, 1);
}

TEST_F(PlayerInput, KeyEventsFireActionBindingsInOrderOnTheNextFrame)
{
    // The result tells whether the key is mapped to something, as the F13 check below shows from
    // the other side.
    EXPECT_TRUE(Press("SpaceBar"));
    EXPECT_TRUE(Pawn->Actions.empty());
    StepFrames(1);
    EXPECT_EQ(Pawn->Actions, std::vector<std::string>{"jump pressed"});
    StepFrames(3);
    EXPECT_EQ(Pawn->Actions.size(), 1u) << "a held key is pressed once";

    Pawn->Actions.clear();
    Release("SpaceBar");
    Press("LeftMouseButton");
    Controller->InputKey("Gamepad_FaceButton_Bottom", IE_Pressed, 1.f, true);
    StepFrames(1);
    // The order is that of the key events. Jump's press is bound before its release, yet the
    // release arrived first and is reported first.
    EXPECT_EQ(Pawn->Actions, (std::vector<std::string>{"jump released", "light", "jump pressed"}));

    // An unmapped key reaches no binding and says so.
    Pawn->Actions.clear();
    EXPECT_FALSE(Press("F13"));
    StepFrames(1);
    EXPECT_TRUE(Pawn->Actions.empty());
}

TEST_F(PlayerInput, AxesReadTheirHeldKeysEveryFrameAndZeroWhenReleased)
{
    struct FStep
    {
        const char* Key; // null: no event this step
        EInputEvent Event;
        float Amount;
        float Expected;
    };
    // The rows run in one world and build on each other, so their order matters. With W held the
    // axis reads 1, adding S gives 1 - 1 = 0, and letting go of W leaves -1.
    const FStep Steps[] = {
        {nullptr, IE_Pressed, 0.f, 0.f}, // bound axes are called with 0 too
        {"W", IE_Pressed, 1.f, 1.f},
        {nullptr, IE_Pressed, 0.f, 1.f}, // still held
        {"S", IE_Pressed, 1.f, 0.f},     // both held cancel out
        {"W", IE_Released, 0.f, -1.f},
        {"S", IE_Released, 0.f, 0.f},
        {"Gamepad_LeftY", IE_Axis, 0.25f, 0.25f},
        {nullptr, IE_Pressed, 0.f, 0.25f}, // an analog stick keeps its last value
        {"Gamepad_LeftY", IE_Axis, 0.f, 0.f},
    };
    for (const FStep& S : Steps)
    {
        SCOPED_TRACE(testing::Message() << (S.Key ? S.Key : "(none)") << " event " << int(S.Event));
        Pawn->Forward.clear();
        if (S.Key)
        {
            Controller->InputKey(S.Key, S.Event, S.Amount, false);
        }
        StepFrames(1);
        // This has to stop the test on failure, since the next check reads element 0.
        ASSERT_EQ(Pawn->Forward.size(), 1u) << "called once a frame";
        EXPECT_FLOAT_EQ(Pawn->Forward[0], S.Expected);
        EXPECT_FLOAT_EQ(Pawn->GetInputAxisValue("MoveForward"), S.Expected);
    }
    EXPECT_EQ(Pawn->GetInputAxisValue("NotBound"), 0.f);
}

TEST_F(PlayerInput, MouseMovementCountsForOneFrameAndTurnsTheControlRotation)
{
    const float YawBefore = Controller->GetControlRotation().Yaw;
    Controller->InputKey("MouseX", IE_Axis, 3.f, false);
    Controller->InputKey("MouseX", IE_Axis, 2.f, false); // deltas within a frame add up
    StepFrames(1);
    // The two deltas give 3 + 2 = 5 degrees. Normalizing the difference keeps this true across the
    // wrap: from 359 to 4 is -355, which becomes 5.
    EXPECT_NEAR(FRotator::NormalizeAxis(Controller->GetControlRotation().Yaw - YawBefore), 5.f, 1e-4f);
    StepFrames(2);
    // Two more frames add no turn, unlike a stick, whose last value would keep counting.
    EXPECT_NEAR(FRotator::NormalizeAxis(Controller->GetControlRotation().Yaw - YawBefore), 5.f, 1e-4f);
    EXPECT_EQ(Pawn->GetInputAxisValue("Turn"), 0.f);

    // Look input goes through the controller; pitch is kept short of straight up or down.
    for (int I = 0; I < 100; ++I)
    {
        // Negative input raises the pitch here, and a hundred steps are enough to reach the limit
        // and keep pushing against it.
        Pawn->AddControllerPitchInput(-5.f);
        StepFrames(1);
    }
    EXPECT_NEAR(Controller->GetControlRotation().Pitch, 89.f, 1e-3f);
}

TEST_F(PlayerInput, APawnWithoutAPlayerControllerGetsNoInput)
{
    Controller->UnPossess();
    Press("SpaceBar");
    StepFrames(1);
    EXPECT_TRUE(Pawn->Actions.empty());
    // The event was used up by the frame: possessing again does not replay it.
    Controller->Possess(Pawn);
    StepFrames(1);
    EXPECT_TRUE(Pawn->Actions.empty());
    // No release was sent after the first press, and this new press still has to reach the
    // handler.
    Press("SpaceBar");
    StepFrames(1);
    EXPECT_EQ(Pawn->Actions, std::vector<std::string>{"jump pressed"});
}
