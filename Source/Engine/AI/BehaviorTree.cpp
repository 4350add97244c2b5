/*
 * Links nodes into a behaviour tree and answers what a running AI needs to know about it: which
 * child comes next, which keys to watch and where each node's memory goes. AddChild, AddService
 * and SetRootNode share the bPlaced mark, which gives a node a single place and so keeps the
 * structure a tree. The composites hold no progress of their own: GetNextChildIndex works from the
 * previous child and its result, so many AIs can share one asset. GetObservedKeys and
 * GetMemoryLayout walk the finished nodes when an AI starts.
 */
#include "AI/BehaviorTree.h"

#include "AI/BTService.h"
#include "AI/BehaviorTreeComponent.h"
#include "AI/BlackboardComponent.h"

#include <algorithm>

REGISTER_ENUM(EBTFlowAbortMode);

IMPLEMENT_CLASS(UBTNode, EnginePackage) {}
IMPLEMENT_CLASS(UBTTaskNode, EnginePackage) {}

// A task that doesn't override this succeeds at once, so a sequence goes on past it.
EBTNodeResult UBTTaskNode::ExecuteTask(UBehaviorTreeComponent& /*OwnerComp*/, FBTNodeMemory* /*NodeMemory*/)
{
    return EBTNodeResult::Succeeded;
}

IMPLEMENT_CLASS(UBTDecorator, EnginePackage)
{
    C.Property("bInverseCondition", &UBTDecorator::bInverseCondition, EEditAccess::Anywhere,
               EScriptAccess::None);
    C.Property("FlowAbortMode", &UBTDecorator::FlowAbortMode, EEditAccess::Anywhere, EScriptAccess::None);
}

IMPLEMENT_CLASS(UBTDecorator_Blackboard, EnginePackage)
{
    C.Property("BlackboardKey", &UBTDecorator_Blackboard::BlackboardKey, EEditAccess::Anywhere,
               EScriptAccess::None);
}

bool UBTDecorator_Blackboard::CalculateRawConditionValue(const UBehaviorTreeComponent& OwnerComp) const
{
    const UBlackboardComponent* BB = OwnerComp.GetBlackboardComponent();
    // Without a blackboard the raw condition is false, so Evaluate answers true when
    // bInverseCondition is set.
    if (!BB)
    {
        return false;
    }
    const FName& Key = BlackboardKey.SelectedKeyName;
    switch (BB->GetKeyType(Key))
    {
    case EBlackboardKeyType::Bool:
        return BB->GetValueAsBool(Key);
    // Bool and float keys go by their value, not by whether they were written: a float written as
    // 0 still counts as unset.
    case EBlackboardKeyType::Float:
        return BB->GetValueAsFloat(Key) != 0.f;
    case EBlackboardKeyType::Vector:
    case EBlackboardKeyType::Object:
        return BB->IsValueSet(Key);
    case EBlackboardKeyType::MAX:
        break;
    }
    return false;
}

IMPLEMENT_CLASS(UBTCompositeNode, EnginePackage) {}

bool UBTCompositeNode::IsAncestorOrSelf(const UBTNode* Node) const
{
    for (const UBTNode* N = this; N; N = N->GetParentNode())
    {
        if (N == Node)
        {
            return true;
        }
    }
    return false;
}

bool UBTCompositeNode::AddChild(UBTNode* Child, std::vector<UBTDecorator*> Decorators)
{
    // A null child casts to null both times, so it is refused before bPlaced is read through it.
    const bool bRunnable = dynamic_cast<UBTCompositeNode*>(Child) || dynamic_cast<UBTTaskNode*>(Child);
    // bPlaced alone can't stop a loop: if A holds B and A is not placed yet, B.AddChild(A) is
    // caught because the walk up from B reaches A.
    if (!bRunnable || Child->bPlaced || IsAncestorOrSelf(Child))
    {
        return false;
    }
    for (size_t I = 0; I < Decorators.size(); ++I)
    {
        UBTDecorator* D = Decorators[I];
        // Looks at the entries before I, since bPlaced is not set until the whole list has passed.
        // For {D1, D2, D1}, I = 2 finds D1 at 0 and refuses the call with nothing changed.
        const bool bRepeated =
            std::find(Decorators.begin(), Decorators.begin() + static_cast<std::ptrdiff_t>(I), D) !=
            Decorators.begin() + static_cast<std::ptrdiff_t>(I);
        if (!D || D->bPlaced || bRepeated)
        {
            return false;
        }
    }
    Child->ParentNode = this;
    Child->bPlaced = true;
    for (UBTDecorator* D : Decorators)
    {
        // A decorator's parent is the composite, not the child it guards.
        D->ParentNode = this;
        D->bPlaced = true;
    }
    Children.push_back({Child, std::move(Decorators)});
    return true;
}

bool UBTCompositeNode::AddService(UBTService* Service)
{
    if (!Service || Service->bPlaced)
    {
        return false;
    }
    Service->ParentNode = this;
    Service->bPlaced = true;
    Services.push_back(Service);
    return true;
}

// The base composite is done as soon as it is asked, with Failed, so a subclass must override this
// to run children.
int32 UBTCompositeNode::GetNextChildIndex(int32 /*PrevChild*/, EBTNodeResult /*LastResult*/,
                                          EBTNodeResult& OutResult) const
{
    OutResult = EBTNodeResult::Failed;
    return -1;
}

