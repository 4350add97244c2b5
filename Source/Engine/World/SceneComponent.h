// USceneComponent: a component with a transform relative to the component it is attached to (at
// an optional socket of that parent), a world transform derived from the chain, and a
// hidden-in-game flag that may propagate to its children.
#pragma once
#include "World/ActorComponent.h"

#include <vector>

class USceneComponent : public UActorComponent
{
    DECLARE_CLASS(USceneComponent, UActorComponent)

    USceneComponent() = default;

    // Attaches keeping the relative offset (the relative transform is left as it is). Attaching to
    // itself or to one of its own descendants does nothing.
    void SetupAttachment(USceneComponent* Parent, FName Socket = {});
    void AttachTo(USceneComponent* Parent, FName Socket = {}) { SetupAttachment(Parent, Socket); }
    void DetachFromParent();
    USceneComponent* GetAttachParent() const { return AttachParent; }
    const FName& GetAttachSocketName() const { return AttachSocketName; }
    // The components attached to this one, in the order they were attached.
    std::vector<USceneComponent*> GetAttachChildren() const;

    void SetRelativeLocation(const FVector& L)
    {
        RelativeLocation = L;
        NotifyTransformChanged();
    }
    void SetRelativeRotation(const FRotator& R)
    {
        RelativeRotation = R;
        NotifyTransformChanged();
    }
    void SetRelativeScale3D(const FVector& S)
    {
        RelativeScale3D = S;
        NotifyTransformChanged();
    }
    void SetRelativeLocationAndRotation(const FVector& L, const FRotator& R)
    {
        RelativeLocation = L;
        RelativeRotation = R;
        NotifyTransformChanged();
    }
    const FVector& GetRelativeLocation() const { return RelativeLocation; }
    const FRotator& GetRelativeRotation() const { return RelativeRotation; }
    const FVector& GetRelativeScale3D() const { return RelativeScale3D; }

    // An override may turn the transform (a spring arm follows the control rotation) but never
    // moves or scales it, so a location or a scale is read from the kept transform without a call
    // or a copy.
    virtual FTransform GetComponentTransform() const;
    FVector GetComponentLocation() const
    {
        if (IsKeptTransformCurrent())
        {
            return CachedTransform.Translation;
        }
        return USceneComponent::GetComponentTransform().Translation;
    }
    FRotator GetComponentRotation() const { return GetComponentTransform().Rotation; }
    FVector GetComponentScale() const
    {
        if (IsKeptTransformCurrent())
        {
            return CachedTransform.Scale3D;
        }
        return USceneComponent::GetComponentTransform().Scale3D;
    }
    FVector GetForwardVector() const { return GetComponentRotation().GetForwardVector(); }
    FVector GetRightVector() const { return GetComponentRotation().GetRightVector(); }
    void SetWorldLocation(const FVector& L);
    void SetWorldRotation(const FRotator& R);
    // Both at once, as SetWorldLocation then SetWorldRotation would leave them, with one
    // notification of the change (a character's move and turn).
    void SetWorldLocationAndRotation(const FVector& L, const FRotator& R);
    void SetWorldTransform(const FTransform& T);

    // The world transform of a named socket; the component's own transform when it has no such
    // socket. Subclasses with sockets override it.
    virtual FTransform GetSocketTransform(const FName& Socket) const;
    virtual bool DoesSocketExist(const FName& /*Socket*/) const { return false; }

    bool bHiddenInGame = false;
    void SetHiddenInGame(bool bNewHidden, bool bPropagateToChildren = false);
    // Hidden itself, or through a parent? Only this component's own flag counts, as in play.
    bool IsHiddenInGame() const { return bHiddenInGame; }

    // When set, the relative transform is read as a world transform (physics bodies use it).
    bool bAbsoluteTransform = false;

    // True for components whose socket transforms change without a transform of theirs changing
    // (a spring arm turned by the control rotation): nothing below them keeps its transform.
    virtual bool HasLiveSocketTransform() const { return false; }

protected:
    // The world transform of this component (and so of everything attached below it) changed.
    // Whoever writes the relative transform or the attachment calls it.
    void NotifyTransformChanged();
    // Told once for each component whose world transform changed (static shapes re-form).
    virtual void OnWorldTransformChanged() {}

    FVector RelativeLocation;
    FRotator RelativeRotation;
    FVector RelativeScale3D{1.f, 1.f, 1.f};

private:
    // The writes of the world setters, without the notification.
    void SetWorldLocationQuietly(const FVector& L);
    void SetWorldRotationQuietly(const FRotator& R);
    // The world transform is kept from one change of the chain to the next: every write of a
    // relative transform or of the attachment forgets it here and below.
    void KeepTransform(const FTransform& World) const;
    bool IsTransformKept() const;
    bool IsKeptTransformCurrent() const
    {
        return bCachedTransformValid && bCachedAbsolute == bAbsoluteTransform;
    }
    mutable bool bCachedTransformValid = false;
    mutable bool bCachedAbsolute = false;
    mutable FTransform CachedTransform;
    FName AttachSocketName;

    // The children are a list through their own links: most components have none.
    USceneComponent* AttachParent = nullptr;
    USceneComponent* FirstAttachChild = nullptr;
    USceneComponent* NextAttachSibling = nullptr;
};
