/*
 * Tasks that move the pawn, turn it, wait, or call one of its functions. ExecuteTask either
 * settles the result at once or answers InProgress, after which FinishLatentTask has to be called
 * later, from OnMoveCompleted for a move and from TickTask for a turn or a wait. Move and wait
 * keep their state in node memory; the turn needs none, since it measures the remaining angle anew
 * each time.
 */
#include "AI/BTTasks.h"

#include "AI/BehaviorTreeComponent.h"
#include "AI/BlackboardComponent.h"
#include "GameFramework/Character.h"

#include <cmath>

// Each task's block is made by its own final GetNodeMemoryType, so the casts below are exact.
namespace
{
struct FMoveToMemory : FBTNodeMemory
{
    uint32 MoveRequestID = 0; // 0: no move of ours under way
};
struct FWaitMemory : FBTNodeMemory
{
    float RemainingWaitTime = 0.f;
};
} // namespace

IMPLEMENT_CLASS(UBTTask_MoveTo, EnginePackage)
{
    C.Property("BlackboardKey", &UBTTask_MoveTo::BlackboardKey, EEditAccess::Anywhere, EScriptAccess::None);
    C.Property("AcceptableRadius", &UBTTask_MoveTo::AcceptableRadius, EEditAccess::Anywhere,
               EScriptAccess::None);
}

FBTNodeMemoryType UBTTask_MoveTo::GetNodeMemoryType() const
{
    return FBTNodeMemoryType::Of<FMoveToMemory>();
}

EBTNodeResult UBTTask_MoveTo::ExecuteTask(UBehaviorTreeComponent& OwnerComp, FBTNodeMemory* NodeMemory)
{
    auto* Mem = static_cast<FMoveToMemory*>(NodeMemory);
    AAIController* AI = OwnerComp.GetAIOwner();
    const UBlackboardComponent* BB = OwnerComp.GetBlackboardComponent();
    if (!Mem || !AI || !BB)
    {
        return EBTNodeResult::Failed;
    }
    // Cleared before the request, because a new move aborts the one under way and that report may
    // come back to this task, which must then ignore it.
    Mem->MoveRequestID = 0;
    const FName& Key = BlackboardKey.SelectedKeyName;
    EPathFollowingRequestResult Request = EPathFollowingRequestResult::Failed;
    switch (BB->GetKeyType(Key))
    {
    case EBlackboardKeyType::Object:
        // A key that is empty or holds something other than an actor casts to null, which
        // MoveToActor refuses, so the task fails.
        Request = AI->MoveToActor(Cast<AActor>(BB->GetValueAsObject(Key)), AcceptableRadius);
        break;
    case EBlackboardKeyType::Vector:
        // An unset vector fails the task, where reading it would send the pawn to a place nobody
        // chose.
        if (BB->IsValueSet(Key))
        {
            Request = AI->MoveToLocation(BB->GetValueAsVector(Key), AcceptableRadius);
        }
        break;
    default:
        break;
    }
    switch (Request)
    {
    case EPathFollowingRequestResult::AlreadyAtGoal:
        return EBTNodeResult::Succeeded;
    case EPathFollowingRequestResult::RequestSuccessful:
        // Read after the request, since it is StartMove that hands out the number.
        Mem->MoveRequestID = AI->GetCurrentMoveRequestID();
        return EBTNodeResult::InProgress;
    case EPathFollowingRequestResult::Failed:
        break;
    }
    return EBTNodeResult::Failed;
}

void UBTTask_MoveTo::AbortTask(UBehaviorTreeComponent& OwnerComp, FBTNodeMemory* NodeMemory)
{
    auto* Mem = static_cast<FMoveToMemory*>(NodeMemory);
    AAIController* AI = OwnerComp.GetAIOwner();
    // The IDs must match, so that aborting this task does not stop a newer move started by someone
    // else.
    if (Mem && AI && Mem->MoveRequestID != 0 && AI->GetCurrentMoveRequestID() == Mem->MoveRequestID)
    {
        // Forget the request first: the stop reports back, and this task is no longer waiting.
        Mem->MoveRequestID = 0;
        AI->StopMovement();
    }
}

