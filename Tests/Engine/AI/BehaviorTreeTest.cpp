/*
 * Runs small behaviour trees on an AI controller in a test world and checks which nodes run, in
 * what order and when. Recording tasks and services write to a log shared with the fixture, and
 * tests compare that log, the active task and the pawn's movement. A test builds the tree under a
 * root, starts it with Run, sets blackboard keys and then steps frames, since key changes take
 * effect on the tree's tick. Tests that loop over cases call SetUp and TearDown themselves, so
 * each case has its own world, tree and log.
 */
#include "AI/AIController.h"
#include "AI/BTService.h"
#include "AI/BTTasks.h"
#include "AI/BehaviorTreeComponent.h"
#include "AI/BlackboardComponent.h"
#include "GameFramework/Character.h"
#include "Support/NewObject.h"
#include "Support/WorldFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr const char* TestPackage = "/Script/Tests";

// Records what the tree does with it; finishes at once with Result, or stays in progress.
class UTestBTTask : public UBTTaskNode
{
    DECLARE_CLASS(UTestBTTask, UBTTaskNode)

    EBTNodeResult Result = EBTNodeResult::Succeeded;
    // When set, the task reports InProgress and Result is ignored. Nothing here ever finishes it,
    // so it stays active until the tree aborts it.
    bool bLatent = false;
    // Points at the fixture's log, which the task does not own; null turns recording off.
    std::vector<std::string>* Log = nullptr;
    FVector PawnLocationAtRun;

    EBTNodeResult ExecuteTask(UBehaviorTreeComponent& OwnerComp, FBTNodeMemory*) override
    {
        if (Log)
        {
            Log->push_back("run:" + GetName());
        }
        AAIController* AI = OwnerComp.GetAIOwner();
        // Without a controller or a pawn the location stays as it was, so trees that move nothing
        // can use this task too.
        if (APawn* P = AI ? AI->GetPawn() : nullptr)
        {
            PawnLocationAtRun = P->GetActorLocation();
        }
        return bLatent ? EBTNodeResult::InProgress : Result;
    }
    // Only leaves a trace, so a test can tell a task that was aborted from one that was left
    // running.
    void AbortTask(UBehaviorTreeComponent&, FBTNodeMemory*) override
    {
        if (Log)
        {
            Log->push_back("abort:" + GetName());
        }
    }
};
IMPLEMENT_CLASS(UTestBTTask, TestPackage) {}

// Records the world time of each of its runs; calls the base periodic tick only when asked to.
class UTestBTService : public UBTService
{
    DECLARE_CLASS(UTestBTService, UBTService)

    bool bCallBase = true;
    std::vector<double> Runs;
    std::vector<std::string>* Log = nullptr;

    // The base tick is what schedules the next run. Without it the service stays due after its
    // first run and runs again on each tree tick, which several tests use to get a run per frame.
    void TickNode(UBehaviorTreeComponent& OwnerComp, FBTNodeMemory* NodeMemory, float DeltaSeconds) override
    {
        Runs.push_back(OwnerComp.GetWorld()->GetTimeSeconds());
        if (bCallBase)
        {
            Super::TickNode(OwnerComp, NodeMemory, DeltaSeconds);
        }
    }
    void OnBecomeRelevant(UBehaviorTreeComponent& OwnerComp, FBTNodeMemory* NodeMemory) override
    {
        // The base call stays in place for both notifications, so the service keeps its normal
        // scheduling; only the log entry is added.
        Super::OnBecomeRelevant(OwnerComp, NodeMemory);
        if (Log)
        {
            Log->push_back("relevant:" + GetName());
        }
    }
    void OnCeaseRelevant(UBehaviorTreeComponent& OwnerComp, FBTNodeMemory* NodeMemory) override
    {
        Super::OnCeaseRelevant(OwnerComp, NodeMemory);
        if (Log)
        {
            Log->push_back("ceased:" + GetName());
        }
    }
};
IMPLEMENT_CLASS(UTestBTService, TestPackage) {}

// Stays in progress and counts the blocks of memory made and ended for it, each stamped with the
// number it was made as.
struct FCountedMemory : FBTNodeMemory
{
    // Shared by all blocks in the process, so a test must zero both counters before it starts
    // counting.
    static inline int Made = 0;
    static inline int Ended = 0;
    // Counts the block as it is constructed: the first one after a reset is stamped 1, the next 2.
    int Stamp = ++Made;
    ~FCountedMemory() override { ++Ended; }
};
class UTestCountedTask : public UBTTaskNode
{
    DECLARE_CLASS(UTestCountedTask, UBTTaskNode)

    EBTNodeResult ExecuteTask(UBehaviorTreeComponent&, FBTNodeMemory*) override
    {
        return EBTNodeResult::InProgress;
    }
    // Names the memory type the tree should construct for this node; a node that asks for none
    // gets a null block.
    FBTNodeMemoryType GetNodeMemoryType() const override { return FBTNodeMemoryType::Of<FCountedMemory>(); }
};
IMPLEMENT_CLASS(UTestCountedTask, TestPackage) {}

// A pawn with script-callable functions of every shape the pawn-function task meets.
class ATestPokedPawn : public ACharacter
{
    DECLARE_CLASS(ATestPokedPawn, ACharacter)

    int Pokes = 0;
    void Poke() { ++Pokes; }
    void Hidden() { ++Pokes; }
    // Adds its argument, so a call made without a proper value could show up in the count.
    void Needy(int32 Times) { Pokes += Times; }
};
IMPLEMENT_CLASS(ATestPokedPawn, TestPackage)
{
    // Only Poke meets both conditions of the task, being callable from script and taking no
    // arguments. Hidden lacks the flag, and Needy has a parameter.
    C.Function("Poke", &ATestPokedPawn::Poke, FUNC_ScriptCallable, {});
    C.Function("Hidden", &ATestPokedPawn::Hidden, FUNC_None, {});
    C.Function("Needy", &ATestPokedPawn::Needy, FUNC_ScriptCallable, {"Times"});
}

