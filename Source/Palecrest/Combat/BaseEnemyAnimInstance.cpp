/*
 * Registers the wind-up flag so that scripts can read it but not write it, with no editor access.
 */
#include "Palecrest/Combat/BaseEnemyAnimInstance.h"

#include "Palecrest/Palecrest.h"

IMPLEMENT_CLASS(UBaseEnemyAnimInstance, PalecrestPackage)
{
    C.Property("bIsWindingUpAttack", &UBaseEnemyAnimInstance::bIsWindingUpAttack, EEditAccess::None,
               EScriptAccess::ReadOnly);
}

UBaseEnemyAnimInstance::UBaseEnemyAnimInstance() = default;
