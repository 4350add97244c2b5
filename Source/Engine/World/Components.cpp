/*
 * Ties components to their actor's tick bookkeeping and works out world transforms along
 * attachment chains. A scene component stores a relative transform; its world transform is
 * composed with its parent's on request and kept where the chain allows. Public writes of a
 * relative transform or a link end in NotifyTransformChanged, which drops the kept copies from
 * that component down. The world setters go the other way, turning a world value into a relative
 * one through the parent's socket.
 */
#include "World/Actor.h"
#include "World/SceneComponent.h"
#include "World/World.h"

#include <algorithm>

IMPLEMENT_CLASS(UActorComponent, EnginePackage) {}

UWorld* UActorComponent::GetWorld() const
{
    const AActor* Owner = GetOwner();
    return Owner ? Owner->GetWorld() : nullptr;
}

void UActorComponent::SetComponentTickEnabled(bool bEnabled)
{
    PrimaryComponentTick.bTickEnabled = bEnabled;
    if (AActor* Owner = GetOwner())
    {
        Owner->ComponentTickSwitched();
    }
}

void UActorComponent::RegisterComponent()
{
    bRegistered = true;
    if (AActor* Owner = GetOwner())
    {
        Owner->MarkTickWalkChanged();
    }
    OnRegister();
}

void UActorComponent::UnregisterComponent()
{
    if (bRegistered)
    {
        // The hook runs while the component still counts as registered. The flag then drops before
        // the actor is told, so HasSomethingToTick no longer counts it. A second call does
        // nothing.
        OnUnregister();
        bRegistered = false;
        if (AActor* Owner = GetOwner())
        {
            Owner->MarkTickWalkChanged();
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
    // Must come before AttachParent is overwritten, since the old parent's list is found through
    // it. It also leaves NextAttachSibling null, so this component can go in as the last child.
    DetachFromParent();
    AttachParent = Parent;
    AttachSocketName = Socket;
    if (Parent)
    {
        // Children are kept in the order they were attached.
        USceneComponent** Link = &Parent->FirstAttachChild;
        while (*Link)
        {
            Link = &(*Link)->NextAttachSibling;
        }
        *Link = this;
    }
    NotifyTransformChanged();
}

std::vector<USceneComponent*> USceneComponent::GetAttachChildren() const
{
    std::vector<USceneComponent*> Children;
    for (USceneComponent* Child = FirstAttachChild; Child; Child = Child->NextAttachSibling)
    {
        Children.push_back(Child);
    }
    return Children;
}

void USceneComponent::NotifyTransformChanged()
{
    // Dropped before the hook runs, so a hook that reads the transform has it worked out afresh.
    // Parents go before children, so a child's hook also composes with an up-to-date parent.
    bCachedTransformValid = false;
    OnWorldTransformChanged();
    for (USceneComponent* Child = FirstAttachChild; Child; Child = Child->NextAttachSibling)
    {
        Child->NotifyTransformChanged();
    }
}

void USceneComponent::DetachFromParent()
{
    if (AttachParent)
    {
        for (USceneComponent** Link = &AttachParent->FirstAttachChild; *Link;
             Link = &(*Link)->NextAttachSibling)
        {
            if (*Link == this)
            {
                *Link = NextAttachSibling;
                break;
            }
        }
        NextAttachSibling = nullptr;
        AttachParent = nullptr;
        AttachSocketName = FName();
        // The relative transform was left alone and is now read as a world one: a child at
        // relative (5,0,0) under an unrotated, unscaled parent at (100,0,0) jumps from x 105 to x
        // 5.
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
    // bAbsoluteTransform is a public field that can change without a notification, so the copy
    // records which reading it was made with and is not used when the two differ.
    bCachedAbsolute = bAbsoluteTransform;
    bCachedTransformValid = true;
}

bool USceneComponent::IsTransformKept() const
{
    if (HasLiveSocketTransform())
    {
        return false;
    }
    // An absolute component ends the search, as nothing above it affects its transform.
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
    // The forward axis fixes pitch and yaw but not roll, which is then measured as the angle
    // between the up axis and the roll-free one. With a parent at yaw 90 and R at yaw 120, neither
    // pitched nor rolled, this gives yaw 30 and roll 0.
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
        for (USceneComponent* Child = FirstAttachChild; Child; Child = Child->NextAttachSibling)
        {
            // Each descendant's own flag is overwritten, so showing a parent this way also shows a
            // child that had been hidden by itself.
            Child->SetHiddenInGame(bNewHidden, true);
        }
    }
}
