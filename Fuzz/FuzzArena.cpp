/*
 * Parses the Arena level once per process and builds a new world from it on each StartArena call;
 * input bytes can also go to a temporary file.
 */
#include "FuzzArena.h"

#include "GameFramework/GameMode.h"
#include "GameFramework/GameplayStatics.h"
#include "Serialization/WholeFile.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace Fuzz
{
const FLevel& Arena()
{
    static const FLevel Level = []
    {
        FLevelLoadResult Loaded = LoadLevelFile(PALECREST_CONTENT_DIR "/Levels/Arena.json");
        if (!Loaded.Level)
        {
            // Without the level no input can be run, so the process stops here with the reason.
            std::fprintf(stderr, "fuzz: %s\n", Loaded.Error.ToString().c_str());
            std::abort();
        }
        return std::move(*Loaded.Level);
    }();
    return Level;
}

FArenaWorld StartArena(const char* PlayerControllerClass)
{
    // The seed and the assets are reset before spawning, so that neither carries over from the
    // previous input.
    std::srand(1);
    FAssets::Reset();
    FArenaWorld Out;
    Out.World = std::make_unique<UWorld>();
    Out.World->bRecordEvents = false;
    Out.Spawned = SpawnLevel(Arena(), *Out.World);
    // Set between spawning and BeginPlay, so that play begins with the requested controller class.
    Out.Spawned.GameMode->PlayerControllerClass = FClassRegistry::Find(PlayerControllerClass);
    Out.World->BeginPlay();
    RunLevelStartCalls(Arena(), Out.Spawned);
    return Out;
}
std::string WriteInputFile(const char* Name, const uint8_t* Data, size_t Size)
{
    const std::string Path =
        (std::filesystem::temp_directory_path() /
         ("palecrest-fuzz-" + std::string(Name) + "-" + std::to_string(getpid()) + ".jsonl"))
            .string();
    std::string Error;
    // The error text is dropped; callers test for an empty path.
    return WriteWholeFile(Path, Data, Size, Error) ? Path : std::string();
}
} // namespace Fuzz
