// Batch studies: `batch --compare A B`, `batch --sweep CLASS.PATH=V1,V2,...` and `batch --report DIR`.
#pragma once
#include "palecrest/Designer.h"

namespace PalecrestHost
{
// Plays the study's batches and prints (and draws) them; the exit code.
int BatchStudy(const FBatchArgs& Args, const FConsole& Console);
} // namespace PalecrestHost
