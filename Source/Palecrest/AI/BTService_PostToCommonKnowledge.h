// Reports its enemy to the shared record on every tree tick: the record refreshes the enemy's
// distance to the player and decides afresh who may be aggressive.
#pragma once
#include "AI/BTService.h"

class UBTService_PostToCommonKnowledge : public UBTService
{
    DECLARE_CLASS(UBTService_PostToCommonKnowledge, UBTService)
    UBTService_PostToCommonKnowledge();

    // Replaces the base periodic tick, so it runs on every tree tick once its first run is due.
    void TickNode(UBehaviorTreeComponent& OwnerComp, FBTNodeMemory* NodeMemory, float DeltaSeconds) override;
};
