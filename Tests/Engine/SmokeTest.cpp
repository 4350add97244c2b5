// Every actor class the build registers, native or script, can be placed in a running world,
// plays, and leaves nothing behind when destroyed: a class whose construction, registration or
// first frames fail shows here before any test of its rules.
#include "GameFramework/GameMode.h"
#include "Object/Object.h"
#include "World/Actor.h"
#include "World/World.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
std::vector<UClass*> PlaceableActorClasses()
{
    std::vector<UClass*> Out;
    for (UClass* C : FClassRegistry::All())
    {
        const bool bActor =
            C->IsChildOf(AActor::StaticClass()) && !C->IsChildOf(AGameModeBase::StaticClass());
        if (bActor && C->GetNativeClass() && C->GetNativeClass()->CanCreate())
        {
            Out.push_back(C);
        }
    }
    return Out;
}

TEST(Smoke, EveryActorClassSpawnsPlaysAndIsDestroyed)
{
    const std::vector<UClass*> Classes = PlaceableActorClasses();
    ASSERT_FALSE(Classes.empty());
    std::srand(1); // what the classes draw in their first frames does not depend on earlier tests
    UWorld World;
    World.SetGameMode(AGameMode::StaticClass());
    World.BeginPlay();

    FActorSpawnParameters Params;
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    std::vector<TWeakObjectPtr<AActor>> Spawned;
    for (size_t I = 0; I < Classes.size(); ++I)
    {
        // Apart, so that nothing starts inside something else.
        const FVector At(static_cast<float>(I % 8) * 1000.f, static_cast<float>(I / 8) * 1000.f, 200.f);
        AActor* Actor = World.SpawnActor(Classes[I], At, {}, Params);
        EXPECT_NE(Actor, nullptr) << Classes[I]->GetName() << " could not be spawned";
        if (Actor)
        {
            EXPECT_TRUE(Actor->IsA(Classes[I])) << Classes[I]->GetName();
            Spawned.emplace_back(Actor);
        }
    }
    for (int Frame = 0; Frame < 120; ++Frame)
    {
        World.Tick(1.f / 60.f);
    }
    EXPECT_NEAR(World.GetTimeSeconds(), 2.0, 1e-4);

    for (const TWeakObjectPtr<AActor>& Actor : Spawned)
    {
        if (AActor* Live = Actor.Get())
        {
            Live->Destroy();
        }
    }
    World.Tick(1.f / 60.f);
    for (const TWeakObjectPtr<AActor>& Actor : Spawned)
    {
        EXPECT_EQ(Actor.Get(), nullptr) << "still live after its destruction";
    }
}
} // namespace