IMPLEMENT_CLASS(UBTComposite_Selector, EnginePackage) {}

// With three children, a failure of child 0 gives 1, and a failure of child 2 gives 3, which is
// past the end, so the selector fails. An empty selector fails too.
int32 UBTComposite_Selector::GetNextChildIndex(int32 PrevChild, EBTNodeResult LastResult,
                                               EBTNodeResult& OutResult) const
{
    if (PrevChild >= 0 && LastResult == EBTNodeResult::Succeeded)
    {
        OutResult = EBTNodeResult::Succeeded;
        return -1;
    }
    const int32 Next = PrevChild < 0 ? 0 : PrevChild + 1;
    if (static_cast<size_t>(Next) >= GetChildren().size())
    {
        OutResult = EBTNodeResult::Failed;
        return -1;
    }
    return Next;
}

IMPLEMENT_CLASS(UBTComposite_Sequence, EnginePackage) {}

int32 UBTComposite_Sequence::GetNextChildIndex(int32 PrevChild, EBTNodeResult LastResult,
                                               EBTNodeResult& OutResult) const
{
    // LastResult counts only once a child has run. RunFlow enters a composite with Failed, which
    // would end the sequence before its first child without the PrevChild test.
    if (PrevChild >= 0 && LastResult != EBTNodeResult::Succeeded)
    {
        OutResult = EBTNodeResult::Failed;
        return -1;
    }
    const int32 Next = PrevChild < 0 ? 0 : PrevChild + 1;
    // Running out of children means none failed, so an empty sequence succeeds.
    if (static_cast<size_t>(Next) >= GetChildren().size())
    {
        OutResult = EBTNodeResult::Succeeded;
        return -1;
    }
    return Next;
}

IMPLEMENT_CLASS(UBehaviorTree, EnginePackage) {}

bool UBehaviorTree::SetRootNode(UBTCompositeNode* Root)
{
    // Setting the current root again is refused as well, as it is already placed; it stays the
    // root.
    if (!Root || Root->bPlaced)
    {
        return false;
    }
    if (RootNode)
    {
        // The replaced root can be placed again, for instance as a child of the new one.
        RootNode->bPlaced = false;
    }
    Root->bPlaced = true;
    RootNode = Root;
    return true;
}

std::vector<FName> UBehaviorTree::GetObservedKeys() const
{
    std::vector<FName> Keys;
    std::vector<const UBTCompositeNode*> Pending;
    if (RootNode)
    {
        Pending.push_back(RootNode);
    }
    while (!Pending.empty())
    {
        const UBTCompositeNode* Node = Pending.back();
        Pending.pop_back();
        const auto& Children = Node->GetChildren();
        // Pushed in reverse so that the first child is popped first, which makes the walk depth
        // first, from left to right.
        for (auto It = Children.rbegin(); It != Children.rend(); ++It)
        {
            if (const auto* Sub = dynamic_cast<const UBTCompositeNode*>(It->Node))
            {
                Pending.push_back(Sub);
            }
        }
        for (const FBTCompositeChild& Child : Children)
        {
            for (const UBTDecorator* D : Child.Decorators)
            {
                const FName Key = D->GetObservedKeyName();
                // A key watched by several decorators is listed once, so the component registers
                // one observer for it.
                if (D->FlowAbortMode != EBTFlowAbortMode::None && !Key.IsNone() &&
                    std::find(Keys.begin(), Keys.end(), Key) == Keys.end())
                {
                    Keys.push_back(Key);
                }
            }
        }
    }
    return Keys;
}

std::shared_ptr<const FBTMemoryLayout> UBehaviorTree::GetMemoryLayout() const
{
    // The cached layout holds while the node count is unchanged. After NewNode a new one is built
    // rather than the old one altered, because running AIs still need theirs to end their blocks.
    if (MemoryLayout && MemoryLayout->Places.size() == static_cast<size_t>(NumNodes))
    {
        return MemoryLayout;
    }
    auto Layout = std::make_shared<FBTMemoryLayout>();
    Layout->Places.resize(static_cast<size_t>(NumNodes));
    for (const UObject* Sub : GetSubobjects())
    {
        const UBTNode* Node = Cast<UBTNode>(Sub);
        const int32 Index = Node ? Node->GetMemoryIndex() : -1;
        // Skips subobjects that are not nodes or have no index from NewNode.
        if (Index < 0 || Index >= NumNodes)
        {
            continue;
        }
        const FBTNodeMemoryType Type = Node->GetNodeMemoryType();
        if (Type.Size == 0)
        {
            continue;
        }
        Layout->Places[static_cast<size_t>(Index)] = {static_cast<uint32>(Layout->BlockSize), Type.MakeAt};
        const size_t Align = FBTNodeMemoryType::Alignment;
        // Rounds the size up to a multiple of Alignment so the next offset is aligned too: with an
        // alignment of 16, a size of 20 takes (20 + 15) / 16 * 16 = 32 bytes.
        Layout->BlockSize += (Type.Size + Align - 1) / Align * Align;
    }
    MemoryLayout = std::move(Layout);
    return MemoryLayout;
}
