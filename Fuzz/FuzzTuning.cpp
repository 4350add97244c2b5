// Arbitrary bytes as a tuning file: the reader and checker refuse them with the reason or accept
// them; class defaults are left alone, so that every input meets the same classes.
#include "LevelLoader/LevelFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const std::string Text(reinterpret_cast<const char*>(Data), Size);
    const FTuningLoadResult Loaded = ParseTuning(Text, "fuzz.json");
    if (!Loaded.Tuning)
    {
        // Every refusal says why.
        if (Loaded.Error.Message.empty())
        {
            __builtin_trap();
        }
        return 0;
    }
    return 0;
}
