// UGameOptionsFunctionLibrary: the script calls behind the game's options menu.
#pragma once
#include "GameFramework/BlueprintFunctionLibrary.h"
#include "Media/SoundClass.h"

class UGameOptionsFunctionLibrary : public UBlueprintFunctionLibrary
{
    DECLARE_CLASS(UGameOptionsFunctionLibrary, UBlueprintFunctionLibrary)

    // Sets the loudness of every sound of the class, as given (no clamping). The value lives on
    // the loaded sound class and is not saved. Without a class nothing happens.
    static void ModifySoundClassVolume(USoundClass* SoundClass, float Volume);
};
