/*
 * Walks the controlled pawn to a point or an actor and hosts its behaviour tree. StartMove stores
 * a request and takes its first step at once; Tick then calls FollowMove for as long as the status
 * is Moving. Both go through StepMove, which tests for arrival, lets ChooseDirection pick a route,
 * bends the direction round the crowd and feeds it to the pawn. The steps share the route and
 * progress fields, so StartMove must reset them before the first step. A move under way finishes
 * in EndMove, which reports its request ID to the tree.
 */
#include "AI/AIController.h"

#include "AI/BehaviorTreeComponent.h"
#include "AI/BlackboardComponent.h"
#include "Collision/PrimitiveComponent.h"
#include "GameFramework/Character.h"
#include "GameFramework/Pawn.h"
#include "Navigation/NavigationSystem.h"
#include "World/World.h"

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
    // A tree without a blackboard asset skips this block, so a blackboard made for an earlier tree
    // stays as it is and is still handed on below.
    if (UBlackboardData* Asset = Tree->BlackboardAsset)
    {
        if (!Blackboard)
        {
            Blackboard = AddComponent<UBlackboardComponent>("BlackboardComponent");
        }
        // Running a tree with the same asset again does not set the blackboard up afresh here, so
        // values already written are kept.
        if (Blackboard && Blackboard->GetBlackboardAsset() != Asset)
        {
            Blackboard->InitializeBlackboard(Asset);
        }
    }
    // A brain of another kind makes the cast give null, and the new tree component then takes its
    // place in BrainComponent.
    UBehaviorTreeComponent* BT = Cast<UBehaviorTreeComponent>(BrainComponent);
    if (!BT)
    {
        BT = AddComponent<UBehaviorTreeComponent>("BTComponent");
        BrainComponent = BT;
    }
    if (!BT)
    {
        return false;
    }
    // Handed over before the start, so that the tree has its blackboard from its first node on.
    BT->SetBlackboardComponent(Blackboard);
    BT->StartTree(Tree);
    return BT->IsRunning();
}

void AAIController::OnUnPossess()
{
    // Comes before the base call, so that the Aborted report goes out before the base class lets
    // the pawn go.
    StopMovement();
    if (FNavigationSystem* Nav = GetWorld() ? GetWorld()->GetNavigationSystem() : nullptr)
    {
        Nav->RemoveAgent(CrowdAgent);
    }
    // An unset handle makes UpdateCrowd add a new agent, sized for whichever pawn comes next.
    CrowdAgent = {};
    Super::OnUnPossess();
}

void AAIController::EndPlay()
{
    // Play can end without an unpossess. After one, the handle is already unset and RemoveAgent is
    // still called with it.
    if (FNavigationSystem* Nav = GetWorld() ? GetWorld()->GetNavigationSystem() : nullptr)
    {
        Nav->RemoveAgent(CrowdAgent);
    }
    CrowdAgent = {};
    Super::EndPlay();
}

// ----- movement -----

namespace
{
// A path is made again when its goal has moved this far from where the path ends.
constexpr float RepathDistance = 100.f;
// A point of the path counts as passed this near.
constexpr float WaypointReach = 30.f;
// A walker that gets no further than this in this long makes its path again.
constexpr float StuckDistance = 20.f;
constexpr float StuckSeconds = 1.f;
// How many cells ahead down the flow field a walker heads for, which smooths the grid's corners.
constexpr int FlowLookAhead = 4;
// How near the end of a path that stops short of its goal counts as there.
constexpr float PartialArrival = 25.f;
// Takes over from PartialArrival once a walker is stuck, so that several walkers sent to the same
// end point can finish without all standing on it.
constexpr float PartialArrivalWhenBlocked = 150.f;
// Within this much of its acceptance radius, a walker to an actor heads for a free place round it,
// this far into the radius.
constexpr float CloseInDistance = 200.f;
// With an acceptance radius of 100, the place is asked for 75 from the goal, inside the radius.
constexpr float ApproachFraction = 0.75f;

// Flattened before it is normalised, so that a height difference does not weaken the push: from
// (0, 0, 0) to (30, 40, 90) gives (0.6, 0.8, 0).
FVector FlatDirection(const FVector& From, const FVector& To)
{
    return FVector(To.X - From.X, To.Y - From.Y, 0.f).GetSafeNormal();
}

float FlatDistance(const FVector& A, const FVector& B)
{
    return std::hypot(A.X - B.X, A.Y - B.Y);
}
} // namespace

