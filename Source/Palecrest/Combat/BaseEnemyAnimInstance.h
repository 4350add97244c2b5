// The enemy's animation state: the shared flags plus the attack wind-up.
#pragma once
#include "Palecrest/Combat/CustomCharAnimInstance.h"

class UBaseEnemyAnimInstance : public UCustomCharAnimInstance
{
    DECLARE_CLASS(UBaseEnemyAnimInstance, UCustomCharAnimInstance)
    UBaseEnemyAnimInstance();

    // True from DoAttack until the hitbox opens or a hit interrupts the attack.
    bool bIsWindingUpAttack = false;
};
