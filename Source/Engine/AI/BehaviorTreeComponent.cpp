/*
 * Runs a behaviour tree for one AI as a stack of active composites, each with its current child
 * index, plus at most one active task. StartTree makes the node memory, watches the blackboard and
 * pushes the root; from then on TickComponent ticks services and the task, applies a pending
 * abort, or lets RunFlow find the next task. Key changes and FinishLatentTask merely record a
 * request or a result for the ticking code to act on. Services and tasks may stop or restart the
 * tree while being called, so that code compares RunSerial afterwards and returns if it changed.
 */
#include "AI/BehaviorTreeComponent.h"

#include "AI/BTService.h"
#include "AI/BlackboardComponent.h"

#include <cassert>
#include <new>

IMPLEMENT_CLASS(UBehaviorTreeComponent, EnginePackage) {}

namespace
{
// A pass walks each child of each composite at most once, so it ends on any finite tree; this
// only bounds a custom composite that keeps choosing children.
constexpr int32 MaxFlowStepsPerTick = 1 << 16;
} // namespace

UBehaviorTreeComponent::UBehaviorTreeComponent()
{
    // StartTree goes no further than pushing the root; without ticks no child would ever be
    // chosen.
    PrimaryComponentTick.bCanEverTick = true;
}

// Calls no task or service: AbortTask and OnCeaseRelevant come from StopTree, which EndPlay runs.
UBehaviorTreeComponent::~UBehaviorTreeComponent()
{
    StopObservingBlackboard();
    EndNodeMemory();
}

AAIController* UBehaviorTreeComponent::GetAIOwner() const
{
    return Cast<AAIController>(GetOwner());
}

// A node that keeps nothing gets null, whichever of the two stores it falls under.
FBTNodeMemory* UBehaviorTreeComponent::GetNodeMemory(const UBTNode& Node)
{
    const int32 Index = Node.GetMemoryIndex();
    // Indexes are those of the running tree's own nodes, as many as it had when it started; any
    // other node is kept aside.
    if (Index >= 0 && Node.GetOuter() == MemoryTree && MemoryLayout &&
        static_cast<size_t>(Index) < MemoryLayout->Places.size())
    {
        const FBTMemoryLayout::FPlace& Place = MemoryLayout->Places[static_cast<size_t>(Index)];
        return Place.MakeAt ? std::launder(reinterpret_cast<FBTNodeMemory*>(MemoryBlock.get() + Place.Offset))
                            : nullptr;
    }
    if (!StrayMemory)
    {
        StrayMemory = std::make_unique<std::map<const UBTNode*, std::unique_ptr<FBTNodeMemory>>>();
    }
    // Made on first request and kept until EndNodeMemory, so a stray node finds the same state
    // each time during a run.
    std::unique_ptr<FBTNodeMemory>& Slot = (*StrayMemory)[&Node];
    if (!Slot)
    {
        if (const auto MakeAlone = Node.GetNodeMemoryType().MakeAlone)
        {
            Slot = MakeAlone();
        }
    }
    return Slot.get();
}

// Every node's memory is made as the tree starts, each in its place in one block: what a node
// keeps is its type's fresh value until it first runs, whenever that is made.
void UBehaviorTreeComponent::MakeNodeMemory(const UBehaviorTree& Tree)
{
    EndNodeMemory();
    MemoryTree = &Tree;
    MemoryLayout = Tree.GetMemoryLayout();
    // With no bytes to keep, every MakeAt is null, so GetNodeMemory never reaches into the missing
    // block.
    if (MemoryLayout->BlockSize == 0)
    {
        return;
    }
    // A new std::byte array is aligned for any type of fundamental alignment; with the layout's
    // rounded offsets, that aligns every place in it.
    MemoryBlock = std::make_unique<std::byte[]>(MemoryLayout->BlockSize);
    for (const FBTMemoryLayout::FPlace& Place : MemoryLayout->Places)
    {
        if (Place.MakeAt)
        {
            // A node's memory derives from FBTNodeMemory alone, so the two share their address,
            // which GetNodeMemory relies on.
            [[maybe_unused]] const FBTNodeMemory* Made = Place.MakeAt(MemoryBlock.get() + Place.Offset);
            assert(static_cast<const void*>(Made) == MemoryBlock.get() + Place.Offset);
        }
    }
}

