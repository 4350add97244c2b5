/*
 * Runs doctors under behaviour trees that do nothing but carry the post, aggression and
 * passive-location services, then checks what those services leave behind. MakeTree builds a tree
 * with a chosen set of services, and the fixture keeps it alive while the world uses it. In most
 * tests the world is stepped by frames, and the results are read from each doctor's blackboard,
 * its animation rate and the shared Record(). The broken-link test instead ticks the services by
 * hand on a component it assembles itself.
 */
#include "AI/BTTasks.h"
#include "Palecrest/AI/BTService_PostToCommonKnowledge.h"
#include "Palecrest/AI/BTService_UpdateAggressionStatus.h"
#include "Palecrest/AI/BTService_UpdatePassiveLocation.h"
#include "Palecrest/AI/EnemyAIFixture.h"
#include "Support/NewObject.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class BTServicesTest : public EnemyAIFixture
{
protected:
    // Switches for MakeTree, in the order post, aggression, passive. An empty {} keeps the
    // defaults and so asks for all three services, while {false, false, true} asks for the passive
    // location alone.
    struct FServices
    {
        bool bPost = true;
        bool bAggression = true;
        bool bPassive = true;
    };

    // A tree that only idles under the chosen services on its root.
    UBehaviorTree* MakeTree(FServices With, bool bWithBlackboard = true)
    {
        auto BB = NewObject<UBlackboardData>();
        BB->AddKey("IsAggressive", EBlackboardKeyType::Bool);
        BB->AddKey("PassiveLocation", EBlackboardKeyType::Vector);
        auto Tree = NewObject<UBehaviorTree>();
        if (bWithBlackboard)
        {
            // A raw pointer: the asset stays owned by BB, which moves into Blackboards below.
            // Moving a unique_ptr leaves the object where it is, so the pointer stays good.
            Tree->BlackboardAsset = BB.get();
        }
        auto* Root = Tree->NewNode<UBTComposite_Selector>("Root");
        Tree->SetRootNode(Root);
        if (With.bPost)
        {
            // Post is added ahead of aggression so that a doctor is ranked by its new distance
            // before its own key is written in the same tick. The key-swap test depends on this.
            Root->AddService(Tree->NewNode<UBTService_PostToCommonKnowledge>("Post"));
        }
        if (With.bAggression)
        {
            auto* S = Tree->NewNode<UBTService_UpdateAggressionStatus>("Aggression");
            // Must match a name given to AddKey above, as must PassiveLocation below.
            S->BlackboardKey = FName("IsAggressive");
            Root->AddService(S);
        }
        if (With.bPassive)
        {
            auto* S = Tree->NewNode<UBTService_UpdatePassiveLocation>("Passive");
            S->BlackboardKey = FName("PassiveLocation");
            Root->AddService(S);
        }
        auto* Idle = Tree->NewNode<UBTTask_Wait>("Idle");
        // Far longer than the few seconds a test steps, so the task doesn't finish and the
        // services are all that acts.
        Idle->WaitTime = 1000.f;
        Root->AddChild(Idle);
        Blackboards.push_back(std::move(BB));
        Trees.push_back(std::move(Tree));
        return Trees.back().get();
    }
    void TearDown() override
    {
        // The world goes first because its components still refer to the trees. The trees go
        // before the blackboard assets they point to.
        WorldFixture::TearDown();
        Trees.clear();
        Blackboards.clear();
    }
    static bool IsAggressiveKey(const APawn* Enemy)
    {
        return BlackboardOf(Enemy)->GetValueAsBool("IsAggressive");
    }
    static FVector PassiveLocationKey(const APawn* Enemy)
    {
        return BlackboardOf(Enemy)->GetValueAsVector("PassiveLocation");
    }

    std::vector<std::unique_ptr<UBehaviorTree>> Trees;
    std::vector<std::unique_ptr<UBlackboardData>> Blackboards;
};

