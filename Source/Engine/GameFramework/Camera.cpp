/*
 * Works out where a camera sits, either as a plain scene component or at the end of a spring arm.
 * The camera asks its parent for the socket's transform and composes its own relative one onto it;
 * the arm derives that socket from its location, target rotation, length and offset. Both keep
 * their last result in mutable members, so these const calls write to the object.
 */
#include "GameFramework/Camera.h"

#include "GameFramework/Pawn.h"

#include <cstring>
#include <type_traits>

namespace
{
// The same bits: a kept answer is given again only for exactly the inputs it came from.
template <class T> bool SameBits(const T& A, const T& B)
{
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) % sizeof(float) == 0);
    // Stricter than ==, since 0 and -0 differ, yet a NaN matches its own bits and so does not
    // force a fresh computation on every call.
    return std::memcmp(&A, &B, sizeof(T)) == 0;
}
static_assert(sizeof(FTransform) == 9 * sizeof(float), "a transform has no padding to compare");
} // namespace

IMPLEMENT_CLASS(UCameraComponent, EnginePackage)
{
    C.Property("FieldOfView", &UCameraComponent::FieldOfView, EEditAccess::Anywhere,
               EScriptAccess::ReadWrite);
    C.Property("bUsePawnControlRotation", &UCameraComponent::bUsePawnControlRotation, EEditAccess::Anywhere,
               EScriptAccess::ReadWrite);
}

FTransform UCameraComponent::GetComponentTransform() const
{
    const USceneComponent* Parent = GetAttachParent();
    if (!Parent || bAbsoluteTransform || !Parent->HasLiveSocketTransform())
    {
        return USceneComponent::GetComponentTransform();
    }
    const FTransform End = Parent->GetSocketTransform(GetAttachSocketName());
    const FTransform Relative(RelativeRotation, RelativeLocation, RelativeScale3D);
    // The flag covers the first call, when the kept inputs are still defaults and no answer has
    // been worked out.
    if (!bHasLast || !SameBits(End, LastEnd) || !SameBits(Relative, LastRelative))
    {
        LastWorld = End.Compose(Relative);
        LastEnd = End;
        LastRelative = Relative;
        bHasLast = true;
    }
    return LastWorld;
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
    // Reached without the flag or when the owner is not a pawn. The base version is named
    // explicitly because this class's GetComponentTransform calls back here and would recurse
    // without end.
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
    // Any other socket name gives the arm's own transform, not its end.
    if (Socket != SocketName)
    {
        return Arm;
    }
    if (!bHasLastEnd || !SameBits(Arm, LastArm) || !SameBits(TargetArmLength, LastArmLength) ||
        !SameBits(SocketOffset, LastSocketOffset))
    {
        LastEnd = Arm;
        // The offset is added before rotating, so it lies in the arm's frame. With length 300, no
        // offset and a yaw of 90, (-300, 0, 0) turns to about (0, -300, 0), behind a forward axis
        // of +Y.
        LastEnd.Translation =
            Arm.Translation + Arm.Rotation.RotateVector(FVector(-TargetArmLength, 0.f, 0.f) + SocketOffset);
        // Keeps the arm's own scale from reaching whatever is attached at its end.
        LastEnd.Scale3D = FVector(1.f, 1.f, 1.f);
        LastArm = Arm;
        LastArmLength = TargetArmLength;
        LastSocketOffset = SocketOffset;
        bHasLastEnd = true;
    }
    return LastEnd;
}

IMPLEMENT_CLASS(ACameraActor, EnginePackage) {}

ACameraActor::ACameraActor()
{
    SetRootComponent(CreateDefaultSubobject<USceneComponent>("SceneComponent"));
    CameraComponent = CreateDefaultSubobject<UCameraComponent>("CameraComponent");
    CameraComponent->SetupAttachment(GetRootComponent());
}
