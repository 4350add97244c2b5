/*
 * Feeds the mixer one batch of sounds per played frame and sends the mix to a capture file, the
 * sound device, both or neither. Open connects those outputs first; then HearFight picks the
 * sounds out of a fight's snapshot, adds the ambience loop when it is due and places the listener
 * at the camera. Attach hooks HearFight to a fight's frame callback.
 */
#include "Window/FrontEnd/SoundOutput.h"

#include "Audio/GameSounds.h"
#include "GameFramework/GameplayStatics.h"
#include "Window/PlayScreen.h"
#include "World/World.h"

bool FSoundOutput::Open(const std::string& CapturePath, bool bDevice, std::ostream& Warnings,
                        std::string& Error)
{
    if (!CapturePath.empty() && !Audio.CaptureTo(CapturePath, &Error))
    {
        Error = "--audio-capture " + Error;
        return false;
    }
    if (bDevice)
    {
        std::string Problem;
        if (Device.Open(Audio.GetMixer().GetSampleRate(), Problem))
        {
            FSdlAudioOutput* Out = &Device;
            // The callback holds a plain pointer to the Device member, so it must not be called
            // once this object is gone.
            Audio.SetOutput([Out](const int16* S, size_t N) { Out->Queue(S, N); });
        }
        else
        {
            Warnings << "palecrest: " << Problem << ": playing silent\n";
        }
    }
    return true;
}

void FSoundOutput::HearFight(const FFrameSnapshot& Frame, double Seconds)
{
    std::vector<FEffectRecord> Sounds;
    for (const FSnapEffect& E : Frame.Effects)
    {
        if (E.bSound)
        {
            FEffectRecord R;
            R.Kind = FEffectRecord::EKind::Sound;
            R.Asset = E.Asset;
            R.Location = E.Location;
            Sounds.push_back(std::move(R));
        }
    }
    // The ambience loop starts again in the frame its last loop ends in (their ends fade, so
    // the overlap of less than a frame is not heard).
    AmbienceLeft -= Seconds;
    // AmbienceLeft starts at zero, so the first frame heard starts the loop. The tolerance absorbs
    // rounding from the repeated subtraction: a remainder of 1e-12 seconds counts as finished
    // instead of costing another frame of silence.
    if (AmbienceLeft < 1e-6)
    {
        const USoundBase* Bed = PalecrestContent::SoundAt(PalecrestContent::FightAmbience);
        if (Bed && Bed->Wave && Bed->Wave->SampleRate > 0)
        {
            FEffectRecord R;
            R.Kind = FEffectRecord::EKind::Sound;
            R.Asset = PalecrestContent::FightAmbience;
            Sounds.push_back(std::move(R));
            // Length in seconds from the sample count: 96000 samples at 48000 per second give 2.0.
            AmbienceLeft = static_cast<double>(Bed->Wave->Samples.size()) / Bed->Wave->SampleRate;
        }
    }
    const FVector Listener = Frame.Camera ? Frame.Camera->Location : FVector();
    const FRotator Facing = Frame.Camera ? Frame.Camera->Rotation : FRotator();
    Audio.Frame(Sounds, Listener, Facing, Seconds);
}

void FSoundOutput::Attach(FPlayScreen& Fight, const std::shared_ptr<FSoundOutput>& Output)
{
    // A weak pointer, so the fight's callback does not keep the output alive; once the output is
    // gone, frames simply go unheard.
    const std::weak_ptr<FSoundOutput> Weak = Output;
    Fight.OnFrame = [Weak](const FFrameSnapshot& Frame, double Seconds)
    {
        if (auto O = Weak.lock())
        {
            O->HearFight(Frame, Seconds);
        }
    };
}
