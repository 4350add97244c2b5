#include "Audio/GameSounds.h"

#include "GameFramework/GameplayStatics.h"

#include <cmath>
#include <functional>
#include <numbers>

namespace PalecrestContent
{
namespace
{
constexpr int32 Rate = 48000;
constexpr float Tau = 2.f * std::numbers::pi_v<float>;
// Every recipe peaks well below full scale, so several sounds at once and a volume of 2 stay
// clear of clipping.
constexpr float Peak = 0.3f;
// The menus' clicks sit well under the fight (8 dB below its loudest), so moving through the
// options never startles.
constexpr float InterfaceGain = 0.4f;
// The bed under a fight sits far under its blows (about -38 dBFS): a fight between blows is heard
// as a place, not as silence.
constexpr float AmbienceGain = 0.12f;

const char* const Master = "/Game/Audio/SC_Master";
const char* const Effects = "/Game/Audio/SC_Effects";
const char* const Movement = "/Game/Audio/SC_Movement";
const char* const World = "/Game/Audio/SC_World";
const char* const Interface = "/Game/Audio/SC_Interface";

// Noise with a fixed seed of its own: the game's random stream (rand) stays untouched.
struct FNoise
{
    uint32 State;
    float Next()
    {
        State = State * 1664525u + 1013904223u;
        return static_cast<float>(State >> 8) / 8388608.f - 1.f;
    }
};

using FSampleFn = std::function<float(float Time, FNoise& Noise)>;

std::vector<float> Render(float Seconds, uint32 Seed, const FSampleFn& Fn)
{
    const size_t N = static_cast<size_t>(Seconds * Rate);
    std::vector<float> Out(N);
    FNoise Noise{Seed};
    float Max = 0.f;
    for (size_t I = 0; I < N; ++I)
    {
        Out[I] = Fn(static_cast<float>(I) / Rate, Noise);
        Max = std::max(Max, std::abs(Out[I]));
    }
    // A short fade at each end keeps the start and end free of clicks.
    const size_t Fade = std::min<size_t>(N / 2, Rate / 500);
    for (size_t I = 0; I < Fade; ++I)
    {
        const float G = static_cast<float>(I) / static_cast<float>(Fade);
        Out[I] *= G;
        Out[N - 1 - I] *= G;
    }
    for (float& S : Out)
    {
        S = Max > 0.f ? S * Peak / Max : 0.f;
    }
    return Out;
}

// A thump: a falling sine body under a burst of noise. Higher steps of a combo sound brighter.
std::vector<float> Impact(float Seconds, float Pitch, float NoiseMix, uint32 Seed)
{
    return Render(Seconds, Seed,
                  [=](float T, FNoise& N)
                  {
                      const float Env = std::exp(-T * 4.f / Seconds * 2.f);
                      const float Freq = Pitch * (1.f + 1.5f * std::exp(-T * 40.f));
                      return Env * (std::sin(Tau * Freq * T) + NoiseMix * N.Next() * std::exp(-T * 60.f));
                  });
}

// A sweep: filtered noise whose brightness rises or falls.
std::vector<float> Whoosh(float Seconds, bool bRising, uint32 Seed)
{
    float Low = 0.f;
    return Render(Seconds, Seed,
                  [=](float T, FNoise& N) mutable
                  {
                      const float U = T / Seconds;
                      const float Cut = 0.02f + 0.25f * (bRising ? U : 1.f - U);
                      Low += Cut * (N.Next() - Low);
                      return std::sin(std::numbers::pi_v<float> * U) * Low;
                  });
}

std::vector<float> Chirp(float Seconds, float From, float To)
{
    return Render(Seconds, 0,
                  [=](float T, FNoise&)
                  {
                      const float U = T / Seconds;
                      const float Phase = Tau * (From * T + (To - From) * T * U / 2.f);
                      return (1.f - U) * std::sin(Phase);
                  });
}

// Notes in turn (Step seconds apart), each ringing out.
std::vector<float> Notes(std::vector<float> Freqs, float Step, float Seconds)
{
    return Render(Seconds, 0,
                  [=](float T, FNoise&)
                  {
                      float Sum = 0.f;
                      for (size_t I = 0; I < Freqs.size(); ++I)
                      {
                          const float Start = Step * static_cast<float>(I);
                          if (T >= Start)
                          {
                              const float L = T - Start;
                              Sum += std::exp(-L * 6.f) * std::sin(Tau * Freqs[I] * L);
                          }
                      }
                      return Sum;
                  });
}

// A blow landing on the player: a low crunch with a sting on top, unlike any of the player's own
// impacts, so being struck is heard as such.
std::vector<float> Struck(float Seconds, uint32 Seed)
{
    return Render(Seconds, Seed,
                  [=](float T, FNoise& N)
                  {
                      const float Env = std::exp(-T * 9.f / Seconds);
                      const float Body = std::sin(Tau * 75.f * T) * std::exp(-T * 18.f);
                      const float Sting = std::sin(Tau * 1250.f * T + 3.f * std::sin(Tau * 90.f * T));
                      return Env * (Body + 0.45f * Sting * std::exp(-T * 25.f) +
                                    0.5f * N.Next() * std::exp(-T * 45.f));
                  });
}

// Wind in a large hall: low noise swelling and easing twice a loop over a faint hum. Everything
// in it is periodic in the loop's length, so one loop follows another without a seam.
std::vector<float> Ambience(float Seconds, uint32 Seed)
{
    float Low = 0.f, Lower = 0.f;
    return Render(Seconds, Seed,
                  [=](float T, FNoise& N) mutable
                  {
                      const float Swell = 0.75f + 0.25f * std::sin(2.f * Tau * T / Seconds);
                      Low += 0.03f * (N.Next() - Low);
                      Lower += 0.1f * (Low - Lower);
                      const float Hum = 0.15f * std::sin(Tau * 55.f * T) + 0.05f * std::sin(Tau * 110.f * T);
                      return Swell * 4.f * Lower + Hum;
                  });
}

struct FRecipe
{
    FSoundInfo Info;
    std::function<std::vector<float>()> Make;
    float Gain = 1.f; // after the recipe's own peak
};

const std::vector<FRecipe>& Recipes()
{
    static const std::vector<FRecipe> R = {
        {{"/Game/Audio/S_LightImpact1", Effects, false, false},
         [] { return Impact(0.12f, 220.f, 0.6f, 11); }},
        {{"/Game/Audio/S_LightImpact2", Effects, false, false},
         [] { return Impact(0.12f, 260.f, 0.6f, 12); }},
        {{"/Game/Audio/S_LightImpact3", Effects, false, false},
         [] { return Impact(0.16f, 320.f, 0.7f, 13); }},
        {{"/Game/Audio/S_HeavyImpact1", Effects, false, false},
         [] { return Impact(0.22f, 110.f, 0.9f, 21); }},
        {{"/Game/Audio/S_HeavyImpact2", Effects, false, false},
         [] { return Impact(0.22f, 130.f, 0.9f, 22); }},
        {{"/Game/Audio/S_HeavyImpact3", Effects, false, false}, [] { return Impact(0.3f, 90.f, 1.f, 23); }},
        {{"/Game/Audio/S_AirSlam", Effects, false, false}, [] { return Impact(0.5f, 60.f, 1.2f, 31); }},
        // The doctor's swing, heard from where it strikes; the player's being struck, heard close.
        {{"/Game/Audio/S_DoctorBlow", Effects, true, false}, [] { return Whoosh(0.16f, true, 51); }},
        {{"/Game/Audio/S_PlayerStruck", Effects, false, false}, [] { return Struck(0.28f, 52); }},
        {{"/Game/Audio/S_Dash", Movement, false, false}, [] { return Whoosh(0.3f, false, 41); }},
        {{"/Game/Audio/S_DoubleJump", Movement, false, false}, [] { return Chirp(0.18f, 300.f, 900.f); }},
        {{"/Game/Audio/S_DoctorArrival", World, true, false},
         [] {
             return Notes({196.f, 247.f, 294.f}, 0.06f, 0.6f);
         }},
        {{"/Game/Audio/S_PickupHealth", World, true, false},
         [] {
             return Notes({523.f, 659.f, 784.f}, 0.05f, 0.4f);
         }},
        {{"/Game/Audio/S_PickupLight", World, true, false},
         [] {
             return Notes({880.f, 1175.f, 1760.f}, 0.05f, 0.35f);
         }},
        {{FightAmbience, World, false, false}, [] { return Ambience(4.f, 61); }, AmbienceGain},
        {{"/Game/Audio/S_MenuMove", Interface, false, true},
         [] { return Notes({880.f}, 0.f, 0.06f); },
         InterfaceGain},
        {{"/Game/Audio/S_MenuConfirm", Interface, false, true},
         [] {
             return Notes({660.f, 990.f}, 0.04f, 0.2f);
         },
         InterfaceGain},
    };
    return R;
}

const FRecipe* RecipeAt(const std::string& Path)
{
    for (const FRecipe& R : Recipes())
    {
        if (Path == R.Info.Path)
        {
            return &R;
        }
    }
    return nullptr;
}

USoundBase* MakeSound(const FSoundInfo& Info)
{
    // All are cues: a cue serves wherever a plain sound is asked for, and impacts and special
    // effects ask for cues.
    USoundBase* Sound = FAssets::Get<USoundCue>(Info.Path);
    if (Sound && !Sound->SoundClassObject.Get())
    {
        Sound->SoundClassObject = SoundClassAt(Info.ClassPath);
        if (Info.bSpatial)
        {
            Sound->Attenuation = FSoundAttenuationSettings{};
        }
    }
    return Sound;
}

// Made at start so that every reference to a content sound (defaults, level files) finds it
// tagged; the samples come later.
const bool bSoundsRegistered = []
{
    for (const FRecipe& R : Recipes())
    {
        MakeSound(R.Info);
    }
    return true;
}();
} // namespace

const std::vector<FSoundClassInfo>& SoundClasses()
{
    static const std::vector<FSoundClassInfo> Classes = {{Master, "Master"},
                                                         {Effects, "Effects"},
                                                         {Movement, "Movement"},
                                                         {World, "World"},
                                                         {Interface, "Interface"}};
    return Classes;
}

USoundClass* SoundClassAt(const std::string& Path)
{
    USoundClass* Class = FAssets::Get<USoundClass>(Path);
    if (Class && Path != Master && !Class->ParentClass.Get())
    {
        Class->ParentClass = FAssets::Get<USoundClass>(Master);
    }
    return Class;
}

const std::vector<FSoundInfo>& GameSounds()
{
    static const std::vector<FSoundInfo> Infos = []
    {
        std::vector<FSoundInfo> Out;
        for (const FRecipe& R : Recipes())
        {
            Out.push_back(R.Info);
        }
        return Out;
    }();
    return Infos;
}

USoundBase* SoundAt(const std::string& Path)
{
    const FRecipe* R = RecipeAt(Path);
    return R ? MakeSound(R->Info) : nullptr;
}

bool LoadSound(const std::string& Path)
{
    const FRecipe* R = RecipeAt(Path);
    USoundBase* Sound = R ? MakeSound(R->Info) : nullptr;
    if (!Sound)
    {
        return false;
    }
    if (!Sound->Wave)
    {
        auto Wave = std::make_shared<FSoundWave>();
        Wave->SampleRate = Rate;
        Wave->Samples = R->Make();
        for (float& Sample : Wave->Samples)
        {
            Sample *= R->Gain;
        }
        Sound->Wave = std::move(Wave);
    }
    return true;
}

void LoadAllSounds()
{
    for (const FRecipe& R : Recipes())
    {
        LoadSound(R.Info.Path);
    }
}
} // namespace PalecrestContent
