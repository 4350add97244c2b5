/*
 * Lets scripts and native code stop the tree, which takes effect only when the brain component is
 * a behaviour tree component; otherwise the call does nothing.
 */
#include "Palecrest/AI/CoordinatedControllerAI.h"

#include "AI/BehaviorTreeComponent.h"
#include "Palecrest/Palecrest.h"

IMPLEMENT_CLASS(ACoordinatedControllerAI, PalecrestPackage)
{
    C.Function("StopBehaviorTree", &ACoordinatedControllerAI::StopBehaviorTree, FUNC_ScriptCallable, {});
}

ACoordinatedControllerAI::ACoordinatedControllerAI() = default;

void ACoordinatedControllerAI::StopBehaviorTree()
{
    if (UBehaviorTreeComponent* BT = Cast<UBehaviorTreeComponent>(BrainComponent))
    {
        BT->StopTree();
    }
}
