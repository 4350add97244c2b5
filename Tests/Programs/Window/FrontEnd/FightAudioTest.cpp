// The Arena's fight heard through the front end's frame-locked mixer and captured to WAV files:
// the same seed gives the same fight, so captures made at different class volumes line up
// sample for sample.
#include "Audio/GameSounds.h"
#include "GameFramework/Camera.h"
#include "GameFramework/Controller.h"
#include "GameFramework/GameMode.h"
#include "GameFramework/GameplayStatics.h"
#include "LevelLoader/LevelFile.h"
#include "Media/SoundClass.h"
#include "Palecrest/Control/SelvaneControllerAutoRandom.h"
#include "Palecrest/Player/CharacterSelvane.h"
#include "Window/FrontEnd/FrameAudio.h"
#include "World/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <unistd.h>

using namespace PalecrestContent;

namespace
{
constexpr int32 Rate = 48000;
constexpr int Fps = 60;
constexpr size_t SamplesPerFrame = Rate / Fps;

struct FCapture
{
    std::vector<int16> Samples;                      // interleaved stereo
    std::map<int, std::vector<std::string>> Started; // frame -> sounds started in it
};

const char* const EffectsClass = "/Game/Audio/SC_Effects";

bool IsEffectsSound(const std::string& Path)
{
    for (const FSoundInfo& Info : GameSounds())
    {
        if (Path == Info.Path)
        {
            return std::string(Info.ClassPath) == EffectsClass;
        }
    }
    return false;
}

FCapture PlayArena(float EffectsVolume, int Frames)
{
    LoadAllSounds();
    SoundClassAt(EffectsClass)->Properties.Volume = EffectsVolume;
    const FLevelLoadResult Loaded = LoadLevelFile(std::string(PALECREST_CONTENT_DIR) + "/Levels/Arena.json");
    EXPECT_TRUE(Loaded.Level) << Loaded.Error.ToString();
    FCapture Out;
    if (!Loaded.Level)
    {
        return Out;
    }
    const std::string Path =
        (std::filesystem::temp_directory_path() /
         ("palecrest_fight_" + std::to_string(getpid()) + "_" + std::to_string(EffectsVolume) + ".wav"))
            .string();
    {
        std::srand(1);
        UWorld World;
        const FSpawnedLevel Spawned = SpawnLevel(*Loaded.Level, World);
        Spawned.GameMode->PlayerControllerClass = ASelvaneControllerAutoRandom::StaticClass();
        World.BeginPlay();
        RunLevelStartCalls(*Loaded.Level, Spawned);
        FFrameAudio Audio(Rate);
        std::string Error;
        EXPECT_TRUE(Audio.CaptureTo(Path, &Error)) << Error;
        for (int F = 0; F < Frames; ++F)
        {
            World.Tick(1.f / Fps);
            for (const FEffectRecord& E : World.EffectsLog)
            {
                if (E.Kind == FEffectRecord::EKind::Sound)
                {
                    Out.Started[F].push_back(E.Asset);
                }
            }
            const auto* Player =
                World.GetFirstPlayerController()
                    ? dynamic_cast<ACharacterSelvane*>(World.GetFirstPlayerController()->GetPawn())
                    : nullptr;
            const UCameraComponent* Camera = Player ? Player->AttachedCamera : nullptr;
            Audio.Frame(World.EffectsLog, Camera ? Camera->GetComponentLocation() : FVector(),
                        Camera ? Camera->GetComponentRotation() : FRotator(), 1.0 / Fps);
            World.EffectsLog.clear();
        }
        EXPECT_TRUE(Audio.Close());
    }
    FWaveFileData Wave;
    std::string Error;
    EXPECT_TRUE(ReadWaveFile(Path, Wave, &Error)) << Error;
    std::filesystem::remove(Path);
    EXPECT_EQ(Wave.SampleRate, Rate);
    EXPECT_EQ(Wave.NumChannels, 2);
    Out.Samples = std::move(Wave.Samples);
    SoundClassAt(EffectsClass)->Properties.Volume = 1.f;
    return Out;
}

int PeakOfFrame(const std::vector<int16>& S, int Frame)
{
    int Peak = 0;
    for (size_t I = Frame * SamplesPerFrame * 2; I < (Frame + 1) * SamplesPerFrame * 2 && I < S.size(); ++I)
    {
        Peak = std::max(Peak, std::abs(static_cast<int>(S[I])));
    }
    return Peak;
}
} // namespace

