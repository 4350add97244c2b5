/*
 * Fills two assets kept by path, the doctor's blackboard and its tree, each only while it is still
 * empty. Asking for the tree builds it if it has no root, and that in turn fetches the blackboard
 * and its keys. The services on the root are tied by key name to the entries that the decorator
 * and the move and turn tasks use. The selector tries its children in the order they were added,
 * so pressing comes before holding.
 */
#include "AI/DoctorBehaviorTree.h"

#include "AI/BTService.h"
#include "AI/BTTasks.h"
#include "AI/BehaviorTree.h"
#include "AI/BlackboardData.h"
#include "GameFramework/GameplayStatics.h"
#include "Palecrest/AI/BTService_PostToCommonKnowledge.h"
#include "Palecrest/AI/BTService_UpdateAggressionStatus.h"
#include "Palecrest/AI/BTService_UpdatePassiveLocation.h"

namespace DoctorAI
{
namespace
{
UBlackboardData* BuildBlackboard()
{
    auto* BB = FAssets::Get<UBlackboardData>("/Game/AI/BB_Doctor");
    // Keys are added only to an empty blackboard, so a later call returns it unchanged; a null
    // asset is passed on as null.
    if (BB && BB->GetKeys().empty())
    {
        BB->AddKey(PlayerKey, EBlackboardKeyType::Object);
        BB->AddKey(IsAggressiveKey, EBlackboardKeyType::Bool);
        BB->AddKey(PassiveLocationKey, EBlackboardKeyType::Vector);
    }
    return BB;
}

UBTTask_MoveTo* MoveTo(UBehaviorTree& Tree, const char* Name, const char* Key, float Radius)
{
    auto* Move = Tree.NewNode<UBTTask_MoveTo>(Name);
    // The name must be one of the keys BuildBlackboard adds.
    Move->BlackboardKey = FName(Key);
    Move->AcceptableRadius = Radius;
    return Move;
}

UBTTask_Wait* Wait(UBehaviorTree& Tree, const char* Name, float Seconds)
{
    auto* W = Tree.NewNode<UBTTask_Wait>(Name);
    W->WaitTime = Seconds;
    return W;
}

void BuildTree(UBehaviorTree& Tree)
{
    Tree.BlackboardAsset = BuildBlackboard();
    auto* Root = Tree.NewNode<UBTComposite_Selector>("Root");
    Tree.SetRootNode(Root);

    // The record first, so that the two keys read this tick's decision.
    Root->AddService(Tree.NewNode<UBTService_PostToCommonKnowledge>("PostToCommonKnowledge"));
    auto* Aggression = Tree.NewNode<UBTService_UpdateAggressionStatus>("UpdateAggressionStatus");
    Aggression->BlackboardKey = FName(IsAggressiveKey);
    Root->AddService(Aggression);
    auto* Passive = Tree.NewNode<UBTService_UpdatePassiveLocation>("UpdatePassiveLocation");
    Passive->BlackboardKey = FName(PassiveLocationKey);
    Root->AddService(Passive);
    auto* FindPlayer = Tree.NewNode<UBTService_FindPlayerPawn>("FindPlayer");
    FindPlayer->BlackboardKey = FName(PlayerKey);
    Root->AddService(FindPlayer);

    // Pressing: taken over the moment the doctor may be aggressive, left the moment it may not.
    auto* IsAggressive = Tree.NewNode<UBTDecorator_Blackboard>("IsAggressive");
    IsAggressive->BlackboardKey = FName(IsAggressiveKey);
    // Both works in two directions: the key turning true interrupts Hold, even in the middle of a
    // walk, and turning false interrupts Press.
    IsAggressive->FlowAbortMode = EBTFlowAbortMode::Both;
    auto* Press = Tree.NewNode<UBTComposite_Sequence>("Press");
    // A sequence stops at its first failing step, so a failed walk means no attack.
    Press->AddChild(MoveTo(Tree, "MoveToPlayer", PlayerKey, AttackReach));
    // The hitbox is in front: a doctor that arrived sideways turns to the player first.
    auto* Face = Tree.NewNode<UBTTask_RotateToFaceBBEntry>("FacePlayer");
    Face->BlackboardKey = FName(PlayerKey);
    Press->AddChild(Face);
    auto* Attack = Tree.NewNode<UBTTask_CallPawnFunction>("DoAttack");
    Attack->FunctionName = "DoAttack";
    Press->AddChild(Attack);
    // The branch cannot start over until these 0.8 seconds have passed, which spaces out the
    // attacks.
    Press->AddChild(Wait(Tree, "WaitForRecovery", AttackRecoveryWait));
    Root->AddChild(Press, {IsAggressive});

    // Waiting on its slot around the player.
    auto* Hold = Tree.NewNode<UBTComposite_Sequence>("Hold");
    Hold->AddChild(MoveTo(Tree, "MoveToPassiveLocation", PassiveLocationKey, PassiveAcceptance));
    Hold->AddChild(Wait(Tree, "WaitOnSlot", PassiveWait));
    // With no decorator, this is also the fallback when a step of Press fails.
    Root->AddChild(Hold);
}
} // namespace

UBehaviorTree* GetDoctorBehaviorTree()
{
    auto* Tree = FAssets::Get<UBehaviorTree>("/Game/AI/BT_Doctor");
    // The root marks the tree as built; without this test each call would add all the nodes again.
    if (Tree && !Tree->GetRootNode())
    {
        BuildTree(*Tree);
    }
    return Tree;
}
} // namespace DoctorAI
