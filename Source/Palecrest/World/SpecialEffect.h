// ASpecialEffect: a placed actor bundling one particle system and one sound, so that another
// actor can play both at a world location with one call. It never moves, is not rendered and
// does nothing on its own.
#pragma once
#include "GameFramework/GameplayStatics.h"
#include "World/Actor.h"

class ASpecialEffect : public AActor
{
    DECLARE_CLASS(ASpecialEffect, AActor)
    ASpecialEffect() = default;

    // Emitter template spawned by each play.
    TWeakObjectPtr<UParticleSystem> Particle;
    // Sound played by each play.
    TWeakObjectPtr<USoundCue> Sound;

    // Plays the effect once at Location: the particle, then the sound, each only if set. Plays
    // overlap freely; the engine owns what they start.
    void PlayEffectAtLocation(FVector Location);
};
