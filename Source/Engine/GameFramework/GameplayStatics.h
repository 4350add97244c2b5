// Look-ups and effects the game calls with a world context: the player's pawn, character and
// controller (player 0), the game mode, and particles and sounds played once (recorded in the
// world's effects log; a null asset plays nothing).
#pragma once
#include "Core/Math.h"
#include "Media/SoundClass.h"
#include "Media/SoundWave.h"
#include "Object/Reflection.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class AActor;
class ACharacter;
class AGameModeBase;
class APawn;
class APlayerController;
class USceneComponent;
class UWorld;

// Named assets: particle systems, sounds and sound cues.
class UParticleSystem : public UObject
{
    DECLARE_CLASS(UParticleSystem, UObject)
};
class USoundBase : public UObject
{
    DECLARE_CLASS(USoundBase, UObject)

    // The group whose volume scales this sound; none plays it at its own volume.
    TWeakObjectPtr<USoundClass> SoundClassObject;
    // The volume the sound plays at for a multiplier: times its class's volume, if it has one.
    float GetEffectiveVolume(float VolumeMultiplier) const;
    // What is heard when it plays; none plays silence.
    std::shared_ptr<const FSoundWave> Wave;
    // Set for a sound heard from where it plays; none for one heard the same everywhere.
    std::optional<FSoundAttenuationSettings> Attenuation;
};
class USoundCue : public USoundBase
{
    DECLARE_CLASS(USoundCue, USoundBase)
};

class UParticleSystemComponent;

enum class EAttachLocation : uint8
{
    KeepRelativeOffset,
    KeepWorldPosition,
    SnapToTarget,
};

namespace UGameplayStatics
{
APawn* GetPlayerPawn(const UObject* WorldContext, int32 PlayerIndex);
ACharacter* GetPlayerCharacter(const UObject* WorldContext, int32 PlayerIndex);
APlayerController* GetPlayerController(const UObject* WorldContext, int32 PlayerIndex);
AGameModeBase* GetGameMode(const UObject* WorldContext);

void SpawnEmitterAtLocation(UWorld* World, UParticleSystem* Template, const FVector& Location,
                            const FRotator& Rotation = {}, bool bAutoDestroy = true);
void SpawnEmitterAttached(UParticleSystem* Template, USceneComponent* AttachTo, FName AttachPointName,
                          const FVector& Location, const FRotator& Rotation, EAttachLocation LocationType,
                          bool bAutoDestroy = true);
void PlaySoundAtLocation(const UObject* WorldContext, USoundBase* Sound, const FVector& Location,
                         float VolumeMultiplier = 1.f, float PitchMultiplier = 1.f, float StartTime = 0.f,
                         const UObject* AttenuationSettings = nullptr);
} // namespace UGameplayStatics

// The asset table: named assets made on first request and kept for the run.
namespace FAssets
{
// Finds or makes the asset of that class at that path ("/Game/FX/P_Dash").
UObject* FindOrCreate(UClass* Class, const std::string& Path);
template <class T> T* Get(const std::string& Path)
{
    return static_cast<T*>(FindOrCreate(T::StaticClass(), Path));
}
// An existing asset at that path, or null.
UObject* Find(const std::string& Path);
// Starts an empty table, so that which class first asked for a path is forgotten (each test starts
// from none). Assets made before stay alive for the objects that hold them.
void Reset();

// The catalogue of the assets a game ships, by path and class name. Declaring makes nothing:
// tools check a path against it before anything is loaded.
void Declare(const std::string& Path, const std::string& ClassName);
// The declared class name of the asset at that path, or null for a path the game does not ship.
const std::string* DeclaredClass(const std::string& Path);
// Every declared path, in order.
std::vector<std::string> DeclaredPaths();
} // namespace FAssets
