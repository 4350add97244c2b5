/*
 * Decides how two components respond to each other, finds the actors overlapping a shape, and
 * moves simulating bodies against static boxes. Registration enters a component in the world's
 * broad phase and static geometry; moves and shape changes mark those entries stale, and
 * unregistering or destruction takes them out. Queries and physics both read the volume through
 * the virtual GetWorldShape, which the box, sphere, capsule and mesh classes at the end build from
 * their sizes and the current transform. A physics step turns pending force into velocity, then
 * velocity into short moves that are each corrected for contacts.
 */
#include "Collision/PrimitiveComponent.h"

#include "World/Actor.h"
#include "World/World.h"

#include <algorithm>
#include <cmath>

const char* ChannelName(ECollisionChannel Channel)
{
    static const char* Names[] = {"WorldStatic", "WorldDynamic", "Pawn",    "Visibility",
                                  "Camera",      "PhysicsBody",  "Vehicle", "Destructible"};
    // The bound is ECC_MAX, not the length of the table, so the two must keep the same count.
    return Channel < ECC_MAX ? Names[Channel] : "Unknown";
}

IMPLEMENT_CLASS(UPrimitiveComponent, EnginePackage) {}

ECollisionResponse UPrimitiveComponent::MutualResponse(const UPrimitiveComponent& A,
                                                       const UPrimitiveComponent& B)
{
    if (!A.IsQueryCollisionEnabled() || !B.IsQueryCollisionEnabled())
    {
        return ECR_Ignore;
    }
    // Each side is asked about the other's channel and the smaller answer wins, so the result is
    // the same with A and B swapped. If A blocks B's channel but B only overlaps A's, the pair
    // overlaps.
    return std::min(A.GetCollisionResponseToChannel(B.GetCollisionObjectType()),
                    B.GetCollisionResponseToChannel(A.GetCollisionObjectType()));
}

bool UPrimitiveComponent::OverlapsComponent(const UPrimitiveComponent& Other) const
{
    if (&Other == this || MutualResponse(*this, Other) == ECR_Ignore)
    {
        return false;
    }
    return ShapeMath::Overlaps(GetWorldShape(), Other.GetWorldShape());
}

void UPrimitiveComponent::GetOverlappingActors(std::vector<AActor*>& OutActors, UClass* ClassFilter) const
{
    OutActors.clear();
    UWorld* World = GetWorld();
    const AActor* Owner = GetOwner();
    if (!World || !IsQueryCollisionEnabled())
    {
        return;
    }
    const FWorldShape Mine = GetWorldShape();
    if (Mine.Kind == FWorldShape::EKind::None)
    {
        return;
    }
    // Only actors near the shape can overlap it; they come in the world's actor order.
    thread_local std::vector<AActor*> Near;
    // The half size of the world-aligned box around the rotated shape. The actors found in it are
    // only candidates; the exact test in the loop decides.
    const FVector Half = ShapeMath::BoundsHalfSize(Mine, FRotationAxes(Mine.Rotation));
    World->QueryActors(Mine.Center - Half, Mine.Center + Half, Near);
    for (AActor* Actor : Near)
    {
        if (Actor == Owner || !IsValid(Actor) || (ClassFilter && !Actor->IsA(ClassFilter)))
        {
            continue;
        }
        // The cheap flag and response checks come before the shape test. The first component that
        // overlaps settles the actor, and the break keeps it from being listed twice.
        for (UActorComponent* Comp : Actor->GetComponents())
        {
            const UPrimitiveComponent* Prim = Comp->AsPrimitive();
            if (Prim && Prim->IsRegistered() && !Prim->bQueriedByOwnerOnly &&
                MutualResponse(*this, *Prim) != ECR_Ignore &&
                ShapeMath::Overlaps(Mine, Prim->GetWorldShape()))
            {
                OutActors.push_back(Actor);
                break;
            }
        }
    }
}

