/*
 * Registers the pickup class, builds its sphere and mesh, and runs the collected event, whose
 * native part marks the item as no longer collectable.
 */
#include "Palecrest/World/Pickup.h"

#include "Palecrest/Palecrest.h"

IMPLEMENT_CLASS(APickup, PalecrestPackage)
{
    C.Property("bIsActive", &APickup::bIsActive, EEditAccess::Anywhere, EScriptAccess::ReadWrite);
    C.Property("BaseCollisionComponent", &APickup::BaseCollisionComponent, EEditAccess::Visible,
               EScriptAccess::ReadOnly);
    C.Property("PickupMesh", &APickup::PickupMesh, EEditAccess::Visible, EScriptAccess::ReadOnly);
    C.Event("OnPickedUp");
}

APickup::APickup()
{
    bIsActive = true;
    BaseCollisionComponent = CreateDefaultSubobject<USphereComponent>("BaseSphereComponent");
    SetRootComponent(BaseCollisionComponent);
    PickupMesh = CreateDefaultSubobject<UStaticMeshComponent>("PickupMesh");
    PickupMesh->SetSimulatePhysics(true);
    PickupMesh->AttachTo(BaseCollisionComponent);
}

void APickup::OnPickedUp()
{
    RaiseEvent("OnPickedUp", [this] { OnPickedUp_Implementation(); });
}

// Only the flag changes here; the actor and its components stay in the world. An override must
// call this version for the flag to clear.
void APickup::OnPickedUp_Implementation()
{
    bIsActive = false;
}
