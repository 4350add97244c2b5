// The script step shared by every fighter: received damage becomes health loss, and damage and
// heals show as floating combat text over the character.
#pragma once
#include "Core/CoreTypes.h"
#include "Object/Value.h"
#include "Palecrest/Combat/CombatTypes.h"

class AActor;
class ACharacterBase;

namespace PalecrestContent
{
// The damage as a whole number of health: rounded to nearest, saturated to the int range, NaN
// counting as 0.
int32 DamageToHealth(double Damage);
// Lowers the character's health by the rounded damage and shows the text of that kind. Returns
// the health actually taken (0 when nothing changed).
int32 ApplyDamageStep(ACharacterBase& Victim, double Damage, TextType Kind);
// Spawns a floating text showing Amount over the actor.
void SpawnCombatText(AActor& Over, int32 Amount, TextType Kind);
// The damage argument of a ReceiveAnyDamage event (0 when absent).
double DamageArgument(const FEventArgs& Args);
} // namespace PalecrestContent
