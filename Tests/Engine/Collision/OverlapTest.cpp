#include "Collision/PrimitiveComponent.h"
#include "GameFramework/Character.h"
#include "Support/WorldFixture.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace OverlapTest
{
FWorldShape Box(const FVector& Center, const FVector& Extent, const FRotator& Rotation = {})
{
    FWorldShape S;
    S.Kind = FWorldShape::EKind::Box;
    S.Center = Center;
    S.BoxExtent = Extent;
    S.Rotation = Rotation;
    return S;
}
FWorldShape Sphere(const FVector& Center, float Radius)
{
    FWorldShape S;
    S.Kind = FWorldShape::EKind::Sphere;
    S.Center = Center;
    S.Radius = Radius;
    return S;
}
FWorldShape Capsule(const FVector& Center, float Radius, float HalfHeight, const FRotator& Rotation = {})
{
    FWorldShape S;
    S.Kind = FWorldShape::EKind::Capsule;
    S.Center = Center;
    S.Radius = Radius;
    S.HalfHeight = HalfHeight;
    S.Rotation = Rotation;
    return S;
}

// A hitbox owner: an actor with one query-only box in front of it.
class AHitboxActor : public AActor
{
    DECLARE_CLASS(AHitboxActor, AActor)
    AHitboxActor()
    {
        SetRootComponent(CreateDefaultSubobject<USceneComponent>("Root"));
        Hitbox = CreateDefaultSubobject<UBoxComponent>("Hitbox");
        Hitbox->SetupAttachment(GetRootComponent());
        Hitbox->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
        Hitbox->SetBoxExtent({40.f, 20.f, 20.f});
        Hitbox->SetRelativeLocation({60.f, 0.f, 0.f});
    }
    std::vector<AActor*> Overlaps(UClass* Filter = nullptr) const
    {
        std::vector<AActor*> Out;
        Hitbox->GetOverlappingActors(Out, Filter);
        return Out;
    }
    UBoxComponent* Hitbox = nullptr;
};
IMPLEMENT_CLASS(AHitboxActor, "/Script/EngineTests") {}

// A character with a second collision shape, so that two of its primitives overlap at once.
class AOtherCharacter : public ACharacter
{
    DECLARE_CLASS(AOtherCharacter, ACharacter)
    AOtherCharacter()
    {
        USphereComponent* Extra = CreateDefaultSubobject<USphereComponent>("Extra");
        Extra->SetupAttachment(GetCapsuleComponent());
    }
};
IMPLEMENT_CLASS(AOtherCharacter, "/Script/EngineTests") {}

class ASphereActor : public AActor
{
    DECLARE_CLASS(ASphereActor, AActor)
    ASphereActor()
    {
        Sphere = CreateDefaultSubobject<USphereComponent>("Sphere");
        Sphere->SetSphereRadius(10.f);
        SetRootComponent(Sphere);
    }
    USphereComponent* Sphere = nullptr;
};
IMPLEMENT_CLASS(ASphereActor, "/Script/EngineTests") {}
} // namespace OverlapTest

using namespace OverlapTest;

