/*
 * Runs services on a countdown held in node memory, not in the service object. OnBecomeRelevant
 * draws the first wait, WrappedTickNode counts it down, and the TickNode it calls when due must
 * reach the base version to draw the next.
 */
#include "AI/BTService.h"

#include "AI/BehaviorTreeComponent.h"
#include "AI/BlackboardComponent.h"
#include "GameFramework/GameplayStatics.h"
#include "GameFramework/Pawn.h"

#include <algorithm>

IMPLEMENT_CLASS(UBTService, EnginePackage)
{
    C.Property("Interval", &UBTService::Interval, EEditAccess::Anywhere, EScriptAccess::None);
    C.Property("RandomDeviation", &UBTService::RandomDeviation, EEditAccess::Anywhere, EScriptAccess::None);
}

FBTNodeMemoryType UBTService::GetNodeMemoryType() const
{
    return FBTNodeMemoryType::Of<FBTAuxiliaryMemory>();
}

void UBTService::ScheduleNextTick(FBTNodeMemory* NodeMemory) const
{
    auto* Aux = static_cast<FBTAuxiliaryMemory*>(NodeMemory);
    if (!Aux)
    {
        return;
    }
    // The defaults 0.5 and 0.1 give 0.4 to 0.6 seconds. A deviation above the interval is cut at
    // zero: 0.2 and 0.5 give 0 to 0.7.
    const float Low = std::max(0.f, Interval - RandomDeviation);
    const float High = Interval + RandomDeviation;
    // No draw when there is nothing to choose, so that a fixed interval takes no random number
    // from the rest of the game.
    Aux->NextTickRemainingTime = High > Low ? FMath::FRandRange(Low, High) : Low;
}

void UBTService::OnBecomeRelevant(UBehaviorTreeComponent& /*OwnerComp*/, FBTNodeMemory* NodeMemory)
{
    ScheduleNextTick(NodeMemory);
}

void UBTService::TickNode(UBehaviorTreeComponent& /*OwnerComp*/, FBTNodeMemory* NodeMemory,
                          float /*DeltaSeconds*/)
{
    ScheduleNextTick(NodeMemory);
}

void UBTService::WrappedTickNode(UBehaviorTreeComponent& OwnerComp, FBTNodeMemory* NodeMemory,
                                 float DeltaSeconds)
{
    auto* Aux = static_cast<FBTAuxiliaryMemory*>(NodeMemory);
    if (!Aux)
    {
        return;
    }
    Aux->NextTickRemainingTime -= DeltaSeconds;
    // Runs at most once per tree tick. The next wait replaces what is left over, so a 2 second
    // frame with a 0.5 second interval gives one run, not four.
    if (Aux->NextTickRemainingTime <= BTTimeTolerance)
    {
        TickNode(OwnerComp, NodeMemory, DeltaSeconds);
    }
}

IMPLEMENT_CLASS(UBTService_BlackboardBase, EnginePackage)
{
    C.Property("BlackboardKey", &UBTService_BlackboardBase::BlackboardKey, EEditAccess::Anywhere,
               EScriptAccess::None);
}

IMPLEMENT_CLASS(UBTService_FindPlayerPawn, EnginePackage) {}

void UBTService_FindPlayerPawn::TickNode(UBehaviorTreeComponent& OwnerComp, FBTNodeMemory* NodeMemory,
                                         float DeltaSeconds)
{
    // Called outside the blackboard check, so that the next wait is drawn even when there is
    // nothing to write to.
    Super::TickNode(OwnerComp, NodeMemory, DeltaSeconds);
    if (UBlackboardComponent* BB = OwnerComp.GetBlackboardComponent())
    {
        BB->SetValueAsObject(BlackboardKey, UGameplayStatics::GetPlayerPawn(&OwnerComp, 0));
    }
}
