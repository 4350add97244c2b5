// Key events into the player controller of a running Arena, interleaved with frames of arbitrary
// length: presses, releases, repeats and axis values of every mapped key, with any amount.
#include "FuzzArena.h"

#include "GameFramework/Controller.h"
#include "Input/InputSettings.h"

#include <vector>

namespace
{
const std::vector<FKey>& Keys()
{
    static const std::vector<FKey> All = []
    {
        std::vector<FKey> Out;
        for (const auto& M : DefaultInputMappings().ActionMappings)
        {
            Out.push_back(M.Key);
        }
        for (const auto& M : DefaultInputMappings().AxisMappings)
        {
            Out.push_back(M.Key);
        }
        Out.push_back(FKey("Escape")); // mapped to nothing
        return Out;
    }();
    return All;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    Fuzz::FBytes In(Data, Size);
    Fuzz::FArenaWorld Arena = Fuzz::StartArena("ASelvaneController");
    APlayerController* PC = Arena.World->GetFirstPlayerController();
    if (!PC)
    {
        __builtin_trap();
    }
    // At most 600 frames, so that one input stays quick.
    int FramesLeft = 600;
    for (int Step = 0; Step < 4000 && FramesLeft > 0 && !In.Empty(); ++Step)
    {
        const uint8_t Op = In.Byte();
        if (Op < 96)
        {
            const FKey& Key = Keys()[In.Byte() % Keys().size()];
            const auto Event = static_cast<EInputEvent>(Op % IE_MAX);
            const float Amount = (Op & 0x10) ? In.AnyFloat() : static_cast<float>(In.Byte()) / 127.5f - 1.f;
            PC->InputKey(Key, Event, Amount, (Op & 0x20) != 0);
        }
        else
        {
            const int Frames = 1 + (Op & 0x0F);
            const float Length = In.FrameLength();
            for (int I = 0; I < Frames && FramesLeft > 0; ++I, --FramesLeft)
            {
                Arena.World->Tick(Length);
            }
        }
    }
    return 0;
}
