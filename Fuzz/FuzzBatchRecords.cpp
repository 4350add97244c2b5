// Arbitrary bytes as a batch shard's records (batch --shard --json): batch-merge tables them or
// refuses the file with its name, and never crashes or hangs.
#include "palecrest/Commands.h"
#include "palecrest/Designer.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    static const std::string Path = (std::filesystem::temp_directory_path() /
                                     ("palecrest-fuzz-batch-" + std::to_string(getpid()) + ".jsonl"))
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
