// The broad phase against asking every actor: random scenes of shapes of every kind, turned,
// scaled, attached, switched on and off, moved, destroyed and spawned, and after every change the
// overlap queries, the spawn check and the nearby-actors query compared with the all-pairs answer
// walked over every actor, which they must give in the same order.
#include "Collision/PrimitiveComponent.h"
#include "Support/WorldFixture.h"

#include <random>
#include <string>
#include <vector>

namespace BroadPhaseDifferentialTest
{
// An actor with a root shape of the kind it is given and a box attached in front of it, as a
// fighter's hitbox.
class AShapeActor : public AActor
{
    DECLARE_CLASS(AShapeActor, AActor)
    AShapeActor()
    {
        Sphere = CreateDefaultSubobject<USphereComponent>("Sphere");
        Capsule = CreateDefaultSubobject<UCapsuleComponent>("Capsule");
        Hitbox = CreateDefaultSubobject<UBoxComponent>("Hitbox");
        SetRootComponent(Sphere);
        Capsule->SetupAttachment(Sphere);
        Hitbox->SetupAttachment(Sphere);
        // The offset is relative to the sphere, so moving, turning or scaling the actor carries
        // the box along without a call on the box itself.
        Hitbox->SetRelativeLocation({60.f, 0.f, 0.f});
    }
    // The index wraps modulo 3, so callers can pass a raw Random(): 0 is the sphere, 1 the
    // capsule, 2 the hitbox.
    UPrimitiveComponent* Part(uint32 Index) const
    {
        UPrimitiveComponent* Parts[] = {Sphere, Capsule, Hitbox};
        return Parts[Index % 3];
    }
    USphereComponent* Sphere = nullptr;
    UCapsuleComponent* Capsule = nullptr;
    UBoxComponent* Hitbox = nullptr;
};
IMPLEMENT_CLASS(AShapeActor, "/Script/EngineTests") {}

// The answers as they were before the broad phase: every actor of the world, in its order.
std::vector<AActor*> AllPairsOverlaps(const UWorld& World, const UPrimitiveComponent& Me, UClass* Filter)
{
    std::vector<AActor*> Out;
    // A shape whose own queries are off finds nothing, whatever it touches.
    if (!Me.IsQueryCollisionEnabled())
    {
        return Out;
    }
    const FWorldShape Mine = Me.GetWorldShape();
    for (AActor* Actor : World.GetActors())
    {
        // A null Filter lets every actor but the owner through.
        if (Actor == Me.GetOwner() || (Filter && !Actor->IsA(Filter)))
        {
            continue;
        }
        for (UActorComponent* Comp : Actor->GetComponents())
        {
            const auto* Prim = dynamic_cast<const UPrimitiveComponent*>(Comp);
            // The null test has to come first, since a component that is no primitive leaves Prim
            // null.
            if (Prim && Prim->IsRegistered() &&
                UPrimitiveComponent::MutualResponse(Me, *Prim) != ECR_Ignore &&
                ShapeMath::Overlaps(Mine, Prim->GetWorldShape()))
            {
                Out.push_back(Actor);
                // One matching shape is enough; without the break an actor with two overlapping
                // parts would be listed twice.
                break;
            }
        }
    }
    return Out;
}

// The reference for UWorld::IsBlocked. Unlike AllPairsOverlaps it takes only a mutual ECR_Block,
// leaves out the test of the asking shape's own query setting, and passes a tolerance of 0.5, so
// shapes sunk less than that into each other do not block.
bool AllPairsBlocked(const UWorld& World, const UPrimitiveComponent& Root)
{
    const FWorldShape Shape = Root.GetWorldShape();
    for (AActor* Actor : World.GetActors())
    {
        if (Actor == Root.GetOwner())
        {
            continue;
        }
        for (UActorComponent* Comp : Actor->GetComponents())
        {
            const auto* P = dynamic_cast<const UPrimitiveComponent*>(Comp);
            if (P && P->IsRegistered() && UPrimitiveComponent::MutualResponse(Root, *P) == ECR_Block &&
                ShapeMath::Overlaps(Shape, P->GetWorldShape(), 0.5f))
            {
                return true;
            }
        }
    }
    return false;
}

class BroadPhaseDifferential : public WorldFixture
{
protected:
    float Coordinate(float Range) { return std::uniform_real_distribution<float>(-Range, Range)(Random); }
    FVector Place() { return FVector(Coordinate(1500.f), Coordinate(1500.f), Coordinate(200.f)); }
    FRotator Turn()
    {
        // One turn in three is the zero rotation, so axis-aligned shapes are met as well as tilted
        // ones.
        return Random() % 3 == 0 ? FRotator()
                                 : FRotator(Coordinate(90.f), Coordinate(180.f), Coordinate(90.f));
    }
    FVector Extent() { return FVector(5.f + Random() % 200, 5.f + Random() % 200, 5.f + Random() % 100); }

