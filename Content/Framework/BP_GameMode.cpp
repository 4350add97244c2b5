// The game's game modes: the player's character and, for a person, the plain player controller;
// for a self-playing run, the random input driver.
#include "Characters/ScriptClasses.h"
#include "Object/ScriptClass.h"
#include "Palecrest/Control/SelvaneController.h"
#include "Palecrest/Control/SelvaneControllerAutoRandom.h"
#include "Palecrest/Framework/PalecrestGameMode.h"

namespace PalecrestContent
{
namespace
{
UClass* MakeGameMode(const char* Name, UClass* (*ControllerClass)())
{
    return FScriptClassBuilder(Name, APalecrestGameMode::StaticClass())
        .Construct([ControllerClass](UObject* Obj) {
            if (auto* GM = Cast<APalecrestGameMode>(Obj))
            {
                GM->DefaultPawnClass = PlayerCharacterClass();
                GM->PlayerControllerClass = ControllerClass();
            }
        })
        .Register();
}
} // namespace

UClass* GameModeClass()
{
    static UClass* Class = MakeGameMode("BP_PalecrestGameMode", &ASelvaneController::StaticClass);
    return Class;
}

UClass* AutoGameModeClass()
{
    static UClass* Class = MakeGameMode("BP_PalecrestGameMode_Auto", &ASelvaneControllerAutoRandom::StaticClass);
    return Class;
}

namespace
{
const bool bGameModesRegistered = (GameModeClass(), AutoGameModeClass(), true);
}
} // namespace PalecrestContent