TEST(ShapeOverlap, OrientedBoxAgainstCapsule)
{
    // A capsule of radius 34 and half height 88 standing at the origin.
    const FWorldShape Body = Capsule({0.f, 0.f, 0.f}, 34.f, 88.f);
    struct FCase
    {
        const char* What;
        FWorldShape Box;
        bool bOverlaps;
    };
    const FCase Cases[] = {
        {"around the capsule", Box({0.f, 0.f, 0.f}, {100.f, 100.f, 100.f}), true},
        {"inside the capsule", Box({0.f, 0.f, 0.f}, {5.f, 5.f, 5.f}), true},
        {"reaching into the side", Box({60.f, 0.f, 0.f}, {30.f, 10.f, 10.f}), true},
        {"near miss beside the side", Box({70.f, 0.f, 0.f}, {35.f, 10.f, 10.f}), false},
        {"touching the side only", Box({74.f, 0.f, 0.f}, {40.f, 10.f, 10.f}), false},
        {"above the top", Box({0.f, 0.f, 100.f}, {10.f, 10.f, 11.f}), false},
        {"into the top", Box({0.f, 0.f, 100.f}, {10.f, 10.f, 13.f}), true},
        // Near the rounded end: the box's nearest corner (20, 20, 80) is inside the capsule's
        // bounding cylinder but 38.4 from the end sphere's centre (0, 0, 54), beyond its radius.
        {"outside the rounded end, inside its bounds", Box({30.f, 30.f, 90.f}, {10.f, 10.f, 10.f}), false},
        {"into the rounded end", Box({22.f, 22.f, 75.f}, {10.f, 10.f, 10.f}), true},
        // Rotation matters: a long thin box beside the capsule misses it lying along Y and hits it
        // turned 90 degrees to lie along X.
        {"long box lying past the side", Box({80.f, 0.f, 0.f}, {5.f, 100.f, 5.f}), false},
        {"long box turned to point at it", Box({80.f, 0.f, 0.f}, {5.f, 100.f, 5.f}, {0.f, 90.f, 0.f}), true},
        // A box turned 45 degrees: its corner reaches 40 * sqrt(2) = 56.6 from its centre.
        {"turned box corner reaching in", Box({85.f, 0.f, 0.f}, {40.f, 40.f, 10.f}, {0.f, 45.f, 0.f}), true},
        {"turned box corner falling short", Box({95.f, 0.f, 0.f}, {40.f, 40.f, 10.f}, {0.f, 45.f, 0.f}),
         false},
        {"unturned box of the same size", Box({95.f, 0.f, 0.f}, {40.f, 40.f, 10.f}), false},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.What);
        EXPECT_EQ(ShapeMath::Overlaps(C.Box, Body), C.bOverlaps);
        EXPECT_EQ(ShapeMath::Overlaps(Body, C.Box), C.bOverlaps) << "not symmetric";
    }
}

TEST(ShapeOverlap, TurnedCapsuleLiesAlongItsOwnAxis)
{
    // A capsule pitched 90 degrees lies along X: it now reaches a box far out on X but no longer
    // one high above its centre.
    const FWorldShape Lying = Capsule({0.f, 0.f, 0.f}, 20.f, 100.f, {90.f, 0.f, 0.f});
    EXPECT_TRUE(ShapeMath::Overlaps(Lying, Box({90.f, 0.f, 0.f}, {5.f, 5.f, 5.f})));
    EXPECT_FALSE(ShapeMath::Overlaps(Lying, Box({0.f, 0.f, 90.f}, {5.f, 5.f, 5.f})));
}

