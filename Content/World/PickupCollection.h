// How the game's pickups are collected: this component, added by the pickups' script classes,
// watches its pickup's sphere while the pickup is active; when the player's body (tag "Player")
// overlaps it, it raises OnPickedUp, grants what the pickup gives, hides the pickup's mesh and
// plays its sound and particle.
#pragma once
#include "World/ActorComponent.h"

class ACharacterBase;
class APickup;
class UParticleSystem;
class USoundCue;

class UPickupCollection : public UActorComponent
{
    DECLARE_CLASS(UPickupCollection, UActorComponent)
    UPickupCollection();

    void TickComponent(float DeltaTime) override;

    // What collecting gives the collector.
    int32 HealthRestored = 0;
    float EnergyRestored = 0.f;
    // Played where the pickup stands when it is collected.
    USoundCue* Sound = nullptr;
    UParticleSystem* Particle = nullptr;

private:
    void Collect(APickup& Pickup, AActor& Collector);
    void Grant(ACharacterBase& Collector) const;
};
