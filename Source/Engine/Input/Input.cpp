/*
 * Turns raw key events into calls on a component's bound handlers. InputKey updates the key's
 * state and queues the event. ProcessInputStack then goes through Mappings from keys to names,
 * stores axis values in the component's bindings, calls the handlers and flushes. Held state
 * outlives the frame, while queued events and mouse deltas last until the flush, so a frame's
 * InputKey calls must come before ProcessInputStack.
 */
#include "Input/InputComponent.h"
#include "Input/PlayerInput.h"

FInputMappings& DefaultInputMappings()
{
    // The object is never deleted, so references to it stay valid even while other statics are
    // destroyed at exit.
    static FInputMappings* Mappings = new FInputMappings();
    return *Mappings;
}

IMPLEMENT_CLASS(UInputComponent, EnginePackage) {}

float UInputComponent::GetAxisValue(const FName& AxisName) const
{
    for (const FInputAxisBinding& B : AxisBindings)
    {
        if (B.AxisName == AxisName)
        {
            return B.AxisValue;
        }
    }
    return 0.f;
}

IMPLEMENT_CLASS(UPlayerInput, EnginePackage) {}

// Takes a copy, so defaults changed later do not reach a player input that already exists.
UPlayerInput::UPlayerInput() : Mappings(DefaultInputMappings()) {}

bool UPlayerInput::InputKey(const FKey& Key, EInputEvent Event, float Amount, bool /*bGamepad*/)
{
    FKeyState& State = KeyStates[Key.KeyName];
    switch (Event)
    {
    case IE_Pressed:
    case IE_Repeat:
    case IE_DoubleClick:
        State.bDown = true;
        State.Value = Amount;
        break;
    case IE_Released:
        State.bDown = false;
        State.Value = 0.f;
        break;
    case IE_Axis:
    {
        const std::string& N = Key.KeyName.ToString();
        State.bIsDelta = N.rfind("Mouse", 0) == 0;
        // Mouse movement adds up within a frame, while other axes replace their value: amounts 3
        // then 4 give 7 for "MouseX" but 4 for a stick.
        State.Value = State.bIsDelta ? State.Value + Amount : Amount;
        State.bDown = Amount != 0.f;
        break;
    }
    default:
        break;
    }
    // Queued even when no mapping uses the key; the return value alone tells the caller whether
    // one does.
    FrameEvents.push_back({Key, Event, Amount});
    for (const auto& M : Mappings.ActionMappings)
    {
        if (M.Key == Key)
        {
            return true;
        }
    }
    for (const auto& M : Mappings.AxisMappings)
    {
        if (M.Key == Key)
        {
            return true;
        }
    }
    return false;
}

bool UPlayerInput::IsPressed(const FKey& Key) const
{
    auto It = KeyStates.find(Key.KeyName);
    return It != KeyStates.end() && It->second.bDown;
}

float UPlayerInput::GetAxisValue(const FName& AxisName) const
{
    float Sum = 0.f;
    for (const auto& M : Mappings.AxisMappings)
    {
        if (M.AxisName != AxisName)
        {
            continue;
        }
        auto It = KeyStates.find(M.Key.KeyName);
        if (It != KeyStates.end())
        {
            // A held digital key counts fully; analog values count as they are.
            const float V =
                It->second.bIsDelta ? It->second.Value : (It->second.bDown ? It->second.Value : 0.f);
            // Keys mapped to one axis add up, so two held keys with scales 1 and -1 and equal
            // amounts cancel to 0.
            Sum += M.Scale * V;
        }
    }
    return Sum;
}

void UPlayerInput::ProcessInputStack(UInputComponent* InputComponent, float /*DeltaTime*/)
{
    if (InputComponent)
    {
        // Every axis value is this frame's before any handler runs, so that an action handler
        // or an axis handler reading another axis sees the same input state.
        for (FInputAxisBinding& B : InputComponent->AxisBindings)
        {
            B.AxisValue = GetAxisValue(B.AxisName);
        }
        // Bindings may be changed by the handlers they call; walk copies.
        const std::vector<FKeyEvent> Events = FrameEvents;
        for (const FKeyEvent& E : Events)
        {
            for (const auto& M : Mappings.ActionMappings)
            {
                if (!(M.Key == E.Key))
                {
                    continue;
                }
                // Copied anew for each matching mapping, so a binding added by a handler can first
                // fire at the next match, and the copy keeps a running handler alive.
                const auto Bindings = InputComponent->ActionBindings;
                for (const FInputActionBinding& B : Bindings)
                {
                    if (B.ActionName == M.ActionName && B.KeyEvent == E.Event && B.Handler && *B.Handler)
                    {
                        (*B.Handler)();
                    }
                }
            }
        }
        // Indexes and re-reads the size because a handler may resize the vector, which would
        // invalidate iterators; value and handler are taken out before the call for the same
        // reason.
        for (size_t I = 0; I < InputComponent->AxisBindings.size(); ++I)
        {
            const float Value = InputComponent->AxisBindings[I].AxisValue;
            const std::shared_ptr<const std::function<void(float)>> Handler =
                InputComponent->AxisBindings[I].Handler;
            if (Handler && *Handler)
            {
                (*Handler)(Value);
            }
        }
    }
    FlushFrameEvents();
}

void UPlayerInput::FlushFrameEvents()
{
    FrameEvents.clear();
    for (auto& [Name, State] : KeyStates)
    {
        // Other keys keep their state until their next event; clearing them here would end a held
        // key after one frame.
        if (State.bIsDelta)
        {
            State.Value = 0.f;
            State.bDown = false;
        }
    }
}