// The block is raw bytes to the unique_ptr, so each memory's virtual destructor is called by hand
// before the block is freed. The layout must outlast that loop, as it tells where they are. A
// second call finds nothing to do.
void UBehaviorTreeComponent::EndNodeMemory()
{
    if (MemoryBlock)
    {
        for (const FBTMemoryLayout::FPlace& Place : MemoryLayout->Places)
        {
            if (Place.MakeAt)
            {
                std::launder(reinterpret_cast<FBTNodeMemory*>(MemoryBlock.get() + Place.Offset))
                    ->~FBTNodeMemory();
            }
        }
        MemoryBlock.reset();
    }
    MemoryLayout.reset();
    StrayMemory.reset();
    MemoryTree = nullptr;
}

// ----- start and stop -----

void UBehaviorTreeComponent::StartTree(UBehaviorTree* Tree)
{
    // Restarting the same tree therefore begins afresh, and a null Tree just stops the current
    // one.
    StopTree();
    if (!Tree)
    {
        return;
    }
    CurrentTree = Tree;
    // Must come before PushComposite, which hands services their memory.
    MakeNodeMemory(*Tree);
    bRunning = true;
    ++RunSerial;
    ObserveBlackboard();
    // A tree without a root runs and does nothing.
    if (UBTCompositeNode* Root = Tree->GetRootNode())
    {
        PushComposite(*Root);
    }
}

// Leaves the tree in an orderly way: the task is aborted first, then the composites are popped
// from the innermost out, and the node memory goes last because those calls still receive it.
void UBehaviorTreeComponent::StopTree()
{
    if (!bRunning)
    {
        return;
    }
    if (!CurrentTree.Get())
    {
        ForgetTree();
        return;
    }
    // Cleared before calling out, so a StopTree from inside AbortTask or OnCeaseRelevant returns
    // at once, and key changes or finished moves are ignored meanwhile.
    bRunning = false;
    ++RunSerial;
    PendingAbort.reset();
    AbortActiveTask();
    while (!Stack.empty())
    {
        PopComposite();
    }
    StopObservingBlackboard();
    EndNodeMemory();
}

// Clears the stack without popping, since its node pointers may no longer be used. Ending the
// memory needs no nodes: the component shares ownership of the layout that describes the block.
void UBehaviorTreeComponent::ForgetTree()
{
    bRunning = false;
    ++RunSerial;
    PendingAbort.reset();
    ActiveTask = nullptr;
    bTaskFinished = false;
    Stack.clear();
    StopObservingBlackboard();
    EndNodeMemory();
    CurrentTree.Reset();
}

void UBehaviorTreeComponent::EndPlay()
{
    StopTree();
    Super::EndPlay();
}

// ----- the active path -----

void UBehaviorTreeComponent::PushComposite(UBTCompositeNode& Node)
{
    // On the stack before its services start, so IsNodeActive is already true for them in
    // OnBecomeRelevant. The index -1 means no child has been chosen.
    Stack.push_back({&Node, -1});
    const uint32 Serial = RunSerial;
    for (UBTService* Service : Node.GetServices())
    {
        Service->OnBecomeRelevant(*this, GetNodeMemory(*Service));
        if (Serial != RunSerial)
        {
            return;
        }
    }
}

void UBehaviorTreeComponent::PopComposite()
{
    if (Stack.empty())
    {
        return;
    }
    UBTCompositeNode* Node = Stack.back().Node;
    // Removed before its services hear of it, so IsNodeActive no longer finds them through this
    // entry. They end in the reverse of the order they started in.
    Stack.pop_back();
    const auto& Services = Node->GetServices();
    for (auto It = Services.rbegin(); It != Services.rend(); ++It)
    {
        (*It)->OnCeaseRelevant(*this, GetNodeMemory(**It));
    }
}

