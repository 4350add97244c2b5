/*
 * Exposes one script call that writes a volume straight into a sound class's shared properties, so
 * it changes the class and not one playing sound.
 */
#include "Palecrest/Framework/GameOptionsFunctionLibrary.h"

#include "Palecrest/Palecrest.h"

IMPLEMENT_CLASS(UGameOptionsFunctionLibrary, PalecrestPackage)
{
    C.StaticFunction("ModifySoundClassVolume", &UGameOptionsFunctionLibrary::ModifySoundClassVolume,
                     FUNC_ScriptCallable, {"SoundClass", "Volume"});
}

void UGameOptionsFunctionLibrary::ModifySoundClassVolume(USoundClass* SoundClass, float Volume)
{
    if (SoundClass)
    {
        SoundClass->Properties.Volume = Volume;
    }
}
