// Arbitrary bytes as a level file: the reader and checker refuse them or accept them, and a level
// that is accepted plays for a second.
#include "LevelLoader/LevelFile.h"
#include "Match/Match.h"

#include "GameFramework/GameplayStatics.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    // Which class first asked for an asset path must not carry over from another input.
    FAssets::Reset();
    const std::string Text(reinterpret_cast<const char*>(Data), Size);
    const FLevelLoadResult Loaded = ParseLevel(Text, "fuzz.json");
    if (!Loaded.Level)
    {
        // Every refusal says why.
        if (Loaded.Error.Message.empty())
        {
            __builtin_trap();
        }
        return 0;
    }
    FMatchOptions Options;
    Options.Seconds = 1.0;
    if (!CheckMatchOptions(*Loaded.Level, Options).empty())
    {
        return 0;
    }
    try
    {
        PlayMatch(*Loaded.Level, Options);
    }
    catch (const FLevelStartError&)
    {
        // A checked level whose start call fails at run time is refused with its place.
    }
    return 0;
}
