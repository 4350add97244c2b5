#include "AI/AIController.h"

#include "AI/BehaviorTreeComponent.h"
#include "AI/BlackboardComponent.h"
#include "GameFramework/Pawn.h"

#include <cmath>

IMPLEMENT_CLASS(UBrainComponent, EnginePackage) {}

UBrainComponent::UBrainComponent() = default;

IMPLEMENT_CLASS(AAIController, EnginePackage)
{
    C.Function("RunBehaviorTree", &AAIController::RunBehaviorTree, FUNC_ScriptCallable, {"BTAsset"});
    C.Function("MoveToLocation", &AAIController::MoveToLocation, FUNC_ScriptCallable,
               {"Dest", "AcceptanceRadius"});
    C.Function("MoveToActor", &AAIController::MoveToActor, FUNC_ScriptCallable, {"Goal", "AcceptanceRadius"});
    C.Function("StopMovement", &AAIController::StopMovement, FUNC_ScriptCallable, {});
}

AAIController::AAIController() = default;

bool AAIController::RunBehaviorTree(UBehaviorTree* Tree)
{
    if (!Tree)
    {
        return false;
    }
    if (UBlackboardData* Asset = Tree->BlackboardAsset)
    {
        if (!Blackboard)
        {
            Blackboard = AddComponent<UBlackboardComponent>("BlackboardComponent");
        }
        if (Blackboard && Blackboard->GetBlackboardAsset() != Asset)
        {
            Blackboard->InitializeBlackboard(Asset);
        }
    }
    UBehaviorTreeComponent* BT = dynamic_cast<UBehaviorTreeComponent*>(BrainComponent);
    if (!BT)
    {
        BT = AddComponent<UBehaviorTreeComponent>("BTComponent");
        BrainComponent = BT;
    }
    if (!BT)
    {
        return false;
    }
    BT->SetBlackboardComponent(Blackboard);
    BT->StartTree(Tree);
    return BT->IsRunning();
}

void AAIController::OnPossess(APawn* InPawn)
{
    Super::OnPossess(InPawn);
}

void AAIController::OnUnPossess()
{
    StopMovement();
    Super::OnUnPossess();
}

// ----- movement -----

EPathFollowingRequestResult AAIController::MoveToLocation(const FVector& Dest, float AcceptanceRadius)
{
    if (!std::isfinite(Dest.X) || !std::isfinite(Dest.Y) || !std::isfinite(Dest.Z))
    {
        return EPathFollowingRequestResult::Failed;
    }
    return StartMove(Dest, nullptr, AcceptanceRadius);
}

EPathFollowingRequestResult AAIController::MoveToActor(AActor* Goal, float AcceptanceRadius)
{
    if (!IsValid(Goal))
    {
        return EPathFollowingRequestResult::Failed;
    }
    return StartMove(Goal->GetActorLocation(), Goal, AcceptanceRadius);
}

EPathFollowingRequestResult AAIController::StartMove(const FVector& Dest, AActor* Goal,
                                                     float AcceptanceRadius)
{
    StopMovement();
    APawn* P = GetPawn();
    if (!P || !P->GetMovementComponent())
    {
        return EPathFollowingRequestResult::Failed;
    }
    // NaN counts as 0 too.
    const float Radius = AcceptanceRadius > 0.f ? AcceptanceRadius : 0.f;
    FVector Delta = Dest - P->GetActorLocation();
    Delta.Z = 0.f;
    if (Delta.Size2D() <= Radius)
    {
        return EPathFollowingRequestResult::AlreadyAtGoal;
    }
    MoveRequestID = MoveRequestID == UINT32_MAX ? 1 : MoveRequestID + 1;
    MoveStatus = EPathFollowingStatus::Moving;
    MoveGoalLocation = Dest;
    MoveGoalActor = Goal;
    bMoveToActor = Goal != nullptr;
    MoveAcceptanceRadius = Radius;
    FollowMove();
    return EPathFollowingRequestResult::RequestSuccessful;
}

void AAIController::StopMovement()
{
    if (MoveStatus == EPathFollowingStatus::Moving)
    {
        EndMove(EPathFollowingResult::Aborted);
    }
}

bool AAIController::GetGoalLocation(FVector& Out) const
{
    if (!bMoveToActor)
    {
        Out = MoveGoalLocation;
        return true;
    }
    const AActor* Goal = MoveGoalActor.Get();
    if (!Goal)
    {
        return false;
    }
    Out = Goal->GetActorLocation();
    return true;
}

void AAIController::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    if (MoveStatus == EPathFollowingStatus::Moving)
    {
        FollowMove();
    }
}

void AAIController::FollowMove()
{
    APawn* P = GetPawn();
    FVector Goal;
    if (!P || !P->GetMovementComponent() || !GetGoalLocation(Goal))
    {
        EndMove(EPathFollowingResult::Invalid);
        return;
    }
    FVector Delta = Goal - P->GetActorLocation();
    Delta.Z = 0.f;
    if (Delta.Size2D() <= MoveAcceptanceRadius)
    {
        EndMove(EPathFollowingResult::Success);
        return;
    }
    P->AddMovementInput(Delta.GetSafeNormal(), 1.f);
}

void AAIController::EndMove(EPathFollowingResult Result)
{
    MoveStatus = EPathFollowingStatus::Idle;
    MoveGoalActor.Reset();
    bMoveToActor = false;
    OnMoveCompleted(MoveRequestID, Result);
}

void AAIController::OnMoveCompleted(uint32 RequestID, EPathFollowingResult Result)
{
    if (UBehaviorTreeComponent* BT = dynamic_cast<UBehaviorTreeComponent*>(BrainComponent))
    {
        BT->OnMoveCompleted(RequestID, Result);
    }
}
