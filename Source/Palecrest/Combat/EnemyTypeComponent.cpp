/*
 * Tags the owning actor once the base registration has run, and does nothing more when there is no
 * owner.
 */
#include "Palecrest/Combat/EnemyTypeComponent.h"

#include "Palecrest/Palecrest.h"
#include "World/Actor.h"

IMPLEMENT_CLASS(UEnemyTypeComponent, PalecrestPackage) {}

UEnemyTypeComponent::UEnemyTypeComponent() = default;

void UEnemyTypeComponent::OnRegister()
{
    Super::OnRegister();
    if (AActor* Owner = GetOwner())
    {
        Owner->Tags.emplace_back("Enemy");
    }
}
