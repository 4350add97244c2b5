/*
 * Builds an actor whose root is a blocking box, sized once at construction and again at
 * initialization.
 */
#include "Collision/BlockingBox.h"

IMPLEMENT_CLASS(ABlockingBox, EnginePackage)
{
    C.Property("BoxExtent", &ABlockingBox::BoxExtent, EEditAccess::Anywhere, EScriptAccess::ReadOnly);
}

ABlockingBox::ABlockingBox()
{
    Box = CreateDefaultSubobject<UBoxComponent>("Box");
    Box->SetCollisionObjectType(ECC_WorldStatic);
    Box->SetCollisionEnabled(ECollisionEnabled::QueryAndPhysics);
    Box->SetCollisionResponseToAllChannels(ECR_Block);
    Box->SetBoxExtent(BoxExtent);
    SetRootComponent(Box);
}

void ABlockingBox::PostInitializeComponents()
{
    Super::PostInitializeComponents();
    // Repeated because BoxExtent may have been edited since construction; this overwrites an
    // earlier SetExtent.
    Box->SetBoxExtent(BoxExtent);
}
