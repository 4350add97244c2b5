/*
 * Exposes one cursor-placing call to scripts and forwards it to the viewport of the controller's
 * local player.
 */
#include "Palecrest/Control/MenuController.h"

#include "Media/GameViewport.h"
#include "Palecrest/Palecrest.h"

IMPLEMENT_CLASS(AMenuController, PalecrestPackage)
{
    // The parameter names are listed in the order of the C++ signature.
    C.Function("SetMousePosition", &AMenuController::SetMousePosition, FUNC_ScriptCallable,
               {"LocationX", "LocationY"});
}

void AMenuController::SetMousePosition(float LocationX, float LocationY)
{
    const ULocalPlayer* LocalPlayer = Player.Get();
    // Each link is tested before the next is followed, so the single Viewport check covers all
    // three.
    const UGameViewportClient* Client = LocalPlayer ? LocalPlayer->ViewportClient.Get() : nullptr;
    FViewport* Viewport = Client ? Client->GetViewport() : nullptr;
    if (!Viewport)
    {
        return;
    }
    // A plain float-to-int conversion is undefined for NaN and out-of-range values; scripts can
    // pass anything.
    Viewport->SetMouse(FMath::TruncToInt32Saturating(LocationX), FMath::TruncToInt32Saturating(LocationY));
}
