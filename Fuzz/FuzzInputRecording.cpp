// Arbitrary bytes as a recording of input (play --record): the reader gives back keys the game
// knows, in frame order, or refuses the file with its name and line; it never crashes or hangs.
#include "FuzzArena.h"

#include "Match/InputRecording.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    // The reader takes a path, as `run --inputs` gives it one.
    const std::string Path = Fuzz::WriteInputFile("inputs", Data, Size);
    if (Path.empty())
    {
        return 0;
    }
    static const std::vector<std::string> Known = KnownKeyNames();
    const FInputRecordingReadResult Read = ReadInputRecording(Path);
    if (!Read.Recording)
    {
        // A refusal names the file.
        if (Read.Error.rfind(Path, 0) != 0)
        {
            __builtin_trap();
        }
        return 0;
    }
    uint64_t Last = 0;
    for (const FRecordedKey& K : Read.Recording->Keys)
    {
        if (K.Frame < 1 || K.Frame < Last || std::find(Known.begin(), Known.end(), K.Key) == Known.end())
        {
            __builtin_trap();
        }
        Last = K.Frame;
    }
    return 0;
}
