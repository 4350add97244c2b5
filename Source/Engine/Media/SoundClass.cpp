/*
 * Multiplies a class's volume by those of its parents: 0.4 under a parent of 0.5 gives 0.2.
 */
#include "Media/SoundClass.h"

#include <vector>

IMPLEMENT_CLASS(USoundClass, EnginePackage) {}

float USoundClass::GetEffectiveVolume() const
{
    std::vector<const USoundClass*> Seen;
    float Volume = 1.f;
    for (const USoundClass* C = this; C; C = C->ParentClass.Get())
    {
        // A class met twice means the parents loop; without this the walk would not end.
        for (const USoundClass* S : Seen)
        {
            if (S == C)
            {
                return Volume;
            }
        }
        Seen.push_back(C);
        Volume *= C->Properties.Volume;
    }
    return Volume;
}
