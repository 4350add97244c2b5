/*
 * Turns the length of each game frame into a whole number of sample frames, mixes them once and
 * hands the same block first to the capture and then to Output, if one is set.
 */
#include "Window/FrontEnd/FrameAudio.h"

#include "World/World.h"

#include <cmath>

FFrameAudio::FFrameAudio(int32 SampleRate) : Mixer(SampleRate) {}

bool FFrameAudio::CaptureTo(const std::string& Path, std::string* Error)
{
    return Capture.Open(Path, Mixer.GetSampleRate(), FAudioMixer::NumChannels, Error);
}

void FFrameAudio::Frame(const std::vector<FEffectRecord>& Effects, const FVector& ListenerLocation,
                        const FRotator& ListenerRotation, double Seconds)
{
    Mixer.SetListener(ListenerLocation, ListenerRotation);
    Mixer.PlayEffects(Effects);
    if (!std::isfinite(Seconds) || Seconds <= 0.0)
    {
        return;
    }
    // At 48000 samples a second a frame of 1/144 s owes 333.33: 333 are mixed and 0.33 stays in
    // Owed.
    Owed += Seconds * Mixer.GetSampleRate();
    const size_t Frames = static_cast<size_t>(Owed);
    Owed -= static_cast<double>(Frames);
    if (Frames == 0)
    {
        return;
    }
    Block.resize(Frames * FAudioMixer::NumChannels);
    Mixer.MixInt16(Block.data(), Frames);
    SamplesMixed += Frames;
    Capture.Write(Block.data(), Block.size());
    if (Output)
    {
        Output(Block.data(), Block.size());
    }
}

bool FFrameAudio::Close(std::string* Error)
{
    return Capture.Close(Error);
}
