#include "GameFramework/CharacterMovementComponent.h"

#include "Collision/PrimitiveComponent.h"
#include "GameFramework/Character.h"
#include "World/World.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float TerminalVelocity = 4000.f;
constexpr float FloorSnapDistance = 4.f;
constexpr float Skin = 0.01f;

struct FBox2
{
    FVector Min, Max;
    AActor* Actor = nullptr;
};

// The level's blocking boxes as axis-aligned bounds.
std::vector<FBox2> BlockingBoxes(const UWorld& World, const UPrimitiveComponent& Capsule)
{
    std::vector<FBox2> Out;
    if (!Capsule.IsQueryCollisionEnabled())
    {
        return Out;
    }
    for (const FStaticShape& S : World.GetStaticShapes().GetShapes())
    {
        if (S.Shape.Kind != FWorldShape::EKind::Box ||
            UPrimitiveComponent::MutualResponse(Capsule, *S.Component) != ECR_Block)
        {
            continue;
        }
        Out.push_back({S.BoundsMin, S.BoundsMax, S.Owner});
    }
    return Out;
}

// Another character's capsule as a vertical cylinder, for keeping characters apart sideways.
struct FPawnCylinder
{
    float X = 0.f, Y = 0.f, Bottom = 0.f, Top = 0.f, Radius = 0.f;
};

// The capsules of the other characters that this one and they both block, in the world's actor
// order, left out when they are beyond reach of this frame's move (the horizontal travel plus
// both radii, and the vertical travel with a step up or a floor snap). A push out of one capsule
// that carries the mover into one left out is resolved in the next frame.
std::vector<FPawnCylinder> BlockingPawns(const UWorld& World, const ACharacter& Self,
                                         const UCapsuleComponent& Capsule, const FVector& From,
                                         const FVector& Delta, float MaxStepUp)
{
    std::vector<FPawnCylinder> Out;
    if (!Capsule.IsQueryCollisionEnabled())
    {
        return Out;
    }
    const float R = Capsule.GetScaledCapsuleRadius();
    const float H = Capsule.GetScaledCapsuleHalfHeight();
    const float Travel = std::sqrt(Delta.X * Delta.X + Delta.Y * Delta.Y);
    const float Low = From.Z - H - FloorSnapDistance + std::min(0.f, Delta.Z);
    const float High = From.Z + H + std::max(0.f, MaxStepUp) + std::max(0.f, Delta.Z);
    // Only characters near this frame's move can block it (by their capsules); they come in the
    // world's actor order.
    thread_local std::vector<AActor*> Near;
    World.QueryActors(FVector(From.X - Travel - R, From.Y - Travel - R, Low),
                      FVector(From.X + Travel + R, From.Y + Travel + R, High), Near,
                      FWorldShape::EKind::Capsule);
    for (const AActor* Actor : Near)
    {
        // The reflected class is set only by the factory of the object's own native class, so it
        // tells the C++ type as surely as a dynamic cast, for a fraction of the cost (this runs for
        // every actor, every frame, for every character).
        if (Actor == &Self || !Actor->IsA<ACharacter>())
        {
            continue;
        }
        const UCapsuleComponent* OtherCapsule = static_cast<const ACharacter*>(Actor)->GetCapsuleComponent();
        if (!OtherCapsule || !OtherCapsule->IsRegistered())
        {
            continue;
        }
        // One transform for the place and the scaled size.
        const FWorldShape S = OtherCapsule->GetWorldShape();
        const float Reach = Travel + R + S.Radius;
        // Written so that a non-finite position is rejected too.
        if (!(std::fabs(S.Center.X - From.X) < Reach && std::fabs(S.Center.Y - From.Y) < Reach &&
              S.Center.Z - S.HalfHeight < High && S.Center.Z + S.HalfHeight > Low))
        {
            continue;
        }
        if (UPrimitiveComponent::MutualResponse(Capsule, *OtherCapsule) != ECR_Block)
        {
            continue;
        }
        Out.push_back(
            {S.Center.X, S.Center.Y, S.Center.Z - S.HalfHeight, S.Center.Z + S.HalfHeight, S.Radius});
    }
    return Out;
}

// Squared distance from a point in the XY plane to the box's XY rectangle, with the closest point.
float RectDistSq(const FVector& P, const FBox2& B, FVector& Closest)
{
    Closest = FVector(FMath::Clamp(P.X, B.Min.X, B.Max.X), FMath::Clamp(P.Y, B.Min.Y, B.Max.Y), P.Z);
    return FMath::Square(P.X - Closest.X) + FMath::Square(P.Y - Closest.Y);
}
} // namespace

