// Cameras: UCameraComponent (a view point), USpringArmComponent (a boom that holds its child at
// TargetArmLength behind it, at the socket "SpringEndpoint", turned with the control rotation when
// asked) and ACameraActor (a placed camera).
#pragma once
#include "World/Actor.h"

class UCameraComponent : public USceneComponent
{
    DECLARE_CLASS(UCameraComponent, USceneComponent)
    UCameraComponent() = default;

    float FieldOfView = 90.f;
    bool bUsePawnControlRotation = false;

    // Below a spring arm the camera's transform is worked out from the arm's end, which turns
    // without telling it; it is read several times a frame, so the last answer is kept with the
    // end and the relative transform it came from.
    FTransform GetComponentTransform() const override;

private:
    mutable FTransform LastEnd, LastRelative, LastWorld;
    mutable bool bHasLast = false;
};

class USpringArmComponent : public USceneComponent
{
    DECLARE_CLASS(USpringArmComponent, USceneComponent)
    USpringArmComponent() = default;

    static inline const FName SocketName{"SpringEndpoint"};

    FTransform GetComponentTransform() const override;
    FTransform GetSocketTransform(const FName& Socket) const override;
    bool HasLiveSocketTransform() const override { return true; }
    bool DoesSocketExist(const FName& Socket) const override { return Socket == SocketName; }
    // With bUsePawnControlRotation the arm's world rotation is the owning pawn's control rotation.
    FRotator GetTargetRotation() const;

    float TargetArmLength = 300.f;
    bool bUsePawnControlRotation = false;
    FVector SocketOffset;

private:
    // The socket's last transform, with the arm's transform, length and offset it came from.
    mutable FTransform LastArm, LastEnd;
    mutable float LastArmLength = 0.f;
    mutable FVector LastSocketOffset;
    mutable bool bHasLastEnd = false;
};

class ACameraActor : public AActor
{
    DECLARE_CLASS(ACameraActor, AActor)
    ACameraActor();

    UCameraComponent* GetCameraComponent() const { return CameraComponent; }

private:
    UCameraComponent* CameraComponent = nullptr;
};
