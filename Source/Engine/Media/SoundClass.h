// USoundClass: a named group of sounds sharing a loudness. Every sound played whose class is
// this one is played at its own volume times Properties.Volume.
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
};
