// The character's body: a mesh that carries the animation instance made from AnimClass when it
// registers. Particles can be attached to it (see GameplayStatics).
#pragma once
#include "Collision/PrimitiveComponent.h"

class UAnimInstance;

class USkeletalMeshComponent : public UPrimitiveComponent
{
    DECLARE_CLASS(USkeletalMeshComponent, UPrimitiveComponent)
    USkeletalMeshComponent();

    // The animation class; an instance of it is made at registration (and remade when it changes).
    void SetAnimInstanceClass(UClass* NewClass);
    UClass* GetAnimInstanceClass() const { return AnimClass; }
    UAnimInstance* GetAnimInstance() const { return AnimScriptInstance; }

    void OnRegister() override;
    void TickComponent(float DeltaTime) override;
    // The mesh has no collision shape of its own.
    bool CanEverHaveShape() const override { return false; }

    FName SkeletalMesh;

private:
    void InitAnim();
    UClass* AnimClass = nullptr;
    UAnimInstance* AnimScriptInstance = nullptr;
};
