#include "AI/BehaviorTreeComponent.h"

IMPLEMENT_CLASS(UBehaviorTree, EnginePackage) {}
IMPLEMENT_CLASS(UBehaviorTreeComponent, EnginePackage) {}

UBehaviorTreeComponent::UBehaviorTreeComponent() { PrimaryComponentTick.bCanEverTick = true; }

void UBehaviorTreeComponent::StartTree(UBehaviorTree* Tree)
{
    CurrentTree = Tree;
    bRunning = Tree != nullptr;
}

void UBehaviorTreeComponent::StopTree() { bRunning = false; }