TEST(ShapeOverlap, SphereAgainstBoxSphereAndCapsule)
{
    struct FCase
    {
        const char* What;
        FWorldShape A, B;
        bool bOverlaps;
    };
    const FCase Cases[] = {
        {"sphere in a box", Sphere({0.f, 0.f, 0.f}, 5.f), Box({0.f, 0.f, 0.f}, {50.f, 50.f, 50.f}), true},
        {"sphere on a face", Sphere({55.f, 0.f, 0.f}, 10.f), Box({0.f, 0.f, 0.f}, {50.f, 50.f, 50.f}), true},
        {"sphere touching a face", Sphere({60.f, 0.f, 0.f}, 10.f), Box({0.f, 0.f, 0.f}, {50.f, 50.f, 50.f}),
         false},
        // Beyond a corner the gap is measured to the corner, not to the faces' planes.
        {"sphere past a corner", Sphere({57.f, 57.f, 0.f}, 9.f), Box({0.f, 0.f, 0.f}, {50.f, 50.f, 50.f}),
         false},
        {"sphere at a corner", Sphere({55.f, 55.f, 0.f}, 9.f), Box({0.f, 0.f, 0.f}, {50.f, 50.f, 50.f}),
         true},
        {"sphere by a turned box", Sphere({60.f, 0.f, 0.f}, 5.f),
         Box({0.f, 0.f, 0.f}, {50.f, 50.f, 50.f}, {0.f, 45.f, 0.f}), true},
        {"spheres apart", Sphere({0.f, 0.f, 0.f}, 10.f), Sphere({25.f, 0.f, 0.f}, 10.f), false},
        {"spheres crossing", Sphere({0.f, 0.f, 0.f}, 10.f), Sphere({15.f, 0.f, 0.f}, 10.f), true},
        {"sphere by a capsule's end", Sphere({0.f, 0.f, 95.f}, 10.f), Capsule({0.f, 0.f, 0.f}, 34.f, 88.f),
         true},
        {"sphere past a capsule's end", Sphere({0.f, 0.f, 100.f}, 10.f), Capsule({0.f, 0.f, 0.f}, 34.f, 88.f),
         false},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.What);
        EXPECT_EQ(ShapeMath::Overlaps(C.A, C.B), C.bOverlaps);
        EXPECT_EQ(ShapeMath::Overlaps(C.B, C.A), C.bOverlaps);
    }
}

TEST(ShapeOverlap, TurnedBoxes)
{
    const FWorldShape A = Box({0.f, 0.f, 0.f}, {10.f, 10.f, 10.f});
    // Along the diagonal the turned box's face is 10 from its centre and the plain box's corner
    // 14.1 from its own: the centres must be closer than 24.1 along the diagonal to overlap, while
    // their bounding boxes (half size 14.1) already overlap further out.
    EXPECT_FALSE(ShapeMath::Overlaps(A, Box({18.f, 18.f, 0.f}, {10.f, 10.f, 10.f}, {0.f, 45.f, 0.f})));
    EXPECT_TRUE(ShapeMath::Overlaps(A, Box({16.f, 16.f, 0.f}, {10.f, 10.f, 10.f}, {0.f, 45.f, 0.f})));
    EXPECT_FALSE(ShapeMath::Overlaps(A, FWorldShape{})) << "a shapeless primitive overlaps nothing";
}

class OverlapQuery : public WorldFixture
{
};

TEST_F(OverlapQuery, ListsEachOverlappingActorOnceWithoutTheOwner)
{
    AHitboxActor* Attacker = Spawn<AHitboxActor>(nullptr, {0.f, 0.f, 100.f});
    ACharacter* InFront = Spawn<ACharacter>(nullptr, {90.f, 0.f, 100.f});
    AOtherCharacter* AlsoInFront =
        Spawn<AOtherCharacter>(AOtherCharacter::StaticClass(), {90.f, 40.f, 100.f});
    ACharacter* Behind = Spawn<ACharacter>(nullptr, {-90.f, 0.f, 100.f});
    ASphereActor* Ball = Spawn<ASphereActor>(nullptr, {105.f, -10.f, 100.f});
    (void)Behind;

    const std::vector<AActor*> All = Attacker->Overlaps();
    EXPECT_EQ(All, (std::vector<AActor*>{InFront, AlsoInFront, Ball})) << "spawn order, each once";
    // AOtherCharacter's capsule and extra sphere both lie in the box; it is still listed once.
    EXPECT_EQ(Attacker->Overlaps(ACharacter::StaticClass()), (std::vector<AActor*>{InFront, AlsoInFront}));
    EXPECT_EQ(Attacker->Overlaps(AOtherCharacter::StaticClass()), (std::vector<AActor*>{AlsoInFront}));

    // The owner's own components are never listed, even when the box overlaps them.
    Attacker->Hitbox->SetRelativeLocation({0.f, 0.f, 0.f});
    USphereComponent* Own = Attacker->AddComponent<USphereComponent>("Own");
    Own->SetupAttachment(Attacker->GetRootComponent());
    EXPECT_EQ(std::count(All.begin(), All.end(), Attacker), 0);
    EXPECT_TRUE(Attacker->Overlaps().empty());
}