void UBTTask_MoveTo::OnMoveCompleted(UBehaviorTreeComponent& OwnerComp, FBTNodeMemory* NodeMemory,
                                     uint32 RequestID, EPathFollowingResult Result)
{
    auto* Mem = static_cast<FMoveToMemory*>(NodeMemory);
    // Reports on other moves pass by: only the ID stored by ExecuteTask ends this task.
    if (!Mem || Mem->MoveRequestID == 0 || RequestID != Mem->MoveRequestID)
    {
        return;
    }
    // Cleared before finishing, so that an ID stored by a new run of this task during that call is
    // not wiped out. Aborted and Invalid both count as failure, while a move that ended at the
    // nearest reachable place counts as success.
    Mem->MoveRequestID = 0;
    OwnerComp.FinishLatentTask(*this, Result == EPathFollowingResult::Success ? EBTNodeResult::Succeeded
                                                                              : EBTNodeResult::Failed);
}

IMPLEMENT_CLASS(UBTTask_RotateToFaceBBEntry, EnginePackage)
{
    C.Property("BlackboardKey", &UBTTask_RotateToFaceBBEntry::BlackboardKey, EEditAccess::Anywhere,
               EScriptAccess::None);
    C.Property("Precision", &UBTTask_RotateToFaceBBEntry::Precision, EEditAccess::Anywhere,
               EScriptAccess::None);
}

// Turns the pawn by at most MaxStep degrees and returns the degrees still left, or -1 when there
// is no pawn, blackboard or usable goal. A MaxStep of 0 only measures, and a negative one turns
// all the way.
float UBTTask_RotateToFaceBBEntry::TurnTowardGoal(UBehaviorTreeComponent& OwnerComp, float MaxStep) const
{
    AAIController* AI = OwnerComp.GetAIOwner();
    APawn* Pawn = AI ? AI->GetPawn() : nullptr;
    const UBlackboardComponent* BB = OwnerComp.GetBlackboardComponent();
    if (!Pawn || !BB)
    {
        return -1.f;
    }
    const FName& Key = BlackboardKey.SelectedKeyName;
    FVector Goal;
    if (BB->GetKeyType(Key) == EBlackboardKeyType::Object)
    {
        const AActor* Target = Cast<AActor>(BB->GetValueAsObject(Key));
        if (!Target)
        {
            return -1.f;
        }
        Goal = Target->GetActorLocation();
    }
    else if (BB->GetKeyType(Key) == EBlackboardKeyType::Vector && BB->IsValueSet(Key))
    {
        Goal = BB->GetValueAsVector(Key);
    }
    else
    {
        return -1.f;
    }
    const FVector Delta = Goal - Pawn->GetActorLocation();
    if (std::hypot(Delta.X, Delta.Y) < 1e-3f)
    {
        return 0.f; // standing on the goal: every heading faces it
    }
    const FRotator Current = Pawn->GetActorRotation();
    // Normalised so that the turn takes the short way: from yaw -170 to a heading of 170 the raw
    // 340 becomes -20. A MaxStep of 5 then turns to -175 and leaves 15.
    const float Diff = FRotator::NormalizeAxis(Delta.HeadingYaw() - Current.Yaw);
    const float Step = MaxStep < 0.f ? Diff : FMath::Clamp(Diff, -MaxStep, MaxStep);
    Pawn->SetActorRotation(FRotator(Current.Pitch, Current.Yaw + Step, Current.Roll));
    return std::fabs(Diff - Step);
}

EBTNodeResult UBTTask_RotateToFaceBBEntry::ExecuteTask(UBehaviorTreeComponent& OwnerComp,
                                                       FBTNodeMemory* /*NodeMemory*/)
{
    // Measures without turning, so a pawn already within Precision succeeds at once and keeps its
    // heading.
    const float Left = TurnTowardGoal(OwnerComp, 0.f);
    if (Left < 0.f)
    {
        return EBTNodeResult::Failed;
    }
    return Left <= Precision ? EBTNodeResult::Succeeded : EBTNodeResult::InProgress;
}

