/*
 * Finds the player's objects from a world context, writes one-shot particles and sounds to the
 * world's effect log, and keeps the table of named assets. The player look-ups build on each
 * other, from controller to pawn to character, and a null at one stage passes through to the
 * result. The effect functions resolve a world, fill an FEffectRecord and hand it over by move.
 * The FAssets functions share one table that owns its assets, beside a separate catalogue of
 * declared paths.
 */
#include "GameFramework/GameplayStatics.h"

#include "GameFramework/Character.h"
#include "GameFramework/Controller.h"
#include "GameFramework/GameMode.h"
#include "World/World.h"

#include <map>
#include <vector>

IMPLEMENT_CLASS(UParticleSystem, EnginePackage) {}
IMPLEMENT_CLASS(USoundBase, EnginePackage) {}

float USoundBase::GetEffectiveVolume(float VolumeMultiplier) const
{
    const USoundClass* Group = SoundClassObject.Get();
    // With a multiplier of 0.5 and a group volume of 0.4 the sound plays at 0.2; without a group
    // it stays at 0.5.
    return Group ? VolumeMultiplier * Group->GetEffectiveVolume() : VolumeMultiplier;
}
IMPLEMENT_CLASS(USoundCue, EnginePackage) {}

namespace
{
UWorld* WorldOf(const UObject* Ctx)
{
    return Ctx ? Ctx->GetWorld() : nullptr;
}

std::string DescribeComponent(const USceneComponent* C)
{
    const AActor* Owner = C ? C->GetOwner() : nullptr;
    return (Owner ? Owner->GetName() : std::string("?")) + "." + (C ? C->GetName() : std::string("?"));
}
} // namespace

namespace UGameplayStatics
{
APlayerController* GetPlayerController(const UObject* WorldContext, int32 PlayerIndex)
{
    UWorld* World = WorldOf(WorldContext);
    // Index 0 is the one player served here; other indexes give null.
    return World && PlayerIndex == 0 ? World->GetFirstPlayerController() : nullptr;
}

APawn* GetPlayerPawn(const UObject* WorldContext, int32 PlayerIndex)
{
    APlayerController* PC = GetPlayerController(WorldContext, PlayerIndex);
    return PC ? PC->GetPawn() : nullptr;
}

ACharacter* GetPlayerCharacter(const UObject* WorldContext, int32 PlayerIndex)
{
    // The cast gives null when the pawn is not a character, so callers must check even while a
    // pawn is possessed.
    return Cast<ACharacter>(GetPlayerPawn(WorldContext, PlayerIndex));
}

AGameModeBase* GetGameMode(const UObject* WorldContext)
{
    UWorld* World = WorldOf(WorldContext);
    return World ? World->GetAuthGameMode() : nullptr;
}

void SpawnEmitterAtLocation(UWorld* World, UParticleSystem* Template, const FVector& Location,
                            const FRotator& Rotation, bool /*bAutoDestroy*/)
{
    if (!World || !Template)
    {
        return;
    }
    FEffectRecord R;
    R.Kind = FEffectRecord::EKind::Particle;
    R.Asset = Template->GetName();
    R.Location = Location;
    R.Rotation = Rotation;
    World->RecordEffect(std::move(R));
}

void SpawnEmitterAttached(UParticleSystem* Template, USceneComponent* AttachTo, FName AttachPointName,
                          const FVector& Location, const FRotator& Rotation, EAttachLocation LocationType,
                          bool /*bAutoDestroy*/)
{
    UWorld* World = AttachTo ? AttachTo->GetWorld() : nullptr;
    if (!World || !Template)
    {
        return;
    }
    FEffectRecord R;
    R.Kind = FEffectRecord::EKind::Particle;
    R.Asset = Template->GetName();
    // In this mode the caller's values are already in world space; in the other modes they are an
    // offset from the attach point.
    if (LocationType == EAttachLocation::KeepWorldPosition)
    {
        R.Location = Location;
        R.Rotation = Rotation;
    }
    else
    {
        const FTransform Parent = AttachTo->GetSocketTransform(AttachPointName);
        // This World is a transform that hides the UWorld pointer of the same name until the block
        // ends; RecordEffect below uses the pointer again.
        const FTransform World = Parent.Compose(FTransform(Rotation, Location));
        R.Location = World.Translation;
        R.Rotation = World.Rotation;
    }
    // The attachment is logged as text, "Owner.Component", with "?" for a missing owner. The
    // location above is computed once, at spawn.
    R.AttachedTo = DescribeComponent(AttachTo);
    World->RecordEffect(std::move(R));
}

void PlaySoundAtLocation(const UObject* WorldContext, USoundBase* Sound, const FVector& Location,
                         float VolumeMultiplier, float PitchMultiplier, float /*StartTime*/,
                         const UObject* /*AttenuationSettings*/)
{
    UWorld* World = WorldOf(WorldContext);
    if (!World || !Sound)
    {
        return;
    }
    FEffectRecord R;
    R.Kind = FEffectRecord::EKind::Sound;
    R.Asset = Sound->GetName();
    R.Location = Location;
    // Both volumes are logged: Volume includes the sound class, VolumeMultiplier is what the
    // caller passed.
    R.Volume = Sound->GetEffectiveVolume(VolumeMultiplier);
    R.VolumeMultiplier = VolumeMultiplier;
    R.Pitch = PitchMultiplier;
    World->RecordEffect(std::move(R));
}
} // namespace UGameplayStatics

