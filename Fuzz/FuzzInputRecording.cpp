// Arbitrary bytes as a recording of input (play --record): the reader gives back keys the game
// knows, in frame order, or refuses the file with its name and line; it never crashes or hangs.
#include "Match/InputRecording.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    // The reader takes a path, as `run --inputs` gives it one.
    static const std::string Path = (std::filesystem::temp_directory_path() /
                                     ("palecrest-fuzz-inputs-" + std::to_string(getpid()) + ".jsonl"))
                                        .string();
    FILE* File = std::fopen(Path.c_str(), "wb");
    if (!File)
    {
        return 0;
    }
    const size_t Written = Size ? std::fwrite(Data, 1, Size, File) : 0;
    std::fclose(File);
    if (Written != Size)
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
