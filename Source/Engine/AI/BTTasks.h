// The runtime's tasks: moving the AI's pawn to a blackboard vector or actor, turning it to face
// one, waiting, and calling a script-callable function of the pawn.
#pragma once
#include "AI/BehaviorTree.h"

// Moves the pawn straight toward the key's point (vector key) or actor (object key) until it is
// within AcceptableRadius on the floor. Fails without a pawn that can move or without a goal; an
// actor goal that goes away fails the move.
class UBTTask_MoveTo : public UBTTaskNode
{
    DECLARE_CLASS(UBTTask_MoveTo, UBTTaskNode)
    UBTTask_MoveTo() = default;

    FBlackboardKeySelector BlackboardKey;
    float AcceptableRadius = 50.f;

    EBTNodeResult ExecuteTask(UBehaviorTreeComponent& OwnerComp, FBTNodeMemory* NodeMemory) override;
    void AbortTask(UBehaviorTreeComponent& OwnerComp, FBTNodeMemory* NodeMemory) override;
    void OnMoveCompleted(UBehaviorTreeComponent& OwnerComp, FBTNodeMemory* NodeMemory, uint32 RequestID,
                         EPathFollowingResult Result) override;
    FBTNodeMemoryType GetNodeMemoryType() const final;
};

// Turns the pawn about its vertical axis until it faces the key's point or actor to within
// Precision degrees: at its character movement's turn rate, or at once for a pawn without one.
// Fails without a pawn or without a goal.
class UBTTask_RotateToFaceBBEntry : public UBTTaskNode
{
    DECLARE_CLASS(UBTTask_RotateToFaceBBEntry, UBTTaskNode)
    UBTTask_RotateToFaceBBEntry() = default;

    FBlackboardKeySelector BlackboardKey;
    float Precision = 10.f;

    EBTNodeResult ExecuteTask(UBehaviorTreeComponent& OwnerComp, FBTNodeMemory* NodeMemory) override;
    void TickTask(UBehaviorTreeComponent& OwnerComp, FBTNodeMemory* NodeMemory, float DeltaSeconds) override;

private:
    // Turns toward the goal by at most MaxStep degrees (negative: all the way). The yaw still to
    // turn afterwards, or a negative value when there is no pawn or goal.
    float TurnTowardGoal(UBehaviorTreeComponent& OwnerComp, float MaxStep) const;
};

// Succeeds after WaitTime seconds, give or take up to RandomDeviation.
class UBTTask_Wait : public UBTTaskNode
{
    DECLARE_CLASS(UBTTask_Wait, UBTTaskNode)
    UBTTask_Wait() = default;

    float WaitTime = 5.f;
    float RandomDeviation = 0.f;

    EBTNodeResult ExecuteTask(UBehaviorTreeComponent& OwnerComp, FBTNodeMemory* NodeMemory) override;
    void TickTask(UBehaviorTreeComponent& OwnerComp, FBTNodeMemory* NodeMemory, float DeltaSeconds) override;
    FBTNodeMemoryType GetNodeMemoryType() const final;
};

// Calls the pawn's script-callable function FunctionName, which must take no arguments.
// Succeeds when the call was made; fails without a pawn or without such a function.
class UBTTask_CallPawnFunction : public UBTTaskNode
{
    DECLARE_CLASS(UBTTask_CallPawnFunction, UBTTaskNode)
    UBTTask_CallPawnFunction() = default;

    FName FunctionName;

    EBTNodeResult ExecuteTask(UBehaviorTreeComponent& OwnerComp, FBTNodeMemory* NodeMemory) override;
};
