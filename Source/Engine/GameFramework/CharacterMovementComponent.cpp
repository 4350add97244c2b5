#include "GameFramework/CharacterMovementComponent.h"

#include "Collision/PrimitiveComponent.h"
#include "GameFramework/Character.h"
#include "World/World.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace
{
constexpr float TerminalVelocity = 4000.f;
constexpr float FloorSnapDistance = 4.f;
constexpr float Skin = 0.01f;
// A contact whose normal points further down than this is a ceiling.
constexpr float CeilingNormalZ = -0.5f;

using CharacterMotion::FPawnCylinder;

// Keeps the mover out of the other characters sideways; it slides around them and never pushes
// them. StepDelta gives the way out for a mover standing on another's centre.
void ResolvePawns(FVector& Loc, FVector& Velocity, const FVector& StepDelta, float R, float H,
                  std::span<const FPawnCylinder> Pawns)
{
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
}

// The way out sideways for a capsule whose axis runs through the box: back across a side face it
// was outside of at the start of the sub-step (F0-F1, its axis there) when there is one, else
// across the side face that needs the shortest push. Only a push from another character moves the
// axis into a box, by up to both radii at once; the way back is then about as long as a way out
// past the box's end, and that way can lead into the next wall (a corner's) and off the floor.
// Returns the horizontal direction, with the push length.
FVector SideExit(const FStaticBox& B, const FVector& A0, const FVector& A1, const FVector& F0,
                 const FVector& F1, float R, float WalkableZ, float& OutPush)
{
    FVector Best(1.f, 0.f, 0.f);
    OutPush = -1.f;
    bool bBestCameFrom = false;
    for (int I = 0; I < 3; ++I)
    {
        for (const float Sign : {1.f, -1.f})
        {
            const FVector M = B.Axes[I] * Sign;
            const float Flat = std::sqrt(M.X * M.X + M.Y * M.Y);
            if (WalkableLimits::IsWalkableNormal(M.Z, WalkableZ) || M.Z <= CeilingNormalZ || Flat < 1e-3f)
            {
                continue;
            }
            const float Inner = std::min(FVector::Dot(A0 - B.Center, M), FVector::Dot(A1 - B.Center, M));
            const float Push = (B.Extent[I] + R - Inner) / Flat;
            const bool bCameFrom =
                std::min(FVector::Dot(F0 - B.Center, M), FVector::Dot(F1 - B.Center, M)) >= B.Extent[I];
            if (OutPush < 0.f || (bCameFrom && !bBestCameFrom) ||
                (bCameFrom == bBestCameFrom && Push < OutPush))
            {
                OutPush = Push;
                Best = FVector(M.X / Flat, M.Y / Flat, 0.f);
                bBestCameFrom = bCameFrom;
            }
        }
    }
    return Best;
}

// Keeps the capsule out of the boxes: a steep surface or a wall pushes it sideways (it slides
// along), a ceiling pushes it down and stops its rise. Walkable surfaces are left to the floor.
// While walking, the part of the capsule below the step height is left out: what is that low is
// stepped onto instead.
void ResolveBoxes(FVector& Loc, FVector& Velocity, const FVector& From, EMovementMode Mode, float R, float H,
                  const CharacterMotion::FRules& Rules, std::span<const FStaticBox> Boxes)
{
    for (const FStaticBox& B : Boxes)
    {
        const float Lift = Mode == MOVE_Walking ? std::max(R, Rules.MaxStepHeight) : R;
        const float Hi = Loc.Z + H - R;
        const float Lo = std::min(Loc.Z - H + Lift, Hi);
        if (B.BoundsMin.X >= Loc.X + R || B.BoundsMax.X <= Loc.X - R || B.BoundsMin.Y >= Loc.Y + R ||
            B.BoundsMax.Y <= Loc.Y - R || B.BoundsMin.Z >= Hi + R || B.BoundsMax.Z <= Lo - R)
        {
            continue;
        }
        const FVector A0(Loc.X, Loc.Y, Lo), A1(Loc.X, Loc.Y, Hi);
        FVector OnSeg, OnBox;
        const float D = B.ClosestToSegment(A0, A1, OnSeg, OnBox);
        if (D >= R - Skin)
        {
            continue;
        }
        if (D > 1e-3f)
        {
            const FVector N = (OnSeg - OnBox) / D;
            if (WalkableLimits::IsWalkableNormal(N.Z, Rules.WalkableFloorZ))
            {
                continue;
            }
            if (N.Z <= CeilingNormalZ)
            {
                Loc.Z -= (R - D) / -N.Z;
                Velocity.Z = std::min(0.f, Velocity.Z);
                continue;
            }
            const float Flat = std::sqrt(N.X * N.X + N.Y * N.Y);
            const FVector Side(N.X / Flat, N.Y / Flat, 0.f);
            Loc += Side * ((R - D) / Flat);
            const float Into = FVector::Dot(Velocity, Side);
            if (Into < 0.f)
            {
                Velocity -= Side * Into;
            }
            continue;
        }
        float Push = 0.f;
        const FVector Side = SideExit(B, A0, A1, FVector(From.X, From.Y, Lo), FVector(From.X, From.Y, Hi), R,
                                      Rules.WalkableFloorZ, Push);
        if (Push > 0.f)
        {
            Loc += Side * Push;
            const float Into = FVector::Dot(Velocity, Side);
            if (Into < 0.f)
            {
                Velocity -= Side * Into;
            }
        }
    }
}
} // namespace

