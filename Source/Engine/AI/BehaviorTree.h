// Behaviour-tree assets, built in code. A tree is a root composite (selector or sequence) whose
// children are composites or tasks, each child guarded by decorators; services hang on
// composites and run while their composite is active. The nodes are shared by every AI that runs
// the tree, so whatever a node remembers per AI lives in that AI's node memory (FBTNodeMemory),
// kept by its UBehaviorTreeComponent.
#pragma once
#include "AI/AITypes.h"
#include "AI/BlackboardData.h"

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

class AAIController;
class UBehaviorTreeComponent;
class UBTCompositeNode;
class UBTDecorator;
class UBTService;

enum class EBTFlowAbortMode : uint8
{
    None,
    LowerPriority, // a higher-priority branch whose condition becomes true takes over
    Self,          // the decorated branch stops when its condition becomes false
    Both,
    MAX,
};
DECLARE_ENUM_NAMES(EBTFlowAbortMode, "None", "LowerPriority", "Self", "Both", "MAX")

// One node's state for one AI; nodes that need some derive their own. A node is only ever handed
// the block its own GetNodeMemoryType made, so a node whose type is final knows the block's type.
struct FBTNodeMemory
{
    virtual ~FBTNodeMemory() = default;
};

// What a node keeps for each AI: its size, and how to make one in place (in the AI's one block
// for the whole tree) or on its own.
struct FBTNodeMemoryType
{
    // Every node's place in an AI's block is aligned to this.
    static constexpr size_t Alignment = alignof(std::max_align_t);

    size_t Size = 0; // 0: the node keeps nothing
    FBTNodeMemory* (*MakeAt)(void* Place) = nullptr;
    std::unique_ptr<FBTNodeMemory> (*MakeAlone)() = nullptr;

    template <class T> static FBTNodeMemoryType Of()
    {
        static_assert(std::is_base_of_v<FBTNodeMemory, T> && alignof(T) <= Alignment);
        return {sizeof(T), [](void* Place) -> FBTNodeMemory* { return new (Place) T(); },
                [] { return std::unique_ptr<FBTNodeMemory>(std::make_unique<T>()); }};
    }
};

// Where each node of a tree keeps its memory in an AI's block, by the node's memory index, and
// the block's size. Shared by every AI that runs the tree, and kept by each of them for as long
// as its block lives, so a block is ended by the layout it was made with.
struct FBTMemoryLayout
{
    struct FPlace
    {
        uint32 Offset = 0;
        FBTNodeMemory* (*MakeAt)(void* Place) = nullptr; // null: the node keeps nothing
    };
    std::vector<FPlace> Places;
    size_t BlockSize = 0;
};

class UBTNode : public UObject
{
    DECLARE_CLASS(UBTNode, UObject)
    UBTNode() = default;

    // The composite this node hangs under (as child, decorator or service); null for the root.
    UBTCompositeNode* GetParentNode() const { return ParentNode; }
    // What the node keeps per AI: nothing, unless a node that needs memory says so.
    virtual FBTNodeMemoryType GetNodeMemoryType() const { return {}; }
    // The node's place among its tree's nodes, where each AI keeps its memory of it; -1 for a
    // node the tree did not make.
    int32 GetMemoryIndex() const { return MemoryIndex; }

private:
    friend class UBTCompositeNode;
    friend class UBehaviorTree;
    UBTCompositeNode* ParentNode = nullptr;
    int32 MemoryIndex = -1;
    bool bPlaced = false; // already has its place in a tree
};

// A leaf that does the work. ExecuteTask either finishes at once or answers InProgress and later
// calls OwnerComp.FinishLatentTask.
class UBTTaskNode : public UBTNode
{
    DECLARE_CLASS(UBTTaskNode, UBTNode)
    UBTTaskNode() = default;

    virtual EBTNodeResult ExecuteTask(UBehaviorTreeComponent& OwnerComp, FBTNodeMemory* NodeMemory);
    // Every tree tick while the task is in progress.
    virtual void TickTask(UBehaviorTreeComponent& /*OwnerComp*/, FBTNodeMemory* /*NodeMemory*/,
                          float /*DeltaSeconds*/)
    {
    }
    // The tree leaves the task while it is in progress; it must let go of what it started.
    virtual void AbortTask(UBehaviorTreeComponent& /*OwnerComp*/, FBTNodeMemory* /*NodeMemory*/) {}
    // A move of the AI controller ended while this task was in progress.
    virtual void OnMoveCompleted(UBehaviorTreeComponent& /*OwnerComp*/, FBTNodeMemory* /*NodeMemory*/,
                                 uint32 /*RequestID*/, EPathFollowingResult /*Result*/)
    {
    }
};

// A condition on entering a child of a composite. With an abort mode it also watches its
// blackboard key while the composite is active and can switch branches when the key changes.
class UBTDecorator : public UBTNode
{
    DECLARE_CLASS(UBTDecorator, UBTNode)
    UBTDecorator() = default;

    bool bInverseCondition = false;
    EBTFlowAbortMode FlowAbortMode = EBTFlowAbortMode::None;