// Gives each test a blackboard with one key of each kind used here, an empty tree bound to it and
// an AI controller in a world that has begun play. Tests add the nodes and start the tree
// themselves.
class BehaviorTreeTest : public WorldFixture
{
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        Log.clear();
        BlackboardAsset = NewObject<UBlackboardData>();
        BlackboardAsset->AddKey("Flag", EBlackboardKeyType::Bool);
        BlackboardAsset->AddKey("Spot", EBlackboardKeyType::Vector);
        BlackboardAsset->AddKey("Target", EBlackboardKeyType::Object);
        Tree = NewObject<UBehaviorTree>();
        // A plain pointer: the fixture owns the asset and has to keep it alive as long as the
        // tree.
        Tree->BlackboardAsset = BlackboardAsset.get();
        AI = Spawn<AAIController>();
        BeginPlay();
    }
    void TearDown() override
    {
        // The order matters: the world goes first because its AIs may still be running the tree,
        // then the tree, which points at the blackboard asset, and the asset last. A pointer that
        // a test has already reset is fine here.
        World.reset();
        Tree.reset();
        BlackboardAsset.reset();
    }

    // Makes the node inside the tree and places it as root in one step; children are added through
    // the returned pointer.
    template <class T> T* Root() { return SetRoot(Tree->NewNode<T>("Root")); }
    template <class T> T* SetRoot(T* Node)
    {
        EXPECT_TRUE(Tree->SetRootNode(Node));
        return Node;
    }
    // The node belongs to the tree, not to the caller, so the pointer is good only until Tree is
    // reset.
    UTestBTTask* Task(const char* Name, EBTNodeResult Result = EBTNodeResult::Succeeded, bool bLatent = false)
    {
        UTestBTTask* T = Tree->NewNode<UTestBTTask>(Name);
        T->Result = Result;
        T->bLatent = bLatent;
        T->Log = &Log;
        return T;
    }
    UTestBTTask* Latent(const char* Name) { return Task(Name, EBTNodeResult::Succeeded, true); }
    UTestBTService* Service(const char* Name, bool bCallBase)
    {
        UTestBTService* S = Tree->NewNode<UTestBTService>(Name);
        S->bCallBase = bCallBase;
        S->Log = &Log;
        return S;
    }
    // Makes a new decorator on each call, because a decorator can hold only one place in a tree.
    // Mode decides which running branches a change of the key may interrupt.
    UBTDecorator_Blackboard* FlagIsSet(EBTFlowAbortMode Mode)
    {
        auto* D = Tree->NewNode<UBTDecorator_Blackboard>("FlagIsSet");
        D->BlackboardKey = FName("Flag");
        D->FlowAbortMode = Mode;
        return D;
    }
    // The assertion leaves only this helper when it fails; the calling test carries on after it.
    void Run() { ASSERT_TRUE(AI->RunBehaviorTree(Tree.get())); }
    // Null until a tree has been run, as the controller has no brain component before that.
    UBehaviorTreeComponent* BT() const
    {
        return dynamic_cast<UBehaviorTreeComponent*>(AI->GetBrainComponent());
    }
    UBlackboardComponent* BB() const { return AI->GetBlackboardComponent(); }
    // Looks through everything since the log was last cleared, so it tells that something
    // happened, not when.
    bool Logged(const std::string& Entry) const
    {
        return std::find(Log.begin(), Log.end(), Entry) != Log.end();
    }
    ACharacter* SpawnPossessedCharacter(UClass* Class = nullptr)
    {
        auto* Char = Spawn<ACharacter>(Class, FVector(0.f, 0.f, 90.f));
        AI->Possess(Char);
        return Char;
    }

    std::unique_ptr<UBlackboardData> BlackboardAsset;
    std::unique_ptr<UBehaviorTree> Tree;
    AAIController* AI = nullptr;
    std::vector<std::string> Log;
};

// ----- services -----

TEST_F(BehaviorTreeTest, ServiceBaseTickSpacesRunsByItsInterval)
{
    struct FCase
    {
        float Deviation;
        double MinGap, MaxGap;
    };
    // The service's interval is left at its default of half a second. A deviation of 0.1 allows
    // gaps from 0.4 to 0.6 s, widened by a frame each way because a run can only fall on a tick.
    for (const FCase& C : {FCase{0.f, 0.5 - Frame, 0.5 + Frame}, FCase{0.1f, 0.4 - Frame, 0.6 + Frame}})
    {
        // The test framework has already called SetUp once; calling it again replaces that world,
        // so the first case starts like the others.
        SetUp();
        auto* R = Root<UBTComposite_Selector>();
        UTestBTService* S = Service("Paced", true);
        S->RandomDeviation = C.Deviation;
        R->AddService(S);
        R->AddChild(Latent("Forever"));
        Run();
        StepSeconds(4.0);

        // Even at the widest spacing, six runs take about 3.6 of the 4 seconds.
        ASSERT_GE(S->Runs.size(), 6u) << "deviation " << C.Deviation;
        // The first run has no earlier one to measure from, so its own world time is held to the
        // same bounds: the service waits an interval before it starts.
        EXPECT_GE(S->Runs[0], C.MinGap);
        EXPECT_LE(S->Runs[0], C.MaxGap);
        for (size_t I = 1; I < S->Runs.size(); ++I)
        {
            const double Gap = S->Runs[I] - S->Runs[I - 1];
            EXPECT_GE(Gap, C.MinGap) << "deviation " << C.Deviation << ", run " << I;
            EXPECT_LE(Gap, C.MaxGap) << "deviation " << C.Deviation << ", run " << I;
        }
        TearDown();
    }
}

