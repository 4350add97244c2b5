// Arbitrary bytes as a replay file: the reader gives back frames or refuses the file with its
// name and line, and never crashes, hangs or reads past what it was given.
#include "FuzzArena.h"

#include "Match/ReplayFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    // The reader takes a path, as the viewer gives it one.
    const std::string Path = Fuzz::WriteInputFile("replay", Data, Size);
    if (Path.empty())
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
