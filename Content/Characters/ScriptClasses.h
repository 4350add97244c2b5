// The game's script classes, for code that spawns them or names them in defaults.
#pragma once

class UClass;
class UBehaviorTree;

namespace PalecrestContent
{
UClass* PlayerCharacterClass();   // BP_Selvane
UClass* DoctorClass();            // BP_Doctor
UClass* DoctorControllerClass();  // BP_DoctorController
UClass* GameModeClass();          // BP_PalecrestGameMode: a person plays
UClass* AutoGameModeClass();      // BP_PalecrestGameMode_Auto: the random driver plays
UClass* HealthPickupClass();      // BP_Pickup: restores health
UClass* EnergyPickupClass();      // BP_LightPickup: restores energy
} // namespace PalecrestContent