void UPrimitiveComponent::SetSimulatePhysics(bool bSimulate)
{
    if (bSimulate == bSimulatePhysics)
    {
        return;
    }
    // Set before the calls below, because a mesh's GetWorldShape reads this flag to decide whether
    // it has a shape. Switching simulation off does not restore the parent's frame:
    // bAbsoluteTransform stays set.
    bSimulatePhysics = bSimulate;
    if (AActor* Owner = GetOwner())
    {
        Owner->MarkTickWalkChanged();
    }
    if (bSimulate && IsRegistered())
    {
        StartBody();
    }
    // A mesh has a shape only while it simulates.
    NotifyShapeChanged();
}

void UPrimitiveComponent::OnRegister()
{
    Super::OnRegister();
    // A component that is already absolute has its own world transform, so only one still in its
    // parent's frame needs converting. This runs before the broad phase entry is made, so the
    // entry starts from the body's final frame.
    if (bSimulatePhysics && !bAbsoluteTransform)
    {
        StartBody();
    }
    UpdateStaticGeometry();
    if (UWorld* World = GetWorld())
    {
        RegisteredWorld = World;
        if (!bQueriedByOwnerOnly && CanEverHaveShape())
        {
            World->BroadPhase.Add(this, World->ComponentOrder(*this));
        }
    }
}

// Before registration only the flag is stored, and OnRegister reads it then. Afterwards the
// component enters or leaves the broad phase at once. Its place in the static geometry does not
// depend on this flag.
void UPrimitiveComponent::SetQueriedByOwnerOnly(bool bOwnerOnly)
{
    if (bOwnerOnly == bQueriedByOwnerOnly)
    {
        return;
    }
    bQueriedByOwnerOnly = bOwnerOnly;
    if (!RegisteredWorld)
    {
        return;
    }
    if (bOwnerOnly)
    {
        RegisteredWorld->BroadPhase.Remove(this);
    }
    else if (CanEverHaveShape())
    {
        RegisteredWorld->BroadPhase.Add(this, RegisteredWorld->ComponentOrder(*this));
    }
}

UPrimitiveComponent::~UPrimitiveComponent()
{
    // A component freed while still registered (an actor whose end of play skipped its
    // components) must not stay behind in the world's structures.
    LeaveWorldStructures();
}

// Works through RegisteredWorld rather than GetWorld, so it reaches the world that was joined even
// during destruction. Clearing the pointer at the end makes a second call do nothing, as when the
// destructor follows OnUnregister. The broad phase is asked to remove the component even if it was
// kept out of it, so Remove has to accept that.
void UPrimitiveComponent::LeaveWorldStructures()
{
    if (!RegisteredWorld)
    {
        return;
    }
    RegisteredWorld->BroadPhase.Remove(this);
    if (bInStaticGeometry)
    {
        RegisteredWorld->StaticGeometry.Remove(this);
        bInStaticGeometry = false;
    }
    RegisteredWorld = nullptr;
}

void UPrimitiveComponent::OnUnregister()
{
    Super::OnUnregister();
    LeaveWorldStructures();
}

// bInStaticGeometry records current membership. Comparing it with what is wanted lets every setter
// call this freely: the list is touched only when the answer changes, so there is no double add or
// remove.
void UPrimitiveComponent::UpdateStaticGeometry()
{
    UWorld* World = GetWorld();
    const bool bWanted = World && IsStaticGeometry();
    if (bWanted == bInStaticGeometry)
    {
        return;
    }
    bInStaticGeometry = bWanted;
    if (bWanted)
    {
        World->StaticGeometry.Add(this, World->ComponentOrder(*this));
    }
    else if (World)
    {
        World->StaticGeometry.Remove(this);
    }
}

// Also reached through NotifyShapeChanged, so a resize is handled like a move. Before registration
// there is nothing to mark, since the component is added later with its state at that time.
void UPrimitiveComponent::OnWorldTransformChanged()
{
    if (RegisteredWorld)
    {
        RegisteredWorld->BroadPhase.MarkMoved(this);
        if (bInStaticGeometry)
        {
            RegisteredWorld->StaticGeometry.MarkMoved(this);
        }
    }
}

