/*
 * Exposes the shared animation flags to scripts and passes the per-frame update on to the engine
 * class; it computes no state itself, so the flags keep whatever was last written.
 */
#include "Palecrest/Combat/CustomCharAnimInstance.h"

#include "Palecrest/Palecrest.h"

IMPLEMENT_CLASS(UCustomCharAnimInstance, PalecrestPackage)
{
    using A = UCustomCharAnimInstance;
    // Scripts may read and write these but the editor cannot, so starting values come from the
    // member initialisers.
    C.Property("bIsIdling", &A::bIsIdling, EEditAccess::None, EScriptAccess::ReadWrite);
    C.Property("bIsJumping", &A::bIsJumping, EEditAccess::None, EScriptAccess::ReadWrite);
    C.Property("bIsAttacking", &A::bIsAttacking, EEditAccess::None, EScriptAccess::ReadWrite);
    C.Property("bIsHitStunned", &A::bIsHitStunned, EEditAccess::None, EScriptAccess::ReadWrite);
    C.Property("bIsAirStunned", &A::bIsAirStunned, EEditAccess::None, EScriptAccess::ReadWrite);
    C.Property("GlobalAnimScaleRate", &A::GlobalAnimScaleRate, EEditAccess::None, EScriptAccess::ReadWrite);
}

UCustomCharAnimInstance::UCustomCharAnimInstance() = default;

void UCustomCharAnimInstance::NativeUpdateAnimation(float DeltaSeconds)
{
    Super::NativeUpdateAnimation(DeltaSeconds);
}
