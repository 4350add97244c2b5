// Arbitrary bytes as a replay file: the reader gives back frames or refuses the file with its
// name and line, and never crashes, hangs or reads past what it was given.
#include "Match/ReplayFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    // The reader takes a path, as the viewer gives it one.
    static const std::string Path =
        (std::filesystem::temp_directory_path() / ("palecrest-fuzz-replay-" + std::to_string(getpid()) + ".jsonl"))
            .string();
    if (FILE* File = std::fopen(Path.c_str(), "wb"))
    {
        const size_t Written = Size ? std::fwrite(Data, 1, Size, File) : 0;
        std::fclose(File);
        if (Written != Size)
        {
            return 0;
        }
    }
    else
    {
        return 0;
    }
    const FReplayReadResult Read = ReadReplay(Path);
    // A refusal names the file; an accepted replay has frames.
    if (!Read.Replay && Read.Error.rfind(Path, 0) != 0)
    {
        __builtin_trap();
    }
    if (Read.Replay && Read.Replay->Frames.empty())
    {
        __builtin_trap();
    }
    return 0;
}
