// Arbitrary bytes as a batch shard's records (batch --shard --json): batch-merge tables them or
// refuses the file with its name, and never crashes or hangs.
#include "FuzzArena.h"

#include "palecrest/Commands.h"
#include "palecrest/Designer.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const std::string Path = Fuzz::WriteInputFile("batch", Data, Size);
    if (Path.empty())
    {
        return 0;
    }
    std::ostringstream Out, Err;
    const PalecrestHost::FConsole Console{Out, Err};
    const int Exit = PalecrestHost::BatchMerge({Path}, /*CsvPath=*/"", Console);
    // A table, or a refusal that says why.
    if (Exit != 0 && Err.str().empty())
    {
        __builtin_trap();
    }
    return 0;
}