    void Configure(UPrimitiveComponent& P)
    {
        static constexpr ECollisionEnabled::Type Modes[] = {
            ECollisionEnabled::QueryOnly, ECollisionEnabled::QueryAndPhysics, ECollisionEnabled::NoCollision};
        static constexpr ECollisionChannel Channels[] = {ECC_WorldStatic, ECC_WorldDynamic, ECC_Pawn};
        static constexpr ECollisionResponse Responses[] = {ECR_Ignore, ECR_Overlap, ECR_Block};
        P.SetCollisionEnabled(Modes[Random() % 3]);
        P.SetCollisionObjectType(Channels[Random() % 3]);
        // The index is 1 or 2, so the base response is overlap or block. The next call then gives
        // one channel any of the three, which is how ignore comes in; in the other order this call
        // would overwrite it.
        P.SetCollisionResponseToAllChannels(Responses[1 + Random() % 2]);
        P.SetCollisionResponseToChannel(Channels[Random() % 3], Responses[Random() % 3]);
    }

    // The parts are sized, turned and configured after Spawn has returned, so the queries must
    // also be right for shapes that changed once their actor was in the world.
    AShapeActor* SpawnOne()
    {
        auto* A = Spawn<AShapeActor>(nullptr, Place(), Turn());
        A->Sphere->SetSphereRadius(10.f + Random() % 150);
        A->Capsule->SetCapsuleSize(10.f + Random() % 60, 40.f + Random() % 120);
        A->Capsule->SetRelativeRotation(Turn());
        A->Hitbox->SetBoxExtent(Extent());
        A->Hitbox->SetRelativeRotation(Turn());
        for (uint32 I = 0; I < 3; ++I)
        {
            Configure(*A->Part(I));
        }
        if (Random() % 4 == 0)
        {
            // X and Y are drawn separately from 0.5, 1.5 and 2.5 while Z stays 1, so the scale is
            // often uneven, also for the sphere and the capsule.
            A->SetActorScale3D(FVector(0.5f + Random() % 3, 0.5f + Random() % 3, 1.f));
        }
        return A;
    }

    void SetUp() override
    {
        // The base fixture goes first, because SpawnOne spawns through it.
        WorldFixture::SetUp();
        for (int I = 0; I < 60; ++I)
        {
            Actors.push_back(SpawnOne());
        }
        // A few shapes far out and one huge one, so that queries meet big and distant shapes too.
        Actors.front()->SetActorLocation(FVector(1e6f, -1e6f, 0.f));
        // Before any actor scale, a radius of 5000 covers the whole spawn area from any point in
        // it: the farthest corner is 3000, 3000 and 400 away, about 4261.
        Actors.back()->Sphere->SetSphereRadius(5000.f);
    }

    // Actors is never empty after SetUp, since a destroyed actor's slot is refilled at once, so
    // the modulo has a nonzero divisor.
    AShapeActor* Any() { return Actors[Random() % Actors.size()]; }

    void RandomChange(std::string& Step)
    {
        AShapeActor* A = Any();
        // Three of the eight outcomes are moves and each other change has one. Step is overwritten
        // with what was done, so that the next comparison can name it if it fails.
        switch (Random() % 8)
        {
        case 0:
        case 1:
        case 2:
            // The step is added to the present place, so actors can drift out of the area they
            // were spawned in.
            A->SetActorLocation(A->GetActorLocation() +
                                FVector(Coordinate(300.f), Coordinate(300.f), Coordinate(50.f)));
            Step = "move " + A->GetName();
            break;
        case 3:
            A->SetActorRotation(Turn());
            Step = "turn " + A->GetName();
            break;
        case 4:
            A->Hitbox->SetRelativeLocation(FVector(Coordinate(200.f), Coordinate(200.f), 0.f));
            A->Hitbox->SetBoxExtent(Extent());
            Step = "reshape the hitbox of " + A->GetName();
            break;
        case 5:
            Configure(*A->Part(Random()));
            Step = "reconfigure " + A->GetName();
            break;
        case 6:
        {
            const size_t Index = Random() % Actors.size();
            // The name is read before Destroy and before the slot is given to the new actor.
            Step = "replace " + Actors[Index]->GetName();
            Actors[Index]->Destroy();
            Actors[Index] = SpawnOne();
            // Half the time a frame runs before the next comparison; otherwise the queries come
            // straight after the destruction and must already leave the old actor out.
            if (Random() % 2 == 0)
            {
                StepFrames(1);
            }
            break;
        }
        default:
            A->Capsule->SetCapsuleSize(10.f + Random() % 60, 40.f + Random() % 120);
            Step = "resize the capsule of " + A->GetName();
            break;
        }
    }