IMPLEMENT_CLASS(UPawnMovementComponent, EnginePackage) {}

UPawnMovementComponent::UPawnMovementComponent() { PrimaryComponentTick.bCanEverTick = true; }

void UPawnMovementComponent::AddInputVector(const FVector& WorldVector, bool /*bForce*/) { PendingInput += WorldVector; }

FVector UPawnMovementComponent::ConsumeInputVector()
{
    LastInputVector = PendingInput;
    PendingInput = FVector();
    return LastInputVector;
}

IMPLEMENT_CLASS(UCharacterMovementComponent, EnginePackage)
{
    C.Property("MaxAcceleration", &UCharacterMovementComponent::MaxAcceleration, EEditAccess::Anywhere, EScriptAccess::ReadWrite);
    C.Property("MaxWalkSpeed", &UCharacterMovementComponent::MaxWalkSpeed, EEditAccess::Anywhere, EScriptAccess::ReadWrite);
    C.Property("JumpZVelocity", &UCharacterMovementComponent::JumpZVelocity, EEditAccess::Anywhere, EScriptAccess::ReadWrite);
    C.Property("AirControl", &UCharacterMovementComponent::AirControl, EEditAccess::Anywhere, EScriptAccess::ReadWrite);
    C.Property("GravityScale", &UCharacterMovementComponent::GravityScale, EEditAccess::Anywhere, EScriptAccess::ReadWrite);
    C.Property("bOrientRotationToMovement", &UCharacterMovementComponent::bOrientRotationToMovement,
               EEditAccess::Anywhere, EScriptAccess::ReadWrite);
    C.Property("RotationRate", &UCharacterMovementComponent::RotationRate, EEditAccess::Anywhere, EScriptAccess::ReadWrite);
    C.Property("Velocity", &UCharacterMovementComponent::Velocity, EEditAccess::None, EScriptAccess::ReadWrite);
}

UCharacterMovementComponent::UCharacterMovementComponent() = default;

ACharacter* UCharacterMovementComponent::GetCharacterOwner() const
{
    return Cast<ACharacter>(GetOwner());
}

float UCharacterMovementComponent::GetGravityZ() const
{
    const UWorld* World = GetWorld();
    return (World ? World->GetGravityZ() : -980.f) * GravityScale;
}

float UCharacterMovementComponent::GetMaxSpeed() const
{
    return MovementMode == MOVE_Flying ? MaxFlySpeed : MaxWalkSpeed;
}

bool UCharacterMovementComponent::DoJump()
{
    if (MovementMode != MOVE_Walking)
    {
        return false;
    }
    Velocity.Z = JumpZVelocity;
    MovementMode = MOVE_Falling;
    return true;
}

void UCharacterMovementComponent::Launch(const FVector& L, bool bXYOverride, bool bZOverride)
{
    Velocity.X = bXYOverride ? L.X : Velocity.X + L.X;
    Velocity.Y = bXYOverride ? L.Y : Velocity.Y + L.Y;
    Velocity.Z = bZOverride ? L.Z : Velocity.Z + L.Z;
    MovementMode = MOVE_Falling;
}

void UCharacterMovementComponent::TickComponent(float DeltaTime)
{
    Super::TickComponent(DeltaTime);
    FVector Input = ConsumeInputVector();
    Input.Z = 0.f;
    if (Input.SizeSquared() > 1.f)
    {
        Input = Input.GetSafeNormal();
    }
    ACharacter* Character = GetCharacterOwner();
    if (!Character || !GetWorld() || DeltaTime <= 0.f || MovementMode == MOVE_None)
    {
        return;
    }
    if (MovementMode == MOVE_Walking)
    {
        CalcWalkingVelocity(Input, DeltaTime);
    }
    else if (MovementMode == MOVE_Falling)
    {
        CalcFallingVelocity(Input, DeltaTime);
    }
    OrientToMovement(Input, DeltaTime);
    MoveAndCollide(DeltaTime);
}

void UCharacterMovementComponent::CalcWalkingVelocity(const FVector& Input, float DeltaTime)
{
    FVector V(Velocity.X, Velocity.Y, 0.f);
    const float SpeedBefore = V.Size();
    const float Cap = MaxWalkSpeed;
    if (!Input.IsNearlyZero())
    {
        V += Input * (MaxAcceleration * DeltaTime);
        const float Speed = V.Size();
        if (Speed > Cap)
        {
            // Above the top speed (after a launch or a dash) the character slows by braking, it
            // is not cut down at once.
            const float Allowed = SpeedBefore > Cap ? std::max(Cap, SpeedBefore - BrakingDecelerationWalking * DeltaTime) : Cap;
            V = V.GetSafeNormal() * std::min(Speed, Allowed);
        }
    }
    else if (SpeedBefore > 0.f)
    {
        const float NewSpeed = std::max(0.f, SpeedBefore - BrakingDecelerationWalking * DeltaTime);
        V = V * (NewSpeed / SpeedBefore);
    }
    Velocity = FVector(V.X, V.Y, 0.f);
}

