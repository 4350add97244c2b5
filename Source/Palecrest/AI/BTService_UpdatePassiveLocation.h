// Writes into its vector key where its enemy waits while passive: the player's location plus the
// offset of the enemy's slot in the shared record. The slot is the enemy's for good, so the place
// follows the player at a fixed bearing and distance.
#pragma once
#include "AI/BTService.h"

class UBTService_UpdatePassiveLocation : public UBTService_BlackboardBase
{
    DECLARE_CLASS(UBTService_UpdatePassiveLocation, UBTService_BlackboardBase)
    UBTService_UpdatePassiveLocation();

    // Replaces the base periodic tick, so it runs on every tree tick once its first run is due.
    void TickNode(UBehaviorTreeComponent& OwnerComp, FBTNodeMemory* NodeMemory, float DeltaSeconds) override;
};