// The world transform is read before bAbsoluteTransform is set, because the flag changes what the
// relative fields mean. Copying the values across keeps the body where it stood.
void UPrimitiveComponent::StartBody()
{
    // Leave the parent's frame: from now on the body's transform is its own, in world space.
    const FTransform World = GetComponentTransform();
    bAbsoluteTransform = true;
    RelativeLocation = World.Translation;
    RelativeRotation = World.Rotation;
    RelativeScale3D = World.Scale3D;
    NotifyTransformChanged();
}

float UPrimitiveComponent::GetMass() const
{
    if (Mass > 0.f)
    {
        return Mass;
    }
    const FWorldShape S = GetWorldShape();
    constexpr float SphereFactor = 4.f / 3.f * FMath::Pi;
    float VolumeCm3 = 0.f;
    // Volumes are in cubic centimetres, and dividing by 1000 gives kilograms at the density of
    // water. A sphere of radius 10 is about 4189 cm^3, or 4.19 kg. A box of half extents 32 is
    // 262144 cm^3, or about 262 kg.
    switch (S.Kind)
    {
    case FWorldShape::EKind::Sphere:
        VolumeCm3 = SphereFactor * S.Radius * S.Radius * S.Radius;
        break;
    case FWorldShape::EKind::Box:
        VolumeCm3 = 8.f * S.BoxExtent.X * S.BoxExtent.Y * S.BoxExtent.Z;
        break;
    case FWorldShape::EKind::Capsule:
        // HalfHeight includes the round cap, so the two caps make one sphere and the cylinder
        // between them is 2 x (HalfHeight - Radius) long. Radius 22 and half height 44 give about
        // 111.5 kg.
        VolumeCm3 = SphereFactor * S.Radius * S.Radius * S.Radius +
                    FMath::Pi * S.Radius * S.Radius * 2.f * std::max(0.f, S.HalfHeight - S.Radius);
        break;
    case FWorldShape::EKind::None:
        return 1.f;
    }
    // A degenerate shape still has some mass, so forces never divide by zero.
    return std::max(VolumeCm3 / 1000.f, 1e-3f);
}

void UPrimitiveComponent::AddForce(const FVector& Force, FName /*BoneName*/, bool bAccelChange)
{
    // StepPhysics divides the sum by the mass, so an acceleration is multiplied by it here and the
    // two cancel.
    PendingForce += bAccelChange ? Force * GetMass() : Force;
}

void UPrimitiveComponent::AddImpulse(const FVector& Impulse, FName /*BoneName*/, bool bVelChange)
{
    // Takes effect on the velocity at once, without waiting for a step. An impulse of 200 on a
    // mass of 4 adds 50, or the full 200 as a velocity change.
    LinearVelocity += bVelChange ? Impulse : Impulse / GetMass();
}

void UPrimitiveComponent::StepPhysics(float DeltaTime)
{
    const UWorld* World = GetWorld();
    if (!bSimulatePhysics || !World || DeltaTime <= 0.f)
    {
        // Forces are dropped even when no step is made, so they cannot pile up and act all at once
        // later.
        PendingForce = FVector();
        return;
    }
    const FVector Accel =
        FVector(0.f, 0.f, World->GetGravityZ() * PhysicsGravityScale) + PendingForce / GetMass();
    PendingForce = FVector();
    LinearVelocity += Accel * DeltaTime;

    const FWorldShape Me = GetWorldShape();
    // One size stands for the whole body in contacts: the radius, or a box's smallest half extent.
    const float R = Me.Kind == FWorldShape::EKind::Sphere ? Me.Radius
                    : Me.Kind == FWorldShape::EKind::Box  ? Me.BoxExtent.GetAbsMin()
                                                          : std::max(Me.Radius, 1.f);
    // Move in sub-steps of at most half the body's radius, so that a fast body cannot pass
    // through a thin floor between two frames.
    const float Distance = (LinearVelocity * DeltaTime).Size();
    // With R = 10 a sub-step covers at most 5 units, so a move of 50 takes 10 sub-steps. The cap
    // of 64 is reached at 320 units; past that the sub-steps grow longer instead. A distance that
    // is not finite gets one step, as it cannot be converted to an int.
    const float MaxStep = std::max(R, 1.f) * 0.5f;
    constexpr int MaxSubSteps = 64;
    const int SubSteps = std::isfinite(Distance)
                             ? std::clamp(static_cast<int>(std::ceil(Distance / MaxStep)), 1, MaxSubSteps)
                             : 1;
    const float SubDt = DeltaTime / static_cast<float>(SubSteps);
    FVector Location = GetComponentLocation();
    for (int Step = 0; Step < SubSteps; ++Step)
    {
        // LinearVelocity is read anew each time, so a bounce in one sub-step steers the ones after
        // it.
        Location = ResolveStaticContacts(Location + LinearVelocity * SubDt, R);
    }
    SetWorldLocation(Location);
}

