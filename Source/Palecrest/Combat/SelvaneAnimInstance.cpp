/*
 * Publishes the animation state of USelvaneAnimInstance to the reflection system, pairing each
 * field with a name and a script access level. Scripts may write most movement flags and the idle
 * duration, but only read the attack, special and recovery flags. The names are also looked up by
 * the table in Descriptions.cpp, so a name changed here must change there too.
 */
#include "Palecrest/Combat/SelvaneAnimInstance.h"

#include "Palecrest/Palecrest.h"

IMPLEMENT_CLASS(USelvaneAnimInstance, PalecrestPackage)
{
    using A = USelvaneAnimInstance;
    // Passed to every registration below, so even idleRecoverDuration gets no edit access and
    // starts from the header's 1 second.
    constexpr EEditAccess E = EEditAccess::None;
    constexpr EScriptAccess RW = EScriptAccess::ReadWrite;
    constexpr EScriptAccess RO = EScriptAccess::ReadOnly;
    C.Property("bIsDoubleJumping", &A::bIsDoubleJumping, E, RW);
    C.Property("bLanded", &A::bLanded, E, RO);
    C.Property("bIsInConduit", &A::bIsInConduit, E, RW);
    C.Property("bIsJumpStarting", &A::bIsJumpStarting, E, RW);
    // Scripts can only read the dash itself, while its start and end phases below are writable.
    C.Property("bIsDashing", &A::bIsDashing, E, RO);
    C.Property("bIsDashStarting", &A::bIsDashStarting, E, RW);
    C.Property("bIsDashEnding", &A::bIsDashEnding, E, RW);
    C.Property("bIsFalling", &A::bIsFalling, E, RW);
    C.Property("idleRecoverDuration", &A::idleRecoverDuration, E, RW);
    C.Property("bIsGroundAttacking", &A::bIsGroundAttacking, E, RO);
    C.Property("bIsAirAttacking", &A::bIsAirAttacking, E, RO);
    C.Property("bLightGroundAttacking", &A::bLightGroundAttacking, E, RO);
    C.Property("bHeavyGroundAttacking", &A::bHeavyGroundAttacking, E, RO);
    C.Property("bLightAirAttacking", &A::bLightAirAttacking, E, RO);
    C.Property("bHeavyAirSlamming", &A::bHeavyAirSlamming, E, RO);
    C.Property("bIsDoingSpecial", &A::bIsDoingSpecial, E, RO);
    C.Property("bIsDoingSpecialWindup", &A::bIsDoingSpecialWindup, E, RO);
    C.Property("bIsDoingSpecialOffensive", &A::bIsDoingSpecialOffensive, E, RO);
    C.Property("bIsDoingSpecialHeal", &A::bIsDoingSpecialHeal, E, RO);
    C.Property("CurrLightGroundAttack", &A::CurrLightGroundAttack, E, RO);
    C.Property("CurrLightAirAttack", &A::CurrLightAirAttack, E, RO);
    C.Property("CurrHeavyGroundAttack", &A::CurrHeavyGroundAttack, E, RO);
    C.Property("bRecoveredFromGroundAttack", &A::bRecoveredFromGroundAttack, E, RO);
    C.Property("bRecoveredFromLightAirAttack", &A::bRecoveredFromLightAirAttack, E, RO);
    C.Property("bRecoveredFromAirSlamAttack", &A::bRecoveredFromAirSlamAttack, E, RO);
    C.Property("bRecoveredFromSpecialAbility", &A::bRecoveredFromSpecialAbility, E, RO);
}

// The header's initialisers set the starting state: the four recovery flags begin true, the other
// flags false and the attack steps 0.
USelvaneAnimInstance::USelvaneAnimInstance() = default;