EPathFollowingRequestResult AAIController::MoveToLocation(const FVector& Dest, float AcceptanceRadius)
{
    // With a NaN coordinate the distance tests would be false and the move would not arrive.
    // Refusing it here, before StartMove, leaves the move under way untouched.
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
    // The location serves the first distance check; later steps read the actor's current place
    // through GetGoalLocation.
    return StartMove(Goal->GetActorLocation(), Goal, AcceptanceRadius);
}

EPathFollowingRequestResult AAIController::StartMove(const FVector& Dest, AActor* Goal,
                                                     float AcceptanceRadius)
{
    // Ends the old move while MoveRequestID still holds its number, so that the Aborted report
    // carries the right ID. The pawn is read afterwards, since that report can run other code.
    StopMovement();
    APawn* P = GetPawn();
    if (!P || !P->GetMovementComponent())
    {
        return EPathFollowingRequestResult::Failed;
    }
    // NaN counts as 0 too.
    const float Radius = AcceptanceRadius > 0.f ? AcceptanceRadius : 0.f;
    // Height is left out: a goal 30 away across the floor and 90 lower is within a radius of 50.
    FVector Delta = Dest - P->GetActorLocation();
    Delta.Z = 0.f;
    if (Delta.Size2D() <= Radius)
    {
        return EPathFollowingRequestResult::AlreadyAtGoal;
    }
    // Wraps to 1 and skips 0, which stands for no request, here before the first move and in
    // UBTTask_MoveTo's memory.
    MoveRequestID = MoveRequestID == UINT32_MAX ? 1 : MoveRequestID + 1;
    MoveStatus = EPathFollowingStatus::Moving;
    MoveGoalLocation = Dest;
    MoveGoalActor = Goal;
    // Kept apart from the weak pointer, so that a goal actor that has gone is told from a move to
    // a plain point.
    bMoveToActor = Goal != nullptr;
    MoveAcceptanceRadius = Radius;
    // Without this reset, a goal within RepathDistance of the last one could be walked along the
    // old move's path, and an old approach place could be kept.
    Route = ERoute::Straight;
    PathPoints.clear();
    PathIndex = 0;
    bHasPath = false;
    bPathPartial = false;
    bHasApproachPlace = false;
    ProgressFrom = P->GetActorLocation();
    NoProgressTime = 0.f;
    // The first step is taken now, so that a goal the pawn cannot get any nearer to is answered in
    // the return value.
    switch (StepMove())
    {
    case EStep::Arrived:
        // Already as near as the goal can be reached: nothing to walk.
        MoveStatus = EPathFollowingStatus::Idle;
        // Cleared here and not through EndMove, because the caller learns the outcome from the
        // return value and OnMoveCompleted must not be called as well. The request ID stays used
        // up.
        MoveGoalActor.Reset();
        bMoveToActor = false;
        return EPathFollowingRequestResult::AlreadyAtGoal;
    case EStep::Invalid:
        EndMove(EPathFollowingResult::Invalid);
        break;
    case EStep::Moving:
        break;
    }
    return EPathFollowingRequestResult::RequestSuccessful;
}

// Does nothing while idle, so callers need not check first and a finished move is not reported
// twice.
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
    // The weak pointer gives null once the goal actor is gone; StepMove turns that into Invalid.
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
    // Runs for idle pawns too, so that walkers can steer around those standing still, and before
    // FollowMove, so that avoidance has this frame's position.
    UpdateCrowd();
    if (MoveStatus == EPathFollowingStatus::Moving)
    {
        FollowMove();
    }
}

void AAIController::UpdateCrowd()
{
    FNavigationSystem* Nav = GetWorld() ? GetWorld()->GetNavigationSystem() : nullptr;
    const APawn* P = GetPawn();
    if (!Nav || !P)
    {
        return;
    }
    const UPawnMovementComponent* Move = P->GetMovementComponent();
    // The radius is read once, when the agent is made. A capsule rescaled later keeps its old
    // crowd radius until the agent is removed.
    if (!CrowdAgent.IsSet())
    {
        const auto* Char = Cast<ACharacter>(P);
        const UCapsuleComponent* Capsule = Char ? Char->GetCapsuleComponent() : nullptr;
        CrowdAgent = Nav->AddAgent(Capsule ? Capsule->GetScaledCapsuleRadius() : 40.f);
    }
    Nav->UpdateAgent(CrowdAgent, P->GetActorLocation(), Move ? Move->Velocity : FVector(),
                     MoveStatus == EPathFollowingStatus::Moving);
}