namespace CharacterMotion
{
namespace
{
// The highest walkable top among the boxes within the height window; TopOf(Index, Z) gives the
// top of box Index under the footprint.
template <class FTopOf>
const FStaticBox* FindFloorWith(const FVector& Location, const FShape& Shape, const FRules& Rules,
                                std::span<const FStaticBox> Boxes, float MaxAbove, float MaxBelow,
                                float& OutZ, FTopOf&& TopOf)
{
    const float Bottom = Location.Z - Shape.HalfHeight;
    const FStaticBox* Found = nullptr;
    for (size_t I = 0; I < Boxes.size(); ++I)
    {
        const FStaticBox& B = Boxes[I];
        if (!B.IsTopWalkable(Rules.WalkableFloorZ) || B.BoundsMax.Z < Bottom - MaxBelow ||
            B.BoundsMin.Z > Bottom + MaxAbove)
        {
            continue;
        }
        float Z = 0.f;
        if (TopOf(I, Z) && Z <= Bottom + MaxAbove && Z >= Bottom - MaxBelow && (!Found || Z > OutZ))
        {
            OutZ = Z;
            Found = &B;
        }
    }
    return Found;
}

bool SameBits(float A, float B)
{
    return std::bit_cast<uint32>(A) == std::bit_cast<uint32>(B);
}

// The floor checks of one move. Each box's top under the footprint is worked out once while the
// capsule stays at the same place: a walking sub-step asks there to step up and to keep to the
// floor, and again at its end when the walls did not push it.
class FFloorProbe
{
public:
    struct FTop
    {
        bool bKnown = false;
        bool bHit = false;
        float Z = 0.f;
    };
    FFloorProbe(std::span<const FStaticBox> InBoxes, std::vector<FTop>& Scratch)
        : Boxes(InBoxes), Tops(Scratch)
    {
        Tops.assign(Boxes.size(), FTop());
    }