    void ExpectSame(const std::string& Step, int Index)
    {
        SCOPED_TRACE("step " + std::to_string(Index) + ": " + Step);
        // Found is reused by all the queries below without being cleared, so each query has to
        // replace its contents rather than append.
        std::vector<AActor*> Found;
        for (int Q = 0; Q < 4; ++Q)
        {
            const AShapeActor* A = Any();
            const UPrimitiveComponent& Part = *A->Part(Random());
            // The first round filters by class, the other three pass null.
            UClass* Filter = Q == 0 ? AShapeActor::StaticClass() : nullptr;
            Part.GetOverlappingActors(Found, Filter);
            ASSERT_EQ(Found, AllPairsOverlaps(*World, Part, Filter))
                << Part.GetName() << " of " << A->GetName();
            // The part may be any of the three, so IsBlocked is also asked about shapes that are
            // not their actor's root.
            ASSERT_EQ(World->IsBlocked(Part), AllPairsBlocked(*World, Part))
                << Part.GetName() << " of " << A->GetName();
        }
        // Everything whose bounds meet a box is offered, once, in the world's order.
        const FVector Center = Place();
        // Coordinate gives -400 to 400, so the half size runs from 0 to 800 in X and Y, and a
        // nearly flat box can occur.
        const FVector Half(Coordinate(400.f) + 400.f, Coordinate(400.f) + 400.f, 300.f);
        World->QueryActors(Center - Half, Center + Half, Found);
        std::vector<AActor*> Expected;
        for (AActor* Actor : World->GetActors())
        {
            for (UActorComponent* Comp : Actor->GetComponents())
            {
                const auto* P = dynamic_cast<const UPrimitiveComponent*>(Comp);
                const FWorldShape S = P ? P->GetWorldShape() : FWorldShape();
                // Collision settings play no part here: a registered shape with queries off is
                // still expected, unlike in the overlap answers.
                if (!P || !P->IsRegistered() || S.Kind == FWorldShape::EKind::None)
                {
                    continue;
                }
                // The half size is that of the axis-aligned box around the turned shape, and the
                // comparison below is inclusive, so bounds that just touch count as near.
                const FVector H = ShapeMath::BoundsHalfSize(S, FRotationAxes(S.Rotation));
                const FVector Lo = S.Center - H, Hi = S.Center + H;
                if (Lo.X <= Center.X + Half.X && Hi.X >= Center.X - Half.X && Lo.Y <= Center.Y + Half.Y &&
                    Hi.Y >= Center.Y - Half.Y && Lo.Z <= Center.Z + Half.Z && Hi.Z >= Center.Z - Half.Z)
                {
                    Expected.push_back(Actor);
                    break;
                }
            }
        }
        size_t At = 0;
        for (AActor* Actor : Expected)
        {
            // Found may hold extra actors, but the expected ones must appear in order, so each
            // search starts after the last match. With A and C expected, A, B, C passes; C, A
            // fails, because after A at index 1 the search for C starts at the end.
            const auto It = std::find(Found.begin() + static_cast<std::ptrdiff_t>(At), Found.end(), Actor);
            ASSERT_NE(It, Found.end()) << Actor->GetName() << " is near but was not offered, or out of order";
            At = static_cast<size_t>(It - Found.begin()) + 1;
        }
        for (size_t I = 1; I < Found.size(); ++I)
        {
            // Strictly rising IDs rule out both a repeat and a swap, also among the extra actors
            // that the search above passes over.
            ASSERT_LT(Found[I - 1]->GetUniqueID(), Found[I]->GetUniqueID())
                << "offered twice or out of order";
        }
    }

    // The seed is fixed, so a failing step comes back when the same build runs again.
    std::mt19937 Random{7u};
    std::vector<AShapeActor*> Actors;
};

TEST_F(BroadPhaseDifferential, AgreesWithAskingEveryActor)
{
    std::string Step = "the scene as spawned";
    for (int I = 0; I < 1500; ++I)
    {
        ExpectSame(Step, I);
        // A failed ASSERT leaves only ExpectSame, so the loop has to stop itself or it would go on
        // after the first mismatch.
        if (HasFatalFailure())
        {
            return;
        }
        RandomChange(Step);
    }
}
} // namespace BroadPhaseDifferentialTest
