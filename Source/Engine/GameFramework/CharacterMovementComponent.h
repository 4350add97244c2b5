// Movement of a character: walking on static geometry (acceleration, top speed, braking),
// falling under world gravity x GravityScale with limited air control, jumping, launching, turning
// toward the direction of movement, landing (with the character's landing notification) and
// walking off ledges into a fall. The character is a vertical capsule; for movement it collides
// with the level's static boxes that it blocks, as the oriented boxes they are: it stands on a
// surface no steeper than WalkableFloorAngle (so a pitched box is a ramp), steps up onto ledges no
// higher than MaxStepHeight while walking, and slides along whatever is steeper or higher. It
// collides with the capsules of other characters when the two block each other: while their
// heights overlap the mover is kept out of the other sideways and slides along it (the other is
// never pushed, and a mover found inside another is moved out to touching). Characters do not
// stand on each other.
//
// The collision itself is a function of explicit state (CharacterMotion::MoveAndCollide): the
// place, velocity and mode, the capsule, the rules, and what the world holds near the move.
#pragma once
#include "Collision/StaticBox.h"
#include "Collision/StaticGeometry.h"
#include "World/ActorComponent.h"

#include <optional>
#include <span>
#include <vector>

class ACharacter;
class UCapsuleComponent;

enum EMovementMode : uint8
{
    MOVE_None,
    MOVE_Walking,
    MOVE_Falling,
    MOVE_Flying,
};

// The result of the floor check or a landing.
struct FHitResult
{
    bool bBlockingHit = false;
    FVector ImpactPoint;
    FVector ImpactNormal;
    FVector Location;
    class AActor* HitActor = nullptr;
};

namespace CharacterMotion
{
// Another character's capsule as a vertical cylinder, for keeping characters apart sideways.
struct FPawnCylinder
{
    float X = 0.f, Y = 0.f, Bottom = 0.f, Top = 0.f, Radius = 0.f;
};

// What the world holds near one move.
struct FWorldQuery
{
    std::span<const FStaticBox> Boxes;
    std::span<const FPawnCylinder> Pawns;
};

struct FShape
{
    float Radius = 34.f;
    float HalfHeight = 88.f;
};

struct FRules
{
    float MaxStepHeight = WalkableLimits::DefaultStepHeight;
    float WalkableFloorZ = WalkableFloorZFromAngle(WalkableLimits::DefaultFloorAngle);
};

struct FState
{
    FVector Location;
    FVector Velocity;
    EMovementMode Mode = MOVE_Walking;
};

struct FMoveResult
{
    bool bLanded = false;
    FHitResult LandHit;
};

// Moves by Velocity x DeltaTime, colliding with the query's boxes and capsules; the mode becomes
// Walking on a landing and Falling when a walk leaves the floor.
FMoveResult MoveAndCollide(FState& State, float DeltaTime, const FShape& Shape, const FRules& Rules,
                           const FWorldQuery& World);

// The highest walkable surface under the capsule's footprint whose height lies within
// [bottom - MaxBelow, bottom + MaxAbove]; null when there is none.
const FStaticBox* FindFloor(const FVector& Location, const FShape& Shape, const FRules& Rules,
                            std::span<const FStaticBox> Boxes, float MaxAbove, float MaxBelow, float& OutZ);
} // namespace CharacterMotion

class UPawnMovementComponent : public UActorComponent
{
    DECLARE_CLASS(UPawnMovementComponent, UActorComponent)
    UPawnMovementComponent();

    void AddInputVector(const FVector& WorldVector, bool bForce = false);
    // Takes the input gathered since the last call.
    FVector ConsumeInputVector();
    FVector GetLastInputVector() const { return LastInputVector; }
    FVector GetPendingInputVector() const { return PendingInput; }

    FVector Velocity;

protected:
    FVector PendingInput;
    FVector LastInputVector;
};

class UCharacterMovementComponent : public UPawnMovementComponent
{
    DECLARE_CLASS(UCharacterMovementComponent, UPawnMovementComponent)
    UCharacterMovementComponent();

    void TickComponent(float DeltaTime) override;
    void OnRegister() override;

    bool IsFalling() const { return MovementMode == MOVE_Falling; }
    bool IsMovingOnGround() const { return MovementMode == MOVE_Walking; }
    void SetMovementMode(EMovementMode NewMode) { MovementMode = NewMode; }
    EMovementMode MovementMode = MOVE_Walking;

    // Take-off at JumpZVelocity; only from the ground.
    bool DoJump();
    // Sets the velocity (each part replaced or added) and puts the character into a fall.
    void Launch(const FVector& LaunchVelocity, bool bXYOverride, bool bZOverride);
    float GetGravityZ() const;
    float GetMaxSpeed() const;

    float MaxAcceleration = 2048.f;
    float MaxWalkSpeed = 600.f;
    float MaxFlySpeed = 600.f;
    float BrakingDecelerationWalking = 2048.f;
    float BrakingDecelerationFalling = 0.f;
    float BrakingDecelerationFlying = 0.f;
    float JumpZVelocity = 420.f;
    float AirControl = 0.05f;
    float GravityScale = 1.f;
    bool bOrientRotationToMovement = false;
    FRotator RotationRate{0.f, 360.f, 0.f};
    // Steps up this far onto a ledge while walking.
    float MaxStepHeight = WalkableLimits::DefaultStepHeight;
    // The steepest surface, in degrees from level, that the character stands on.
    float WalkableFloorAngle = WalkableLimits::DefaultFloorAngle;

    CharacterMotion::FRules GetRules() const;

private:
    ACharacter* GetCharacterOwner() const;
    void CalcWalkingVelocity(const FVector& Input, float DeltaTime);
    void CalcFallingVelocity(const FVector& Input, float DeltaTime);
    // Works out the character's move through the world: where it ends (not yet set), and the
    // landing, if there was one.
    CharacterMotion::FMoveResult MoveAndCollide(float DeltaTime, FVector& OutLocation);
    // The rotation this frame's turn toward the input gives, or none when the character does not
    // turn.
    std::optional<FRotator> OrientToMovement(const FVector& Input, float DeltaTime) const;
    // What the world holds within reach of this frame's move of the capsule (of the scaled size
    // given), into the moves' shared scratch lists: valid until the next character's move.
    CharacterMotion::FWorldQuery GatherNearby(const UCapsuleComponent& Capsule,
                                              const CharacterMotion::FShape& Shape, const FVector& From,
                                              const FVector& Delta);

    // The owner as a character, found when the component registers (its owner never changes).
    ACharacter* CharacterOwner = nullptr;
};