    const FStaticBox* FindFloor(const FVector& Location, const FShape& Shape, const FRules& Rules,
                                float MaxAbove, float MaxBelow, float& OutZ)
    {
        if (!SameBits(Location.X, X) || !SameBits(Location.Y, Y) || !SameBits(Shape.Radius, Radius))
        {
            X = Location.X;
            Y = Location.Y;
            Radius = Shape.Radius;
            std::fill(Tops.begin(), Tops.end(), FTop());
        }
        return FindFloorWith(Location, Shape, Rules, Boxes, MaxAbove, MaxBelow, OutZ,
                             [this](size_t I, float& Z)
                             {
                                 FTop& Top = Tops[I];
                                 if (!Top.bKnown)
                                 {
                                     Top.bHit = Boxes[I].TopHeightNear(X, Y, Radius, Top.Z);
                                     Top.bKnown = true;
                                 }
                                 Z = Top.Z;
                                 return Top.bHit;
                             });
    }

private:
    std::span<const FStaticBox> Boxes;
    std::vector<FTop>& Tops;
    float X = std::numeric_limits<float>::quiet_NaN();
    float Y = std::numeric_limits<float>::quiet_NaN();
    float Radius = std::numeric_limits<float>::quiet_NaN();
};

void RecordLanding(FMoveResult& Result, const FStaticBox& Floor, const FVector& Loc, float FloorZ)
{
    Result.bLanded = true;
    Result.LandHit.bBlockingHit = true;
    Result.LandHit.HitActor = Floor.Actor;
    Result.LandHit.ImpactNormal = Floor.TopNormal;
    Result.LandHit.ImpactPoint = FVector(Loc.X, Loc.Y, FloorZ);
}

// The landing check runs where the capsule stands after the other characters have pushed it,
// before the walls push it back. A falling character pushed over a floor's edge (into a wall, by a
// character standing under it in a corner) finds no floor there, and the wall then puts it back
// over the floor with its bottom already below the floor's top; from below, no later check finds
// that floor, and it falls through. So where the walls leave it, a floor it went down through in
// this sub-step is landed on.
void LandOnFloorPassedThrough(FVector& Loc, float OldBottom, const FShape& Shape, const FRules& Rules,
                              FFloorProbe& Floors, FMoveResult& Result)
{
    const float Bottom = Loc.Z - Shape.HalfHeight;
    float FloorZ = 0.f;
    const FStaticBox* Floor =
        Floors.FindFloor(Loc, Shape, Rules, std::max(0.f, OldBottom - Bottom) + Skin + 0.1f, 0.f, FloorZ);
    if (!Floor)
    {
        return;
    }
    Loc.Z = FloorZ + Shape.HalfHeight;
    RecordLanding(Result, *Floor, Loc, FloorZ);
}

// A move is cut into sub-steps of at most half the radius, capped; the count is bounded before it
// becomes an int, since an enormous (or non-finite) velocity would not fit one.
struct FSubSteps
{
    int Count = 1;
    FVector Delta;
    // How far a walk may drop to keep the floor: walking down a slope no steeper than the walkable
    // angle keeps it.
    float SnapDown = FloorSnapDistance;
};

FSubSteps CutIntoSubSteps(const FVector& Velocity, float DeltaTime, float R, const FRules& Rules)
{
    const FVector Delta = Velocity * DeltaTime;
    const float WantedSteps = std::ceil(Delta.Size() / std::max(1.f, R * 0.5f));
    FSubSteps Steps;
    Steps.Count = WantedSteps >= 1.f ? static_cast<int>(std::min(WantedSteps, 64.f)) : 1;
    Steps.Delta = Delta / static_cast<float>(Steps.Count);
    const float SlopeDrop = std::sqrt(Steps.Delta.X * Steps.Delta.X + Steps.Delta.Y * Steps.Delta.Y) *
                            std::sqrt(std::max(0.f, 1.f - Rules.WalkableFloorZ * Rules.WalkableFloorZ)) /
                            std::max(Rules.WalkableFloorZ, 0.05f);
    Steps.SnapDown = std::max(FloorSnapDistance, SlopeDrop + 0.5f);
    return Steps;
}

// A walking capsule steps up onto a ledge low enough under its footprint.
void StepUp(FVector& Loc, const FShape& Shape, const FRules& Rules, FFloorProbe& Floors)
{
    float FloorZ = 0.f;
    if (Floors.FindFloor(Loc, Shape, Rules, WalkableLimits::StepReach(Rules.MaxStepHeight), 0.f, FloorZ))
    {
        Loc.Z = FloorZ + Shape.HalfHeight;
    }
}

// The height after a sub-step's vertical part: a falling capsule lands on a floor it reaches, a
// walking one keeps to the floor under it.
float MoveVertically(const FVector& Loc, const FSubSteps& Steps, EMovementMode Mode, const FShape& Shape,
                     const FRules& Rules, FFloorProbe& Floors, FMoveResult& Result)
{
    const float H = Shape.HalfHeight;
    const float OldBottom = Loc.Z - H;
    const float NewZ = Loc.Z + Steps.Delta.Z;
    float FloorZ = 0.f;
    if (Mode == MOVE_Falling && Steps.Delta.Z <= 0.f)
    {
        if (const FStaticBox* Floor =
                Floors.FindFloor(Loc, Shape, Rules, Skin + 0.1f, OldBottom - (NewZ - H), FloorZ))
        {
            RecordLanding(Result, *Floor, Loc, FloorZ);
            return FloorZ + H;
        }
    }
    else if (Mode == MOVE_Walking && Floors.FindFloor(Loc, Shape, Rules, Skin + 0.1f, Steps.SnapDown, FloorZ))
    {
        return FloorZ + H;
    }
    return NewZ;
}

void MoveOneSubStep(FState& State, const FSubSteps& Steps, const FShape& Shape, const FRules& Rules,
                    const FWorldQuery& World, FFloorProbe& Floors, FMoveResult& Result)
{
    FVector& Loc = State.Location;
    const FVector From = Loc;
    Loc.X += Steps.Delta.X;
    Loc.Y += Steps.Delta.Y;
    // Other characters before the walls, so that a character squeezed between the two ends up
    // out of the wall.
    ResolvePawns(Loc, State.Velocity, Steps.Delta, Shape.Radius, Shape.HalfHeight, World.Pawns);
    if (State.Mode == MOVE_Walking)
    {
        StepUp(Loc, Shape, Rules, Floors);
    }
    const float OldBottom = Loc.Z - Shape.HalfHeight;
    Loc.Z = MoveVertically(Loc, Steps, State.Mode, Shape, Rules, Floors, Result);
    // Walls, steep slopes and ceilings.
    ResolveBoxes(Loc, State.Velocity, From, State.Mode, Shape.Radius, Shape.HalfHeight, Rules, World.Boxes);
    if (State.Mode == MOVE_Falling && Steps.Delta.Z <= 0.f && !Result.bLanded)
    {
        LandOnFloorPassedThrough(Loc, OldBottom, Shape, Rules, Floors, Result);
    }
}

// After a walk: the capsule keeps to the floor under it, or walks off into a fall.
void KeepToTheFloorOrFall(FState& State, const FShape& Shape, const FRules& Rules, FFloorProbe& Floors)
{
    float FloorZ = 0.f;
    if (Floors.FindFloor(State.Location, Shape, Rules, Skin + 0.1f, FloorSnapDistance, FloorZ))
    {
        State.Location.Z = FloorZ + Shape.HalfHeight;
    }
    else
    {
        State.Mode = MOVE_Falling;
    }
}
} // namespace

const FStaticBox* FindFloor(const FVector& Location, const FShape& Shape, const FRules& Rules,
                            std::span<const FStaticBox> Boxes, float MaxAbove, float MaxBelow, float& OutZ)
{
    return FindFloorWith(Location, Shape, Rules, Boxes, MaxAbove, MaxBelow, OutZ,
                         [&](size_t I, float& Z)
                         { return Boxes[I].TopHeightNear(Location.X, Location.Y, Shape.Radius, Z); });
}

FMoveResult MoveAndCollide(FState& State, float DeltaTime, const FShape& Shape, const FRules& Rules,
                           const FWorldQuery& World)
{
    FMoveResult Result;
    // Scratch kept between moves, so that a move allocates nothing once it has grown.
    thread_local std::vector<FFloorProbe::FTop> FloorScratch;
    FFloorProbe Floors(World.Boxes, FloorScratch);
    const FSubSteps Steps = CutIntoSubSteps(State.Velocity, DeltaTime, Shape.Radius, Rules);
    for (int S = 0; S < Steps.Count && !Result.bLanded; ++S)
    {
        MoveOneSubStep(State, Steps, Shape, Rules, World, Floors, Result);
    }
    if (State.Mode == MOVE_Walking)
    {
        KeepToTheFloorOrFall(State, Shape, Rules, Floors);
    }
    if (Result.bLanded)
    {
        State.Mode = MOVE_Walking;
        State.Velocity.Z = 0.f;
        Result.LandHit.Location = State.Location;
    }
    return Result;
}
} // namespace CharacterMotion

