// Services: nodes hung on a composite that run periodically while the composite is active. The
// behaviour-tree component counts each active service's time down every tree tick and calls its
// periodic tick, TickNode, when the time is up. The base TickNode is what draws the next wait
// from Interval and RandomDeviation: a service that replaces TickNode without calling it stays
// due, and so runs on every tree tick once its first run has come.
#pragma once
#include "AI/BehaviorTree.h"

class UBlackboardComponent;

struct FBTAuxiliaryMemory : FBTNodeMemory
{
    float NextTickRemainingTime = 0.f;
};

class UBTService : public UBTNode
{
    DECLARE_CLASS(UBTService, UBTNode)
    UBTService() = default;

    float Interval = 0.5f;
    float RandomDeviation = 0.1f;

    // The composite became active: the first run is due one drawn interval from now.
    virtual void OnBecomeRelevant(UBehaviorTreeComponent& OwnerComp, FBTNodeMemory* NodeMemory);
    virtual void OnCeaseRelevant(UBehaviorTreeComponent& /*OwnerComp*/, FBTNodeMemory* /*NodeMemory*/) {}
    // The periodic tick. The base schedules the next run.
    virtual void TickNode(UBehaviorTreeComponent& OwnerComp, FBTNodeMemory* NodeMemory, float DeltaSeconds);

    // Called by the component on every tree tick while the service is active.
    void WrappedTickNode(UBehaviorTreeComponent& OwnerComp, FBTNodeMemory* NodeMemory, float DeltaSeconds);
    // Final, so that the block a service is handed is always an FBTAuxiliaryMemory.
    FBTNodeMemoryType GetNodeMemoryType() const final;

protected:
    // Next run in [max(0, Interval - RandomDeviation), Interval + RandomDeviation] seconds.
    void ScheduleNextTick(FBTNodeMemory* NodeMemory) const;
};

// A service that works on one blackboard key.
class UBTService_BlackboardBase : public UBTService
{
    DECLARE_CLASS(UBTService_BlackboardBase, UBTService)
    UBTService_BlackboardBase() = default;

    FBlackboardKeySelector BlackboardKey;
};

// Writes player 0's pawn into its object key (clearing it while there is none), at the base
// service's pace.
class UBTService_FindPlayerPawn : public UBTService_BlackboardBase
{
    DECLARE_CLASS(UBTService_FindPlayerPawn, UBTService_BlackboardBase)
    UBTService_FindPlayerPawn() = default;

    void TickNode(UBehaviorTreeComponent& OwnerComp, FBTNodeMemory* NodeMemory, float DeltaSeconds) override;
};