TEST_F(OverlapQuery, IsComputedNowAndFollowsCollisionSettings)
{
    AHitboxActor* Attacker = Spawn<AHitboxActor>(nullptr, {0.f, 0.f, 100.f});
    ACharacter* Target = Spawn<ACharacter>(nullptr, {90.f, 0.f, 100.f});
    ASSERT_EQ(Attacker->Overlaps().size(), 1u);

    // Moving either side changes the answer at once, without a frame.
    Target->SetActorLocation({300.f, 0.f, 100.f});
    EXPECT_TRUE(Attacker->Overlaps().empty());
    Target->SetActorLocation({90.f, 0.f, 100.f});
    Attacker->SetActorRotation({0.f, 180.f, 0.f}); // the box turns with its actor
    EXPECT_TRUE(Attacker->Overlaps().empty());
    Attacker->SetActorRotation({0.f, 0.f, 0.f});
    ASSERT_EQ(Attacker->Overlaps().size(), 1u);

    struct FCase
    {
        const char* What;
        ECollisionEnabled::Type Mine, Theirs;
        ECollisionResponse MineToPawn;
        bool bListed;
    };
    const FCase Cases[] = {
        {"query only", ECollisionEnabled::QueryOnly, ECollisionEnabled::QueryAndPhysics, ECR_Overlap, true},
        {"hitbox off", ECollisionEnabled::NoCollision, ECollisionEnabled::QueryAndPhysics, ECR_Overlap,
         false},
        {"target off", ECollisionEnabled::QueryOnly, ECollisionEnabled::NoCollision, ECR_Overlap, false},
        {"target physics only", ECollisionEnabled::QueryOnly, ECollisionEnabled::PhysicsOnly, ECR_Overlap,
         false},
        {"hitbox ignores pawns", ECollisionEnabled::QueryOnly, ECollisionEnabled::QueryAndPhysics, ECR_Ignore,
         false},
        {"hitbox blocks pawns", ECollisionEnabled::QueryOnly, ECollisionEnabled::QueryAndPhysics, ECR_Block,
         true},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.What);
        Attacker->Hitbox->SetCollisionEnabled(C.Mine);
        Attacker->Hitbox->SetCollisionResponseToChannel(ECC_Pawn, C.MineToPawn);
        Target->GetCapsuleComponent()->SetCollisionEnabled(C.Theirs);
        EXPECT_EQ(Attacker->Overlaps().size(), C.bListed ? 1u : 0u);
    }

    // A destroyed actor leaves the answer at once.
    Attacker->Hitbox->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
    Attacker->Hitbox->SetCollisionResponseToChannel(ECC_Pawn, ECR_Overlap);
    Target->GetCapsuleComponent()->SetCollisionEnabled(ECollisionEnabled::QueryAndPhysics);
    ASSERT_EQ(Attacker->Overlaps().size(), 1u);
    Target->Destroy();
    EXPECT_TRUE(Attacker->Overlaps().empty());
}

// A box only its owner asks about: it still finds what it meets wherever its owner has moved it,
// but no one else's query finds it, and moving it leaves the broad phase alone.
TEST_F(OverlapQuery, BoxQueriedByItsOwnerOnlyFindsButIsNotFound)
{
    AHitboxActor* Attacker = Spawn<AHitboxActor>(nullptr, {0.f, 0.f, 100.f});
    AHitboxActor* Other = Spawn<AHitboxActor>(nullptr, {500.f, 0.f, 100.f});
    ACharacter* Target = Spawn<ACharacter>(nullptr, {890.f, 0.f, 100.f});
    Attacker->Hitbox->SetQueriedByOwnerOnly(true);

    Attacker->SetActorLocation({800.f, 0.f, 100.f});
    EXPECT_EQ(Attacker->Overlaps(), (std::vector<AActor*>{Target})) << "found at the owner's new place";
    Other->SetActorLocation({760.f, 0.f, 100.f});
    EXPECT_EQ(Other->Overlaps(), (std::vector<AActor*>{Target})) << "the owner-only box overlaps Other's box "
                                                                    "but is never found by it";

    Attacker->Hitbox->SetQueriedByOwnerOnly(false);
    EXPECT_EQ(Other->Overlaps(), (std::vector<AActor*>{Attacker, Target})) << "found again once it is public";
}