TEST(FightAudioTest, ImpactsSoundAtTheirFramesAndTheEffectsVolumeScalesOnlyThem)
{
    constexpr int Frames = 60 * Fps;
    const FCapture Normal = PlayArena(1.f, Frames);
    const FCapture Muted = PlayArena(0.f, Frames);
    const FCapture Loud = PlayArena(2.f, Frames);
    ASSERT_EQ(Normal.Samples.size(), size_t{Frames} * SamplesPerFrame * 2);
    ASSERT_EQ(Normal.Started, Muted.Started) << "the class volume does not change the fight";
    ASSERT_EQ(Normal.Started, Loud.Started);

    // The fight has impacts, and sounds of other classes besides.
    std::set<int> ImpactFrames;
    std::set<int> OtherFrames;
    for (const auto& [Frame, Sounds] : Normal.Started)
    {
        for (const std::string& S : Sounds)
        {
            (IsEffectsSound(S) ? ImpactFrames : OtherFrames).insert(Frame);
        }
    }
    ASSERT_GE(ImpactFrames.size(), 5u);
    ASSERT_FALSE(OtherFrames.empty());

    // Sound starts in the frame its impact lands, not before: the frame before an impact that
    // follows a silent stretch is silent, the impact's own frame is not.
    int Checked = 0;
    for (const int F : ImpactFrames)
    {
        EXPECT_GT(PeakOfFrame(Normal.Samples, F), 1000) << "frame " << F;
        bool bQuietBefore = F > 0;
        for (int Back = 1; Back <= Fps && bQuietBefore; ++Back)
        {
            bQuietBefore = !Normal.Started.count(F - Back);
        }
        if (bQuietBefore)
        {
            EXPECT_EQ(PeakOfFrame(Normal.Samples, F - 1), 0) << "frame " << F - 1;
            ++Checked;
        }
    }
    EXPECT_GT(Checked, 0);

    // Muted effects leave the other classes playing: frames where only effects sound are silent,
    // frames of the other classes are not.
    std::set<int> OtherRinging;
    for (const auto& [Frame, Sounds] : Normal.Started)
    {
        for (const std::string& S : Sounds)
        {
            if (!IsEffectsSound(S))
            {
                const int Length = static_cast<int>(SoundAt(S)->Wave->GetDuration() * Fps) + 1;
                for (int F = Frame; F <= Frame + Length; ++F)
                {
                    OtherRinging.insert(F);
                }
            }
        }
    }
    int ImpactsAlone = 0;
    for (const int F : ImpactFrames)
    {
        if (!OtherRinging.count(F))
        {
            EXPECT_EQ(PeakOfFrame(Muted.Samples, F), 0) << "frame " << F;
            ++ImpactsAlone;
        }
    }
    EXPECT_GT(ImpactsAlone, 0);
    int OtherPeak = 0;
    for (const int F : OtherFrames)
    {
        OtherPeak = std::max(OtherPeak, PeakOfFrame(Muted.Samples, F));
    }
    EXPECT_GT(OtherPeak, 1000) << "dash, jump and arrival sounds still play";

    // A volume of 2 doubles what the effects add to the mix. Where the doubled mix reaches the
    // output limiter's ceiling the limiter turns it down (and recovers over a few tens of
    // milliseconds), so those stretches are left out; no sample is ever clipped.
    double EffectsEnergy = 0.0;
    int WorstError = 0;
    size_t Limited = 0;
    const auto Ceiling = static_cast<int>(FAudioMixer::LimiterCeiling * 32767.f) - 2;
    const size_t Recovery = static_cast<size_t>(Rate) * 2 * 3 / 10; // 0.3 s of stereo samples
    size_t LimitedUntil = 0;
    for (size_t I = 0; I < Normal.Samples.size(); ++I)
    {
        EXPECT_LT(std::abs(Loud.Samples[I]), 32767) << "sample " << I << " is clipped";
        if (std::abs(Loud.Samples[I]) >= Ceiling)
        {
            LimitedUntil = I + Recovery;
        }
        if (I < LimitedUntil)
        {
            ++Limited;
            continue;
        }
        const int Rest = Muted.Samples[I];
        const int Effects = Normal.Samples[I] - Rest;
        WorstError = std::max(WorstError, std::abs(Loud.Samples[I] - Rest - 2 * Effects));
        EffectsEnergy += static_cast<double>(Effects) * Effects;
    }
    EXPECT_GT(EffectsEnergy, 0.0);
    EXPECT_LE(WorstError, 3) << "rounding to 16 bits, three times";
    EXPECT_LT(Limited, Normal.Samples.size() / 10) << "the content's sounds leave headroom";
}

// The menus never startle: the loudest click is at least 6 dB under the loudest sound of a fight,
// and the fight's ambience sits far under its blows.
TEST(FightAudioTest, MenuSoundsAndTheAmbienceSitUnderTheFightsLoudestSound)
{
    LoadAllSounds();
    const auto Peak = [](const FSoundInfo& Info)
    {
        float P = 0.f;
        for (const float S : SoundAt(Info.Path)->Wave->Samples)
        {
            P = std::max(P, std::abs(S));
        }
        return P;
    };
    float Menu = 0.f, Fight = 0.f;
    for (const FSoundInfo& Info : GameSounds())
    {
        if (std::string(Info.Path) != FightAmbience)
        {
            (Info.bInterface ? Menu : Fight) = std::max(Info.bInterface ? Menu : Fight, Peak(Info));
        }
    }
    ASSERT_GT(Menu, 0.f);
    EXPECT_LE(20.f * std::log10(Menu / Fight), -6.f);
    const auto Ambience =
        std::find_if(GameSounds().begin(), GameSounds().end(),
                     [](const FSoundInfo& I) { return std::string(I.Path) == FightAmbience; });
    ASSERT_NE(Ambience, GameSounds().end());
    EXPECT_FALSE(Ambience->bInterface || Ambience->bSpatial);
    EXPECT_LE(20.f * std::log10(Peak(*Ambience) / Fight), -12.f);
}