void UCharacterMovementComponent::CalcFallingVelocity(const FVector& Input, float DeltaTime)
{
    FVector H(Velocity.X, Velocity.Y, 0.f);
    const float SpeedBefore = H.Size();
    if (!Input.IsNearlyZero() && AirControl > 0.f)
    {
        H += Input * (MaxAcceleration * AirControl * DeltaTime);
        const float Cap = std::max(MaxWalkSpeed, SpeedBefore);
        if (H.Size() > Cap)
        {
            H = H.GetSafeNormal() * Cap;
        }
    }
    Velocity.X = H.X;
    Velocity.Y = H.Y;
    Velocity.Z = std::max(-TerminalVelocity, Velocity.Z + GetGravityZ() * DeltaTime);
}

void UCharacterMovementComponent::OrientToMovement(const FVector& Input, float DeltaTime)
{
    ACharacter* Character = GetCharacterOwner();
    if (!bOrientRotationToMovement || Input.IsNearlyZero() || !Character)
    {
        return;
    }
    const FRotator Current = Character->GetActorRotation();
    const float TargetYaw = Input.Rotation().Yaw;
    const float Diff = FRotator::NormalizeAxis(TargetYaw - Current.Yaw);
    const float MaxStep = RotationRate.Yaw * DeltaTime;
    const float Step = RotationRate.Yaw < 0.f ? Diff : FMath::Clamp(Diff, -MaxStep, MaxStep);
    Character->SetActorRotation(FRotator(Current.Pitch, Current.Yaw + Step, Current.Roll));
}

bool UCharacterMovementComponent::FindFloor(const FVector& Location, float& OutFloorZ, AActor*& OutActor) const
{
    ACharacter* Character = GetCharacterOwner();
    const UWorld* World = GetWorld();
    const UCapsuleComponent* Capsule = Character ? Character->GetCapsuleComponent() : nullptr;
    if (!Capsule || !World)
    {
        return false;
    }
    const float R = Capsule->GetScaledCapsuleRadius();
    const float H = Capsule->GetScaledCapsuleHalfHeight();
    const float Bottom = Location.Z - H;
    bool bFound = false;
    for (const FBox2& B : BlockingBoxes(*World, *Capsule))
    {
        FVector Closest;
        if (RectDistSq(Location, B, Closest) >= R * R)
        {
            continue;
        }
        const float Top = B.Max.Z;
        if (Top <= Bottom + Skin + 0.1f && Top >= Bottom - FloorSnapDistance && (!bFound || Top > OutFloorZ))
        {
            OutFloorZ = Top;
            OutActor = B.Actor;
            bFound = true;
        }
    }
    return bFound;
}