TEST_F(BehaviorTreeTest, ServiceReplacingTheBaseTickRunsOnEveryTreeTickOnceDue)
{
    auto* R = Root<UBTComposite_Selector>();
    UTestBTService* S = Service("Eager", false);
    R->AddService(S);
    R->AddChild(Latent("Forever"));
    Run();
    StepSeconds(2.0);

    ASSERT_FALSE(S->Runs.empty());
    // The default interval and deviation still govern the first run, between 0.4 and 0.6 s; only
    // the later ones come on each tick.
    EXPECT_GE(S->Runs.front(), 0.4 - Frame);
    EXPECT_LE(S->Runs.front(), 0.6 + Frame);
    const double Span = S->Runs.back() - S->Runs.front();
    // Both ends count, hence the extra one: with 60 frames a second, runs from 0.5 s to 2 s span
    // 90 frames and make 91 runs.
    EXPECT_EQ(S->Runs.size(), static_cast<size_t>(std::lround(Span / Frame)) + 1);
    EXPECT_NEAR(S->Runs.back(), Now(), 1e-9);
}

TEST_F(BehaviorTreeTest, ServicesRunOnlyWhileTheirCompositeIsActive)
{
    auto* R = Root<UBTComposite_Selector>();
    auto* Branch = Tree->NewNode<UBTComposite_Sequence>("Branch");
    UTestBTService* S = Service("OnBranch", false);
    // With no interval and no deviation the service is due on each tick, so an empty run list can
    // only mean that its branch was inactive.
    S->Interval = 0.f;
    S->RandomDeviation = 0.f;
    Branch->AddService(S);
    Branch->AddChild(Latent("BranchWork"));
    R->AddChild(Branch, {FlagIsSet(EBTFlowAbortMode::Both)});
    R->AddChild(Latent("Idle"));
    Run();
    StepFrames(10);
    EXPECT_TRUE(S->Runs.empty());
    EXPECT_FALSE(BT()->IsNodeActive(S));

    BB()->SetValueAsBool("Flag", true);
    StepFrames(10);
    EXPECT_TRUE(BT()->IsNodeActive(S));
    EXPECT_TRUE(Logged("relevant:OnBranch"));
    const size_t RunsWhileActive = S->Runs.size();
    // Ten frames have passed; the bound leaves two of them for the switch into the branch.
    EXPECT_GE(RunsWhileActive, 8u);

    // Services run before the switch in the tree tick that makes it.
    BB()->SetValueAsBool("Flag", false);
    StepFrames(1);
    EXPECT_TRUE(Logged("ceased:OnBranch"));
    EXPECT_FALSE(BT()->IsNodeActive(S));
    const size_t RunsAtSwitch = S->Runs.size();
    // Because services tick before the switch, one last run in that frame is allowed, but no more.
    EXPECT_LE(RunsAtSwitch, RunsWhileActive + 1);
    StepFrames(10);
    EXPECT_EQ(S->Runs.size(), RunsAtSwitch);
}

// Services leave in the reverse of the order they came in, so one that depends on another (a
// later service reading what an earlier one wrote) never outlives it.
TEST_F(BehaviorTreeTest, ServicesOfACompositeStopInReverseOrder)
{
    auto* R = Root<UBTComposite_Selector>();
    auto* Branch = Tree->NewNode<UBTComposite_Sequence>("Branch");
    Branch->AddService(Service("First", false));
    Branch->AddService(Service("Second", false));
    Branch->AddService(Service("Third", false));
    Branch->AddChild(Latent("BranchWork"));
    R->AddChild(Branch, {FlagIsSet(EBTFlowAbortMode::Both)});
    R->AddChild(Latent("Idle"));
    Run();
    BB()->SetValueAsBool("Flag", true);
    StepFrames(2);
    BB()->SetValueAsBool("Flag", false);
    StepFrames(2);
    std::vector<std::string> Services;
    // Keeps only the services' entries, since the log also holds the runs and aborts of the tasks.
    for (const std::string& Entry : Log)
    {
        if (Entry.rfind("relevant:", 0) == 0 || Entry.rfind("ceased:", 0) == 0)
        {
            Services.push_back(Entry);
        }
    }
    EXPECT_EQ(Services, (std::vector<std::string>{"relevant:First", "relevant:Second", "relevant:Third",
                                                  "ceased:Third", "ceased:Second", "ceased:First"}));
}

// ----- flow -----

// Two aborts requested in one tick, at different depths: the one nearer the root is the higher
// priority and wins, whichever was requested first.
TEST_F(BehaviorTreeTest, OfTwoAbortsInOneTickTheOneNearerTheRootWins)
{
    for (const bool bShallowFirst : {true, false})
    {
        SetUp();
        // Added before the tree starts, so that the running blackboard knows the key.
        BlackboardAsset->AddKey("Deep", EBlackboardKeyType::Bool);
        auto* DeepIsSet = Tree->NewNode<UBTDecorator_Blackboard>("DeepIsSet");
        DeepIsSet->BlackboardKey = FName("Deep");
        DeepIsSet->FlowAbortMode = EBTFlowAbortMode::LowerPriority;

        auto* R = Root<UBTComposite_Selector>();
        R->AddChild(Latent("Shallow"), {FlagIsSet(EBTFlowAbortMode::LowerPriority)});
        auto* Inner = Tree->NewNode<UBTComposite_Selector>("Inner");
        Inner->AddChild(Latent("DeepWork"), {DeepIsSet});
        Inner->AddChild(Latent("Work"));
        R->AddChild(Inner);
        Run();
        StepFrames(2);
        // Both keys are still false, so both guarded tasks are blocked and the search ends at the
        // unguarded one. Each key can now interrupt it from a different depth.
        ASSERT_EQ(BT()->GetActiveTask()->GetName(), "Work");

        if (bShallowFirst)
        {
            // No frame is stepped between the two writes, so both requests wait for the same tree
            // tick.
            BB()->SetValueAsBool("Flag", true);
            BB()->SetValueAsBool("Deep", true);
        }
        else
        {
            BB()->SetValueAsBool("Deep", true);
            BB()->SetValueAsBool("Flag", true);
        }
        StepFrames(1);
        ASSERT_NE(BT()->GetActiveTask(), nullptr);
        EXPECT_EQ(BT()->GetActiveTask()->GetName(), "Shallow")
            << (bShallowFirst ? "shallow first" : "deep first");
        // The deeper branch must not even start on the way; choosing it first and then switching
        // again would leave this entry.
        EXPECT_FALSE(Logged("run:DeepWork"));
        TearDown();
    }
}

