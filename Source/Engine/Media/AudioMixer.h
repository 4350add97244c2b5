// The sound playback service: sounds started at a place (or everywhere), mixed with their sound
// class's volume, the distance to the listener and the listener's facing into stereo PCM. The
// class volume is read each time a block is mixed, so a change is heard from the next block on.
// Mixing advances only by the samples asked for; nothing here reads a clock or owns a thread.
#pragma once
#include "Core/Math.h"
#include "Media/SoundClass.h"
#include "Media/SoundWave.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct FEffectRecord;

struct FSoundSource
{
    std::shared_ptr<const FSoundWave> Wave;
    TWeakObjectPtr<USoundClass> SoundClass; // none: played at its own volume
    float VolumeMultiplier = 1.f;
    float PitchMultiplier = 1.f;
    FVector Location;
    std::optional<FSoundAttenuationSettings> Attenuation; // none: heard the same everywhere
    std::string Name;                                     // for readers of what plays
};

class FAudioMixer
{
public:
    static constexpr int32 NumChannels = 2; // interleaved left, right

    explicit FAudioMixer(int32 SampleRate = 48000);
    int32 GetSampleRate() const { return SampleRate; }

    void SetListener(const FVector& Location, const FRotator& Rotation);
    FVector GetListenerLocation() const { return ListenerLocation; }

    // Starts a sound at the next sample mixed. A sound with no samples starts nothing.
    void Play(FSoundSource Source);
    // Starts the sounds among these effect records (the world's effects log): each record names a
    // sound asset, whose wave, class and attenuation decide what is heard. Records of particles,
    // and of assets that are not sounds or have no wave, start nothing.
    void PlayEffects(const std::vector<FEffectRecord>& Records);

    // Mixes the next Frames sample frames into Out (Frames * NumChannels values, overwritten).
    // Sounds that end are dropped.
    void Mix(float* Out, size_t Frames);
    // The same through the output limiter, as 16-bit samples: however many sounds pile up, no
    // sample passes the limiter's ceiling, so none is clipped.
    void MixInt16(int16* Out, size_t Frames);

    // The limiter's ceiling (about -1 dBFS) and its gain now (1: not limiting).
    static constexpr float LimiterCeiling = 0.89f;
    float GetLimiterGain() const { return LimiterGain; }

    size_t GetNumActiveSounds() const { return Voices.size(); }
    // Names of the sounds playing now, in the order they started.
    std::vector<std::string> GetActiveSoundNames() const;
    void StopAll() { Voices.clear(); }

private:
    struct FVoice
    {
        FSoundSource Source;
        double Cursor = 0.0; // position in the wave, in its samples
        double Step = 1.0;   // wave samples per output sample
    };
    // Left and right gains of a voice now: volume, class volume, distance and side.
    void VoiceGains(const FSoundSource& Source, float& Left, float& Right) const;

    int32 SampleRate;
    FVector ListenerLocation;
    FRotator ListenerRotation;
    std::vector<FVoice> Voices;
    std::vector<float> Scratch;
    float LimiterGain = 1.f;
};
