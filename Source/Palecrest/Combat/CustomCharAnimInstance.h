// The animation state every fighting character shares. Characters write these flags at the
// moments their rules say; the animation graphs read them (and may write the read/write ones).
#pragma once
#include "GameFramework/AnimInstance.h"
#include "Palecrest/Combat/CombatTypes.h"

class UCustomCharAnimInstance : public UAnimInstance
{
    DECLARE_CLASS(UCustomCharAnimInstance, UAnimInstance)
    UCustomCharAnimInstance();

    void NativeUpdateAnimation(float DeltaSeconds) override;

    bool bIsIdling = true;
    bool bIsJumping = false;
    bool bIsAttacking = false;
    bool bIsHitStunned = false;
    bool bIsAirStunned = false;
    // Play rate for the graphs; only the aggression service writes it natively.
    float GlobalAnimScaleRate = 0.f;
};