TEST_F(BehaviorTreeTest, SelectorFallsThroughFailuresAndSequenceStopsAtTheFirst)
{
    auto* R = Root<UBTComposite_Selector>();
    auto* Seq = Tree->NewNode<UBTComposite_Sequence>("Seq");
    Seq->AddChild(Task("A"));
    Seq->AddChild(Task("B", EBTNodeResult::Failed));
    Seq->AddChild(Task("C"));
    R->AddChild(Seq);
    R->AddChild(Task("Guarded"), {FlagIsSet(EBTFlowAbortMode::None)});
    R->AddChild(Task("D", EBTNodeResult::Failed));
    R->AddChild(Task("E"));
    R->AddChild(Task("F"));
    Run();

    StepFrames(1);
    // A succeeds and B fails, which ends the sequence before C. The selector moves on: Guarded is
    // blocked as its key is unset, D fails, and E succeeds, so F is never reached.
    const std::vector<std::string> Pass = {"run:A", "run:B", "run:D", "run:E"};
    EXPECT_EQ(Log, Pass);
    // A finished pass starts again from the root on the next tick.
    StepFrames(1);
    // The second pass repeats the same four entries, making eight.
    EXPECT_EQ(Log.size(), 2 * Pass.size());
}

TEST_F(BehaviorTreeTest, DecoratorAbortSwitchesBranchesWhenItsKeyFlips)
{
    struct FCase
    {
        EBTFlowAbortMode Mode;
        const char* ActiveAfterTurningTrue;  // Lo was running
        const char* ActiveAfterTurningFalse; // Hi was running
    };
    const FCase Cases[] = {
        {EBTFlowAbortMode::None, "Lo", "Hi"},
        {EBTFlowAbortMode::LowerPriority, "Hi", "Hi"},
        {EBTFlowAbortMode::Self, "Lo", "Lo"},
        {EBTFlowAbortMode::Both, "Hi", "Lo"},
    };
    for (const FCase& C : Cases)
    {
        // Starts once in each branch, since LowerPriority acts only while Lo runs and Self only
        // while Hi runs.
        for (const bool bStartTrue : {false, true})
        {
            SetUp();
            auto* R = Root<UBTComposite_Selector>();
            R->AddChild(Latent("Hi"), {FlagIsSet(C.Mode)});
            R->AddChild(Latent("Lo"));
            Run();
            // Set before the first tick, so the first search already sees the value and even mode
            // None can start in Hi.
            BB()->SetValueAsBool("Flag", bStartTrue);
            StepFrames(2);
            const std::string Before = bStartTrue ? "Hi" : "Lo";
            ASSERT_EQ(BT()->GetActiveTask()->GetName(), Before);

            BB()->SetValueAsBool("Flag", !bStartTrue);
            StepFrames(1);
            // For example, with Self and Hi running, turning the key false aborts Hi and leaves Lo
            // active; with Lo running, turning it true changes nothing.
            const std::string After = bStartTrue ? C.ActiveAfterTurningFalse : C.ActiveAfterTurningTrue;
            const std::string Label = "mode " + std::to_string(static_cast<int>(C.Mode)) + ", from " + Before;
            ASSERT_NE(BT()->GetActiveTask(), nullptr) << Label;
            EXPECT_EQ(BT()->GetActiveTask()->GetName(), After) << Label;
            // An abort must be logged exactly when the active task changed.
            EXPECT_EQ(Logged("abort:" + Before), After != Before) << Label;
            TearDown();
        }
    }
}

TEST_F(BehaviorTreeTest, KeyThatFlipsBackBeforeTheTickSwitchesNothing)
{
    auto* R = Root<UBTComposite_Selector>();
    R->AddChild(Latent("Hi"), {FlagIsSet(EBTFlowAbortMode::Both)});
    R->AddChild(Latent("Lo"));
    Run();
    StepFrames(2);
    // The condition is looked at again on the tick, by which time it reads false as before, so the
    // request made by the first write comes to nothing.
    BB()->SetValueAsBool("Flag", true);
    BB()->SetValueAsBool("Flag", false);
    StepFrames(2);
    EXPECT_EQ(BT()->GetActiveTask()->GetName(), "Lo");
    EXPECT_FALSE(Logged("abort:Lo"));
}

TEST_F(BehaviorTreeTest, StopTreeStopsTickingAndIsHarmlessWhenStopped)
{
    auto* R = Root<UBTComposite_Selector>();
    UTestBTService* S = Service("Eager", false);
    R->AddService(S);
    R->AddChild(Latent("Work"));

    // Before any tree: nothing to stop.
    AI->RunBehaviorTree(nullptr);
    EXPECT_EQ(AI->GetBrainComponent(), nullptr);
    Run();
    // Stopped before its first tick and then once more: neither call may fail, and the tree must
    // be able to start afterwards.
    BT()->StopTree();
    BT()->StopTree();
    Log.clear();

    Run();
    StepSeconds(1.0);
    ASSERT_FALSE(S->Runs.empty());
    BT()->StopTree();
    EXPECT_FALSE(BT()->IsRunning());
    EXPECT_TRUE(Logged("abort:Work"));
    EXPECT_TRUE(Logged("ceased:Eager"));
    // Both sizes are noted after the stop, so any run, abort or notification in the following
    // second or from the repeated stop would show as growth.
    const size_t Runs = S->Runs.size();
    const size_t Entries = Log.size();
    StepSeconds(1.0);
    BT()->StopTree();
    EXPECT_EQ(S->Runs.size(), Runs);
    EXPECT_EQ(Log.size(), Entries);
    EXPECT_EQ(BT()->GetActiveTask(), nullptr);

    // Started again, the tree runs from its root.
    Run();
    StepFrames(1);
    EXPECT_EQ(Log.back(), "run:Work");
}