IMPLEMENT_CLASS(UPawnMovementComponent, EnginePackage) {}

UPawnMovementComponent::UPawnMovementComponent()
{
    PrimaryComponentTick.bCanEverTick = true;
}

void UPawnMovementComponent::AddInputVector(const FVector& WorldVector, bool /*bForce*/)
{
    PendingInput += WorldVector;
}

FVector UPawnMovementComponent::ConsumeInputVector()
{
    LastInputVector = PendingInput;
    PendingInput = FVector();
    return LastInputVector;
}

IMPLEMENT_CLASS(UCharacterMovementComponent, EnginePackage)
{
    C.Property("MaxAcceleration", &UCharacterMovementComponent::MaxAcceleration, EEditAccess::Anywhere,
               EScriptAccess::ReadWrite);
    C.Property("MaxWalkSpeed", &UCharacterMovementComponent::MaxWalkSpeed, EEditAccess::Anywhere,
               EScriptAccess::ReadWrite);
    C.Property("JumpZVelocity", &UCharacterMovementComponent::JumpZVelocity, EEditAccess::Anywhere,
               EScriptAccess::ReadWrite);
    C.Property("AirControl", &UCharacterMovementComponent::AirControl, EEditAccess::Anywhere,
               EScriptAccess::ReadWrite);
    C.Property("GravityScale", &UCharacterMovementComponent::GravityScale, EEditAccess::Anywhere,
               EScriptAccess::ReadWrite);
    C.Property("bOrientRotationToMovement", &UCharacterMovementComponent::bOrientRotationToMovement,
               EEditAccess::Anywhere, EScriptAccess::ReadWrite);
    C.Property("RotationRate", &UCharacterMovementComponent::RotationRate, EEditAccess::Anywhere,
               EScriptAccess::ReadWrite);
    C.Property("Velocity", &UCharacterMovementComponent::Velocity, EEditAccess::None,
               EScriptAccess::ReadWrite);
    C.Property("MaxStepHeight", &UCharacterMovementComponent::MaxStepHeight, EEditAccess::Anywhere,
               EScriptAccess::ReadWrite);
    C.Property("WalkableFloorAngle", &UCharacterMovementComponent::WalkableFloorAngle, EEditAccess::Anywhere,
               EScriptAccess::ReadWrite);
}

