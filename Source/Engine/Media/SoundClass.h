// USoundClass: a named group of sounds sharing a loudness. Every sound played whose class is
// this one is played at its own volume times the class's effective volume: its Properties.Volume
// times that of each parent above it, so a master class turns down every class below it.
#pragma once
#include "Object/Reflection.h"

struct FSoundClassProperties
{
    float Volume = 1.f; // multiplier; stored as given (0 silences, above 1 is louder)
    float Pitch = 1.f;
};

class USoundClass : public UObject
{
    DECLARE_CLASS(USoundClass, UObject)

    FSoundClassProperties Properties;
    // The class this one belongs under; none for a top class.
    TWeakObjectPtr<USoundClass> ParentClass;

    // Properties.Volume times the parents' volumes. A chain that loops back on itself counts each
    // class once.
    float GetEffectiveVolume() const;
};