// Works in each box's own frame, with the box grown by R on every side so that the body can be
// tested as a point. The corrected position carries on to the next box, so the result can depend
// on their order. It also changes LinearVelocity.
FVector UPrimitiveComponent::ResolveStaticContacts(FVector Next, float R)
{
    // Bounce off static geometry that this body blocks: push out along the smallest penetration
    // axis of the box and reflect the velocity there.
    for (const FStaticShape& Static : GetWorld()->GetStaticShapes().GetShapes())
    {
        if (Static.Shape.Kind != FWorldShape::EKind::Box ||
            MutualResponse(*this, *Static.Component) != ECR_Block)
        {
            continue;
        }
        const FWorldShape& Box = Static.Shape;
        const FVector Local = Static.Axes.Unrotate(Next - Box.Center);
        FVector Pen;
        bool bInside = true;
        for (int I = 0; I < 3; ++I)
        {
            const float E = Box.BoxExtent[I] + R;
            if (std::fabs(Local[I]) >= E)
            {
                bInside = false;
                break;
            }
            // How far the point lies inside the grown face. With a half extent of 50, R = 10 and a
            // local coordinate of 55, the limit is 60 and the depth 5; the push-out then moves it
            // to 60, which counts as outside.
            Pen[I] = E - std::fabs(Local[I]);
        }
        if (!bInside)
        {
            continue;
        }
        int Axis = 0;
        for (int I = 1; I < 3; ++I)
        {
            if (Pen[I] < Pen[Axis])
            {
                Axis = I;
            }
        }
        FVector LocalOut = Local;
        LocalOut[Axis] = (Local[Axis] >= 0.f ? 1.f : -1.f) * (Box.BoxExtent[Axis] + R);
        Next = Box.Center + Static.Axes.Rotate(LocalOut);
        FVector LocalVel = Static.Axes.Unrotate(LinearVelocity);
        // Only a velocity heading into the face is reflected; a body already leaving keeps its
        // speed.
        if (LocalVel[Axis] * (Local[Axis] >= 0.f ? 1.f : -1.f) < 0.f)
        {
            LocalVel[Axis] = -LocalVel[Axis] * Restitution;
            for (int I = 0; I < 3; ++I)
            {
                if (I != Axis)
                {
                    // Applies at each contact, not per second: friction 0.5 keeps 95% of the
                    // sliding speed each time.
                    LocalVel[I] *= (1.f - Friction * 0.1f);
                }
            }
            // Ends the endless small bounces of a resting body. At restitution 0.3 an impact at 60
            // would rebound at 18 and so stops dead.
            if (std::fabs(LocalVel[Axis]) < 20.f)
            {
                LocalVel[Axis] = 0.f;
            }
        }
        LinearVelocity = Static.Axes.Rotate(LocalVel);
    }
    return Next;
}

UShapeComponent::UShapeComponent()
{
    ObjectType = ECC_WorldDynamic;
    // Mutual block needs both sides, so a simulating shape left on this default falls through
    // static boxes until its responses are set to block.
    Responses.SetAllChannels(ECR_Overlap);
}
IMPLEMENT_CLASS(UShapeComponent, EnginePackage) {}

