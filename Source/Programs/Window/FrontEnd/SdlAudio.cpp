#include "Window/FrontEnd/SdlAudio.h"

FSdlAudioOutput::~FSdlAudioOutput()
{
    if (Device != 0)
    {
        SDL_CloseAudioDevice(Device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

bool FSdlAudioOutput::Open(int32 SampleRate, std::string& Error)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    {
        Error = std::string("no sound: ") + SDL_GetError();
        return false;
    }
    SDL_AudioSpec Want{};
    Want.freq = SampleRate;
    Want.format = AUDIO_S16SYS;
    Want.channels = 2;
    Want.samples = 1024;
    Want.callback = nullptr; // queued from the game thread
    SDL_AudioSpec Have{};
    Device = SDL_OpenAudioDevice(nullptr, 0, &Want, &Have, 0);
    if (Device == 0)
    {
        Error = std::string("no sound: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Rate = SampleRate;
    SDL_PauseAudioDevice(Device, 0);
    return true;
}

void FSdlAudioOutput::Queue(const int16* Samples, size_t Count)
{
    if (Device == 0 || Count == 0)
    {
        return;
    }
    const Uint32 MaxQueued = static_cast<Uint32>(Rate) * 2 * sizeof(int16) / 4;
    if (SDL_GetQueuedAudioSize(Device) > MaxQueued)
    {
        return;
    }
    SDL_QueueAudio(Device, Samples, static_cast<Uint32>(Count * sizeof(int16)));
}
