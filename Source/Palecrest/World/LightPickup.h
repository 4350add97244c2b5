// ALightPickup: a pickup kind of its own. Natively it is a plain pickup; its mesh and what
// collecting it grants come from the script layer.
#pragma once
#include "Palecrest/World/Pickup.h"

class ALightPickup : public APickup
{
    DECLARE_CLASS(ALightPickup, APickup)
    ALightPickup() = default;

protected:
    void OnPickedUp_Implementation() override;
};
