/*
 * Looks up the driven pawn and the game mode's record anew on each tick, keeping nothing in the
 * node, and does nothing when that look-up finds no record.
 */
#include "Palecrest/AI/BTService_PostToCommonKnowledge.h"

#include "Palecrest/AI/CommonKnowledgeLookup.h"
#include "Palecrest/Palecrest.h"

IMPLEMENT_CLASS(UBTService_PostToCommonKnowledge, PalecrestPackage) {}

UBTService_PostToCommonKnowledge::UBTService_PostToCommonKnowledge() = default;

void UBTService_PostToCommonKnowledge::TickNode(UBehaviorTreeComponent& OwnerComp,
                                                FBTNodeMemory* /*NodeMemory*/, float /*DeltaSeconds*/)
{
    APawn* Enemy = nullptr;
    if (FCommonKnowledge* Record = PalecrestAI::FindCommonKnowledge(OwnerComp, Enemy))
    {
        Record->PostEnemy(Enemy);
    }
}
