// Everything the window makes heard: one frame-locked mixer feeding SDL's audio output and, when
// asked, a WAV capture. Fights are heard from their snapshots' sounds and camera; the menus
// through their own world's effects.
#pragma once
#include "Match/FrameSnapshot.h"
#include "Window/FrontEnd/FrameAudio.h"
#include "Window/FrontEnd/SdlAudio.h"

#include <memory>
#include <ostream>
#include <string>

class FPlayScreen;

class FSoundOutput
{
public:
    // CapturePath empty: no capture; false with Error when it cannot be written. Without a sound
    // device the game plays silent and says so on Warnings.
    bool Open(const std::string& CapturePath, bool bDevice, std::ostream& Warnings, std::string& Error);
    // A fight's frame of Seconds was played.
    void HearFight(const FFrameSnapshot& Frame, double Seconds);
    void Hear(const std::vector<FEffectRecord>& Effects, double Seconds)
    {
        Audio.Frame(Effects, {}, {}, Seconds);
    }
    // Finishes the capture; false when the file could not be completed (the reason in Error).
    bool Close(std::string* Error = nullptr) { return Audio.Close(Error); }

    // Makes the fight heard through this output for as long as both exist.
    static void Attach(FPlayScreen& Fight, const std::shared_ptr<FSoundOutput>& Output);

private:
    FFrameAudio Audio;
    FSdlAudioOutput Device;
    double AmbienceLeft = 0.0; // seconds of the fight's ambience loop still to play
};