TEST_F(BTServicesTest, NearestDoctorIsAggressiveAndTheKeysSwapOnEachOnesNextTick)
{
    StartWithPlayer(APalecrestGameMode::StaticClass(), FVector(0.f, 0.f, StandZ));
    SetAggressiveLimit(1);
    // Both doctors run this one tree, so whatever differs between them has to come from their own
    // components and not from the service nodes.
    UBehaviorTree* Tree = MakeTree({});
    ACharacterDoctor* First = SpawnDoctor(FVector(300.f, 0.f, StandZ), Tree);
    ACharacterDoctor* Second = SpawnDoctor(FVector(600.f, 0.f, StandZ), Tree);
    StepSeconds(1.0);

    EXPECT_TRUE(IsAggressiveKey(First));
    EXPECT_FALSE(IsAggressiveKey(Second));
    // The rate is 0 until something writes it, as the tests where nothing is written show, so 1
    // proves that the service reached the doctor that isn't aggressive.
    EXPECT_FLOAT_EQ(AnimOf(Second)->GlobalAnimScaleRate, 1.f);
    // An aggressive doctor's rate is left alone.
    AnimOf(First)->GlobalAnimScaleRate = 0.25f;
    StepFrames(5);
    EXPECT_FLOAT_EQ(AnimOf(First)->GlobalAnimScaleRate, 0.25f);

    // The first doctor's tree ticks before the second's: in the next frame the first still sees
    // the second at its old distance, the second sees itself nearest.
    Second->SetActorLocation(FVector(200.f, 0.f, StandZ));
    StepFrames(1);
    EXPECT_TRUE(IsAggressiveKey(Second));
    // With a limit of 1 both keys are true for this one frame. First ticked while the record still
    // held 300 against 600, then Second posted 200 and took the place, leaving First's key out of
    // date until its next tick.
    EXPECT_TRUE(IsAggressiveKey(First));
    StepFrames(1);
    EXPECT_FALSE(IsAggressiveKey(First));
    EXPECT_TRUE(IsAggressiveKey(Second));
    // The 0.25 set earlier survived only while First was aggressive; losing the place brings the
    // rate back to 1.
    EXPECT_FLOAT_EQ(AnimOf(First)->GlobalAnimScaleRate, 1.f);
}

TEST_F(BTServicesTest, PassiveLocationFollowsThePlayerAtAFixedOffset)
{
    APawn* P = StartWithPlayer(APalecrestGameMode::StaticClass(), FVector(1000.f, 0.f, StandZ));
    ACharacterDoctor* Doctor = SpawnDoctor(FVector(1500.f, 1500.f, StandZ), MakeTree({}));
    StepSeconds(1.0);
    // The first slot's offset is 250 along +Y, so a player at (1000, 0) gives (1000, 250). The
    // doctor's own place at (1500, 1500) plays no part.
    EXPECT_TRUE(PassiveLocationKey(Doctor).Equals(P->GetActorLocation() + FVector(0.f, 250.f, 0.f)))
        << PassiveLocationKey(Doctor).X << ", " << PassiveLocationKey(Doctor).Y;
    EXPECT_NEAR(PassiveLocationKey(Doctor).X, 1000.f, 1e-3f);
    EXPECT_NEAR(PassiveLocationKey(Doctor).Y, 250.f, 1e-3f);

    P->SetActorLocation(FVector(1000.f, 500.f, StandZ));
    StepFrames(1);
    EXPECT_NEAR(PassiveLocationKey(Doctor).X, 1000.f, 1e-3f);
    EXPECT_NEAR(PassiveLocationKey(Doctor).Y, 750.f, 1e-3f);
}

TEST_F(BTServicesTest, PassiveLocationAloneKeepsASlotAndIsNeverAggressive)
{
    StartWithPlayer(APalecrestGameMode::StaticClass(), FVector(0.f, 0.f, StandZ));
    ACharacterDoctor* Waiter = SpawnDoctor(FVector(100.f, 0.f, StandZ), MakeTree({false, false, true}));
    // Lets the waiter ask for its place before the presser exists, which is what gives it the
    // first slot.
    StepSeconds(1.0);
    ACharacterDoctor* Presser = SpawnDoctor(FVector(900.f, 0.f, StandZ), MakeTree({}));
    StepSeconds(1.0);

    const FVector WaiterSpot = PassiveLocationKey(Waiter);
    EXPECT_NEAR(WaiterSpot.Y, 250.f, 1e-3f) << "the first slot";
    // The second slot of the nearest ring: 120 degrees round from +Y.
    EXPECT_NEAR(PassiveLocationKey(Presser).X, 216.506f, 1e-2f);
    // From radius 250 at 120 degrees: X is 250 sin 120 = 216.506 and Y is 250 cos 120 = -125.
    EXPECT_NEAR(PassiveLocationKey(Presser).Y, -125.f, 1e-2f);
    EXPECT_FALSE(Record().IsKnown(Waiter));
    EXPECT_FALSE(Record().IsAggressive(Waiter));
    // Nearer to the player, but only the posting doctor is ranked.
    EXPECT_TRUE(Record().IsAggressive(Presser));
    StepSeconds(1.0);
    EXPECT_TRUE(PassiveLocationKey(Waiter).Equals(WaiterSpot));
}

