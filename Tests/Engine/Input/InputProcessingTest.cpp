// Player input processing: handlers see one consistent input state per frame.
#include "Input/InputComponent.h"
#include "Input/PlayerInput.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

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

// A handler may change the bindings it was called through: an axis handler that binds more axes
// (the vector grows and moves) or clears them all (its own function freed), an action handler
// that clears the actions. The one running finishes as it began (the sanitizers would see a read
// of a freed handler), the walk goes on over the bindings as they now are, and what was cleared is
// not called again.
TEST(InputProcessing, AHandlerThatChangesTheBindingsFinishesAndTheWalkGoesOn)
{
    std::unique_ptr<UObject> InputObj(UPlayerInput::StaticClass()->CreateObject("Input"));
    std::unique_ptr<UObject> CompObj(UInputComponent::StaticClass()->CreateObject("Bindings"));
    auto* Input = static_cast<UPlayerInput*>(InputObj.get());
    auto* Bindings = static_cast<UInputComponent*>(CompObj.get());
    Input->Mappings = FInputMappings().Action("Act", "Space").Axis("Grow", "A", 1.f).Axis("Clear", "B", 3.f);

    std::vector<std::string> Calls;
    Bindings->BindAction("Act", IE_Pressed,
                         [&]
                         {
                             Bindings->ActionBindings.clear();
                             Calls.push_back("act");
                         });
    Bindings->BindAction("Act", IE_Pressed, [&] { Calls.push_back("act, second"); });
    Bindings->BindAxis("Grow",
                       [&, Tag = std::string("grow")](float V)
                       {
                           for (int I = 0; I < 64; ++I)
                           {
                               Bindings->BindAxis("Later", [](float) {});
                           }
                           Calls.push_back(Tag + " " + std::to_string(static_cast<int>(V)));
                       });
    Bindings->BindAxis("Clear",
                       [&, Tag = std::string("clear")](float V)
                       {
                           Bindings->AxisBindings.clear();
                           Calls.push_back(Tag + " " + std::to_string(static_cast<int>(V)));
                       });
    Input->InputKey(FKey("A"), IE_Pressed, 1.f, false);
    Input->InputKey(FKey("B"), IE_Pressed, 1.f, false);
    Input->InputKey(FKey("Space"), IE_Pressed, 1.f, false);
    Input->ProcessInputStack(Bindings, 1.f / 60.f);
    // The second action was in the walk's copy of the actions when the first cleared them.
    EXPECT_EQ(Calls, (std::vector<std::string>{"act", "act, second", "grow 1", "clear 3"}));

    Calls.clear();
    Input->ProcessInputStack(Bindings, 1.f / 60.f);
    EXPECT_TRUE(Calls.empty()) << "cleared bindings are called no more";
}
