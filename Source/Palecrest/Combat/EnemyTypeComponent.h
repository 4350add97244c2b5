// Marks its owner as an enemy: registering the component tags the owning actor "Enemy", which is
// what the player's attacks look for.
#pragma once
#include "World/ActorComponent.h"

class UEnemyTypeComponent : public UActorComponent
{
    DECLARE_CLASS(UEnemyTypeComponent, UActorComponent)
    UEnemyTypeComponent();

    // Appends the tag on every registration, without looking for an earlier copy.
    void OnRegister() override;
};
