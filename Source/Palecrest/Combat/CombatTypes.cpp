#include "Palecrest/Combat/CombatTypes.h"

REGISTER_ENUM(HealthStatus);
REGISTER_ENUM(LightGroundAttackCombo);
REGISTER_ENUM(LightAirAttackCombo);
REGISTER_ENUM(HeavyGroundAttackCombo);
REGISTER_ENUM(DifficultySettings);
REGISTER_ENUM(TextType);
