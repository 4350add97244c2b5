// UPlayerInput: a player's key state and the key events of the current frame, read through the
// project's input mappings.
#pragma once
#include "Input/InputSettings.h"
#include "Object/Reflection.h"

#include <functional>
#include <unordered_map>
#include <vector>

class UInputComponent;

class UPlayerInput : public UObject
{
    DECLARE_CLASS(UPlayerInput, UObject)
    UPlayerInput();

    // Records one key event; true when the key drives at least one mapping.
    bool InputKey(const FKey& Key, EInputEvent Event, float Amount, bool bGamepad);
    // Takes this frame's value of every axis binding first, then fires the component's action
    // bindings for this frame's events, in order, then calls its axis bindings with those values;
    // clears the frame's events and mouse deltas.
    void ProcessInputStack(UInputComponent* InputComponent, float DeltaTime);
    void FlushFrameEvents();

    bool IsPressed(const FKey& Key) const;
    // The current value of the named axis from the key state (sum of scale x key value).
    float GetAxisValue(const FName& AxisName) const;

    FInputMappings Mappings;

    struct FKeyEvent
    {
        FKey Key;
        EInputEvent Event;
        float Amount;
    };
    const std::vector<FKeyEvent>& GetFrameEvents() const { return FrameEvents; }

private:
    struct FKeyState
    {
        bool bDown = false;
        float Value = 0.f;     // held keys: their amount; analog axes: their last value
        bool bIsDelta = false; // mouse movement: a value for one frame only
    };
    // Found by the name's handle, not its text: each distinct name has its one interned text, so
    // the text's place stands for the name. Nothing depends on the order of the states.
    struct FNameHandleHash
    {
        size_t operator()(const FName& N) const noexcept { return std::hash<const void*>()(&N.ToString()); }
    };
    std::unordered_map<FName, FKeyState, FNameHandleHash> KeyStates;
    std::vector<FKeyEvent> FrameEvents;
};
