// Every number a designer can edit, on every actor and component of the Arena and on everything
// that spawns in it, set to a hostile value (NaN, infinity, huge, negative), then a minute of
// play: the game may play oddly, but it neither crashes, nor hangs, nor does anything undefined
// (the sanitizer build runs this too).
#include "LevelLoader/LevelFile.h"
#include "palecrest/Commands.h"

#include "GameFramework/GameMode.h"
#include "Object/Reflection.h"
#include "World/Actor.h"
#include "World/ActorComponent.h"
#include "World/World.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace
{
struct FHostile
{
    const char* Name;
    double Float;
    int64 Integer; // for whole-number properties, which cannot hold NaN or infinity
};

// Writes Value into every designer-editable number of Obj; returns how many took it.
int WriteNumbers(UObject& Obj, const FHostile& Value)
{
    int Written = 0;
    for (const FProperty* P : Obj.GetClass()->AllProperties())
    {
        if (!P->IsEditableOnDefaults() || !P->Set)
        {
            continue;
        }
        if (P->Type == EPropertyType::Float)
        {
            Written += P->Set(&Obj, Value.Float).empty() ? 1 : 0;
        }
        else if (P->Type == EPropertyType::Integer)
        {
            // Out of a property's range the reflection refuses; its own limit is the next hostile value.
            const bool bTaken = P->Set(&Obj, Value.Integer).empty();
            Written += bTaken || P->Set(&Obj, Value.Integer < 0 ? int64{std::numeric_limits<int32>::min()}
                                                                : int64{std::numeric_limits<int32>::max()})
                                     .empty()
                           ? 1
                           : 0;
        }
    }
    return Written;
}

TEST(HostileValues, EveryEditableNumberHostileForAMinuteOfPlay)
{
    const FLevelLoadResult Loaded = LoadLevelFile(PalecrestHost::DefaultLevelPath());
    ASSERT_TRUE(Loaded.Level.has_value()) << Loaded.Error.ToString();
    const double Inf = std::numeric_limits<double>::infinity();
    const FHostile Values[] = {
        {"NaN", std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<int32>::max()},
        {"infinity", Inf, std::numeric_limits<int32>::max()},
        {"minus infinity", -Inf, std::numeric_limits<int32>::min()},
        {"huge", 3e38, std::numeric_limits<int32>::max()},
        {"negative", -50.0, -50},
    };
    for (const FHostile& Value : Values)
    {
        SCOPED_TRACE(Value.Name);
        std::srand(4);
        UWorld World;
        World.bRecordEvents = false;
        const FSpawnedLevel Spawned = SpawnLevel(*Loaded.Level, World);
        Spawned.GameMode->PlayerControllerClass = FClassRegistry::Find("ASelvaneControllerAutoRandom");
        World.BeginPlay();
        RunLevelStartCalls(*Loaded.Level, Spawned);

        // What is already there, and then everything as it spawns, before its first frame.
        uint64 NewestSeen = 0;
        int Written = 0;
        const auto WriteNew = [&]
        {
            for (AActor* Actor : World.GetActors())
            {
                if (Actor->GetUniqueID() <= NewestSeen)
                {
                    continue;
                }
                NewestSeen = Actor->GetUniqueID();
                Written += WriteNumbers(*Actor, Value);
                for (UActorComponent* C : Actor->GetComponents())
                {
                    Written += WriteNumbers(*C, Value);
                }
            }
        };
        WriteNew();
        for (int Frame = 0; Frame < 60 * 60; ++Frame)
        {
            World.Tick(1.f / 60.f);
            World.EffectsLog.clear();
            WriteNew();
        }
        EXPECT_GT(Written, 20) << "the Arena's numbers were written";
        EXPECT_NEAR(World.GetTimeSeconds(), 60.0, 1e-3);
    }
}
} // namespace