// A task that has finished but is not yet cleared counts as inactive, a service is active while
// its composite is on the stack, and a decorator always gives false.
bool UBehaviorTreeComponent::IsNodeActive(const UBTNode* Node) const
{
    if (!Node || !bRunning || !CurrentTree.Get())
    {
        return false;
    }
    if (Node == ActiveTask && !bTaskFinished)
    {
        return true;
    }
    for (const FActiveComposite& Entry : Stack)
    {
        if (Entry.Node == Node)
        {
            return true;
        }
        for (const UBTService* S : Entry.Node->GetServices())
        {
            if (S == Node)
            {
                return true;
            }
        }
    }
    return false;
}

// All decorators must pass; a child without any may be entered.
bool UBehaviorTreeComponent::DecoratorsPass(const FBTCompositeChild& Child) const
{
    for (const UBTDecorator* D : Child.Decorators)
    {
        if (!D->Evaluate(*this))
        {
            return false;
        }
    }
    return true;
}

void UBehaviorTreeComponent::AbortActiveTask()
{
    UBTTaskNode* Task = ActiveTask;
    const bool bInProgress = Task && !bTaskFinished;
    // Cleared before AbortTask, so a FinishLatentTask or OnMoveCompleted set off from inside it
    // finds no active task and is ignored.
    ActiveTask = nullptr;
    bTaskFinished = false;
    if (bInProgress)
    {
        Task->AbortTask(*this, GetNodeMemory(*Task));
    }
}

// Records the first result and ignores later ones, as well as calls from a task the tree has left.
// The flow moves on when RunFlow regains control or in TickComponent, not inside this call.
void UBehaviorTreeComponent::FinishLatentTask(UBTTaskNode& Task, EBTNodeResult Result)
{
    if (&Task != ActiveTask || bTaskFinished || Result == EBTNodeResult::InProgress)
    {
        return;
    }
    bTaskFinished = true;
    TaskResult = Result;
}

// Reaches the task in progress only; telling which move RequestID belongs to is left to that task.
void UBehaviorTreeComponent::OnMoveCompleted(uint32 RequestID, EPathFollowingResult Result)
{
    if (bRunning && CurrentTree.Get() && ActiveTask && !bTaskFinished)
    {
        ActiveTask->OnMoveCompleted(*this, GetNodeMemory(*ActiveTask), RequestID, Result);
    }
}

// ----- ticking -----

void UBehaviorTreeComponent::TickComponent(float DeltaTime)
{
    Super::TickComponent(DeltaTime);
    if (!bRunning)
    {
        return;
    }
    if (!CurrentTree.Get())
    {
        // The tree and its nodes are gone: let go of them without calling into them.
        ForgetTree();
        return;
    }
    const uint32 Serial = RunSerial;
    // Services go first, so the task and the abort check below see what they wrote to the
    // blackboard this tick.
    TickServices(DeltaTime);
    if (Serial != RunSerial)
    {
        return;
    }
    if (ActiveTask && !bTaskFinished)
    {
        ActiveTask->TickTask(*this, GetNodeMemory(*ActiveTask), DeltaTime);
        if (Serial != RunSerial)
        {
            return;
        }
    }
    // Comes before the task's result is used: an abort that still holds discards even a result
    // from this tick. It has then run the flow itself, so the tick ends here.
    if (TryApplyAbort())
    {
        return;
    }
    if (ActiveTask && !bTaskFinished)
    {
        return;
    }
    // Without an active task this usually starts a new pass: the root's index is -1, and selector
    // and sequence ignore the result then.
    EBTNodeResult Last = EBTNodeResult::Failed;
    if (ActiveTask)
    {
        Last = TaskResult;
        ActiveTask = nullptr;
        bTaskFinished = false;
    }
    RunFlow(Last);
}

// Goes from the root inwards, and through each composite's services in the order they were added.
void UBehaviorTreeComponent::TickServices(float DeltaTime)
{
    const uint32 Serial = RunSerial;
    // By index: a service may stop the tree, which empties the stack (the serial check leaves).
    for (size_t Depth = 0; Depth < Stack.size(); ++Depth)
    {
        const UBTCompositeNode* Node = Stack[Depth].Node;
        const auto& Services = Node->GetServices();
        for (size_t I = 0; I < Services.size(); ++I)
        {
            UBTService* Service = Services[I];
            Service->WrappedTickNode(*this, GetNodeMemory(*Service), DeltaTime);
            if (Serial != RunSerial)
            {
                return;
            }
        }
    }
}

