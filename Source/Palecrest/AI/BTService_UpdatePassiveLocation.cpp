/*
 * Adds the player's current location to the enemy's slot offset and stores the result; a missing
 * blackboard, record or player leaves the key unchanged.
 */
#include "Palecrest/AI/BTService_UpdatePassiveLocation.h"

#include "AI/BlackboardComponent.h"
#include "GameFramework/GameplayStatics.h"
#include "Palecrest/AI/CommonKnowledgeLookup.h"
#include "Palecrest/Palecrest.h"

IMPLEMENT_CLASS(UBTService_UpdatePassiveLocation, PalecrestPackage) {}

UBTService_UpdatePassiveLocation::UBTService_UpdatePassiveLocation() = default;

void UBTService_UpdatePassiveLocation::TickNode(UBehaviorTreeComponent& OwnerComp,
                                                FBTNodeMemory* /*NodeMemory*/, float /*DeltaSeconds*/)
{
    UBlackboardComponent* BB = OwnerComp.GetBlackboardComponent();
    if (!BB)
    {
        return;
    }
    APawn* Enemy = nullptr;
    FCommonKnowledge* Record = PalecrestAI::FindCommonKnowledge(OwnerComp, Enemy);
    if (!Record)
    {
        return;
    }
    // The slot is handed out even when no player is there to place it by.
    const FVector Offset = Record->GetPassiveLocation(Enemy);
    const APawn* Player = UGameplayStatics::GetPlayerPawn(Enemy, 0);
    if (!Player)
    {
        return;
    }
    // The offset is in world axes, so the player's turning does not move the point: offset (0,
    // 250, 0) with the player at (100, 0, 0) gives (100, 250, 0).
    BB->SetValueAsVector(BlackboardKey, Player->GetActorLocation() + Offset);
}
