// Script classes of the placed world actors. Natively a spawner and a spawn location have no
// components; placed in a level they need a root to stand somewhere, so these give them one
// ("DefaultSceneRoot"), whose transform shapes the spawn region.
#include "Object/ScriptClass.h"
#include "Palecrest/World/Spawner.h"
#include "Palecrest/World/SpawnLocation.h"
#include "World/SceneComponent.h"

namespace PalecrestContent
{
namespace
{
UClass* WithSceneRoot(const char* Name, UClass* Parent)
{
    return FScriptClassBuilder(Name, Parent)
        .Construct([](UObject* Obj) {
            if (auto* Actor = Cast<AActor>(Obj); Actor && !Actor->GetRootComponent())
            {
                Actor->SetRootComponent(Actor->CreateDefaultSubobject<USceneComponent>("DefaultSceneRoot"));
            }
        })
        .Register();
}

const bool bWorldActorsRegistered = [] {
    WithSceneRoot("BP_Spawner", ASpawner::StaticClass());
    WithSceneRoot("BP_SpawnLocation", ASpawnLocation::StaticClass());
    return true;
}();
} // namespace
} // namespace PalecrestContent
