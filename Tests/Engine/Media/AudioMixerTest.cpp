/*
 * Sounds made of one repeated value are played through a mixer, so each expected output sample is
 * a plain product or sum of wave value and gains. A test fills in a source, hands it to Play and
 * then pulls blocks; pulling a block also moves the playing sounds forward, so block lengths
 * decide which part of a wave is heard. The last test leaves the mixer aside and sends 16-bit
 * samples through a wave file and back.
 */
#include "Media/AudioMixer.h"
#include "GameFramework/GameplayStatics.h"
#include "Media/WaveFile.h"
#include "Support/NewObject.h"
#include "World/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <unistd.h>

namespace
{
// At this rate one frame lasts a millisecond, and a wave made by Constant advances one sample per
// frame at normal pitch.
constexpr int32 Rate = 1000;

// A count of 0 gives a wave object without samples, which is a different case from a null wave.
std::shared_ptr<const FSoundWave> Constant(float Value, size_t Samples)
{
    auto W = std::make_shared<FSoundWave>();
    W->SampleRate = Rate;
    W->Samples.assign(Samples, Value);
    return W;
}

struct FBlock
{
    std::vector<float> Left, Right;
    float PeakLeft() const { return Peak(Left); }
    float PeakRight() const { return Peak(Right); }
    // The size of a sample counts and its sign is dropped, so -0.8 peaks at 0.8; an empty block
    // peaks at 0.
    static float Peak(const std::vector<float>& V)
    {
        float P = 0.f;
        for (float S : V)
        {
            P = std::max(P, std::abs(S));
        }
        return P;
    }
};

// Splits the interleaved output by channel: frame 3, for example, is Out[6] on the left and Out[7]
// on the right. Each call continues where the previous one stopped.
FBlock MixBlock(FAudioMixer& Mixer, size_t Frames)
{
    std::vector<float> Out(Frames * FAudioMixer::NumChannels);
    Mixer.Mix(Out.data(), Frames);
    FBlock B;
    for (size_t F = 0; F < Frames; ++F)
    {
        B.Left.push_back(Out[F * 2]);
        B.Right.push_back(Out[F * 2 + 1]);
    }
    return B;
}
} // namespace

TEST(AudioMixerTest, ClassVolumeIsReadAtEachBlockThroughTheMasterAbove)
{
    // Both classes are declared ahead of the mixer and so are destroyed after it, which keeps the
    // raw pointers handed out below valid for its whole life.
    auto Master = NewObject<USoundClass>();
    auto Effects = NewObject<USoundClass>();
    Effects->ParentClass = Master.get();
    FAudioMixer Mixer(Rate);
    FSoundSource S;
    // The seven cases use 7 x 50 = 350 frames, so this one sound outlasts them all and never has
    // to be restarted.
    S.Wave = Constant(0.25f, 10000);
    S.SoundClass = Effects.get();
    Mixer.Play(S);

    struct FCase
    {
        float Master, Effects, Expected;
    };
    // The expected peak is 0.25 times both volumes, as in 0.25 x 0.5 x 2 = 0.25. A volume that is
    // not a number has to give silence.
    const FCase Cases[] = {{1.f, 1.f, 0.25f},
                           {1.f, 0.f, 0.f},
                           {1.f, 2.f, 0.5f},
                           {0.5f, 2.f, 0.25f},
                           {0.f, 1.f, 0.f},
                           {1.f, -1.f, 0.25f}, // a negative volume inverts; its size is kept
                           {1.f, std::numeric_limits<float>::quiet_NaN(), 0.f}};
    for (const FCase& C : Cases)
    {
        // The sound is already playing when the volumes change, so a volume fixed at Play would
        // fail from the second case on.
        Master->Properties.Volume = C.Master;
        Effects->Properties.Volume = C.Effects;
        const FBlock B = MixBlock(Mixer, 50);
        EXPECT_NEAR(B.PeakLeft(), C.Expected, 1e-6f) << C.Master << " x " << C.Effects;
        EXPECT_NEAR(B.PeakRight(), C.Expected, 1e-6f) << C.Master << " x " << C.Effects;
    }

    // A class chain that loops back on itself still has a volume.
    Master->ParentClass = Effects.get();
    Master->Properties.Volume = 0.5f;
    Effects->Properties.Volume = 0.5f;
    // Each class in the loop counts once: 0.5 x 0.5 = 0.25.
    EXPECT_FLOAT_EQ(Effects->GetEffectiveVolume(), 0.25f);
}