UCharacterMovementComponent::UCharacterMovementComponent()
{
    PrimaryComponentTick.TickPhase = ETickPhase::Movement;
}

void UCharacterMovementComponent::OnRegister()
{
    Super::OnRegister();
    CharacterOwner = Cast<ACharacter>(GetOwner());
}

ACharacter* UCharacterMovementComponent::GetCharacterOwner() const
{
    return CharacterOwner ? CharacterOwner : Cast<ACharacter>(GetOwner());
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
    const std::optional<FRotator> Turned = OrientToMovement(Input, DeltaTime);
    FVector MovedTo;
    const CharacterMotion::FMoveResult Moved = MoveAndCollide(DeltaTime, MovedTo);
    // The turn is applied with the move, once the move is worked out (the move reads only the
    // location): one change of the transform a frame, not one for the move and one for the turn.
    if (Turned)
    {
        Character->SetActorLocationAndRotation(MovedTo, *Turned);
    }
    else
    {
        Character->SetActorLocation(MovedTo);
    }
    if (Moved.bLanded)
    {
        Character->Landed(Moved.LandHit);
    }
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
            const float Allowed =
                SpeedBefore > Cap ? std::max(Cap, SpeedBefore - BrakingDecelerationWalking * DeltaTime) : Cap;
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

std::optional<FRotator> UCharacterMovementComponent::OrientToMovement(const FVector& Input,
                                                                      float DeltaTime) const
{
    const ACharacter* Character = GetCharacterOwner();
    if (!bOrientRotationToMovement || Input.IsNearlyZero() || !Character)
    {
        return std::nullopt;
    }
    const FRotator Current = Character->GetActorRotation();
    // The yaw of Input.Rotation(), without the pitch it would work out too (the input is level).
    const float TargetYaw = Input.HeadingYaw();
    const float Diff = FRotator::NormalizeAxis(TargetYaw - Current.Yaw);
    const float MaxStep = RotationRate.Yaw * DeltaTime;
    const float Step = RotationRate.Yaw < 0.f ? Diff : FMath::Clamp(Diff, -MaxStep, MaxStep);
    return FRotator(Current.Pitch, Current.Yaw + Step, Current.Roll);
}

CharacterMotion::FRules UCharacterMovementComponent::GetRules() const
{
    return {std::max(0.f, MaxStepHeight), WalkableFloorZFromAngle(WalkableFloorAngle)};
}

namespace
{
// What one move gathers. Moves run one at a time and each is done with its lists before the next
// begins, so every character shares one set, kept so that a move allocates nothing once they have
// grown (a set in each character was a tenth of a doctor's memory).
struct FNearbyScratch
{
    std::vector<const FStaticShape*> Shapes;
    std::vector<UPrimitiveComponent*> Capsules;
    std::vector<FStaticBox> Boxes;
    std::vector<CharacterMotion::FPawnCylinder> Pawns;
};
thread_local FNearbyScratch MoveScratch;
} // namespace

CharacterMotion::FWorldQuery UCharacterMovementComponent::GatherNearby(const UCapsuleComponent& Capsule,
                                                                       const CharacterMotion::FShape& Shape,
                                                                       const FVector& From,
                                                                       const FVector& Delta)
{
    // Found once a move: each use of a thread's own object otherwise asks for it again.
    FNearbyScratch& Scratch = MoveScratch;
    Scratch.Boxes.clear();
    Scratch.Pawns.clear();
    UWorld& World = *GetWorld();
    if (!Capsule.IsQueryCollisionEnabled())
    {
        return {};
    }
    const ACharacter* Self = GetCharacterOwner();
    const float R = Shape.Radius;
    const float H = Shape.HalfHeight;
    const float Travel = std::sqrt(Delta.X * Delta.X + Delta.Y * Delta.Y);
    const float StepUp = MovementMode == MOVE_Walking ? std::max(0.f, MaxStepHeight) : 0.f;
    // Reach of this frame's move: the horizontal travel plus the radius, and the vertical travel
    // with a step up or a snap down a slope. Written so that a non-finite position is rejected.
    const float Reach = Travel + R + 1.f;
    const float Low =
        From.Z - H - std::max(FloorSnapDistance, Travel + StepUp) + std::min(0.f, Delta.Z) - 1.f;
    const float High = From.Z + H + StepUp + std::max(0.f, Delta.Z) + 1.f;
    World.GetStaticShapes().QueryBounds(FVector(From.X - Reach, From.Y - Reach, Low),
                                        FVector(From.X + Reach, From.Y + Reach, High), Scratch.Shapes);
    for (const FStaticShape* S : Scratch.Shapes)
    {
        if (S->Shape.Kind == FWorldShape::EKind::Box &&
            UPrimitiveComponent::MutualResponse(Capsule, *S->Component) == ECR_Block)
        {
            Scratch.Boxes.push_back(S->Box);
        }
    }
    // Only characters near this frame's move can block it, by their own capsules (whose bounds
    // meet the reach of any the exact test below lets by); they come in the world's actor order,
    // each character once.
    World.QueryPrimitives(FVector(From.X - Reach, From.Y - Reach, Low),
                          FVector(From.X + Reach, From.Y + Reach, High), Scratch.Capsules,
                          FWorldShape::EKind::Capsule);
    for (const UPrimitiveComponent* Found : Scratch.Capsules)
    {
        const AActor* Actor = Found->GetOwner();
        // The reflected class is set only by the factory of the object's own native class, so it
        // tells the C++ type as surely as a dynamic cast, for a fraction of the cost (this runs for
        // every capsule near every character, every frame).
        if (!Actor || Actor == Self || Actor->IsPendingKill() || !Actor->IsA<ACharacter>())
        {
            continue;
        }
        const UCapsuleComponent* OtherCapsule = static_cast<const ACharacter*>(Actor)->GetCapsuleComponent();
        if (OtherCapsule != Found || !OtherCapsule->IsRegistered())
        {
            continue;
        }
        // One transform for the place and the scaled size.
        const FWorldShape S = OtherCapsule->GetWorldShape();
        const float PawnReach = Travel + R + S.Radius;
        if (!(std::fabs(S.Center.X - From.X) < PawnReach && std::fabs(S.Center.Y - From.Y) < PawnReach &&
              S.Center.Z - S.HalfHeight < High && S.Center.Z + S.HalfHeight > Low))
        {
            continue;
        }
        if (UPrimitiveComponent::MutualResponse(Capsule, *OtherCapsule) != ECR_Block)
        {
            continue;
        }
        Scratch.Pawns.push_back(
            {S.Center.X, S.Center.Y, S.Center.Z - S.HalfHeight, S.Center.Z + S.HalfHeight, S.Radius});
    }
    return {Scratch.Boxes, Scratch.Pawns};
}

CharacterMotion::FMoveResult UCharacterMovementComponent::MoveAndCollide(float DeltaTime,
                                                                         FVector& OutLocation)
{
    ACharacter* Character = GetCharacterOwner();
    UCapsuleComponent* Capsule = Character->GetCapsuleComponent();
    OutLocation = Character->GetActorLocation();
    if (!Capsule)
    {
        return {};
    }
    CharacterMotion::FState State{Character->GetActorLocation(), Velocity, MovementMode};
    // The capsule's scaled size, worked out once for the gathering and the move.
    const CharacterMotion::FShape Shape{Capsule->GetScaledCapsuleRadius(),
                                        Capsule->GetScaledCapsuleHalfHeight()};
    const CharacterMotion::FWorldQuery Nearby =
        GatherNearby(*Capsule, Shape, State.Location, Velocity * DeltaTime);
    const CharacterMotion::FMoveResult Result =
        CharacterMotion::MoveAndCollide(State, DeltaTime, Shape, GetRules(), Nearby);
    Velocity = State.Velocity;
    MovementMode = State.Mode;
    OutLocation = State.Location;
    return Result;
}
