// Writes into its bool key whether the record currently lets its enemy be aggressive. A doctor
// that may not be aggressive gets its animation back to normal speed.
#pragma once
#include "AI/BTService.h"

class UBTService_UpdateAggressionStatus : public UBTService_BlackboardBase
{
    DECLARE_CLASS(UBTService_UpdateAggressionStatus, UBTService_BlackboardBase)
    UBTService_UpdateAggressionStatus();

    // Replaces the base periodic tick, so it runs on every tree tick once its first run is due.
    void TickNode(UBehaviorTreeComponent& OwnerComp, FBTNodeMemory* NodeMemory, float DeltaSeconds) override;
};
