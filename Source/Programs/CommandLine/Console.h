// Where a command writes (its standard output and error) and the exit codes both programs give:
// 0 success, 2 bad arguments or a bad file, 1 anything else.
#pragma once
#include <ostream>

namespace PalecrestHost
{
enum EExitCode : int
{
    ExitSuccess = 0,
    ExitFailure = 1,
    ExitUsage = 2,
};

struct FConsole
{
    std::ostream& Out;
    std::ostream& Err;
    // Draw a progress bar on Err for runs that last over a second (only for a terminal).
    bool bProgress = false;
};
} // namespace PalecrestHost
