// The sound device: the mixed blocks of the front end queued to SDL's audio output from the game
// thread (no callback thread reads the game's objects). SDL_AUDIODRIVER chooses the driver; its
// "disk" driver writes what is played to a file, with no sound card at all.
#pragma once
#include "Core/CoreTypes.h"

#include <SDL.h>

#include <string>

class FSdlAudioOutput
{
public:
    FSdlAudioOutput() = default;
    ~FSdlAudioOutput();
    FSdlAudioOutput(const FSdlAudioOutput&) = delete;
    FSdlAudioOutput& operator=(const FSdlAudioOutput&) = delete;

    // Opens the default output for 16-bit stereo at SampleRate; false with Error when there is
    // none (the game then plays silent).
    bool Open(int32 SampleRate, std::string& Error);
    bool IsOpen() const { return Device != 0; }
    // Queues interleaved stereo samples. When the device has fallen more than a quarter of a
    // second behind (a stalled machine), the block is dropped rather than heard ever later.
    void Queue(const int16* Samples, size_t Count);

private:
    SDL_AudioDeviceID Device = 0;
    int32 Rate = 0;
};