TEST(AudioMixerTest, SpatialSoundsFadeWithDistanceAndPanToTheirSide)
{
    // Full volume reaches out to 100 and fades over the next 200, so silence begins at 300. At 200
    // the gain is 1 - (200 - 100) / 200 = 0.5.
    FSoundAttenuationSettings A;
    A.FalloffStart = 100.f;
    A.FalloffDistance = 200.f;
    struct FCase
    {
        FVector Location;
        bool bSpatial;
        // These are gains on the 0.5 wave. A sound straight ahead has 1 on both sides, so panning
        // takes away from the far side and does not split the level between the two.
        float Left, Right;
    };
    // The listener stands at the origin looking along +X, so +Y is its right.
    const FCase Cases[] = {
        {{50.f, 0.f, 0.f}, true, 1.f, 1.f},    // ahead, within the full-volume radius
        {{200.f, 0.f, 0.f}, true, 0.5f, 0.5f}, // half-way through the falloff
        {{400.f, 0.f, 0.f}, true, 0.f, 0.f},   // past it
        {{0.f, 50.f, 0.f}, true, 0.f, 1.f},    // hard right
        {{0.f, -50.f, 0.f}, true, 1.f, 0.f},   // hard left
        {{0.f, 0.f, 0.f}, true, 1.f, 1.f},     // on the listener
        {{0.f, 5000.f, 0.f}, false, 1.f, 1.f}, // no attenuation: heard as is, far and to the side
    };
    for (const FCase& C : Cases)
    {
        // A new mixer for each case keeps the previous case's sound out of the sum.
        FAudioMixer Mixer(Rate);
        Mixer.SetListener({}, FRotator(0.f, 0.f, 0.f));
        FSoundSource S;
        S.Wave = Constant(0.5f, 100);
        S.Location = C.Location;
        // Leaving Attenuation unset is what makes a source non-spatial; its location then has no
        // effect.
        if (C.bSpatial)
        {
            S.Attenuation = A;
        }
        Mixer.Play(S);
        const FBlock B = MixBlock(Mixer, 10);
        EXPECT_NEAR(B.PeakLeft(), 0.5f * C.Left, 1e-4f) << C.Location.X << ", " << C.Location.Y;
        EXPECT_NEAR(B.PeakRight(), 0.5f * C.Right, 1e-4f) << C.Location.X << ", " << C.Location.Y;
    }
}

TEST(AudioMixerTest, SoundsStartAtTheNextSampleAndEndWithTheirWave)
{
    FAudioMixer Mixer(Rate);
    FSoundSource S;
    S.Wave = Constant(0.5f, 100);
    Mixer.Play(S);
    // Only the second sound gets this pitch. The first keeps its own, which is why frame 55 below
    // still hears it.
    S.PitchMultiplier = 2.f; // twice as fast: over in half the samples
    Mixer.Play(S);
    EXPECT_EQ(Mixer.GetNumActiveSounds(), 2u);

    const FBlock First = MixBlock(Mixer, 60);
    // Two sounds of 0.5 add up to 1. The faster one uses up its 100 samples in 50 frames, so frame
    // 45 has both and frame 55 only the slower.
    EXPECT_NEAR(First.Left[0], 1.f, 1e-6f) << "both from the first sample";
    EXPECT_NEAR(First.Left[45], 1.f, 1e-6f);
    EXPECT_NEAR(First.Left[55], 0.5f, 1e-6f) << "the faster one has ended";
    EXPECT_EQ(Mixer.GetNumActiveSounds(), 1u);
    const FBlock Second = MixBlock(Mixer, 60);
    // This block starts at frame 60, so index 39 is frame 99, the last one of the slower sound,
    // and index 41 is past its end.
    EXPECT_NEAR(Second.Left[39], 0.5f, 1e-6f);
    EXPECT_EQ(Second.Left[41], 0.f);
    EXPECT_EQ(Mixer.GetNumActiveSounds(), 0u);

    // An empty wave and a null one are both tried, and no block is mixed before the count is read,
    // so neither may be left waiting for a mix to drop it.
    S.Wave = Constant(0.5f, 0);
    Mixer.Play(S);
    S.Wave = nullptr;
    Mixer.Play(S);
    EXPECT_EQ(Mixer.GetNumActiveSounds(), 0u) << "nothing to hear starts nothing";
}

TEST(AudioMixerTest, EffectsLogStartsTheSoundsItNamesAndIgnoresTheRest)
{
    // The names cover three states: a cue with a wave, a cue given none, and one this test never
    // fetches.
    USoundCue* Heard = FAssets::Get<USoundCue>("/Game/Audio/MixerTest_Heard");
    Heard->Wave = Constant(0.2f, 100);
    FAssets::Get<USoundCue>("/Game/Audio/MixerTest_NoWave");
    std::vector<FEffectRecord> Log(4);
    Log[0].Kind = FEffectRecord::EKind::Particle;
    Log[0].Asset = "/Game/Audio/MixerTest_Heard"; // a particle record never plays a sound
    Log[1].Kind = FEffectRecord::EKind::Sound;
    Log[1].Asset = "/Game/Audio/MixerTest_Heard";
    Log[1].VolumeMultiplier = 0.5f;
    Log[2].Kind = FEffectRecord::EKind::Sound;
    Log[2].Asset = "/Game/Audio/MixerTest_NoWave";
    Log[3].Kind = FEffectRecord::EKind::Sound;
    Log[3].Asset = "/Game/Audio/MixerTest_Missing";

    FAudioMixer Mixer(Rate);
    Mixer.PlayEffects(Log);
    EXPECT_EQ(Mixer.GetActiveSoundNames(), std::vector<std::string>{"/Game/Audio/MixerTest_Heard"});
    // The cue's 0.2 times the record's multiplier of 0.5 gives 0.1.
    EXPECT_NEAR(MixBlock(Mixer, 10).PeakLeft(), 0.1f, 1e-6f);
}

