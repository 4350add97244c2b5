// The look-up the behaviour-tree services share: from the tree component to the enemy it drives
// and the shared record of the world's game mode. Each step gives up quietly when its object is
// missing or of another class.
#pragma once
#include "AI/BehaviorTreeComponent.h"
#include "GameFramework/Pawn.h"
#include "Palecrest/Framework/PalecrestGameMode.h"
#include "World/World.h"

namespace PalecrestAI
{
// The record, with the enemy in OutEnemy; null (and OutEnemy null) when the chain breaks.
inline FCommonKnowledge* FindCommonKnowledge(const UBehaviorTreeComponent& OwnerComp, APawn*& OutEnemy)
{
    OutEnemy = nullptr;
    const AAIController* Controller = Cast<AAIController>(OwnerComp.GetOwner());
    APawn* Enemy = Controller ? Controller->GetPawn() : nullptr;
    UWorld* World = Enemy ? Enemy->GetWorld() : nullptr;
    APalecrestGameMode* GameMode = World ? Cast<APalecrestGameMode>(World->GetAuthGameMode()) : nullptr;
    if (!GameMode)
    {
        return nullptr;
    }
    OutEnemy = Enemy;
    return &GameMode->CommonKnowledge;
}
} // namespace PalecrestAI
