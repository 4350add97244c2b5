#include "Window/FrontEnd/SdlAudio.h"

#include <dlfcn.h>

namespace
{
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// The ALSA library prints its own lines on stderr for every device it cannot open, before SDL
// gets its error back; the game says it once, in its own words. Its error handler is set on the
// library SDL then loads: loaded here first, and kept loaded, it is the same one.
void QuietenAlsa()
{
    static const bool bDone = []
    {
        using FHandler = void (*)(const char*, int, const char*, int, const char*, ...);
        void* Alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_GLOBAL);
        if (Alsa)
        {
            if (auto Set = reinterpret_cast<int (*)(FHandler)>(dlsym(Alsa, "snd_lib_error_set_handler")))
            {
                Set(&IgnoreAlsaError);
            }
        }
        return true;
    }();
    (void)bDone;
}

std::string NoDevice()
{
    return std::string("no sound device (") + SDL_GetError() + ")";
}
} // namespace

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
    QuietenAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    {
        Error = NoDevice();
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
        Error = NoDevice();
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