TEST_F(BehaviorTreeTest, TreeDestroyedWhileRunningIsLetGoWithoutTouchingItsNodes)
{
    SpawnPossessedCharacter();
    auto* R = Root<UBTComposite_Selector>();
    R->AddService(Service("Eager", false));
    R->AddChild(Latent("Hi"), {FlagIsSet(EBTFlowAbortMode::Both)});
    auto* Move = Tree->NewNode<UBTTask_MoveTo>("Move");
    Move->BlackboardKey = FName("Spot");
    R->AddChild(Move);
    Run();
    BB()->SetValueAsVector("Spot", FVector(3000.f, 0.f, 0.f));
    StepSeconds(0.5);
    // The test needs a move in progress, so that the controller, the blackboard and the tree all
    // have business with the nodes about to go.
    ASSERT_EQ(AI->GetMoveStatus(), EPathFollowingStatus::Moving);

    // The tree owns its nodes, so the decorator watching Flag, the service and the active move
    // task are all destroyed here while the AI still runs them.
    Tree.reset();
    // Each of these would reach a node of the tree.
    BB()->SetValueAsBool("Flag", true);
    AI->StopMovement();
    EXPECT_EQ(BT()->GetActiveTask(), nullptr);
    StepFrames(2);
    // The component notices on its tick that the asset is gone and stops by itself; stopping it
    // again must do nothing.
    EXPECT_FALSE(BT()->IsRunning());
    BT()->StopTree();
}

TEST_F(BehaviorTreeTest, TreeBuildingRefusesCyclesAndSecondPlaces)
{
    auto* R = Root<UBTComposite_Selector>();
    auto* Inner = Tree->NewNode<UBTComposite_Sequence>("Inner");
    auto* Deeper = Tree->NewNode<UBTComposite_Sequence>("Deeper");
    UTestBTTask* Leaf = Task("Leaf");
    UBTDecorator_Blackboard* D = FlagIsSet(EBTFlowAbortMode::None);
    UTestBTService* S = Service("S", true);
    // Builds root, Inner, Deeper and Leaf as one chain, with a decorator on Leaf and a service on
    // Inner. The refusals below depend on these places being taken.
    ASSERT_TRUE(R->AddChild(Inner));
    ASSERT_TRUE(Inner->AddChild(Deeper));
    ASSERT_TRUE(Deeper->AddChild(Leaf, {D}));
    ASSERT_TRUE(Inner->AddService(S));

    // Accepting this would make Inner a child of its own descendant, and a search from the root
    // would never end.
    EXPECT_FALSE(Deeper->AddChild(Inner)) << "an ancestor";
    EXPECT_FALSE(Deeper->AddChild(R)) << "the root";
    EXPECT_FALSE(Inner->AddChild(Inner)) << "itself";
    EXPECT_FALSE(R->AddChild(Leaf)) << "a task placed already";
    EXPECT_FALSE(R->AddChild(Task("Other"), {D})) << "a decorator placed already";
    EXPECT_FALSE(R->AddChild(nullptr));
    EXPECT_FALSE(R->AddChild(S)) << "a service is no child";
    EXPECT_FALSE(R->AddService(S)) << "a service placed already";
    EXPECT_FALSE(Tree->SetRootNode(Inner)) << "a placed composite as root";
    // A refused call must leave the parent as it was; only Inner is under the root.
    EXPECT_EQ(R->GetChildren().size(), 1u);
}

// ----- tasks -----

// Node memory is each AI's own: two AIs running one tree asset hold different blocks for one node,
// each kept from use to use; a node of another tree gets a block of its own, kept aside.
TEST_F(BehaviorTreeTest, NodeMemoryIsEachAIsOwnAndANodeOfAnotherTreeIsKeptAside)
{
    auto* R = Root<UBTComposite_Selector>();
    auto* Wait = Tree->NewNode<UBTTask_Wait>("Wait");
    // Far longer than the few frames stepped, so the node stays active throughout.
    Wait->WaitTime = 100.f;
    R->AddChild(Wait);
    AAIController* Other = Spawn<AAIController>();
    Run();
    ASSERT_TRUE(Other->RunBehaviorTree(Tree.get()));
    auto* Theirs = dynamic_cast<UBehaviorTreeComponent*>(Other->GetBrainComponent());
    ASSERT_NE(Theirs, nullptr);
    FBTNodeMemory* Mine = BT()->GetNodeMemory(*Wait);
    ASSERT_NE(Mine, nullptr);
    EXPECT_NE(Mine, Theirs->GetNodeMemory(*Wait))
        << "two AIs running one tree must not share a node's memory";
    StepFrames(3);
    EXPECT_EQ(BT()->GetNodeMemory(*Wait), Mine)
        << "an AI's memory of a node must be kept while its tree runs";

    // Lives only in this test body, so it is destroyed before TearDown drops the world.
    const std::unique_ptr<UBehaviorTree> Second = NewObject<UBehaviorTree>();
    Second->NewNode<UBTComposite_Selector>("Root");
    auto* Elsewhere = Second->NewNode<UBTTask_Wait>("Wait");
    // The two nodes share an index because both trees made them in the same order. A lookup by
    // index alone would therefore hand out the running tree's block, which is the mix-up tested
    // here.
    ASSERT_EQ(Elsewhere->GetMemoryIndex(), Wait->GetMemoryIndex()) << "the fixture no longer shares an index";
    FBTNodeMemory* Aside = BT()->GetNodeMemory(*Elsewhere);
    ASSERT_NE(Aside, nullptr);
    EXPECT_NE(Aside, Mine) << "a node of another tree must not take the memory of the running tree's node";
    EXPECT_EQ(BT()->GetNodeMemory(*Elsewhere), Aside) << "memory kept aside must be kept from use to use";
    // Asked again to show that making the other block did not displace this one.
    EXPECT_EQ(BT()->GetNodeMemory(*Wait), Mine);
    BT()->StopTree();
    EXPECT_FALSE(BT()->IsRunning());
}

