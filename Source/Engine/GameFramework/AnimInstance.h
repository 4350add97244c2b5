// UAnimInstance: the state object behind a skeletal mesh's animation graph. The runtime updates it
// once per frame through NativeUpdateAnimation; game classes derive from it to hold their flags.
#pragma once
#include "Object/Reflection.h"

class USkeletalMeshComponent;

class UAnimInstance : public UObject
{
    DECLARE_CLASS(UAnimInstance, UObject)
    UAnimInstance() = default;

    virtual void NativeUpdateAnimation(float /*DeltaSeconds*/) {}
    USkeletalMeshComponent* GetOwningComponent() const;
};
