// The game's player controller. Every key event of the player, from a device or made in code,
// passes through its key-event entry point on the way to the possessed character's bindings.
#pragma once
#include "GameFramework/Controller.h"

class ASelvaneController : public APlayerController
{
    DECLARE_CLASS(ASelvaneController, APlayerController)

    ASelvaneController() = default;

    // Hands the event to the standard player-controller handling unchanged and returns its result.
    bool InputKey(FKey Key, EInputEvent EventType, float AmountDepressed, bool bGamepad) override;
};