void AAIController::FollowMove()
{
    switch (StepMove())
    {
    case EStep::Arrived:
        EndMove(EPathFollowingResult::Success);
        break;
    case EStep::Invalid:
        EndMove(EPathFollowingResult::Invalid);
        break;
    case EStep::Moving:
        break;
    }
}

// The order matters: arrival is tested first, so that no route is sought inside the radius; the
// progress clock comes before ChooseDirection, which reads it; and avoidance comes last, as it
// bends the chosen direction.
AAIController::EStep AAIController::StepMove()
{
    APawn* P = GetPawn();
    FVector Goal;
    if (!P || !P->GetMovementComponent() || !GetGoalLocation(Goal))
    {
        return EStep::Invalid;
    }
    FVector Delta = Goal - P->GetActorLocation();
    Delta.Z = 0.f;
    if (Delta.Size2D() <= MoveAcceptanceRadius)
    {
        return EStep::Arrived;
    }
    const FVector At = P->GetActorLocation();
    // Measures net distance from ProgressFrom, not ground covered, so a walker jittering or
    // circling within 20 units still runs up the clock.
    if (FlatDistance(At, ProgressFrom) > StuckDistance)
    {
        ProgressFrom = At;
        NoProgressTime = 0.f;
    }
    else if (const UWorld* World = GetWorld())
    {
        NoProgressTime += World->GetDeltaSeconds();
    }
    FVector Dir;
    // False means the nearest reachable place. The move then ends as Success, or as AlreadyAtGoal
    // on the first step, and bPathPartial tells that it fell short.
    if (!ChooseDirection(Goal, Dir))
    {
        return EStep::Arrived;
    }
    // Asked after ChooseDirection, which sets the Route that this test depends on. The move stays
    // under way without input.
    if (IsCoastingIn(Delta.Size2D()))
    {
        return EStep::Moving;
    }
    if (const FNavigationSystem* Nav = GetWorld() ? GetWorld()->GetNavigationSystem() : nullptr)
    {
        Dir = Nav->Avoid(CrowdAgent, Dir);
    }
    P->AddMovementInput(Dir, 1.f);
    return EStep::Moving;
}

bool AAIController::IsCoastingIn(float Left) const
{
    // A walker that would brake to a stop inside the radius lets go of its input, so that it comes
    // to rest at the radius instead of sliding on through it (into whoever stands at the goal).
    const auto* Char = Cast<ACharacter>(GetPawn());
    const UCharacterMovementComponent* Move = Char ? Char->GetCharacterMovement() : nullptr;
    // Written as a negated comparison so that NaN is refused along with 0, which would divide by
    // zero below. Off the straight route, Left may run through a wall and says nothing about the
    // way still to walk.
    if (!Move || !Move->IsMovingOnGround() || !(Move->BrakingDecelerationWalking > 0.f) ||
        Route != ERoute::Straight)
    {
        return false;
    }
    const float Speed = std::hypot(Move->Velocity.X, Move->Velocity.Y);
    // At speed 600 and braking 2000 this is 360000 / 4000 = 90, so with a radius of 50 the input
    // is let go from 140 away. At a speed of 1 or less the input comes back, so a walker that
    // stopped just short sets off again.
    const float Stopping = Speed * Speed / (2.f * Move->BrakingDecelerationWalking);
    return Left - MoveAcceptanceRadius <= Stopping && Speed > 1.f;
}

// Called from WalkPath, which already has a navigation system, so the world is not checked for
// null. A repath zeroes NoProgressTime, which must stay above StuckSeconds for WalkPath to accept
// the wider arrival distance; hence the exception for a partial path whose end is near.
bool AAIController::NeedsRepath(const FVector& Goal, const FVector& Foot) const
{
    const FNavigationSystem* Nav = GetWorld()->GetNavigationSystem();
    if (!bHasPath || PathGridVersion != Nav->GetGridVersion() ||
        FlatDistance(Goal, PathGoal) > RepathDistance)
    {
        return true;
    }
    // Blocked: made again, unless it is already as near as a goal out of reach can be.
    return NoProgressTime > StuckSeconds &&
           !(bPathPartial && !PathPoints.empty() &&
             FlatDistance(Foot, PathPoints.back()) <= PartialArrivalWhenBlocked);
}

