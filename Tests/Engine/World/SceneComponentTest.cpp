/*
 * Checks how scene components derive their world transforms from the chain of parents, and how
 * reparenting, hiding and a spring arm act along that chain. All tests but the spring arm one use
 * the same jointed actor: they change one link and read the result back, often from a component
 * further down. No frame is stepped anywhere, so what a setter changes has to be visible to the
 * very next read. Where a kept or combined path stands beside a plain one, the two are compared
 * with a tolerance of zero.
 */
#include "GameFramework/Camera.h"
#include "Support/WorldFixture.h"

#include <functional>
#include <utility>
#include <vector>

namespace SceneComponentTest
{
// A root with an arm attached to it and a hand on the arm.
class AJointedActor : public AActor
{
    DECLARE_CLASS(AJointedActor, AActor)
    AJointedActor()
    {
        Root = CreateDefaultSubobject<USceneComponent>("Root");
        SetRootComponent(Root);
        Arm = CreateDefaultSubobject<USceneComponent>("Arm");
        Arm->SetupAttachment(Root);
        // This offset is in the root's space, while the hand's is in the arm's, which the yaw of
        // 90 turns. With the actor unrotated at the origin the arm is at (100, 0, 0) and the hand,
        // 50 along the arm's forward axis, at (100, 50, 0).
        Arm->SetRelativeLocation({100.f, 0.f, 0.f});
        Arm->SetRelativeRotation({0.f, 90.f, 0.f});
        Hand = CreateDefaultSubobject<USceneComponent>("Hand");
        Hand->SetupAttachment(Arm);
        Hand->SetRelativeLocation({50.f, 0.f, 0.f});
    }
    USceneComponent *Root = nullptr, *Arm = nullptr, *Hand = nullptr;
};
IMPLEMENT_CLASS(AJointedActor, "/Script/EngineTests") {}
} // namespace SceneComponentTest

using namespace SceneComponentTest;

class SceneComponents : public WorldFixture
{
};

TEST_F(SceneComponents, WorldTransformFollowsTheAttachmentChain)
{
    AJointedActor* A = Spawn<AJointedActor>(nullptr, {10.f, 20.f, 30.f}, {0.f, 90.f, 0.f});
    // Root turned 90: the arm sits 100 along world +Y and faces yaw 180; the hand 50 further along
    // the arm's forward axis, world -X.
    EXPECT_TRUE(A->Arm->GetComponentLocation().Equals({10.f, 120.f, 30.f}, 1e-3f));
    EXPECT_TRUE(A->Arm->GetComponentRotation().Equals({0.f, 180.f, 0.f}));
    EXPECT_TRUE(A->Hand->GetComponentLocation().Equals({-40.f, 120.f, 30.f}, 1e-3f));
    // Moving the actor carries the chain; relative offsets are kept.
    A->SetActorLocation({0.f, 0.f, 0.f});
    // The actor keeps its yaw of 90, so the arm is now at (0, 100, 0) and the hand 50 along world
    // -X from it.
    EXPECT_TRUE(A->Hand->GetComponentLocation().Equals({-50.f, 100.f, 0.f}, 1e-3f));
    EXPECT_TRUE(A->Hand->GetRelativeLocation().Equals({50.f, 0.f, 0.f}));
}

