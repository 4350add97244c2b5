#include "GameFramework/Camera.h"

#include "GameFramework/Pawn.h"

IMPLEMENT_CLASS(UCameraComponent, EnginePackage)
{
    C.Property("FieldOfView", &UCameraComponent::FieldOfView, EEditAccess::Anywhere,
               EScriptAccess::ReadWrite);
    C.Property("bUsePawnControlRotation", &UCameraComponent::bUsePawnControlRotation, EEditAccess::Anywhere,
               EScriptAccess::ReadWrite);
}

IMPLEMENT_CLASS(USpringArmComponent, EnginePackage)
{
    C.Property("TargetArmLength", &USpringArmComponent::TargetArmLength, EEditAccess::Anywhere,
               EScriptAccess::ReadWrite);
    C.Property("bUsePawnControlRotation", &USpringArmComponent::bUsePawnControlRotation,
               EEditAccess::Anywhere, EScriptAccess::ReadWrite);
}

FRotator USpringArmComponent::GetTargetRotation() const
{
    if (bUsePawnControlRotation)
    {
        if (const APawn* Pawn = Cast<APawn>(GetOwner()))
        {
            return Pawn->GetControlRotation();
        }
    }
    return USceneComponent::GetComponentTransform().Rotation;
}

FTransform USpringArmComponent::GetComponentTransform() const
{
    FTransform T = USceneComponent::GetComponentTransform();
    T.Rotation = GetTargetRotation();
    return T;
}

FTransform USpringArmComponent::GetSocketTransform(const FName& Socket) const
{
    const FTransform Arm = GetComponentTransform();
    if (Socket != SocketName)
    {
        return Arm;
    }
    FTransform End = Arm;
    End.Translation =
        Arm.Translation + Arm.Rotation.RotateVector(FVector(-TargetArmLength, 0.f, 0.f) + SocketOffset);
    End.Scale3D = FVector(1.f, 1.f, 1.f);
    return End;
}

IMPLEMENT_CLASS(ACameraActor, EnginePackage) {}

ACameraActor::ACameraActor()
{
    SetRootComponent(CreateDefaultSubobject<USceneComponent>("SceneComponent"));
    CameraComponent = CreateDefaultSubobject<UCameraComponent>("CameraComponent");
    CameraComponent->SetupAttachment(GetRootComponent());
}
