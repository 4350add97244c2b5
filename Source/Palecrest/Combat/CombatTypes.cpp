/*
 * Registers the combat enums and structs with the reflection system, using the names and fields
 * that their header declares for them.
 */
#include "Palecrest/Combat/CombatTypes.h"

REGISTER_ENUM(HealthStatus);
REGISTER_ENUM(LightGroundAttackCombo);
REGISTER_ENUM(LightAirAttackCombo);
REGISTER_ENUM(HeavyGroundAttackCombo);
REGISTER_ENUM(DifficultySettings);
REGISTER_ENUM(TextType);
REGISTER_STRUCT(FAttackStatsStruct);
REGISTER_STRUCT(FDashTimingStruct);
REGISTER_STRUCT(FHeavyAirSlamStatsStruct);
REGISTER_STRUCT(FSpecialAbilitiesStruct);
REGISTER_STRUCT(FCustomDamageEvent);
REGISTER_STRUCT(FPhysicsTextInfo);