// Too many loud sounds at once are turned down by the output limiter, both channels alike, rather
// than clipped or wrapped; once they end the gain comes back and a quiet sound is heard as it is.
TEST(AudioMixerTest, SixteenBitOutputIsLimitedInsteadOfClipped)
{
    FAudioMixer Mixer(Rate);
    FSoundSource S;
    S.Wave = Constant(0.8f, 10);
    Mixer.Play(S);
    Mixer.Play(S);
    S.Wave = Constant(-0.8f, 10);
    // Ten units to the left is hard left, and the sums below count these three at full volume, so
    // the default attenuation must not fade them at this distance.
    S.Location = {0.f, -10.f, 0.f};
    S.Attenuation = FSoundAttenuationSettings{};
    Mixer.Play(S);
    Mixer.Play(S);
    Mixer.Play(S);
    std::vector<int16> Out(10 * 2);
    Mixer.MixInt16(Out.data(), 10);
    // Left: 1.6 - 2.4 = -0.8; right: 1.6 alone (the negative ones are hard left). The louder side
    // is held at the ceiling and the other keeps its share.
    const float Gain = FAudioMixer::LimiterCeiling / 1.6f;
    // Odd indexes are the right channel. The very first frame is already checked at the ceiling,
    // so the limiter may not take time to react.
    EXPECT_NEAR(Out[1], FAudioMixer::LimiterCeiling * 32767.f, 2.f);
    // The left side gets the same gain, which makes it -0.8 / 1.6, or minus half the ceiling.
    EXPECT_NEAR(Out[0], -0.8f * Gain * 32767.f, 2.f);
    for (const int16 V : Out)
    {
        // The sample is widened to int before its sign is dropped, so even -32768 has a valid
        // size. The extra 1 allows for rounding.
        EXPECT_LE(std::abs(V), static_cast<int>(FAudioMixer::LimiterCeiling * 32767.f) + 1);
    }

    // That is 500 frames of two channels. The loud sounds lasted 10 frames and are over, so
    // nothing holds the gain down.
    std::vector<int16> Silence(Rate / 2 * 2);
    Mixer.MixInt16(Silence.data(), Rate / 2);
    EXPECT_NEAR(Mixer.GetLimiterGain(), 1.f, 1e-3f) << "half a second later the limiter has let go";
    // Starting from a fresh source drops the location and attenuation set above, which would have
    // kept the sound out of the right channel.
    S = FSoundSource{};
    S.Wave = Constant(0.25f, 10);
    Mixer.Play(S);
    Mixer.MixInt16(Out.data(), 10);
    // The tolerance is about half a percent, wide enough for a limiter gain still slightly below
    // 1.
    EXPECT_NEAR(Out[0], 0.25f * 32767.f, 40.f);
}

TEST(WaveFileTest, WritesAndReadsBackSixteenBitPcm)
{
    // The process id keeps test runs going on at the same time from sharing a file.
    const std::string Path = (std::filesystem::temp_directory_path() /
                              ("palecrest_wave_test_" + std::to_string(getpid()) + ".wav"))
                                 .string();
    FWaveFileData Data;
    Data.SampleRate = 22050;
    Data.NumChannels = 2;
    // Three stereo frames, with both ends of the 16-bit range among them; the negative end reaches
    // one further than the positive.
    Data.Samples = {0, 1, -1, 32767, -32768, 1234};
    std::string Error;
    ASSERT_TRUE(WriteWaveFile(Path, Data, &Error)) << Error;
    // The header takes 44 bytes and six samples of two bytes take 12.
    EXPECT_EQ(std::filesystem::file_size(Path), 44u + 12u);
    FWaveFileData Back;
    ASSERT_TRUE(ReadWaveFile(Path, Back, &Error)) << Error;
    EXPECT_EQ(Back.SampleRate, 22050);
    EXPECT_EQ(Back.NumChannels, 2);
    EXPECT_EQ(Back.Samples, Data.Samples);

    // A file cut short inside its header or its samples is refused with a reason.
    for (const size_t Keep : {size_t{10}, size_t{50}})
    {
        std::filesystem::resize_file(Path, Keep);
        // Clearing the text first makes sure that the path found below was put there by this read.
        Error.clear();
        EXPECT_FALSE(ReadWaveFile(Path, Back, &Error)) << Keep;
        EXPECT_NE(Error.find(Path), std::string::npos) << Error;
    }
    std::filesystem::remove(Path);
    EXPECT_FALSE(ReadWaveFile(Path, Back, &Error));
    EXPECT_FALSE(WriteWaveFile("/nonexistent-dir/x.wav", Data, &Error));
    // The message left by the earlier reads names another path, so this match can only come from
    // the failed write.
    EXPECT_NE(Error.find("/nonexistent-dir/x.wav"), std::string::npos) << Error;
}