// Each step asks the innermost composite for its next child, until a task stays in progress or the
// root is done. For a selector of [sequence [A, B], C] where A fails at once, the sequence answers
// -1 with Failed and is popped, and the selector, still at index 0, moves to 1 and runs C.
void UBehaviorTreeComponent::RunFlow(EBTNodeResult LastResult)
{
    const uint32 Serial = RunSerial;
    for (int32 Step = 0; Step < MaxFlowStepsPerTick && !Stack.empty(); ++Step)
    {
        UBTCompositeNode* Composite = Stack.back().Node;
        EBTNodeResult CompositeResult = EBTNodeResult::Failed;
        const int32 Next = Composite->GetNextChildIndex(Stack.back().ChildIndex, LastResult, CompositeResult);
        const auto& Children = Composite->GetChildren();
        // An index past the last child also ends the composite; its result is Failed unless it set
        // another.
        if (Next < 0 || static_cast<size_t>(Next) >= Children.size())
        {
            if (Stack.size() == 1)
            {
                // The pass is over. The root stays active; the next pass starts next tick.
                Stack.back().ChildIndex = -1;
                return;
            }
            PopComposite();
            // The parent sees the popped composite's result as that of its own current child.
            LastResult = CompositeResult;
            continue;
        }
        // Set before the task runs, so a key it changes is checked against this child and the ones
        // before it.
        Stack.back().ChildIndex = Next;
        const FBTCompositeChild& Child = Children[static_cast<size_t>(Next)];
        if (!DecoratorsPass(Child))
        {
            // A blocked child counts as failed: a selector tries the next one, a sequence ends.
            LastResult = EBTNodeResult::Failed;
            continue;
        }
        if (auto* Sub = Cast<UBTCompositeNode>(Child.Node))
        {
            PushComposite(*Sub);
            if (Serial != RunSerial)
            {
                return;
            }
            LastResult = EBTNodeResult::Failed;
            continue;
        }
        auto* Task = Cast<UBTTaskNode>(Child.Node);
        if (!Task)
        {
            LastResult = EBTNodeResult::Failed;
            continue;
        }
        // Set before ExecuteTask so that a FinishLatentTask from inside it is accepted.
        ActiveTask = Task;
        bTaskFinished = false;
        EBTNodeResult Result = Task->ExecuteTask(*this, GetNodeMemory(*Task));
        if (Serial != RunSerial)
        {
            return;
        }
        if (Result == EBTNodeResult::InProgress && !bTaskFinished)
        {
            return;
        }
        // A result given through FinishLatentTask during ExecuteTask replaces the returned one,
        // InProgress included.
        if (bTaskFinished)
        {
            Result = TaskResult;
        }
        ActiveTask = nullptr;
        bTaskFinished = false;
        LastResult = Result == EBTNodeResult::Succeeded ? EBTNodeResult::Succeeded : EBTNodeResult::Failed;
    }
}

// ----- decorator aborts -----

void UBehaviorTreeComponent::ObserveBlackboard()
{
    StopObservingBlackboard();
    UBlackboardComponent* BB = GetBlackboardComponent();
    UBehaviorTree* Tree = CurrentTree.Get();
    if (!BB || !Tree)
    {
        return;
    }
    // Remembered so that the handles go back to the blackboard that issued them, whatever
    // GetBlackboardComponent answers later.
    ObservedBlackboard = BB;
    // Held weakly, so a callback that outlives the component does nothing.
    const TWeakObjectPtr<UBehaviorTreeComponent> Self(this);
    for (const FName& Key : Tree->GetObservedKeys())
    {
        ObserverHandles.push_back(
            BB->RegisterObserver(Key,
                                 [Self](const UBlackboardComponent&, const FName& Changed)
                                 {
                                     if (UBehaviorTreeComponent* Comp = Self.Get())
                                     {
                                         Comp->OnBlackboardKeyChanged(Changed);
                                     }
                                 }));
    }
}

void UBehaviorTreeComponent::StopObservingBlackboard()
{
    if (UBlackboardComponent* BB = ObservedBlackboard.Get())
    {
        for (uint64 Handle : ObserverHandles)
        {
            BB->UnregisterObserver(Handle);
        }
    }
    ObserverHandles.clear();
    ObservedBlackboard.Reset();
}