// Locations and scales are read from the kept world transform: after each kind of change they
// must agree with the transform worked out again, down the whole chain.
TEST_F(SceneComponents, LocationAndScaleReadsFollowEveryChangeOfTheChain)
{
    AJointedActor* A = Spawn<AJointedActor>(nullptr, {10.f, 20.f, 30.f}, {0.f, 90.f, 0.f});
    USceneComponent* Other = A->AddComponent<USceneComponent>("Other");
    // The offset sets this parent well apart from the root, so moving the arm under it really
    // shifts the arm and the hand.
    Other->SetRelativeLocation({0.f, 0.f, 500.f});
    // The changes add up on one actor, so their order matters: "hand relative again" undoes the
    // entry before it, and the detach acts on an arm that already hangs on Other. The names only
    // label failures.
    const std::vector<std::pair<const char*, std::function<void()>>> Changes = {
        {"root moved",
         [A] {
             A->SetActorLocation({-70.f, 5.f, 0.f});
         }},
        {"root scaled",
         [A] {
             A->GetRootComponent()->SetRelativeScale3D({2.f, 2.f, 3.f});
         }},
        {"arm scaled",
         [A] {
             A->Arm->SetRelativeScale3D({0.5f, 1.f, 1.f});
         }},
        {"arm turned",
         [A] {
             A->Arm->SetRelativeRotation({10.f, 45.f, 0.f});
         }},
        {"hand absolute", [A] { A->Hand->bAbsoluteTransform = true; }},
        {"hand relative again", [A] { A->Hand->bAbsoluteTransform = false; }},
        {"arm moved to another parent", [A, Other] { A->Arm->SetupAttachment(Other); }},
        {"arm detached", [A] { A->Arm->DetachFromParent(); }},
    };
    for (const auto& [Name, Change] : Changes)
    {
        A->Hand->GetComponentLocation(); // keeps the transform before the change
        Change();
        // The arm shows changes made to itself; the hand shows whether a change further up reached
        // the end of the chain.
        for (const USceneComponent* C : {A->Arm, A->Hand})
        {
            const FTransform Full = C->GetComponentTransform();
            // The tolerance of zero asks for the same numbers, not close ones: a kept transform
            // that missed the change would differ here.
            EXPECT_TRUE(C->GetComponentLocation().Equals(Full.Translation, 0.f))
                << Name << ": " << C->GetName();
            EXPECT_TRUE(C->GetComponentScale().Equals(Full.Scale3D, 0.f)) << Name << ": " << C->GetName();
        }
    }
}

TEST_F(SceneComponents, SettingAWorldTransformOnAnAttachedComponentLandsThere)
{
    // The actor is turned about all three axes, so a setter that only subtracted the parent's
    // location, without undoing its rotation, would miss the target.
    AJointedActor* A = Spawn<AJointedActor>(nullptr, {10.f, 20.f, 30.f}, {15.f, 70.f, -20.f});
    const FVector Where(300.f, -40.f, 12.f);
    const FRotator Facing(-25.f, 135.f, 10.f);
    // The location is set before the rotation and checked after both, so turning the hand must not
    // move it.
    A->Hand->SetWorldLocation(Where);
    A->Hand->SetWorldRotation(Facing);
    EXPECT_TRUE(A->Hand->GetComponentLocation().Equals(Where, 1e-2f));
    EXPECT_TRUE(A->Hand->GetComponentRotation().Equals(Facing, 1e-2f));
    // Detaching the hand would also make the world values come out right, so the link is checked
    // separately.
    EXPECT_EQ(A->Hand->GetAttachParent(), A->Arm) << "still attached";
}

TEST_F(SceneComponents, SettingLocationAndRotationAtOnceLandsWhereTheTwoSettersDo)
{
    // Twin actors: one set by the two setters in turn, the other at once; root, arm and hand
    // must end bit for bit alike, whichever component is set.
    const FVector Where(300.f, -40.f, 12.f);
    const FRotator Facing(-25.f, 135.f, 10.f);
    for (const int Which : {0, 1, 2})
    {
        // The twins get the same spawn transform, and a new pair is made for each part, so a
        // difference can only come from the setters and not from an earlier pass.
        AJointedActor* InTurn = Spawn<AJointedActor>(nullptr, {10.f, 20.f, 30.f}, {15.f, 70.f, -20.f});
        AJointedActor* AtOnce = Spawn<AJointedActor>(nullptr, {10.f, 20.f, 30.f}, {15.f, 70.f, -20.f});
        const auto Part = [Which](AJointedActor* A)
        { return Which == 0 ? A->Root : (Which == 1 ? A->Arm : A->Hand); };
        Part(InTurn)->SetWorldLocation(Where);
        Part(InTurn)->SetWorldRotation(Facing);
        Part(AtOnce)->SetWorldLocationAndRotation(Where, Facing);
        // The three parts are compared whichever one was set: a change to the root must carry down
        // alike in both twins, and a change to the hand must leave the arm and the root alike.
        for (const auto& [A, B] : {std::pair{InTurn->Root, AtOnce->Root}, std::pair{InTurn->Arm, AtOnce->Arm},
                                   std::pair{InTurn->Hand, AtOnce->Hand}})
        {
            EXPECT_TRUE(A->GetComponentLocation().Equals(B->GetComponentLocation(), 0.f))
                << "set part " << Which << ", read " << A->GetName();
            EXPECT_EQ(A->GetComponentRotation(), B->GetComponentRotation())
                << "set part " << Which << ", read " << A->GetName();
        }
    }
}

