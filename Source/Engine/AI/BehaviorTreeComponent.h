// UBehaviorTreeComponent: the brain of a behaviour-tree driven AI controller. It runs one tree,
// ticks it every frame while running, and can be stopped (stopping a stopped tree is harmless).
//
// One tree tick, in this order:
//   1. the services of the active composites, root first, each composite's in attachment order;
//   2. the task in progress, if any;
//   3. a branch switch requested by a decorator since the last tick (its blackboard key changed),
//      or else the flow goes on after a finished task, or a new pass starts from the root.
// The root stays active while the tree runs, so its services keep their pace across passes.
// A pass that ends runs again from the root on the next tick.
#pragma once
#include "AI/AIController.h"
#include "AI/BehaviorTree.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

class UBehaviorTreeComponent : public UBrainComponent
{
    DECLARE_CLASS(UBehaviorTreeComponent, UBrainComponent)
    UBehaviorTreeComponent();
    ~UBehaviorTreeComponent() override;

    // Stops whatever runs and starts Tree from its root. Without a tree nothing runs.
    void StartTree(UBehaviorTree* Tree);
    void StopTree();
    bool IsRunning() const override { return bRunning; }
    void StopLogic(const std::string& /*Reason*/) override { StopTree(); }
    UBehaviorTree* GetCurrentTree() const { return CurrentTree.Get(); }

    void TickComponent(float DeltaTime) override;
    void EndPlay() override;

    // The controller that owns this component, when it is an AI controller.
    AAIController* GetAIOwner() const;
    UBTTaskNode* GetActiveTask() const { return CurrentTree.Get() ? ActiveTask : nullptr; }
    // A composite on the active path, the task in progress, or a service of an active composite.
    bool IsNodeActive(const UBTNode* Node) const;
    // This AI's memory of Node; null for nodes that keep nothing. The running tree's nodes keep
    // theirs in one block made as the tree starts; any other node's is made on first use.
    FBTNodeMemory* GetNodeMemory(const UBTNode& Node);

    // A latent task reports its end; the flow goes on at the next tree tick. Ignored unless Task
    // is the task in progress.
    void FinishLatentTask(UBTTaskNode& Task, EBTNodeResult Result);
    // From the AI controller: a move ended.
    void OnMoveCompleted(uint32 RequestID, EPathFollowingResult Result);

private:
    struct FActiveComposite
    {
        UBTCompositeNode* Node = nullptr;
        int32 ChildIndex = -1; // the child being run; -1 before the first
    };
    struct FAbortRequest
    {
        size_t Depth = 0;     // of the composite whose child's decorator asked
        int32 ChildIndex = 0; // the decorated child
        bool bSelf = false;   // stop the decorated branch (else: take over from a later one)
        const UBTDecorator* Decorator = nullptr;
    };

    void PushComposite(UBTCompositeNode& Node);
    void PopComposite();
    void RunFlow(EBTNodeResult LastResult);
    bool DecoratorsPass(const FBTCompositeChild& Child) const;
    void AbortActiveTask();
    bool TryApplyAbort();
    void TickServices(float DeltaTime);
    void OnBlackboardKeyChanged(const FName& KeyName);
    void RequestAbort(const FAbortRequest& Request);
    bool IsAbortStillWanted(const FAbortRequest& Request) const;
    // Drops every trace of a tree that no longer exists.
    void ForgetTree();
    void ObserveBlackboard();
    void StopObservingBlackboard();
    void MakeNodeMemory(const UBehaviorTree& Tree);
    void EndNodeMemory();

    TWeakObjectPtr<UBehaviorTree> CurrentTree;
    // Changes on every start and stop, so that a tick can tell that a callback it made stopped
    // or restarted the tree under it.
    uint32 RunSerial = 0;
    bool bRunning = false;
    bool bTaskFinished = false;
    EBTNodeResult TaskResult = EBTNodeResult::Failed;
    std::vector<FActiveComposite> Stack;
    UBTTaskNode* ActiveTask = nullptr;
    std::optional<FAbortRequest> PendingAbort;
    // The memory of the nodes of the tree it was made for (compared, never followed), by their
    // places in its layout; any other node's is kept aside.
    const UBehaviorTree* MemoryTree = nullptr;
    std::shared_ptr<const FBTMemoryLayout> MemoryLayout;
    std::unique_ptr<std::byte[]> MemoryBlock;
    // Made with the first such node: most AIs never meet one.
    std::unique_ptr<std::map<const UBTNode*, std::unique_ptr<FBTNodeMemory>>> StrayMemory;
    TWeakObjectPtr<UBlackboardComponent> ObservedBlackboard;
    std::vector<uint64> ObserverHandles;
};