bool AAIController::ChooseDirection(const FVector& Goal, FVector& OutDir)
{
    const APawn* P = GetPawn();
    FNavigationSystem* Nav = GetWorld() ? GetWorld()->GetNavigationSystem() : nullptr;
    const FVector Foot = FNavigationSystem::FootLocation(*P);
    // The fallback: it stands when there is no built grid and wherever a route below finds nothing
    // better.
    OutDir = FlatDirection(Foot, Goal);
    if (!Nav || !Nav->GetGrid().IsBuilt())
    {
        return true;
    }
    const FNavGrid& Grid = Nav->GetGrid();
    const AActor* GoalActor = bMoveToActor ? MoveGoalActor.Get() : nullptr;
    const FVector GoalFoot = GoalActor ? FNavigationSystem::FootLocation(*GoalActor) : Goal;
    // Tested on each step, so a walker leaves its path or flow field as soon as the way ahead is
    // clear.
    if (Grid.IsStraightWalkable(Foot, GoalFoot))
    {
        WalkStraight(*Nav, Grid, Foot, GoalFoot, GoalActor, OutDir);
        return true;
    }
    if (GoalActor && WalkFlowField(*Nav, Grid, Foot, *GoalActor, OutDir))
    {
        return true;
    }
    return WalkPath(*Nav, Grid, Foot, Goal, GoalFoot, OutDir);
}

void AAIController::WalkStraight(FNavigationSystem& Nav, const FNavGrid& Grid, const FVector& Foot,
                                 const FVector& GoalFoot, const AActor* GoalActor, FVector& OutDir)
{
    Route = ERoute::Straight;
    // Dropping the path makes WalkPath search again if the clear way is lost later.
    bHasPath = false;
    bPathPartial = false;
    // Closing in on an actor: toward a free place round it, not into the back of whoever is there
    // first.
    const float Left = FlatDistance(Foot, GoalFoot);
    // With a radius of 100, the walker starts looking for a place at less than 300 from the goal.
    if (!GoalActor || Left >= MoveAcceptanceRadius + CloseInDistance)
    {
        return;
    }
    // The place chosen is kept while it stays free, so that the walker does not waver between
    // places as its bearing changes on the way in.
    if (!bHasApproachPlace || !Nav.IsPlaceFree(CrowdAgent, GoalFoot + ApproachOffset))
    {
        // Stored relative to the goal, so that the place travels with a moving actor.
        ApproachOffset =
            Nav.OpenApproach(CrowdAgent, GoalFoot, ApproachFraction * MoveAcceptanceRadius) - GoalFoot;
        bHasApproachPlace = true;
    }
    const FVector Place = GoalFoot + ApproachOffset;
    // When the place cannot be walked to directly, OutDir keeps pointing at the goal.
    if (Grid.IsStraightWalkable(Foot, Place))
    {
        OutDir = FlatDirection(Foot, Place);
    }
}

// False when the goal's flow field does not reach the walker's cell; the walker then takes a path.
bool AAIController::WalkFlowField(FNavigationSystem& Nav, const FNavGrid& Grid, const FVector& Foot,
                                  const AActor& GoalActor, FVector& OutDir)
{
    const int Start = Nav.CellNear(Foot);
    const std::vector<uint32>* Field = Nav.FlowFieldToward(GoalActor, Start);
    // NoCell is ruled out before the field is indexed with Start.
    if (!Field || Start == FNavGrid::NoCell || (*Field)[static_cast<size_t>(Start)] == FNavGrid::Unreached)
    {
        return false;
    }
    Route = ERoute::Flow;
    bHasPath = false;
    bPathPartial = false;
    int Cell = Start;
    for (int K = 0; K < FlowLookAhead; ++K)
    {
        const int Next = Grid.NextFlowCell(Cell, *Field);
        if (Next == FNavGrid::NoCell)
        {
            break;
        }
        Cell = Next;
    }
    // When the walker stands in Start and the field leads no further, heading for that cell's own
    // point would hold it there, so OutDir stays toward the goal. If Start is only the nearest
    // cell, the walker goes there first.
    if (Cell != Start || Grid.CellAt(Foot.X, Foot.Y) != Start)
    {
        OutDir = FlatDirection(Foot, Grid.CellPoint(Cell));
    }
    return true;
}