TEST_F(BTServicesTest, AnotherGameModeGetsNothingWritten)
{
    StartWithPlayer(AGameMode::StaticClass(), FVector(0.f, 0.f, StandZ));
    ACharacterDoctor* Doctor = SpawnDoctor(FVector(300.f, 0.f, StandZ), MakeTree({}));
    // A true key shows that no false is written over it either.
    BlackboardOf(Doctor)->SetValueAsBool("IsAggressive", true);
    StepSeconds(1.0);
    EXPECT_TRUE(BlackboardOf(Doctor)->GetValueAsBool("IsAggressive"));
    EXPECT_FALSE(BlackboardOf(Doctor)->IsValueSet("PassiveLocation"));
    // An aggression service that took the doctor for a passive one would have set this to 1.
    EXPECT_FLOAT_EQ(AnimOf(Doctor)->GlobalAnimScaleRate, 0.f);
}

TEST_F(BTServicesTest, EachBrokenLinkOfTheLookupMakesTheTickDoNothing)
{
    struct FCase
    {
        const char* Label;
        bool bBlackboard;
        bool bAIController;
        bool bPawn;
        // The post service needs no blackboard, so without one it still posts.
        bool bPostExpected;
    };
    // Each row breaks one link between the tree component and what the services need, leaving the
    // others whole.
    const FCase Cases[] = {
        {"no blackboard", false, true, true, true},
        {"owner is not an AI controller", true, false, true, false},
        {"controller without a pawn", true, true, false, false},
    };
    for (const FCase& C : Cases)
    {
        SetUp();
        StartWithPlayer(APalecrestGameMode::StaticClass(), FVector(0.f, 0.f, StandZ));
        auto* Doctor = Spawn<ACharacterDoctor>(nullptr, FVector(300.f, 0.f, StandZ));
        Doctor->GetMesh()->SetAnimInstanceClass(UBaseEnemyAnimInstance::StaticClass());
        // The casts give both branches one type, since neither controller class converts to the
        // other.
        AController* Owner = C.bAIController ? static_cast<AController*>(Spawn<AAIController>())
                                             : static_cast<AController*>(Spawn<APlayerController>());
        if (C.bPawn)
        {
            // A player controller possessing the doctor would make it player 0's pawn; keep the
            // doctor unpossessed there and give the tree component to the controller directly.
            if (auto* AI = dynamic_cast<AAIController*>(Owner))
            {
                AI->Possess(Doctor);
            }
        }
        auto* BT = Owner->AddComponent<UBehaviorTreeComponent>("BT");
        UBlackboardComponent* BB = nullptr;
        if (C.bBlackboard)
        {
            BB = Owner->AddComponent<UBlackboardComponent>("BB");
            // This tree is made only for its blackboard asset, which the fixture keeps alive. The
            // services ticked below come from a second tree with the same key names.
            BB->InitializeBlackboard(MakeTree({})->BlackboardAsset);
            BT->SetBlackboardComponent(BB);
        }
        UBehaviorTree* Tree = MakeTree({});
        // The tree is never started on BT. Each service gets exactly one tick, so a missing link
        // can't keep it from being reached.
        for (UBTService* S : Tree->GetRootNode()->GetServices())
        {
            S->TickNode(*BT, nullptr, Frame);
        }
        EXPECT_EQ(Record().IsKnown(Doctor), C.bPostExpected) << C.Label;
        // Slots are handed out in order, so a free first slot means that no service took any.
        EXPECT_FALSE(Record().GetPassiveLocations().front().Holder.IsSet()) << C.Label;
        if (BB)
        {
            EXPECT_FALSE(BB->IsValueSet("IsAggressive")) << C.Label;
            EXPECT_FALSE(BB->IsValueSet("PassiveLocation")) << C.Label;
        }
        EXPECT_FLOAT_EQ(AnimOf(Doctor)->GlobalAnimScaleRate, 0.f) << C.Label;
        TearDown();
    }
}

TEST_F(BTServicesTest, PassiveLocationWithoutAPlayerTakesASlotButWritesNothing)
{
    // StartWithPlayer would add a player, so the game mode is set and play begun by hand.
    World->SetGameMode(APalecrestGameMode::StaticClass());
    BeginPlay();
    ACharacterDoctor* Doctor = SpawnDoctor(FVector(300.f, 0.f, StandZ), MakeTree({false, false, true}));
    StepSeconds(1.0);
    EXPECT_FALSE(BlackboardOf(Doctor)->IsValueSet("PassiveLocation"));
    // The slot is taken before the player is looked up, so the doctor holds its place even though
    // no location could be worked out.
    EXPECT_EQ(Record().GetPassiveLocations().front().Holder.Get(), Doctor);
}

} // namespace
