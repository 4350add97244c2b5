/*
 * Registers ALightPickup and passes its pickup event straight to APickup.
 */
#include "Palecrest/World/LightPickup.h"

#include "Palecrest/Palecrest.h"

IMPLEMENT_CLASS(ALightPickup, PalecrestPackage) {}

void ALightPickup::OnPickedUp_Implementation()
{
    Super::OnPickedUp_Implementation();
}
