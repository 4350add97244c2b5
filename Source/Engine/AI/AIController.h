// AAIController: a controller driven by a brain component. The brain of a behaviour-tree driven
// controller is its UBehaviorTreeComponent, which may be running or stopped.
#pragma once
#include "GameFramework/Controller.h"

class UBehaviorTree;
class UBlackboardComponent;

class UBrainComponent : public UActorComponent
{
    DECLARE_CLASS(UBrainComponent, UActorComponent)
    UBrainComponent();

    virtual bool IsRunning() const { return false; }
    virtual void StopLogic(const std::string& /*Reason*/) {}
    UBlackboardComponent* GetBlackboardComponent() const { return BlackboardComp; }
    void SetBlackboardComponent(UBlackboardComponent* BB) { BlackboardComp = BB; }

private:
    UBlackboardComponent* BlackboardComp = nullptr;
};

class AAIController : public AController
{
    DECLARE_CLASS(AAIController, AController)
    AAIController();

    // Starts the tree on this controller's behaviour-tree component (made on first use) with the
    // tree's blackboard; false without a tree.
    virtual bool RunBehaviorTree(UBehaviorTree* Tree);
    UBrainComponent* GetBrainComponent() const { return BrainComponent; }
    UBlackboardComponent* GetBlackboardComponent() const { return Blackboard; }

    UBrainComponent* BrainComponent = nullptr;
    UBlackboardComponent* Blackboard = nullptr;
};
