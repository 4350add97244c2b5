/*
 * Mixes playing sounds into interleaved stereo. Play turns a source into a voice with a cursor and
 * a step through its wave. Mix works out each voice's gains once per block, adds its samples,
 * moves its cursor and drops finished voices; MixInt16 sends that result through a limiter.
 * Listener, cursors and limiter gain carry over between blocks, so a new listener position is
 * heard from the next block.
 */
#include "Media/AudioMixer.h"

#include "GameFramework/GameplayStatics.h"
#include "World/World.h"

#include <algorithm>
#include <cmath>

namespace
{
// Gains and pitches come from content and scripts; anything not finite is heard as silence or as
// the sound's own pitch rather than poisoning the whole mix.
float FiniteOr(float Value, float Fallback)
{
    return std::isfinite(Value) ? Value : Fallback;
}

float DistanceGain(const FSoundAttenuationSettings& A, float Distance)
{
    const float Start = std::max(0.f, FiniteOr(A.FalloffStart, 0.f));
    if (Distance <= Start)
    {
        return 1.f;
    }
    // With no falloff distance the sound stops dead at the start radius, which also avoids
    // dividing by zero below.
    const float Falloff = FiniteOr(A.FalloffDistance, 0.f);
    if (Falloff <= 0.f)
    {
        return 0.f;
    }
    // With a start of 400 and a falloff of 3600, a distance of 2200 gives 1 - 1800 / 3600 = 0.5.
    return std::max(0.f, 1.f - (Distance - Start) / Falloff);
}
} // namespace

// A rate of zero or less becomes 48000, since Play and MixInt16 divide by it.
FAudioMixer::FAudioMixer(int32 InSampleRate) : SampleRate(InSampleRate > 0 ? InSampleRate : 48000) {}

void FAudioMixer::SetListener(const FVector& Location, const FRotator& Rotation)
{
    ListenerLocation = Location;
    ListenerRotation = Rotation;
}

void FAudioMixer::Play(FSoundSource Source)
{
    // Mix relies on this check: it dereferences the wave and takes size() - 1, which would wrap
    // around for an empty one.
    if (!Source.Wave || Source.Wave->Samples.empty() || Source.Wave->SampleRate <= 0)
    {
        return;
    }
    // A pitch multiplier is a playback rate; keep it where resampling stays meaningful.
    const double Pitch = FMath::Clamp(FiniteOr(Source.PitchMultiplier, 1.f), 0.1f, 4.f);
    FVoice Voice;
    // A 24000 Hz wave at pitch 1 on a 48000 Hz mixer steps 0.5 samples per output frame. This must
    // be read before Source is moved from.
    Voice.Step = Pitch * Source.Wave->SampleRate / SampleRate;
    Voice.Source = std::move(Source);
    Voices.push_back(std::move(Voice));
}

void FAudioMixer::PlayEffects(const std::vector<FEffectRecord>& Records)
{
    for (const FEffectRecord& R : Records)
    {
        if (R.Kind != FEffectRecord::EKind::Sound)
        {
            continue;
        }
        const auto* Sound = dynamic_cast<const USoundBase*>(FAssets::Find(R.Asset));
        if (!Sound || !Sound->Wave)
        {
            continue;
        }
        FSoundSource Source;
        Source.Wave = Sound->Wave;
        Source.SoundClass = Sound->SoundClassObject;
        Source.VolumeMultiplier = R.VolumeMultiplier;
        Source.PitchMultiplier = R.Pitch;
        Source.Location = R.Location;
        Source.Attenuation = Sound->Attenuation;
        Source.Name = R.Asset;
        Play(std::move(Source));
    }
}