// Only notes the wanted switch. The key may have been written by a task or service in the middle
// of its own call, and switching here would abort it from within.
void UBehaviorTreeComponent::OnBlackboardKeyChanged(const FName& KeyName)
{
    if (!bRunning || !CurrentTree.Get())
    {
        return;
    }
    for (size_t Depth = 0; Depth < Stack.size(); ++Depth)
    {
        const UBTCompositeNode* Node = Stack[Depth].Node;
        const int32 Active = Stack[Depth].ChildIndex;
        // This composite has not chosen a child yet, so there is no branch to leave.
        if (Active < 0)
        {
            continue;
        }
        const auto& Children = Node->GetChildren();
        for (const UBTDecorator* D : Children[static_cast<size_t>(Active)].Decorators)
        {
            if (D->AbortsSelf() && D->GetObservedKeyName() == KeyName && !D->Evaluate(*this))
            {
                RequestAbort({Depth, Active, true, D});
            }
        }
        if (!Node->CanAbortLowerPriority())
        {
            continue;
        }
        // Only children before the active one can take over: with child 2 active, the decorators
        // of 0 and 1 are tested.
        for (int32 Earlier = 0; Earlier < Active; ++Earlier)
        {
            for (const UBTDecorator* D : Children[static_cast<size_t>(Earlier)].Decorators)
            {
                if (D->AbortsLowerPriority() && D->GetObservedKeyName() == KeyName && D->Evaluate(*this))
                {
                    RequestAbort({Depth, Earlier, false, D});
                }
            }
        }
    }
}

// An abort nearer the root drops everything deeper anyway, so a request at depth 0 replaces one at
// depth 1, whatever their children.
void UBehaviorTreeComponent::RequestAbort(const FAbortRequest& Request)
{
    // The switch nearest the root wins; within one composite, the earliest child.
    if (!PendingAbort || Request.Depth < PendingAbort->Depth ||
        (Request.Depth == PendingAbort->Depth && Request.ChildIndex < PendingAbort->ChildIndex))
    {
        PendingAbort = Request;
    }
}

bool UBehaviorTreeComponent::IsAbortStillWanted(const FAbortRequest& Request) const
{
    // The stack may have shrunk since the request was made.
    if (Request.Depth >= Stack.size())
    {
        return false;
    }
    const int32 Active = Stack[Request.Depth].ChildIndex;
    // The key may have flipped back before the tick got here.
    if (Request.bSelf)
    {
        return Active == Request.ChildIndex && !Request.Decorator->Evaluate(*this);
    }
    // If the composite has since returned to this child or an earlier one, there is nothing left
    // to take over from.
    return Active > Request.ChildIndex && Request.Decorator->Evaluate(*this);
}

bool UBehaviorTreeComponent::TryApplyAbort()
{
    if (!PendingAbort)
    {
        return false;
    }
    const FAbortRequest Request = *PendingAbort;
    // Taken out before calling anything, so a key changed during the abort can leave a new request
    // for the next tick.
    PendingAbort.reset();
    if (!IsAbortStillWanted(Request))
    {
        return false;
    }
    const uint32 Serial = RunSerial;
    AbortActiveTask();
    // Keeps the composites from the root down to the requested depth: for Depth 1 and four
    // entries, two are popped.
    while (Stack.size() > Request.Depth + 1)
    {
        PopComposite();
    }
    // An aborted task or ended service may have stopped or restarted the tree. The answer is still
    // true, so the caller does nothing more with it this tick.
    if (Serial != RunSerial || Stack.size() != Request.Depth + 1)
    {
        return true;
    }
    // Self: the decorated child counts as failed. Lower priority: the composite resumes just
    // before the decorated child, which its decorators then test afresh.
    Stack.back().ChildIndex = Request.bSelf ? Request.ChildIndex : Request.ChildIndex - 1;
    // Failed makes a selector move one on from the index just set. A lower-priority request for
    // child 2 sets 1 and so tries 2; one for child 0 sets -1, a fresh start. A self abort at child
    // 1 moves a selector to 2 and ends a sequence as failed.
    RunFlow(EBTNodeResult::Failed);
    return true;
}
