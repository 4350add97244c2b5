// The player character's animation state: movement, dash, attack-chain and special-ability flags
// on top of the shared ones. The Curr... bytes mirror the current step of each attack chain.
#pragma once
#include "Palecrest/Combat/CustomCharAnimInstance.h"

class USelvaneAnimInstance : public UCustomCharAnimInstance
{
    DECLARE_CLASS(USelvaneAnimInstance, UCustomCharAnimInstance)
    USelvaneAnimInstance();

    bool bIsDoubleJumping = false;
    bool bLanded = false;
    bool bIsInConduit = false;
    bool bIsJumpStarting = false;
    bool bIsDashing = false;
    bool bIsDashStarting = false;
    bool bIsDashEnding = false;
    bool bIsFalling = false;
    // Seconds after a dash or a landing before the character idles again.
    float idleRecoverDuration = 1.f;
    bool bIsGroundAttacking = false;
    bool bIsAirAttacking = false;
    bool bLightGroundAttacking = false;
    bool bHeavyGroundAttacking = false;
    bool bLightAirAttacking = false;
    bool bHeavyAirSlamming = false;
    bool bIsDoingSpecial = false;
    bool bIsDoingSpecialWindup = false;
    bool bIsDoingSpecialOffensive = false;
    bool bIsDoingSpecialHeal = false;
    uint8 CurrLightGroundAttack = 0;
    uint8 CurrLightAirAttack = 0;
    uint8 CurrHeavyGroundAttack = 0;
    bool bRecoveredFromGroundAttack = true;
    bool bRecoveredFromLightAirAttack = true;
    bool bRecoveredFromAirSlamAttack = true;
    bool bRecoveredFromSpecialAbility = true;
};