// Each AI makes its memory of the tree's nodes as the tree starts, one block each, and ends every
// node's memory exactly once: when the tree stops, and when the tree asset is gone under it. A
// node added to the asset after an AI started is given memory of its own by that AI.
TEST_F(BehaviorTreeTest, NodeMemoryIsMadeOnceAnAIAndEndedOnceWhateverEndsTheTree)
{
    auto* R = Root<UBTComposite_Selector>();
    auto* First = Tree->NewNode<UTestCountedTask>("First");
    auto* Second = Tree->NewNode<UTestCountedTask>("Second");
    R->AddChild(First);
    R->AddChild(Second);
    AAIController* Other = Spawn<AAIController>();
    // Other tests may have moved these process-wide counters, and all totals below count from
    // zero.
    FCountedMemory::Made = FCountedMemory::Ended = 0;
    Run();
    ASSERT_TRUE(Other->RunBehaviorTree(Tree.get()));
    auto* Theirs = dynamic_cast<UBehaviorTreeComponent*>(Other->GetBrainComponent());
    ASSERT_NE(Theirs, nullptr);
    // Two AIs with two counted nodes each make four blocks; the selector asks for none.
    EXPECT_EQ(FCountedMemory::Made, 4)
        << "each AI must make its memory of each node of its tree once, as it starts";
    // The cast holds because the task names FCountedMemory as its memory type.
    auto* MineFirst = static_cast<FCountedMemory*>(BT()->GetNodeMemory(*First));
    auto* MineSecond = static_cast<FCountedMemory*>(BT()->GetNodeMemory(*Second));
    ASSERT_NE(MineFirst, nullptr);
    ASSERT_NE(MineSecond, nullptr);
    EXPECT_NE(MineFirst, MineSecond) << "two nodes of one tree must not share their memory";
    EXPECT_NE(MineFirst->Stamp, MineSecond->Stamp);
    EXPECT_NE(MineFirst, Theirs->GetNodeMemory(*First))
        << "two AIs running one tree must not share a node's memory";
    EXPECT_EQ(BT()->GetNodeMemory(*R), nullptr) << "a node that keeps nothing must be given no memory";

    // Never placed under a composite; being made in the tree is enough. Only this AI asks for its
    // memory, so the total rises by one, to five.
    auto* Late = Tree->NewNode<UTestCountedTask>("Late");
    auto* LateMemory = static_cast<FCountedMemory*>(BT()->GetNodeMemory(*Late));
    ASSERT_NE(LateMemory, nullptr) << "a node added after the tree started must still be given memory";
    EXPECT_EQ(BT()->GetNodeMemory(*Late), LateMemory) << "a late node's memory must be kept from use to use";
    EXPECT_EQ(BT()->GetNodeMemory(*First), MineFirst)
        << "a late node must leave the others' memory where it was";
    EXPECT_EQ(FCountedMemory::Made, 5);

    StepFrames(2);
    BT()->StopTree();
    // This AI held First, Second and Late. The other AI still runs and keeps its two blocks.
    EXPECT_EQ(FCountedMemory::Ended, 3) << "stopping a tree must end the memory of every node it held, once";
    ASSERT_TRUE(AI->RunBehaviorTree(Tree.get()));
    // The restart makes three blocks on top of the five made so far.
    EXPECT_EQ(FCountedMemory::Made, 8)
        << "a restarted tree must make fresh memory of all its nodes, the late one too";

    Tree.reset();
    // Gives both components a tick in which to find the asset gone. Five blocks are still held,
    // two by the other AI and three by this one, and with the three ended before they make eight.
    StepFrames(1);
    EXPECT_EQ(FCountedMemory::Ended, 8)
        << "a tree asset gone under running AIs must still have their memory ended";
    // Destroying the components afterwards must not end any block a second time.
    World.reset();
    EXPECT_EQ(FCountedMemory::Ended, FCountedMemory::Made) << "every node memory made must be ended once";
}

TEST_F(BehaviorTreeTest, WaitSucceedsAfterItsTime)
{
    struct FCase
    {
        float WaitTime;
        double ExpectedAt;
    };
    // Zero, a negative time and NaN must all end the wait at the first tick; a NaN compares false
    // with everything, so a careless check could wait forever.
    const FCase Cases[] = {
        {0.5f, 0.5}, {0.f, Frame}, {-1.f, Frame}, {std::numeric_limits<float>::quiet_NaN(), Frame}};
    for (const FCase& C : Cases)
    {
        SetUp();
        auto* R = Root<UBTComposite_Sequence>();
        auto* W = Tree->NewNode<UBTTask_Wait>("Wait");
        W->WaitTime = C.WaitTime;
        R->AddChild(W);
        // Stays in progress once reached, so the sequence does not finish and start the wait
        // again.
        UTestBTTask* Mark = Latent("Mark");
        R->AddChild(Mark);
        Run();
        double MarkedAt = -1.0;
        // The frame limit keeps a wait that never ends from hanging the test; MarkedAt then stays
        // at -1 and the check below fails.
        for (int I = 0; I < 120 && MarkedAt < 0.0; ++I)
        {
            StepFrames(1);
            if (Logged("run:Mark"))
            {
                MarkedAt = Now();
            }
        }
        EXPECT_NEAR(MarkedAt, C.ExpectedAt, Frame + 1e-6) << "wait " << C.WaitTime;
        TearDown();
    }
}