bool AAIController::WalkPath(FNavigationSystem& Nav, const FNavGrid& Grid, const FVector& Foot,
                             const FVector& Goal, const FVector& GoalFoot, FVector& OutDir)
{
    Route = ERoute::Path;
    if (NeedsRepath(GoalFoot, Foot))
    {
        bHasPath = Nav.FindPath(Foot, GoalFoot, PathPoints, bPathPartial);
        PathIndex = 0;
        PathGoal = GoalFoot;
        PathGridVersion = Nav.GetGridVersion();
        // Restarting the clock gives the new path a full StuckSeconds, where a blocked walker
        // would otherwise search on every step.
        NoProgressTime = 0.f;
        ProgressFrom = GetPawn()->GetActorLocation();
        // With bHasPath still false, the next step searches again.
        if (!bHasPath)
        {
            bPathPartial = false;
            return true; // nowhere on the grid: straight on
        }
    }
    // Moves on when a point is near or the one after it can be walked to directly. The last point
    // is not skipped, and writing the test as PathIndex + 1 keeps it right for an empty path.
    while (PathIndex + 1 < PathPoints.size() && (FlatDistance(Foot, PathPoints[PathIndex]) < WaypointReach ||
                                                 Grid.IsStraightWalkable(Foot, PathPoints[PathIndex + 1])))
    {
        ++PathIndex;
    }
    if (PathIndex >= PathPoints.size())
    {
        return !bPathPartial; // no points: the start's cell is the goal's, or the nearest to it
    }
    const bool bLast = PathIndex + 1 == PathPoints.size();
    const FVector& Target = PathPoints[PathIndex];
    if (bLast && bPathPartial)
    {
        const float Left = FlatDistance(Foot, Target);
        // At 120 from the end, a walker still making progress goes on; after more than a second
        // stuck, it counts as there.
        if (Left <= PartialArrival || (NoProgressTime > StuckSeconds && Left <= PartialArrivalWhenBlocked))
        {
            return false;
        }
    }
    // A full path ends at the goal's present place, which may have moved up to RepathDistance
    // since the search. A partial one must keep to its own last point, since the goal is out of
    // reach.
    OutDir = FlatDirection(Foot, bLast && !bPathPartial ? Goal : Target);
    return true;
}

void AAIController::GetPathPoints(std::vector<FVector>& Out) const
{
    Out.clear();
    const APawn* P = GetPawn();
    FVector Goal;
    if (MoveStatus != EPathFollowingStatus::Moving || !P || !GetGoalLocation(Goal))
    {
        return;
    }
    const AActor* GoalActor = bMoveToActor ? MoveGoalActor.Get() : nullptr;
    const FVector GoalFoot = GoalActor ? FNavigationSystem::FootLocation(*GoalActor) : Goal;
    switch (Route)
    {
    case ERoute::Straight:
        Out.push_back(GoalFoot);
        return;
    case ERoute::Path:
        // The min keeps the start from passing the end of the points.
        Out.assign(PathPoints.begin() + static_cast<std::ptrdiff_t>(std::min(PathIndex, PathPoints.size())),
                   PathPoints.end());
        return;
    case ERoute::Flow:
        break;
    }
    const FNavigationSystem* Nav = GetWorld() ? GetWorld()->GetNavigationSystem() : nullptr;
    const std::vector<uint32>* Field = Nav && GoalActor ? Nav->FlowFieldSoFar(*GoalActor) : nullptr;
    if (!Field)
    {
        return;
    }
    const FNavGrid& Grid = Nav->GetGridAsBuilt();
    const FVector Foot = FNavigationSystem::FootLocation(*P);
    std::vector<int> Cells;
    // The cap bounds the walk down the field; a longer route is cut there and the goal is still
    // added last.
    for (int Cell = Nav->CellNearAsBuilt(Foot); Cell != FNavGrid::NoCell && Cells.size() < 4096;
         Cell = Grid.NextFlowCell(Cell, *Field))
    {
        Cells.push_back(Cell);
    }
    Grid.SmoothPath(Foot, Cells, Out);
    Out.push_back(GoalFoot);
}

// State is cleared before the report because the listener may start a new move from inside it,
// which clearing afterwards would wipe out. The path fields are left alone, so IsPathPartial can
// still be asked about the ended move.
void AAIController::EndMove(EPathFollowingResult Result)
{
    MoveStatus = EPathFollowingStatus::Idle;
    MoveGoalActor.Reset();
    bMoveToActor = false;
    OnMoveCompleted(MoveRequestID, Result);
}

void AAIController::OnMoveCompleted(uint32 RequestID, EPathFollowingResult Result)
{
    if (UBehaviorTreeComponent* BT = Cast<UBehaviorTreeComponent>(BrainComponent))
    {
        BT->OnMoveCompleted(RequestID, Result);
    }
}
