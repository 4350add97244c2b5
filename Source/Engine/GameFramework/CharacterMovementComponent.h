// Movement of a character: walking on static geometry (acceleration, top speed, braking),
// falling under world gravity x GravityScale with limited air control, jumping, launching, turning
// toward the direction of movement, landing (with the character's landing notification) and
// walking off ledges into a fall. The character is a vertical capsule; for movement it collides
// with the level's static geometry that it blocks, treated as axis-aligned boxes, and with the
// capsules of other characters when the two block each other: while their heights overlap the
// mover is kept out of the other sideways and slides along it (the other is never pushed, and a
// mover found inside another is moved out to touching). Characters do not stand on each other.
#pragma once
#include "World/ActorComponent.h"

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
    float MaxStepHeight = 45.f;

private:
    ACharacter* GetCharacterOwner() const;
    void CalcWalkingVelocity(const FVector& Input, float DeltaTime);
    void CalcFallingVelocity(const FVector& Input, float DeltaTime);
    void MoveAndCollide(float DeltaTime);
    void OrientToMovement(const FVector& Input, float DeltaTime);
    bool FindFloor(const FVector& Location, float& OutFloorZ, AActor*& OutActor) const;
};
