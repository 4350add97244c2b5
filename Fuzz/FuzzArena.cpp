#include "FuzzArena.h"

#include "GameFramework/GameMode.h"
#include "GameFramework/GameplayStatics.h"

#include <cstdio>
#include <cstdlib>

namespace Fuzz
{
const FLevel& Arena()
{
    static const FLevel Level = []
    {
        FLevelLoadResult Loaded = LoadLevelFile(PALECREST_CONTENT_DIR "/Levels/Arena.json");
        if (!Loaded.Level)
        {
            std::fprintf(stderr, "fuzz: %s\n", Loaded.Error.ToString().c_str());
            std::abort();
        }
        return std::move(*Loaded.Level);
    }();
    return Level;
}

FArenaWorld StartArena(const char* PlayerControllerClass)
{
    std::srand(1);
    FAssets::Reset();
    FArenaWorld Out;
    Out.World = std::make_unique<UWorld>();
    Out.World->bRecordEvents = false;
    Out.Spawned = SpawnLevel(Arena(), *Out.World);
    Out.Spawned.GameMode->PlayerControllerClass = FClassRegistry::Find(PlayerControllerClass);
    Out.World->BeginPlay();
    RunLevelStartCalls(Arena(), Out.Spawned);
    return Out;
}
} // namespace Fuzz