void FAudioMixer::VoiceGains(const FSoundSource& Source, float& Left, float& Right) const
{
    const USoundClass* Class = Source.SoundClass.Get();
    // A source whose class is unset or gone keeps its own volume, as the class factor is then 1.
    float Gain =
        FiniteOr(Source.VolumeMultiplier, 0.f) * (Class ? FiniteOr(Class->GetEffectiveVolume(), 0.f) : 1.f);
    Left = Right = Gain;
    if (!Source.Attenuation)
    {
        return;
    }
    const FVector ToSource = Source.Location - ListenerLocation;
    Gain *= DistanceGain(*Source.Attenuation, ToSource.Size());
    // Side: -1 fully left, 1 fully right; a sound ahead, behind or on the listener is centred.
    const float Side =
        FMath::Clamp(FVector::Dot(ToSource.GetSafeNormal(), ListenerRotation.GetRightVector()), -1.f, 1.f);
    // Panning only turns down the far side: Side 0.5 gives left half the gain and right all of it,
    // and a centred sound keeps both in full.
    Left = Gain * std::min(1.f, 1.f - Side);
    Right = Gain * std::min(1.f, 1.f + Side);
}

void FAudioMixer::Mix(float* Out, size_t Frames)
{
    std::fill(Out, Out + Frames * NumChannels, 0.f);
    for (FVoice& V : Voices)
    {
        float Left = 0.f;
        float Right = 0.f;
        VoiceGains(V.Source, Left, Right);
        const std::vector<float>& S = V.Source.Wave->Samples;
        const double Last = static_cast<double>(S.size() - 1);
        for (size_t F = 0; F < Frames && V.Cursor <= Last; ++F)
        {
            const size_t I = static_cast<size_t>(V.Cursor);
            const float Frac = static_cast<float>(V.Cursor - static_cast<double>(I));
            // Only a cursor exactly on the last sample has no next one; Frac is then 0, so the 0
            // just avoids reading past the end.
            const float Next = I + 1 < S.size() ? S[I + 1] : 0.f;
            const float Sample = S[I] + (Next - S[I]) * Frac;
            Out[F * NumChannels] += Sample * Left;
            Out[F * NumChannels + 1] += Sample * Right;
            V.Cursor += V.Step;
        }
    }
    // remove_if keeps the remaining voices in order, which GetActiveSoundNames needs to list them
    // as started.
    Voices.erase(std::remove_if(Voices.begin(), Voices.end(),
                                [](const FVoice& V) {
                                    return V.Cursor > static_cast<double>(V.Source.Wave->Samples.size() - 1);
                                }),
                 Voices.end());
}

void FAudioMixer::MixInt16(int16* Out, size_t Frames)
{
    Scratch.resize(Frames * NumChannels);
    Mix(Scratch.data(), Frames);
    // A peak limiter: the gain drops at once to hold a louder frame at the ceiling and recovers
    // over about 50 ms, so a pile of sounds is turned down instead of clipped.
    const float Release = 1.f - std::exp(-1.f / (0.05f * static_cast<float>(SampleRate)));
    for (size_t F = 0; F < Frames; ++F)
    {
        float* Frame = &Scratch[F * NumChannels];
        float Peak = 0.f;
        for (int32 C = 0; C < NumChannels; ++C)
        {
            // A non-finite sample must go before the peak is taken, or it could spoil LimiterGain,
            // which lasts into later blocks.
            Frame[C] = FiniteOr(Frame[C], 0.f);
            Peak = std::max(Peak, std::abs(Frame[C]));
        }
        // Recovery comes before the ceiling test, so the raised gain is the one checked. A peak of
        // 1.78 at gain 1 then sets the gain to 0.89 / 1.78 = 0.5, for both channels alike to keep
        // their balance.
        LimiterGain += (1.f - LimiterGain) * Release;
        if (Peak * LimiterGain > LimiterCeiling)
        {
            LimiterGain = LimiterCeiling / Peak;
        }
        for (int32 C = 0; C < NumChannels; ++C)
        {
            const float Limited = FMath::Clamp(Frame[C] * LimiterGain, -LimiterCeiling, LimiterCeiling);
            Out[F * NumChannels + C] = static_cast<int16>(std::lround(Limited * 32767.f));
        }
    }
}

std::vector<std::string> FAudioMixer::GetActiveSoundNames() const
{
    std::vector<std::string> Names;
    for (const FVoice& V : Voices)
    {
        Names.push_back(V.Source.Name);
    }
    return Names;
}