void UBTTask_RotateToFaceBBEntry::TickTask(UBehaviorTreeComponent& OwnerComp, FBTNodeMemory* /*NodeMemory*/,
                                           float DeltaSeconds)
{
    AAIController* AI = OwnerComp.GetAIOwner();
    const auto* Char = AI ? Cast<ACharacter>(AI->GetPawn()) : nullptr;
    const UCharacterMovementComponent* Move = Char ? Char->GetCharacterMovement() : nullptr;
    const float Rate = Move ? Move->RotationRate.Yaw : -1.f;
    // A yaw rate of 360 with a 0.02 second frame allows 7.2 degrees. Without a character movement
    // component or a positive rate, the -1 lifts the limit and the pawn faces the goal in a single
    // tick.
    const float Left = TurnTowardGoal(OwnerComp, Rate > 0.f ? Rate * DeltaSeconds : -1.f);
    // The goal is looked up on each tick, so one that moves is followed and one that goes away
    // fails the task.
    if (Left < 0.f)
    {
        OwnerComp.FinishLatentTask(*this, EBTNodeResult::Failed);
    }
    else if (Left <= Precision)
    {
        OwnerComp.FinishLatentTask(*this, EBTNodeResult::Succeeded);
    }
}

IMPLEMENT_CLASS(UBTTask_Wait, EnginePackage)
{
    C.Property("WaitTime", &UBTTask_Wait::WaitTime, EEditAccess::Anywhere, EScriptAccess::None);
    C.Property("RandomDeviation", &UBTTask_Wait::RandomDeviation, EEditAccess::Anywhere, EScriptAccess::None);
}

FBTNodeMemoryType UBTTask_Wait::GetNodeMemoryType() const
{
    return FBTNodeMemoryType::Of<FWaitMemory>();
}

EBTNodeResult UBTTask_Wait::ExecuteTask(UBehaviorTreeComponent& /*OwnerComp*/, FBTNodeMemory* NodeMemory)
{
    auto* Mem = static_cast<FWaitMemory*>(NodeMemory);
    if (!Mem)
    {
        return EBTNodeResult::Failed;
    }
    // A deviation larger than the wait can draw a negative time: 1 and 2 give -1 to 3. Such a draw
    // succeeds at once.
    Mem->RemainingWaitTime = RandomDeviation > 0.f
                                 ? FMath::FRandRange(WaitTime - RandomDeviation, WaitTime + RandomDeviation)
                                 : WaitTime;
    // Also catches a NaN wait, which would otherwise never end.
    return Mem->RemainingWaitTime > BTTimeTolerance ? EBTNodeResult::InProgress : EBTNodeResult::Succeeded;
}

void UBTTask_Wait::TickTask(UBehaviorTreeComponent& OwnerComp, FBTNodeMemory* NodeMemory, float DeltaSeconds)
{
    auto* Mem = static_cast<FWaitMemory*>(NodeMemory);
    if (!Mem)
    {
        return;
    }
    // The first run takes nothing off; time starts to count with the first tick after ExecuteTask.
    Mem->RemainingWaitTime -= DeltaSeconds;
    if (Mem->RemainingWaitTime <= BTTimeTolerance)
    {
        OwnerComp.FinishLatentTask(*this, EBTNodeResult::Succeeded);
    }
}

IMPLEMENT_CLASS(UBTTask_CallPawnFunction, EnginePackage)
{
    C.Property("FunctionName", &UBTTask_CallPawnFunction::FunctionName, EEditAccess::Anywhere,
               EScriptAccess::None);
}

EBTNodeResult UBTTask_CallPawnFunction::ExecuteTask(UBehaviorTreeComponent& OwnerComp,
                                                    FBTNodeMemory* /*NodeMemory*/)
{
    AAIController* AI = OwnerComp.GetAIOwner();
    APawn* Pawn = AI ? AI->GetPawn() : nullptr;
    if (!Pawn)
    {
        return EBTNodeResult::Failed;
    }
    const FFunction* F = Pawn->GetClass()->FindFunction(FunctionName.ToString());
    // Content names the function, so only one marked script-callable is accepted. An unknown name,
    // or a function with nothing to invoke, fails the task.
    if (!F || !F->Has(FUNC_ScriptCallable) || !F->Invoke)
    {
        return EBTNodeResult::Failed;
    }
    // Called with no arguments. Success here means that the call itself went through; a value
    // returned by the function is not looked at.
    return F->Invoke(Pawn, {}).bOk ? EBTNodeResult::Succeeded : EBTNodeResult::Failed;
}
