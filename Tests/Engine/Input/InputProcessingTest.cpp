// Player input processing: handlers see one consistent input state per frame.
#include "Input/InputComponent.h"
#include "Input/PlayerInput.h"

#include <gtest/gtest.h>

#include <memory>

TEST(InputProcessing, EveryHandlerReadsThisFramesAxisValues)
{
    std::unique_ptr<UObject> InputObj(UPlayerInput::StaticClass()->CreateObject("Input"));
    std::unique_ptr<UObject> CompObj(UInputComponent::StaticClass()->CreateObject("Bindings"));
    auto* Input = static_cast<UPlayerInput*>(InputObj.get());
    auto* Bindings = static_cast<UInputComponent*>(CompObj.get());
    Input->Mappings =
        FInputMappings().Action("Act", "Space").Axis("First", "A", 1.f).Axis("Second", "B", 2.f);

    float SecondSeenByAction = -1.f, SecondSeenByFirstAxis = -1.f, FirstValue = -1.f;
    Bindings->BindAction("Act", IE_Pressed, [&] { SecondSeenByAction = Bindings->GetAxisValue("Second"); });
    Bindings->BindAxis("First",
                       [&](float V)
                       {
                           FirstValue = V;
                           SecondSeenByFirstAxis = Bindings->GetAxisValue("Second");
                       });
    Bindings->BindAxis("Second", [](float) {});

    // Keys and the action arrive together, before the frame that handles them.
    Input->InputKey(FKey("A"), IE_Pressed, 1.f, false);
    Input->InputKey(FKey("B"), IE_Pressed, 1.f, false);
    Input->InputKey(FKey("Space"), IE_Pressed, 1.f, false);
    Input->ProcessInputStack(Bindings, 1.f / 120.f);

    EXPECT_FLOAT_EQ(SecondSeenByAction, 2.f);
    EXPECT_FLOAT_EQ(SecondSeenByFirstAxis, 2.f);
    EXPECT_FLOAT_EQ(FirstValue, 1.f);
}
