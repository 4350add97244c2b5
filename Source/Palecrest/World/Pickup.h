// APickup: the base of collectable items placed in levels. A collision sphere stays where the
// item was placed while its mesh is a free physics body; the active flag says whether it can
// still be collected. Collecting and what it grants belong to the script layer.
#pragma once
#include "Collision/PrimitiveComponent.h"
#include "World/Actor.h"

class APickup : public AActor
{
    DECLARE_CLASS(APickup, AActor)
    APickup();

    // The pickup can still be collected.
    bool bIsActive = true;
    // Root component and pickup volume.
    USphereComponent* BaseCollisionComponent = nullptr;
    // The item's visible body, attached to the sphere and simulating physics.
    UStaticMeshComponent* PickupMesh = nullptr;

    // Raised by the script layer when the item is collected; nothing native raises it.
    void OnPickedUp();

protected:
    virtual void OnPickedUp_Implementation();
};
