// ASelvaneControllerAutoRandom: a player controller that plays by itself. Every frame it feeds
// synthetic key events into its own key-event entry point, so they travel the same road as real
// key presses: it holds one movement key at a time, changing it at a fixed interval, and presses
// a random action key at a shorter interval. Real devices keep working beside it.
#pragma once
#include "Palecrest/Control/SelvaneController.h"

#include <array>

class ASelvaneControllerAutoRandom : public ASelvaneController
{
    DECLARE_CLASS(ASelvaneControllerAutoRandom, ASelvaneController)
    ASelvaneControllerAutoRandom();

    // Interval between movement-key changes.
    float SecondsBetweenDirectionChange = 3.f;
    // Interval between action-key presses.
    float SecondsBetweenActionTrigger = 0.5f;
    // Kept for content; the driver itself does nothing with it.
    float SecondsBetweenReset = 30.f;

    void Tick(float DeltaSeconds) override;

    // The index a value R of the C generator (0 to 32767) picks among NumOutcomes:
    // the whole part of R * 2^-15 * NumOutcomes in single precision, which is floor(N * R / 32768).
    static int32 DrawIndex(int32 R, int32 NumOutcomes);

    static constexpr std::array<const char*, 4> MovementKeys{"W", "A", "S", "D"};
    static constexpr std::array<const char*, 6> ActionKeys{"LeftShift",        "SpaceBar", "LeftMouseButton",
                                                           "RightMouseButton", "F",        "R"};

    float GetDirectionTimer() const { return DirectionTimer; }
    float GetActionTimer() const { return ActionTimer; }
    const FKey& GetDirectionKey() const { return DirectionKey; }
    const FKey& GetActionKey() const { return ActionKey; }
    bool IsDirectionKeyHeld() const { return bDirectionKeyHeld; }

private:
    void ChangeDirection();
    void TriggerAction();

    float DirectionTimer = 0.f;
    float ActionTimer = 0.f;
    FKey DirectionKey;
    FKey ActionKey;
    bool bDirectionKeyHeld = false;
};
