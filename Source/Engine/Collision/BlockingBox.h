// ABlockingBox: a piece of the level's static geometry (floor, wall, platform): a box on the
// WorldStatic channel that blocks everything.
#pragma once
#include "Collision/PrimitiveComponent.h"
#include "World/Actor.h"

class ABlockingBox : public AActor
{
    DECLARE_CLASS(ABlockingBox, AActor)
    ABlockingBox();

    UBoxComponent* GetBox() const { return Box; }
    void SetExtent(const FVector& Extent) { Box->SetBoxExtent(Extent); }

    // The box's half size, editable on placed instances. Tools read the default without making a box.
    static inline const FVector DefaultBoxExtent{100.f, 100.f, 10.f};
    FVector BoxExtent = DefaultBoxExtent;
    void PostInitializeComponents() override;

private:
    UBoxComponent* Box = nullptr;
};