    // The condition with bInverseCondition applied.
    bool Evaluate(const UBehaviorTreeComponent& OwnerComp) const
    {
        return CalculateRawConditionValue(OwnerComp) != bInverseCondition;
    }
    virtual bool CalculateRawConditionValue(const UBehaviorTreeComponent& /*OwnerComp*/) const
    {
        return true;
    }
    // The blackboard key whose changes can make this decorator abort; none by default.
    virtual FName GetObservedKeyName() const { return {}; }

    bool AbortsSelf() const
    {
        return FlowAbortMode == EBTFlowAbortMode::Self || FlowAbortMode == EBTFlowAbortMode::Both;
    }
    bool AbortsLowerPriority() const
    {
        return FlowAbortMode == EBTFlowAbortMode::LowerPriority || FlowAbortMode == EBTFlowAbortMode::Both;
    }
};

// Passes when its key is set: a bool key reads true, a float key is not zero, a vector key has
// been written, an object key holds a live object. A missing key never passes.
class UBTDecorator_Blackboard : public UBTDecorator
{
    DECLARE_CLASS(UBTDecorator_Blackboard, UBTDecorator)
    UBTDecorator_Blackboard() = default;

    FBlackboardKeySelector BlackboardKey;

    bool CalculateRawConditionValue(const UBehaviorTreeComponent& OwnerComp) const override;
    FName GetObservedKeyName() const override { return BlackboardKey.SelectedKeyName; }
};

struct FBTCompositeChild
{
    UBTNode* Node = nullptr; // a composite or a task
    std::vector<UBTDecorator*> Decorators;
};

class UBTCompositeNode : public UBTNode
{
    DECLARE_CLASS(UBTCompositeNode, UBTNode)
    UBTCompositeNode() = default;

    // Appends a composite or a task. Refused (false) for anything else, for a node (or a
    // decorator) that already has its place in a tree, and for this composite's own ancestors.
    bool AddChild(UBTNode* Child, std::vector<UBTDecorator*> Decorators = {});
    // Refused for a service already placed.
    bool AddService(UBTService* Service);
    const std::vector<FBTCompositeChild>& GetChildren() const { return Children; }
    const std::vector<UBTService*>& GetServices() const { return Services; }

    // The child to run next after child PrevChild ended with LastResult (PrevChild -1: the
    // composite starts), or -1 when the composite is done, with its own result in OutResult.
    virtual int32 GetNextChildIndex(int32 PrevChild, EBTNodeResult LastResult,
                                    EBTNodeResult& OutResult) const;
    // Whether decorators of earlier children may interrupt a later one.
    virtual bool CanAbortLowerPriority() const { return true; }

private:
    bool IsAncestorOrSelf(const UBTNode* Node) const;
    std::vector<FBTCompositeChild> Children;
    std::vector<UBTService*> Services;
};

// Runs its children in order until one succeeds; fails when all fail.
class UBTComposite_Selector : public UBTCompositeNode
{
    DECLARE_CLASS(UBTComposite_Selector, UBTCompositeNode)
    UBTComposite_Selector() = default;

    int32 GetNextChildIndex(int32 PrevChild, EBTNodeResult LastResult,
                            EBTNodeResult& OutResult) const override;
};

// Runs its children in order until one fails; succeeds when all succeed.
class UBTComposite_Sequence : public UBTCompositeNode
{
    DECLARE_CLASS(UBTComposite_Sequence, UBTCompositeNode)
    UBTComposite_Sequence() = default;

    int32 GetNextChildIndex(int32 PrevChild, EBTNodeResult LastResult,
                            EBTNodeResult& OutResult) const override;
    // A sequence's later children only run after the earlier ones succeeded, so an earlier
    // condition has nothing to take over from.
    bool CanAbortLowerPriority() const override { return false; }
};

// The asset: owns its nodes, names its blackboard.
class UBehaviorTree : public UObject
{
    DECLARE_CLASS(UBehaviorTree, UObject)
    UBehaviorTree() = default;

    // Makes a node owned by this tree (of Class when given, which must derive from T).
    template <class T> T* NewNode(FName NodeName, UClass* Class = nullptr)
    {
        T* Node = CreateDefaultSubobject<T>(std::move(NodeName), Class);
        if (Node)
        {
            Node->MemoryIndex = NumNodes++;
        }
        return Node;
    }
    // How many nodes NewNode has made.
    int32 GetNumNodes() const { return NumNodes; }
    // Refused (false) for a composite that already has its place in a tree.
    bool SetRootNode(UBTCompositeNode* Root);
    UBTCompositeNode* GetRootNode() const { return RootNode; }
    // The keys that decorators able to abort watch, each once.
    std::vector<FName> GetObservedKeys() const;
    // Where an AI running the tree keeps each node's memory, for the nodes made so far.
    std::shared_ptr<const FBTMemoryLayout> GetMemoryLayout() const;

    UBlackboardData* BlackboardAsset = nullptr;

private:
    UBTCompositeNode* RootNode = nullptr;
    int32 NumNodes = 0;
    // Worked out with the first AI that runs the tree, and again once it has more nodes.
    mutable std::shared_ptr<const FBTMemoryLayout> MemoryLayout;
};
