#include "AI/AIController.h"

#include "AI/BehaviorTreeComponent.h"

IMPLEMENT_CLASS(UBrainComponent, EnginePackage) {}

UBrainComponent::UBrainComponent() = default;

IMPLEMENT_CLASS(AAIController, EnginePackage)
{
    C.Function("RunBehaviorTree", &AAIController::RunBehaviorTree, FUNC_ScriptCallable, {"BTAsset"});
}

AAIController::AAIController() = default;

bool AAIController::RunBehaviorTree(UBehaviorTree* Tree)
{
    if (!Tree)
    {
        return false;
    }
    UBehaviorTreeComponent* BT = dynamic_cast<UBehaviorTreeComponent*>(BrainComponent);
    if (!BT)
    {
        BT = AddComponent<UBehaviorTreeComponent>("BTComponent");
        BrainComponent = BT;
    }
    BT->StartTree(Tree);
    return true;
}
