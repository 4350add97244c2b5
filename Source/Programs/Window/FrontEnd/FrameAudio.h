// The sound of a game shown frame by frame: after each game frame, the sounds that frame played
// start in the mixer, the listener moves to the active camera, and exactly one frame's worth of
// samples is mixed and handed to the outputs (a WAV capture, a sound device). Mixing in step with
// the game keeps a capture the same on every run, whatever the machine's speed.
#pragma once
#include "Media/AudioMixer.h"
#include "Media/WaveFile.h"

#include <functional>
#include <string>
#include <vector>

struct FEffectRecord;

class FFrameAudio
{
public:
    explicit FFrameAudio(int32 SampleRate = 48000);

    // Captures everything mixed to a 16-bit stereo WAV file; false with the reason in Error.
    bool CaptureTo(const std::string& Path, std::string* Error = nullptr);
    // Also hands every mixed block to Output (a sound device's queue).
    using FOutput = std::function<void(const int16* Samples, size_t Count)>;
    void SetOutput(FOutput InOutput) { Output = std::move(InOutput); }

    // One game frame of Seconds: starts the frame's sounds (effect records), places the listener
    // and mixes the frame's samples. The fraction of a sample left over is carried into the next
    // frame, so any frame rate keeps the sound in time.
    void Frame(const std::vector<FEffectRecord>& Effects, const FVector& ListenerLocation,
               const FRotator& ListenerRotation, double Seconds);

    // Finishes the capture; false when the file could not be completed (the reason in Error).
    bool Close(std::string* Error = nullptr);

    FAudioMixer& GetMixer() { return Mixer; }
    uint64 GetSamplesMixed() const { return SamplesMixed; }

private:
    FAudioMixer Mixer;
    FWaveFileWriter Capture;
    FOutput Output;
    std::vector<int16> Block;
    double Owed = 0.0; // sample frames due but not yet mixed
    uint64 SamplesMixed = 0;
};
