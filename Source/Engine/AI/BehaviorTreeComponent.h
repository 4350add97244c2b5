// UBehaviorTreeComponent: the brain of a behaviour-tree driven AI controller. It runs one tree,
// ticks it every frame while running, and can be stopped (stopping a stopped tree is harmless).
#pragma once
#include "AI/AIController.h"

class UBehaviorTree : public UObject
{
    DECLARE_CLASS(UBehaviorTree, UObject)
    UBehaviorTree() = default;
};

class UBehaviorTreeComponent : public UBrainComponent
{
    DECLARE_CLASS(UBehaviorTreeComponent, UBrainComponent)
    UBehaviorTreeComponent();

    void StartTree(UBehaviorTree* Tree);
    void StopTree();
    bool IsRunning() const override { return bRunning; }
    void StopLogic(const std::string& /*Reason*/) override { StopTree(); }
    UBehaviorTree* GetCurrentTree() const { return CurrentTree; }

private:
    UBehaviorTree* CurrentTree = nullptr;
    bool bRunning = false;
};