IMPLEMENT_CLASS(UBoxComponent, EnginePackage)
{
    C.Property("BoxExtent", &UBoxComponent::BoxExtent, EEditAccess::Anywhere, EScriptAccess::ReadOnly);
}

FWorldShape UBoxComponent::GetWorldShape() const
{
    const FTransform T = GetComponentTransform();
    FWorldShape S;
    S.Kind = FWorldShape::EKind::Box;
    S.Center = T.Translation;
    S.Rotation = T.Rotation;
    // A mirrored (negative) scale must not give a negative extent: 32 at scale -2 becomes 64.
    S.BoxExtent = FVector(std::fabs(BoxExtent.X * T.Scale3D.X), std::fabs(BoxExtent.Y * T.Scale3D.Y),
                          std::fabs(BoxExtent.Z * T.Scale3D.Z));
    return S;
}

IMPLEMENT_CLASS(USphereComponent, EnginePackage)
{
    C.Property("SphereRadius", &USphereComponent::SphereRadius, EEditAccess::Anywhere,
               EScriptAccess::ReadOnly);
}

float USphereComponent::GetScaledSphereRadius() const
{
    return SphereRadius * GetComponentScale().GetAbsMin();
}

FWorldShape USphereComponent::GetWorldShape() const
{
    const FTransform T = GetComponentTransform();
    FWorldShape S;
    S.Kind = FWorldShape::EKind::Sphere;
    S.Center = T.Translation;
    S.Rotation = T.Rotation;
    // A sphere cannot stretch, so the smallest scale axis is used: radius 32 at scale (2, 1, 3)
    // stays 32.
    S.Radius = SphereRadius * T.Scale3D.GetAbsMin();
    return S;
}

IMPLEMENT_CLASS(UCapsuleComponent, EnginePackage)
{
    C.Property("CapsuleRadius", &UCapsuleComponent::CapsuleRadius, EEditAccess::Anywhere,
               EScriptAccess::ReadOnly);
    C.Property("CapsuleHalfHeight", &UCapsuleComponent::CapsuleHalfHeight, EEditAccess::Anywhere,
               EScriptAccess::ReadOnly);
}

float UCapsuleComponent::GetScaledCapsuleRadius() const
{
    return CapsuleRadius * GetComponentScale().GetAbsMin();
}
float UCapsuleComponent::GetScaledCapsuleHalfHeight() const
{
    return CapsuleHalfHeight * GetComponentScale().GetAbsMin();
}

FWorldShape UCapsuleComponent::GetWorldShape() const
{
    const FTransform T = GetComponentTransform();
    FWorldShape S;
    S.Kind = FWorldShape::EKind::Capsule;
    S.Center = T.Translation;
    S.Rotation = T.Rotation;
    // One factor for both sizes keeps the half height from dropping below the radius: 22 and 44 at
    // scale (2, 2, 0.5) become 11 and 22.
    const float Scale = T.Scale3D.GetAbsMin();
    S.Radius = CapsuleRadius * Scale;
    S.HalfHeight = CapsuleHalfHeight * Scale;
    return S;
}

UStaticMeshComponent::UStaticMeshComponent()
{
    CollisionEnabled = ECollisionEnabled::QueryAndPhysics;
    ObjectType = ECC_WorldDynamic;
    Responses.SetAllChannels(ECR_Block);
}
IMPLEMENT_CLASS(UStaticMeshComponent, EnginePackage) {}

FWorldShape UStaticMeshComponent::GetWorldShape() const
{
    if (!IsSimulatingPhysics())
    {
        return {};
    }
    FWorldShape S;
    S.Kind = FWorldShape::EKind::Sphere;
    S.Center = GetComponentLocation();
    // PhysicsRadius is used as it is; the component's scale does not change it.
    S.Radius = PhysicsRadius;
    return S;
}
