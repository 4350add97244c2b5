// AAIController: a controller driven by a brain component. The brain of a behaviour-tree driven
// controller is its UBehaviorTreeComponent, which may be running or stopped, and its memory is a
// UBlackboardComponent; content usually starts the tree from the ReceivePossess event. The
// controller also walks its pawn to a point or an actor, through the pawn's movement input, until
// the pawn is within the acceptance radius (measured on the floor plane): straight while the way
// is clear, else along the world's navigation (a path to a point; the shared flow field toward an
// actor), steering around the other agents of the crowd. A goal that cannot be reached is walked
// to as near as the walkable surface allows, and the move ends there.
#pragma once
#include "AI/AITypes.h"
#include "GameFramework/Controller.h"
#include "Navigation/NavigationSystem.h"

#include <vector>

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
    // The points the move under way still walks through, on the walkable surface (at foot
    // height), the goal (or the nearest place to it) last; empty when no move is under way. For
    // showing paths, not for every frame: it reads the navigation as it stands and changes nothing.
    void GetPathPoints(std::vector<FVector>& Out) const;
    // Set when the move under way ends short of its goal, which cannot be reached.
    bool IsPathPartial() const { return bPathPartial; }

    void Tick(float DeltaSeconds) override;

    UBrainComponent* BrainComponent = nullptr;
    UBlackboardComponent* Blackboard = nullptr;

protected:
    void OnUnPossess() override;
    void EndPlay() override;

private:
    // How a move finds its way this frame.
    enum class ERoute : uint8
    {
        Straight, // the way to the goal is clear
        Flow,     // down the flow field toward the goal actor
        Path,     // along a path of points
    };
    // What one step of a move came to.
    enum class EStep : uint8
    {
        Arrived,
        Moving,
        Invalid,
    };

    EPathFollowingRequestResult StartMove(const FVector& Dest, AActor* Goal, float AcceptanceRadius);
    // One step of the move under way: arrive, give up, or push the pawn on.
    void FollowMove();
    EStep StepMove();
    void EndMove(EPathFollowingResult Result);
    bool GetGoalLocation(FVector& Out) const;
    // The direction to walk in now toward Goal; false when the move has reached the nearest
    // place to a goal it cannot reach.
    bool ChooseDirection(const FVector& Goal, FVector& OutDir);
    // The three routes ChooseDirection takes, in its order: straight on where the way is walkable,
    // down the goal actor's flow field where it reaches the walker, else along a path.
    void WalkStraight(FNavigationSystem& Nav, const FNavGrid& Grid, const FVector& Foot,
                      const FVector& GoalFoot, const AActor* GoalActor, FVector& OutDir);
    bool WalkFlowField(FNavigationSystem& Nav, const FNavGrid& Grid, const FVector& Foot,
                       const AActor& GoalActor, FVector& OutDir);
    bool WalkPath(FNavigationSystem& Nav, const FNavGrid& Grid, const FVector& Foot, const FVector& Goal,
                  const FVector& GoalFoot, FVector& OutDir);
    bool NeedsRepath(const FVector& Goal, const FVector& Foot) const;
    bool IsCoastingIn(float Left) const;
    void UpdateCrowd();

    ERoute Route = ERoute::Straight;
    std::vector<FVector> PathPoints;
    size_t PathIndex = 0;
    bool bPathPartial = false;
    bool bHasPath = false;
    FVector PathGoal;
    uint32 PathGridVersion = 0;
    // Progress check: a walker that gets nowhere for a while makes its path again.
    FVector ProgressFrom;
    float NoProgressTime = 0.f;
    FCrowdAgentHandle CrowdAgent;
    // Where round a goal actor the walker closes in, from the goal.
    FVector ApproachOffset;
    bool bHasApproachPlace = false;

    EPathFollowingStatus MoveStatus = EPathFollowingStatus::Idle;
    uint32 MoveRequestID = 0;
    FVector MoveGoalLocation;
    TWeakObjectPtr<AActor> MoveGoalActor;
    bool bMoveToActor = false;
    float MoveAcceptanceRadius = 0.f;
};
