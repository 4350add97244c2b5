/*
 * Exposes a particle and a sound to the editor and scripts, and starts whichever of the two
 * resolves at the requested place.
 */
#include "Palecrest/World/SpecialEffect.h"

#include "Palecrest/Palecrest.h"

IMPLEMENT_CLASS(ASpecialEffect, PalecrestPackage)
{
    C.Property("Particle", &ASpecialEffect::Particle, EEditAccess::Anywhere, EScriptAccess::ReadWrite);
    C.Property("Sound", &ASpecialEffect::Sound, EEditAccess::Anywhere, EScriptAccess::ReadWrite);
}

void ASpecialEffect::PlayEffectAtLocation(FVector Location)
{
    UWorld* World = GetWorld();
    // An actor outside a world, such as a class default object, has nowhere to play, so the call
    // does nothing.
    if (!World)
    {
        return;
    }
    if (UParticleSystem* Template = Particle.Get())
    {
        // Effects have no facing of their own: the emitter is spawned unrotated.
        UGameplayStatics::SpawnEmitterAtLocation(World, Template, Location, FRotator(), true);
    }
    if (USoundCue* Cue = Sound.Get())
    {
        UGameplayStatics::PlaySoundAtLocation(this, Cue, Location, 1.f, 1.f, 0.f, nullptr);
    }
}
