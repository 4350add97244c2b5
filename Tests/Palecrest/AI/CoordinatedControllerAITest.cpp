/*
 * Checks that stopping the tree of a coordinated controller ends a running one, and does no harm
 * with no brain, a brain of another kind or a tree already stopped.
 */
#include "Palecrest/AI/CoordinatedControllerAI.h"

#include "AI/BehaviorTreeComponent.h"
#include "Support/NewObject.h"
#include "Support/WorldFixture.h"

namespace
{
class CoordinatedControllerAITest : public WorldFixture
{
};

TEST_F(CoordinatedControllerAITest, StopsARunningTreeAndIsHarmlessOtherwise)
{
    BeginPlay();
    const auto Tree = NewObject<UBehaviorTree>();

    auto* NoBrain = Spawn<ACoordinatedControllerAI>();
    NoBrain->StopBehaviorTree();
    EXPECT_EQ(NoBrain->GetBrainComponent(), nullptr);

    auto* OtherBrain = Spawn<ACoordinatedControllerAI>();
    // This brain is not a behaviour tree, so the stop has to cope with the wrong type; getting
    // past the call is the whole check.
    OtherBrain->BrainComponent = OtherBrain->AddComponent<UBrainComponent>("Brain");
    OtherBrain->StopBehaviorTree();

    auto* Running = Spawn<ACoordinatedControllerAI>();
    ASSERT_TRUE(Running->RunBehaviorTree(Tree.get()));
    ASSERT_TRUE(Running->GetBrainComponent()->IsRunning());
    Running->StopBehaviorTree();
    EXPECT_FALSE(Running->GetBrainComponent()->IsRunning());
    Running->StopBehaviorTree();
    EXPECT_FALSE(Running->GetBrainComponent()->IsRunning());

    // Scripts reach it by name.
    const FFunction* Stop = ACoordinatedControllerAI::StaticClass()->FindFunction("StopBehaviorTree");
    ASSERT_NE(Stop, nullptr);
    // The tree is started again, since otherwise the last check would pass even if the invoked
    // function did nothing.
    ASSERT_TRUE(Running->RunBehaviorTree(Tree.get()));
    EXPECT_TRUE(Stop->Invoke(Running, {}).bOk);
    EXPECT_FALSE(Running->GetBrainComponent()->IsRunning());
}
} // namespace