void UCharacterMovementComponent::MoveAndCollide(float DeltaTime)
{
    ACharacter* Character = GetCharacterOwner();
    UCapsuleComponent* Capsule = Character->GetCapsuleComponent();
    if (!Capsule)
    {
        return;
    }
    const UWorld& World = *GetWorld();
    const std::vector<FBox2> Boxes = BlockingBoxes(World, *Capsule);
    const float R = Capsule->GetScaledCapsuleRadius();
    const float H = Capsule->GetScaledCapsuleHalfHeight();
    FVector Loc = Character->GetActorLocation();
    const FVector Delta = Velocity * DeltaTime;
    // Sub-steps of at most half the radius, capped; the count is bounded before it becomes an int,
    // since an enormous (or non-finite) velocity would not fit one.
    const float WantedSteps = std::ceil(Delta.Size() / std::max(1.f, R * 0.5f));
    const int Steps = WantedSteps >= 1.f ? static_cast<int>(std::min(WantedSteps, 64.f)) : 1;
    const FVector StepDelta = Delta / static_cast<float>(Steps);
    const std::vector<FPawnCylinder> Pawns = BlockingPawns(
        World, *Character, *Capsule, Loc, Delta, MovementMode == MOVE_Walking ? MaxStepHeight : 0.f);
    bool bLanded = false;
    FHitResult LandHit;

    for (int S = 0; S < Steps; ++S)
    {
        Loc.X += StepDelta.X;
        Loc.Y += StepDelta.Y;
        // Other characters: the mover slides around them and never pushes them. This comes before
        // the walls so that a character squeezed between the two ends up out of the wall.
        for (const FPawnCylinder& P : Pawns)
        {
            const float Bottom = Loc.Z - H, Top = Loc.Z + H;
            const float MinDist = R + P.Radius;
            const float DX = Loc.X - P.X, DY = Loc.Y - P.Y;
            const float D2 = DX * DX + DY * DY;
            if (!(Bottom < P.Top - Skin && Top > P.Bottom + Skin && D2 < MinDist * MinDist))
            {
                continue;
            }
            FVector N;
            if (D2 > 1e-6f)
            {
                const float D = std::sqrt(D2);
                N = FVector(DX / D, DY / D, 0.f);
            }
            else
            {
                // Standing on the other's centre (a spawn or a teleport): leave the way it is
                // heading, or along +X when it is not moving.
                N = FVector(StepDelta.X, StepDelta.Y, 0.f).GetSafeNormal();
                if (N.IsNearlyZero())
                {
                    N = FVector(1.f, 0.f, 0.f);
                }
            }
            Loc.X = P.X + N.X * MinDist;
            Loc.Y = P.Y + N.Y * MinDist;
            const float Into = FVector::Dot(Velocity, N);
            if (Into < 0.f)
            {
                Velocity -= N * Into;
            }
        }
        // Walls: slide along them, step up onto low ledges while walking.
        for (const FBox2& B : Boxes)
        {
            const float Bottom = Loc.Z - H, Top = Loc.Z + H;
            if (Bottom >= B.Max.Z - Skin || Top <= B.Min.Z + Skin)
            {
                continue;
            }
            FVector Closest;
            const float D2 = RectDistSq(Loc, B, Closest);
            if (D2 >= R * R)
            {
                continue;
            }
            if (MovementMode == MOVE_Walking && B.Max.Z - Bottom <= MaxStepHeight)
            {
                Loc.Z = B.Max.Z + H;
                continue;
            }
            FVector Push;
            if (D2 > 1e-6f)
            {
                const float D = std::sqrt(D2);
                Push = FVector(Loc.X - Closest.X, Loc.Y - Closest.Y, 0.f) * ((R - D) / D);
            }
            else
            {
                // Centre inside the rectangle: leave by the nearest side.
                const float Left = Loc.X - B.Min.X + R, Right = B.Max.X - Loc.X + R;
                const float Back = Loc.Y - B.Min.Y + R, Front = B.Max.Y - Loc.Y + R;
                const float M = std::min({Left, Right, Back, Front});
                Push = M == Left ? FVector(-Left, 0, 0) : M == Right ? FVector(Right, 0, 0)
                       : M == Back ? FVector(0, -Back, 0) : FVector(0, Front, 0);
            }
            Loc += Push;
            const FVector N = Push.GetSafeNormal();
            const float Into = FVector::Dot(Velocity, N);
            if (Into < 0.f)
            {
                Velocity -= N * Into;
            }
        }
        // Vertical: land on floors, stop at ceilings.
        const float OldBottom = Loc.Z - H, OldTop = Loc.Z + H;
        float NewZ = Loc.Z + StepDelta.Z;
        for (const FBox2& B : Boxes)
        {
            FVector Closest;
            if (RectDistSq(Loc, B, Closest) >= R * R - 1e-3f)
            {
                continue;
            }
            if (StepDelta.Z <= 0.f && OldBottom >= B.Max.Z - Skin && NewZ - H < B.Max.Z)
            {
                NewZ = B.Max.Z + H;
                if (MovementMode == MOVE_Falling)
                {
                    bLanded = true;
                    LandHit.bBlockingHit = true;
                    LandHit.HitActor = B.Actor;
                    LandHit.ImpactNormal = FVector(0, 0, 1);
                    LandHit.ImpactPoint = FVector(Loc.X, Loc.Y, B.Max.Z);
                }
            }
            else if (StepDelta.Z > 0.f && OldTop <= B.Min.Z + Skin && NewZ + H > B.Min.Z)
            {
                NewZ = B.Min.Z - H;
                Velocity.Z = 0.f;
            }
        }
        Loc.Z = NewZ;
        if (bLanded)
        {
            break;
        }
    }

    if (MovementMode == MOVE_Walking)
    {
        float FloorZ = 0.f;
        AActor* FloorActor = nullptr;
        if (FindFloor(Loc, FloorZ, FloorActor))
        {
            Loc.Z = FloorZ + H;
        }
        else
        {
            MovementMode = MOVE_Falling;
        }
    }
    Character->SetActorLocation(Loc);
    if (bLanded)
    {
        MovementMode = MOVE_Walking;
        Velocity.Z = 0.f;
        LandHit.Location = Loc;
        Character->Landed(LandHit);
    }
}
