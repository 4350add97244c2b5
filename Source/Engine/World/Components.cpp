#include "World/Actor.h"
#include "World/SceneComponent.h"
#include "World/World.h"

#include <algorithm>

IMPLEMENT_CLASS(UActorComponent, EnginePackage) {}

UWorld* UActorComponent::GetWorld() const
{
    return OwnerActor ? OwnerActor->GetWorld() : nullptr;
}

void UActorComponent::SetComponentTickEnabled(bool bEnabled)
{
    PrimaryComponentTick.bTickEnabled = bEnabled;
    if (OwnerActor)
    {
        OwnerActor->ComponentTickSwitched();
    }
}

void UActorComponent::RegisterComponent()
{
    bRegistered = true;
    if (OwnerActor)
    {
        OwnerActor->MarkTickWalkChanged();
    }
    OnRegister();
}

void UActorComponent::UnregisterComponent()
{
    if (bRegistered)
    {
        OnUnregister();
        bRegistered = false;
        if (OwnerActor)
        {
            OwnerActor->MarkTickWalkChanged();
        }
    }
}

IMPLEMENT_CLASS(USceneComponent, EnginePackage)
{
    C.Property("bHiddenInGame", &USceneComponent::bHiddenInGame, EEditAccess::Anywhere,
               EScriptAccess::ReadOnly);
}

void USceneComponent::SetupAttachment(USceneComponent* Parent, FName Socket)
{
    // A parent inside this component's own subtree (or itself) would make the chain a loop that
    // no world transform ever leaves; such an attachment is refused.
    for (const USceneComponent* Above = Parent; Above; Above = Above->AttachParent)
    {
        if (Above == this)
        {
            return;
        }
    }
    DetachFromParent();
    AttachParent = Parent;
    AttachSocketName = Socket;
    if (Parent)
    {
        Parent->AttachChildren.push_back(this);
    }
    NotifyTransformChanged();
}

void USceneComponent::NotifyTransformChanged()
{
    bCachedTransformValid = false;
    OnWorldTransformChanged();
    for (USceneComponent* Child : AttachChildren)
    {
        Child->NotifyTransformChanged();
    }
}

void USceneComponent::DetachFromParent()
{
    if (AttachParent)
    {
        auto& Siblings = AttachParent->AttachChildren;
        Siblings.erase(std::remove(Siblings.begin(), Siblings.end(), this), Siblings.end());
        AttachParent = nullptr;
        AttachSocketName = FName();
        NotifyTransformChanged();
    }
}

FTransform USceneComponent::GetComponentTransform() const
{
    if (IsKeptTransformCurrent())
    {
        return CachedTransform;
    }
    const FTransform Relative(RelativeRotation, RelativeLocation, RelativeScale3D);
    if (!AttachParent || bAbsoluteTransform)
    {
        KeepTransform(Relative);
        return Relative;
    }
    const FTransform World = AttachParent->GetSocketTransform(AttachSocketName).Compose(Relative);
    // Below a parent whose socket moves by itself (a spring arm follows the control rotation) the
    // transform is worked out every time.
    if (AttachParent->IsTransformKept())
    {
        KeepTransform(World);
    }
    return World;
}

void USceneComponent::KeepTransform(const FTransform& World) const
{
    CachedTransform = World;
    bCachedAbsolute = bAbsoluteTransform;
    bCachedTransformValid = true;
}

bool USceneComponent::IsTransformKept() const
{
    if (HasLiveSocketTransform())
    {
        return false;
    }
    return !AttachParent || bAbsoluteTransform || AttachParent->IsTransformKept();
}

FTransform USceneComponent::GetSocketTransform(const FName& /*Socket*/) const
{
    return GetComponentTransform();
}

void USceneComponent::SetWorldLocation(const FVector& L)
{
    SetWorldLocationQuietly(L);
    NotifyTransformChanged();
}

void USceneComponent::SetWorldRotation(const FRotator& R)
{
    SetWorldRotationQuietly(R);
    NotifyTransformChanged();
}

void USceneComponent::SetWorldLocationAndRotation(const FVector& L, const FRotator& R)
{
    SetWorldLocationQuietly(L);
    SetWorldRotationQuietly(R);
    NotifyTransformChanged();
}

void USceneComponent::SetWorldLocationQuietly(const FVector& L)
{
    if (!AttachParent || bAbsoluteTransform)
    {
        RelativeLocation = L;
    }
    else
    {
        RelativeLocation = AttachParent->GetSocketTransform(AttachSocketName).InverseTransformPosition(L);
    }
}

void USceneComponent::SetWorldRotationQuietly(const FRotator& R)
{
    if (!AttachParent || bAbsoluteTransform)
    {
        RelativeRotation = R;
        return;
    }
    // Relative rotation that composes with the parent's to R: solve through the axes.
    const FRotator ParentRot = AttachParent->GetSocketTransform(AttachSocketName).Rotation;
    const FVector LocalFwd = ParentRot.UnrotateVector(R.GetForwardVector());
    const FVector LocalUp = ParentRot.UnrotateVector(R.GetUpVector());
    FRotator Rel = LocalFwd.Rotation();
    const FRotator NoRoll(Rel.Pitch, Rel.Yaw, 0.f);
    Rel.Roll = std::atan2(FVector::Dot(LocalUp, NoRoll.GetRightVector()),
                          FVector::Dot(LocalUp, NoRoll.GetUpVector())) /
               FMath::DegToRad;
    RelativeRotation = Rel;
}

void USceneComponent::SetWorldTransform(const FTransform& T)
{
    SetWorldLocation(T.Translation);
    SetWorldRotation(T.Rotation);
}

void USceneComponent::SetHiddenInGame(bool bNewHidden, bool bPropagateToChildren)
{
    bHiddenInGame = bNewHidden;
    if (bPropagateToChildren)
    {
        for (USceneComponent* Child : AttachChildren)
        {
            Child->SetHiddenInGame(bNewHidden, true);
        }
    }
}