namespace
{
struct FAssetTable
{
    // Owns the live assets; the raw pointers handed out by FAssets point into it.
    std::map<std::string, std::unique_ptr<UObject>> ByPath;
    // Assets of earlier tables: no longer found by path, kept alive for whatever still holds them.
    std::vector<std::unique_ptr<UObject>> Retired;
    // Path to class name. Reset leaves this map alone, so declarations outlast the assets.
    std::map<std::string, std::string> Declared;
};
FAssetTable& Assets()
{
    // Allocated once and never deleted, so no asset is destroyed during static teardown at exit.
    static FAssetTable* T = new FAssetTable();
    return *T;
}
} // namespace

namespace FAssets
{
UObject* FindOrCreate(UClass* Class, const std::string& Path)
{
    auto& Table = Assets().ByPath;
    auto It = Table.find(Path);
    if (It != Table.end())
    {
        // The first request fixes the class. A path made as USoundCue also answers a request for
        // USoundBase, but one made as USoundBase gives null for USoundCue and is not replaced.
        return It->second->IsA(Class) ? It->second.get() : nullptr;
    }
    std::unique_ptr<UObject> Obj(Class ? Class->CreateObject(FName(Path)) : nullptr);
    // The raw pointer is taken before the move below, which empties Obj.
    UObject* Raw = Obj.get();
    // A failed creation is not stored, so a later request for the path can try again.
    if (Raw)
    {
        Table.emplace(Path, std::move(Obj));
    }
    return Raw;
}

void Reset()
{
    auto& Table = Assets();
    for (auto& [Path, Asset] : Table.ByPath)
    {
        Table.Retired.push_back(std::move(Asset));
    }
    // The moves above leave null pointers under the old paths; clearing removes them, since
    // FindOrCreate dereferences what it finds.
    Table.ByPath.clear();
}

void Declare(const std::string& Path, const std::string& ClassName)
{
    Assets().Declared[Path] = ClassName;
}

const std::string* DeclaredClass(const std::string& Path)
{
    const auto& Declared = Assets().Declared;
    const auto It = Declared.find(Path);
    // Points at the string inside the map. Adding other paths leaves it valid, and declaring the
    // same path again changes the text it points to.
    return It == Declared.end() ? nullptr : &It->second;
}

std::vector<std::string> DeclaredPaths()
{
    std::vector<std::string> Out;
    // The map is sorted by path, so the result is in path order, not in order of declaration.
    for (const auto& [Path, ClassName] : Assets().Declared)
    {
        Out.push_back(Path);
    }
    return Out;
}

UObject* Find(const std::string& Path)
{
    auto& Table = Assets().ByPath;
    auto It = Table.find(Path);
    return It == Table.end() ? nullptr : It->second.get();
}
} // namespace FAssets
