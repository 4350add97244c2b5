/*
 * Copies the record's verdict on the driven pawn into the blackboard, then resets the animation
 * rate of a doctor that was refused. Without a blackboard or a record, the key keeps its last
 * value.
 */
#include "Palecrest/AI/BTService_UpdateAggressionStatus.h"

#include "AI/BlackboardComponent.h"
#include "GameFramework/SkeletalMeshComponent.h"
#include "Palecrest/AI/CommonKnowledgeLookup.h"
#include "Palecrest/Combat/BaseEnemyAnimInstance.h"
#include "Palecrest/Combat/CharacterDoctor.h"
#include "Palecrest/Palecrest.h"

IMPLEMENT_CLASS(UBTService_UpdateAggressionStatus, PalecrestPackage) {}

UBTService_UpdateAggressionStatus::UBTService_UpdateAggressionStatus() = default;

void UBTService_UpdateAggressionStatus::TickNode(UBehaviorTreeComponent& OwnerComp,
                                                 FBTNodeMemory* /*NodeMemory*/, float /*DeltaSeconds*/)
{
    UBlackboardComponent* BB = OwnerComp.GetBlackboardComponent();
    if (!BB)
    {
        return;
    }
    APawn* Enemy = nullptr;
    const FCommonKnowledge* Record = PalecrestAI::FindCommonKnowledge(OwnerComp, Enemy);
    if (!Record)
    {
        return;
    }
    // Reads the aggressive set as the last post or removal left it; an enemy that is in neither
    // the order nor the lingering list reads false.
    const bool bAggressive = Record->IsAggressive(Enemy);
    BB->SetValueAsBool(BlackboardKey, bAggressive);
    if (bAggressive)
    {
        return;
    }
    const ACharacterDoctor* Doctor = Cast<ACharacterDoctor>(Enemy);
    const USkeletalMeshComponent* Mesh = Doctor ? Doctor->GetMesh() : nullptr;
    if (auto* Anim = Mesh ? Cast<UBaseEnemyAnimInstance>(Mesh->GetAnimInstance()) : nullptr)
    {
        // Reached only by a doctor with a matching animation instance; a failed cast above yields
        // null and skips it.
        Anim->GlobalAnimScaleRate = 1.f;
    }
}