TEST_F(SceneComponents, AttachingIntoItsOwnSubtreeIsRefused)
{
    AJointedActor* A = Spawn<AJointedActor>();
    // Arm -> Hand -> Arm would make the world transform endless.
    A->Arm->SetupAttachment(A->Hand);
    // A refused call keeps the old parent; it does not detach the arm on the way.
    EXPECT_EQ(A->Arm->GetAttachParent(), A->Root);
    // The root has no parent to begin with, so here the refusal shows as a parent that is still
    // null.
    A->Root->SetupAttachment(A->Hand);
    EXPECT_EQ(A->Root->GetAttachParent(), nullptr);
    // The shortest possible loop: a component attached to itself.
    A->Hand->SetupAttachment(A->Hand);
    EXPECT_EQ(A->Hand->GetAttachParent(), A->Arm);
    // After three refusals the chain still gives the hand's first place: arm at (100, 0, 0), then
    // 50 along its forward axis, which is world +Y.
    EXPECT_TRUE(A->Hand->GetComponentLocation().Equals({100.f, 50.f, 0.f}, 1e-3f));

    // Re-attaching elsewhere moves it from one parent's children to the other's.
    A->Hand->SetupAttachment(A->Root);
    EXPECT_EQ(A->Hand->GetAttachParent(), A->Root);
    // The link is held at both ends, so the children lists are checked as well as the parent: the
    // arm loses the hand, and the root now has the arm and the hand.
    EXPECT_TRUE(A->Arm->GetAttachChildren().empty());
    EXPECT_EQ(A->Root->GetAttachChildren().size(), 2u);
}

TEST_F(SceneComponents, HiddenInGameReachesChildrenOnlyWhenPropagated)
{
    AJointedActor* A = Spawn<AJointedActor>();
    A->Arm->SetHiddenInGame(true);
    EXPECT_TRUE(A->Arm->IsHiddenInGame());
    // The hand reports its own flag; a hidden parent does not make it read as hidden.
    EXPECT_FALSE(A->Hand->IsHiddenInGame());
    // With the second argument true the flag goes down the whole subtree: the hand is a grandchild
    // of the root.
    A->Root->SetHiddenInGame(true, true);
    EXPECT_TRUE(A->Hand->IsHiddenInGame());
    // Propagation runs downwards only: the arm and the hand are shown again, while the root above
    // stays hidden.
    A->Arm->SetHiddenInGame(false, true);
    EXPECT_FALSE(A->Hand->IsHiddenInGame());
    EXPECT_TRUE(A->Root->IsHiddenInGame());
}

TEST_F(SceneComponents, SpringArmHoldsItsEndBehindItAlongTheControlRotation)
{
    ACameraActor* Cam = Spawn<ACameraActor>(nullptr, {0.f, 0.f, 100.f});
    USpringArmComponent* Boom = Cam->AddComponent<USpringArmComponent>("Boom");
    Boom->SetupAttachment(Cam->GetRootComponent());
    Boom->TargetArmLength = 300.f;
    UCameraComponent* View = Cam->AddComponent<UCameraComponent>("View");
    // Attaching to the named socket puts the view at the far end of the boom; without the name it
    // would not be told to use that end.
    View->SetupAttachment(Boom, USpringArmComponent::SocketName);
    // The actor faces +X, so 300 behind it is X -300, at the height of the root, 100.
    EXPECT_TRUE(View->GetComponentLocation().Equals({-300.f, 0.f, 100.f}, 1e-3f));
    // Yaw 90 faces +Y, so the end swings round to Y -300. It has to do so without a tick in
    // between.
    Cam->SetActorRotation({0.f, 90.f, 0.f});
    EXPECT_TRUE(View->GetComponentLocation().Equals({0.f, -300.f, 100.f}, 1e-3f));
}