TEST_F(BehaviorTreeTest, CallPawnFunctionCallsOnlyScriptCallableFunctionsWithoutArguments)
{
    struct FCase
    {
        const char* Function;
        bool bPawn;
        bool bSucceeds;
    };
    // The last case has a valid function but no pawn to call it on, which must fail as well.
    const FCase Cases[] = {
        {"Poke", true, true},     {"Hidden", true, false}, {"Needy", true, false},
        {"Missing", true, false}, {"Poke", false, false},
    };
    for (const FCase& C : Cases)
    {
        SetUp();
        ATestPokedPawn* Pawn = nullptr;
        if (C.bPawn)
        {
            Pawn = static_cast<ATestPokedPawn*>(SpawnPossessedCharacter(ATestPokedPawn::StaticClass()));
        }
        auto* R = Root<UBTComposite_Sequence>();
        auto* Call = Tree->NewNode<UBTTask_CallPawnFunction>("Call");
        Call->FunctionName = FName(C.Function);
        R->AddChild(Call);
        R->AddChild(Latent("After"));
        Run();
        StepFrames(1);
        // The sequence goes on to After only if the call succeeded, so its log entry stands for
        // the task's result.
        EXPECT_EQ(Logged("run:After"), C.bSucceeds) << C.Function << (C.bPawn ? "" : " without a pawn");
        if (Pawn)
        {
            // After stays in progress, so a successful call is made once and not repeated.
            EXPECT_EQ(Pawn->Pokes, C.bSucceeds ? 1 : 0) << C.Function;
        }
        TearDown();
    }
}

TEST_F(BehaviorTreeTest, MoveToWalksStraightToAVectorAndStopsWithinTheRadius)
{
    ACharacter* Char = SpawnPossessedCharacter();
    auto* R = Root<UBTComposite_Sequence>();
    auto* Move = Tree->NewNode<UBTTask_MoveTo>("Move");
    Move->BlackboardKey = FName("Spot");
    Move->AcceptableRadius = 50.f;
    R->AddChild(Move);
    UTestBTTask* Arrived = Latent("Arrived");
    R->AddChild(Arrived);
    Run();
    BB()->SetValueAsVector("Spot", FVector(600.f, 0.f, 0.f));

    // Start and goal both lie on the line Y = 0, so any sideways distance means the path was not
    // straight.
    float MaxSideways = 0.f;
    for (int I = 0; I < 600 && !Logged("run:Arrived"); ++I)
    {
        StepFrames(1);
        MaxSideways = std::max(MaxSideways, std::fabs(Char->GetActorLocation().Y));
    }
    ASSERT_TRUE(Logged("run:Arrived"));
    // Recorded as the next task began, which is the moment the move reported success; the pawn
    // still slides on a little after that.
    const FVector At = Arrived->PawnLocationAtRun;
    // Measured on the ground only: the pawn's centre is above the goal point, and that height must
    // not count against the radius.
    EXPECT_LE(std::hypot(At.X - 600.f, At.Y), 50.f + 1e-3f);
    EXPECT_GT(At.X, 500.f);
    EXPECT_LT(MaxSideways, 1e-3f);
    EXPECT_EQ(AI->GetMoveStatus(), EPathFollowingStatus::Idle);

    // Once there, the pawn brakes to a stop near the point.
    StepSeconds(1.0);
    EXPECT_NEAR(Char->GetActorLocation().X, 600.f, 150.f);
    EXPECT_LT(Char->GetCharacterMovement()->Velocity.Size(), 1.f);
}

TEST_F(BehaviorTreeTest, MoveToActorFailsWhenTheActorGoesAway)
{
    ACharacter* Char = SpawnPossessedCharacter();
    // Far enough away that the pawn is still on its way after half a second.
    ACharacter* Target = Spawn<ACharacter>(nullptr, FVector(3000.f, 0.f, 90.f));
    auto* R = Root<UBTComposite_Sequence>();
    auto* Move = Tree->NewNode<UBTTask_MoveTo>("Move");
    Move->BlackboardKey = FName("Target");
    R->AddChild(Move);
    R->AddChild(Latent("Arrived"));
    Run();
    BB()->SetValueAsObject("Target", Target);
    StepSeconds(0.5);
    ASSERT_EQ(AI->GetMoveStatus(), EPathFollowingStatus::Moving);
    EXPECT_GT(Char->GetActorLocation().X, 50.f);

    Target->Destroy();
    // The failed sequence starts again on later ticks, so this also covers new attempts with the
    // actor gone.
    StepSeconds(1.0);
    EXPECT_EQ(AI->GetMoveStatus(), EPathFollowingStatus::Idle);
    EXPECT_FALSE(Logged("run:Arrived"));
    EXPECT_LT(Char->GetCharacterMovement()->Velocity.Size(), 1.f);
}

