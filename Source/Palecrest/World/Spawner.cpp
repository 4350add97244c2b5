/*
 * Spawns actors of a chosen class at random intervals and announces each attempt through an event.
 * Tick counts a timer down while the spawner is active and calls AttemptSpawn, which picks a
 * place, spawns, raises OnSpawn and lowers the remaining count. The event's native part plays the
 * optional effect where the new actor stands. The setters keep the delay range ordered and the
 * count at -1 or above.
 */
#include "Palecrest/World/Spawner.h"

#include "Palecrest/Palecrest.h"
#include "World/World.h"

#include <algorithm>

IMPLEMENT_CLASS(ASpawner, PalecrestPackage)
{
    C.Property("WhereToSpawn", &ASpawner::WhereToSpawn, EEditAccess::Anywhere, EScriptAccess::ReadWrite);
    C.Property("SpecialEffect", &ASpawner::SpecialEffect, EEditAccess::Anywhere, EScriptAccess::ReadWrite);
    C.Property("WhatToSpawn", &ASpawner::WhatToSpawn, EEditAccess::Anywhere, EScriptAccess::ReadWrite);
    C.Property("LaunchStrength", &ASpawner::LaunchStrength, EEditAccess::Anywhere, EScriptAccess::ReadWrite);
    C.Function("GetIsActive", &ASpawner::GetIsActive, FUNC_ScriptCallable | FUNC_Pure);
    C.Function("SetIsActive", &ASpawner::SetIsActive, FUNC_ScriptCallable, {"isActive"});
    C.Function("GetMinSpawnDelay", &ASpawner::GetMinSpawnDelay, FUNC_ScriptCallable | FUNC_Pure);
    C.Function("SetMinSpawnDelay", &ASpawner::SetMinSpawnDelay, FUNC_ScriptCallable, {"minSpawnDelay"});
    C.Function("GetMaxSpawnDelay", &ASpawner::GetMaxSpawnDelay, FUNC_ScriptCallable | FUNC_Pure);
    C.Function("SetMaxSpawnDelay", &ASpawner::SetMaxSpawnDelay, FUNC_ScriptCallable, {"maxSpawnDelay"});
    C.Function("GetNumToSpawn", &ASpawner::GetNumToSpawn, FUNC_ScriptCallable | FUNC_Pure);
    C.Function("SetNumToSpawn", &ASpawner::SetNumToSpawn, FUNC_ScriptCallable, {"numToSpawn"});
    C.Function("SetWhereToSpawn", &ASpawner::SetWhereToSpawn, FUNC_ScriptCallable, {"spawnLocation"});
    C.Event("OnSpawn", {{"NewSpawn", "AActor*"}});
}

ASpawner::ASpawner()
{
    PrimaryActorTick.bCanEverTick = true;
    // Drawn from the default range once: the first attempt comes 0.5 to 1 s of active time after
    // construction, whatever delays are set later.
    SpawnTimer = MinSpawnDelay + FMath::FRand() * (MaxSpawnDelay - MinSpawnDelay);
}

// The delay set last wins and drags the other along: with a range of 0.5 to 1, a minimum of 3
// raises the maximum to 3 as well, and the interval is then exactly 3 s.
void ASpawner::SetMinSpawnDelay(float minSpawnDelay)
{
    MinSpawnDelay = minSpawnDelay;
    if (minSpawnDelay > MaxSpawnDelay)
    {
        MaxSpawnDelay = minSpawnDelay;
    }
}

void ASpawner::SetMaxSpawnDelay(float maxSpawnDelay)
{
    MaxSpawnDelay = maxSpawnDelay;
    if (maxSpawnDelay < MinSpawnDelay)
    {
        MinSpawnDelay = maxSpawnDelay;
    }
}

void ASpawner::SetNumToSpawn(int32 numToSpawn)
{
    // Every negative count becomes -1, which stands for no limit.
    NumToSpawn = std::max(numToSpawn, -1);
}

void ASpawner::Tick(float DeltaSeconds)
{
    // Replaces the actor tick rather than extending it: the spawner has nothing else to tick.
    if (!bIsActive)
    {
        return;
    }
    SpawnTimer -= DeltaSeconds;
    if (SpawnTimer > 0.f)
    {
        return;
    }
    // The overshoot carries over, so attempts keep their average rate whatever the frame time.
    SpawnTimer += MinSpawnDelay + FMath::FRand() * (MaxSpawnDelay - MinSpawnDelay);
    // At most one attempt is made per tick. After a long frame the timer can still be below zero,
    // and the following ticks then attempt one spawn each until it has caught up.
    AttemptSpawn();
}

void ASpawner::AttemptSpawn()
{
    // A count of zero stops the spawning but not the timer, so raising the count later resumes at
    // the next interval.
    if (NumToSpawn == 0)
    {
        return;
    }
    UClass* Class = WhatToSpawn.Get();
    if (!Class || !Class->IsChildOf(AActor::StaticClass()))
    {
        return;
    }
    UWorld* World = GetWorld();
    if (!World)
    {
        return;
    }
    const ASpawnLocation* Where = WhereToSpawn.Get();
    const FVector Location = Where ? Where->GetSpawnLocation() : GetActorLocation();
    FActorSpawnParameters Params;
    Params.Owner = this;
    Params.Instigator = GetInstigator();
    AActor* NewSpawn = World->SpawnActor(Class, Location, GetActorRotation(), Params);
    OnSpawn(NewSpawn);
    // Lowered after the event and whatever SpawnActor returned, while the early exits above cost
    // nothing. A count of 2 goes to 1 and then 0; -1 would become -2 and is held at -1.
    NumToSpawn = std::max(NumToSpawn - 1, -1);
}

void ASpawner::OnSpawn(AActor* NewSpawn)
{
    RaiseEvent("OnSpawn", [this, NewSpawn] { OnSpawn_Implementation(NewSpawn); },
               {static_cast<UObject*>(NewSpawn)});
}

void ASpawner::OnSpawn_Implementation(AActor* NewSpawn)
{
    ASpecialEffect* Effect = SpecialEffect.Get();
    // The new actor may be null or already on its way out, and its location is read only if it is
    // valid.
    if (Effect && IsValid(NewSpawn))
    {
        Effect->PlayEffectAtLocation(NewSpawn->GetActorLocation());
    }
}
