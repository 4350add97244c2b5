// AMenuController: the player controller for menus. It adds one script call that places the
// mouse cursor at a point of the game's viewport.
#pragma once
#include "GameFramework/Controller.h"

class AMenuController : public APlayerController
{
    DECLARE_CLASS(AMenuController, APlayerController)
    AMenuController() = default;

    // Places the cursor at viewport pixel (LocationX, LocationY), fractions dropped toward zero.
    // Out-of-range values saturate to the int range and NaN reads as 0. Points outside the
    // viewport are passed on unchanged. Does nothing for a controller without a local player,
    // viewport client or viewport.
    void SetMousePosition(float LocationX, float LocationY);
};