TEST_F(BehaviorTreeTest, MoveToFailsWithoutAGoalOrAPawnThatCanMove)
{
    struct FCase
    {
        const char* Label;
        const char* Key;
        bool bSetSpot;
        bool bCharacter; // else a pawn without movement
    };
    // Where the key is missing or of the wrong type, Spot is still set, so the failure comes from
    // the key itself and not from an empty blackboard.
    const FCase Cases[] = {
        {"unset vector", "Spot", false, true},          {"empty object key", "Target", false, true},
        {"missing key", "Nowhere", true, true},         {"bool key", "Flag", true, true},
        {"pawn that cannot move", "Spot", true, false},
    };
    for (const FCase& C : Cases)
    {
        SetUp();
        if (C.bCharacter)
        {
            SpawnPossessedCharacter();
        }
        else
        {
            // A plain pawn has no movement component, so there is nothing to carry out the move.
            AI->Possess(Spawn<APawn>());
        }
        auto* R = Root<UBTComposite_Sequence>();
        auto* Move = Tree->NewNode<UBTTask_MoveTo>("Move");
        Move->BlackboardKey = FName(C.Key);
        R->AddChild(Move);
        R->AddChild(Latent("Arrived"));
        Run();
        if (C.bSetSpot)
        {
            BB()->SetValueAsVector("Spot", FVector(500.f, 0.f, 0.f));
        }
        // Several frames, so the tree retries after its first failure and must fail each time.
        StepFrames(3);
        EXPECT_FALSE(Logged("run:Arrived")) << C.Label;
        EXPECT_EQ(AI->GetMoveStatus(), EPathFollowingStatus::Idle) << C.Label;
        TearDown();
    }
}

TEST_F(BehaviorTreeTest, LeavingAMoveStopsThePawn)
{
    ACharacter* Char = SpawnPossessedCharacter();
    auto* R = Root<UBTComposite_Selector>();
    R->AddChild(Latent("Hi"), {FlagIsSet(EBTFlowAbortMode::LowerPriority)});
    auto* Move = Tree->NewNode<UBTTask_MoveTo>("Move");
    Move->BlackboardKey = FName("Spot");
    R->AddChild(Move);
    Run();
    BB()->SetValueAsVector("Spot", FVector(3000.f, 0.f, 0.f));
    StepSeconds(0.5);
    // Makes sure there is a move to interrupt; otherwise the idle status checked below would prove
    // nothing.
    ASSERT_EQ(AI->GetMoveStatus(), EPathFollowingStatus::Moving);

    // The guarded branch comes first, so its abort mode lets it take over from the move. Leaving
    // the move must also stop the path following, or the pawn would walk on under the new task.
    BB()->SetValueAsBool("Flag", true);
    StepSeconds(1.0);
    EXPECT_EQ(BT()->GetActiveTask()->GetName(), "Hi");
    EXPECT_EQ(AI->GetMoveStatus(), EPathFollowingStatus::Idle);
    EXPECT_LT(Char->GetCharacterMovement()->Velocity.Size(), 1.f);
}

TEST_F(BehaviorTreeTest, RotateToFaceTurnsAtTheCharactersRateOrAtOnce)
{
    struct FCase
    {
        float TurnRate;
        // Bounds on the time from setting the goal to facing it, in seconds.
        double MinSeconds, MaxSeconds;
    };
    // A quarter turn, less the precision of 10 degrees; no rate turns at once.
    const FCase Cases[] = {{360.f, 80.0 / 360.0 - Frame, 80.0 / 360.0 + Frame}, {-1.f, 0.0, Frame}};
    for (const FCase& C : Cases)
    {
        SetUp();
        ACharacter* Pawn = SpawnPossessedCharacter();
        // Only the yaw rate matters for this turn. At 360 degrees a second, the 80 degrees needed
        // take about 0.22 s; a negative rate means no limit.
        Pawn->GetCharacterMovement()->RotationRate = FRotator(0.f, C.TurnRate, 0.f);
        auto* R = Root<UBTComposite_Sequence>();
        auto* Face = Tree->NewNode<UBTTask_RotateToFaceBBEntry>("Face");
        Face->BlackboardKey = FName("Spot");
        R->AddChild(Face);
        R->AddChild(Latent("Facing"));
        Run();
        // Spot has no value yet, so the task has nothing to turn to and the sequence must not get
        // past it.
        StepFrames(2);
        EXPECT_FALSE(Logged("run:Facing")) << "no goal yet";

        // The pawn stands at the origin facing along X, so a point along Y calls for a yaw of 90.
        BB()->SetValueAsVector("Spot", FVector(0.f, 500.f, 0.f));
        const double Start = Now();
        double FacedAt = -1.0;
        for (int I = 0; I < 120 && FacedAt < 0.0; ++I)
        {
            StepFrames(1);
            // Stays negative until Facing has run, which keeps the loop going and makes a turn
            // that never ends fail the lower bound.
            FacedAt = Logged("run:Facing") ? Now() - Start : -1.0;
        }
        EXPECT_GE(FacedAt, C.MinSeconds) << "rate " << C.TurnRate;
        EXPECT_LE(FacedAt, C.MaxSeconds + Frame) << "rate " << C.TurnRate;
        EXPECT_NEAR(Pawn->GetActorRotation().Yaw, 90.f, 10.f) << "rate " << C.TurnRate;
        TearDown();
    }
}

// ----- the controller -----

TEST_F(BehaviorTreeTest, RunBehaviorTreeSetsUpTheBlackboardAndPossessionIsAnnounced)
{
    // Refused without a tree, and the controller remains usable for the real start that follows.
    EXPECT_FALSE(AI->RunBehaviorTree(nullptr));
    Root<UBTComposite_Selector>()->AddChild(Latent("Work"));
    Run();
    ASSERT_NE(BB(), nullptr);
    EXPECT_TRUE(BB()->HasKey("Flag"));
    EXPECT_EQ(BT()->GetBlackboardComponent(), BB());
    EXPECT_TRUE(BT()->IsRunning());
    EXPECT_EQ(BT()->GetCurrentTree(), Tree.get());

    // Values survive a restart with the same blackboard asset.
    BB()->SetValueAsBool("Flag", true);
    // Runs the same tree again without stopping it first.
    Run();
    EXPECT_TRUE(BB()->GetValueAsBool("Flag"));

    SpawnPossessedCharacter();
    EXPECT_EQ(CountEvents("ReceivePossess", AI), 1);
}
} // namespace