TEST_F(OverlapQuery, ActorTags)
{
    AActor* A = Spawn<AHitboxActor>();
    A->Tags.push_back("Enemy");
    EXPECT_TRUE(A->ActorHasTag("Enemy"));
    EXPECT_FALSE(A->ActorHasTag("Player"));
    EXPECT_FALSE(A->ActorHasTag("enemy")) << "tags compare exactly";
    EXPECT_FALSE(A->ActorHasTag(FName()));
}

// Shapes that only touch, or share less depth than the tolerance (a character standing against a
// wall, a box resting on the floor), do not overlap; a little more depth does, whichever pair of
// kinds they are.
// Also: a sphere exactly touching a box face, with no tolerance at all, does not overlap it.
TEST(ShapeOverlap, TouchingShapesDoNotOverlap)
{
    struct FCase
    {
        const char* What;
        FWorldShape A;
        std::function<FWorldShape(float Depth)> B; // B sunk Depth into A
    };
    const FCase Cases[] = {
        {"boxes face to face", Box({0.f, 0.f, 0.f}, {10.f, 10.f, 10.f}),
         [](float D) {
             return Box({20.f - D, 0.f, 0.f}, {10.f, 10.f, 10.f});
         }},
        {"spheres", Sphere({0.f, 0.f, 0.f}, 10.f),
         [](float D) {
             return Sphere({0.f, 20.f - D, 0.f}, 10.f);
         }},
        {"capsule beside a box", Capsule({0.f, 0.f, 0.f}, 34.f, 88.f),
         [](float D) {
             return Box({44.f - D, 0.f, 0.f}, {10.f, 10.f, 10.f});
         }},
        {"capsule on a box", Box({0.f, 0.f, 0.f}, {50.f, 50.f, 10.f}),
         [](float D) {
             return Capsule({0.f, 0.f, 98.f - D}, 34.f, 88.f);
         }},
        {"capsules side by side", Capsule({0.f, 0.f, 0.f}, 34.f, 88.f),
         [](float D) {
             return Capsule({68.f - D, 0.f, 0.f}, 34.f, 88.f);
         }},
        {"sphere on a box face", Box({0.f, 0.f, 0.f}, {10.f, 10.f, 10.f}),
         [](float D) {
             return Sphere({20.f - D, 0.f, 0.f}, 10.f);
         }},
    };
    struct FDepth
    {
        float Depth;
        float Tolerance;
        bool bOverlaps;
    };
    // With the default tolerance a graze does not count; with none, any depth does, but touching
    // still does not.
    const FDepth Depths[] = {{0.f, 0.01f, false}, {0.005f, 0.01f, false}, {0.1f, 0.01f, true},
                             {0.f, 0.f, false},   {0.005f, 0.f, true}};
    for (const FCase& C : Cases)
    {
        for (const FDepth& D : Depths)
        {
            SCOPED_TRACE(testing::Message() << C.What << ", " << D.Depth << " deep, tolerance " << D.Tolerance);
            EXPECT_EQ(ShapeMath::Overlaps(C.A, C.B(D.Depth), D.Tolerance), D.bOverlaps);
            EXPECT_EQ(ShapeMath::Overlaps(C.B(D.Depth), C.A, D.Tolerance), D.bOverlaps);
        }
    }
}
