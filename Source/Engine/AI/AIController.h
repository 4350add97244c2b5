// AAIController: a controller driven by a brain component. The brain of a behaviour-tree driven
// controller is its UBehaviorTreeComponent, which may be running or stopped; its memory is a
// UBlackboardComponent. The controller also walks its pawn to a point or an actor: straight
// toward the goal over the floor, through the pawn's movement input, until the pawn is within
// the acceptance radius (measured on the floor plane).
#pragma once
#include "AI/AITypes.h"
#include "GameFramework/Controller.h"

class UBehaviorTree;
class UBlackboardComponent;
class UBlackboardData;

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

    // Starts the tree on this controller's behaviour-tree component (made on first use), with a
    // blackboard for the tree's blackboard asset (made on first use; set up afresh when the asset
    // changes). False without a tree.
    virtual bool RunBehaviorTree(UBehaviorTree* Tree);
    UBrainComponent* GetBrainComponent() const { return BrainComponent; }
    UBlackboardComponent* GetBlackboardComponent() const { return Blackboard; }

    // ----- movement -----
    // A new request replaces the one under way (which ends as Aborted). A negative radius counts
    // as 0.
    EPathFollowingRequestResult MoveToLocation(const FVector& Dest, float AcceptanceRadius);
    EPathFollowingRequestResult MoveToActor(AActor* Goal, float AcceptanceRadius);
    void StopMovement();
    EPathFollowingStatus GetMoveStatus() const { return MoveStatus; }
    // The request under way, or of the last one; 0 before the first.
    uint32 GetCurrentMoveRequestID() const { return MoveRequestID; }
    // Told of every move that ends after being under way; the default tells the brain.
    virtual void OnMoveCompleted(uint32 RequestID, EPathFollowingResult Result);

    void Tick(float DeltaSeconds) override;

    UBrainComponent* BrainComponent = nullptr;
    UBlackboardComponent* Blackboard = nullptr;

protected:
    void OnPossess(APawn* InPawn) override;
    void OnUnPossess() override;

private:
    EPathFollowingRequestResult StartMove(const FVector& Dest, AActor* Goal, float AcceptanceRadius);
    // One step of the move under way: arrive, give up, or push the pawn on.
    void FollowMove();
    void EndMove(EPathFollowingResult Result);
    bool GetGoalLocation(FVector& Out) const;

    EPathFollowingStatus MoveStatus = EPathFollowingStatus::Idle;
    uint32 MoveRequestID = 0;
    FVector MoveGoalLocation;
    TWeakObjectPtr<AActor> MoveGoalActor;
    bool bMoveToActor = false;
    float MoveAcceptanceRadius = 0.f;
};
