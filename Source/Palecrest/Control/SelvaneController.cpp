/*
 * Registers the controller without reflected members and forwards key events to its parent.
 */
#include "Palecrest/Control/SelvaneController.h"

#include "Palecrest/Palecrest.h"

IMPLEMENT_CLASS(ASelvaneController, PalecrestPackage) {}

bool ASelvaneController::InputKey(FKey Key, EInputEvent EventType, float AmountDepressed, bool bGamepad)
{
    // Key is a by-value copy, so it can be moved; don't read it afterwards.
    return Super::InputKey(std::move(Key), EventType, AmountDepressed, bGamepad);
}
