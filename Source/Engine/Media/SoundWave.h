// What a sound sounds like: mono samples at a sample rate, and, for sounds heard from where they
// play, how they fade with distance.
#pragma once
#include "Core/CoreTypes.h"

#include <vector>

struct FSoundWave
{
    int32 SampleRate = 48000;
    std::vector<float> Samples; // mono, -1 to 1

    double GetDuration() const
    {
        return SampleRate > 0 ? static_cast<double>(Samples.size()) / SampleRate : 0.0;
    }
};

// A sound with these settings is heard from its location: full volume within FalloffStart of the
// listener, fading linearly to silence over FalloffDistance beyond it, and panned toward its side.
// A sound without them is heard the same wherever it plays.
struct FSoundAttenuationSettings
{
    float FalloffStart = 400.f;
    float FalloffDistance = 3600.f;
};
