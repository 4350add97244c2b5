/*
 * Ties a skeletal mesh component to the animation object it drives. Choosing a class on a
 * registered mesh, or registering a mesh that has no instance yet, builds one owned by the mesh,
 * and each component tick then hands it the frame time. While AnimScriptInstance is null, ticking
 * does nothing beyond the base class.
 */
#include "GameFramework/AnimInstance.h"
#include "GameFramework/SkeletalMeshComponent.h"

IMPLEMENT_CLASS(UAnimInstance, EnginePackage) {}

USkeletalMeshComponent* UAnimInstance::GetOwningComponent() const
{
    return Cast<USkeletalMeshComponent>(GetOuter());
}

IMPLEMENT_CLASS(USkeletalMeshComponent, EnginePackage)
{
    C.Property("SkeletalMesh", &USkeletalMeshComponent::SkeletalMesh, EEditAccess::DefaultsOnly,
               EScriptAccess::ReadOnly);
}

USkeletalMeshComponent::USkeletalMeshComponent()
{
    PrimaryComponentTick.bCanEverTick = true;
    CollisionEnabled = ECollisionEnabled::NoCollision;
}

void USkeletalMeshComponent::SetAnimInstanceClass(UClass* NewClass)
{
    AnimClass = NewClass;
    // Before registration the class is only stored; OnRegister builds the instance from it.
    if (IsRegistered())
    {
        InitAnim();
    }
}

void USkeletalMeshComponent::InitAnim()
{
    // The previous instance (if any) stays owned by the mesh until the mesh goes; it is no
    // longer the active one.
    AnimScriptInstance = nullptr;
    // A null or unrelated class leaves the mesh with no active instance.
    if (AnimClass && AnimClass->IsChildOf(UAnimInstance::StaticClass()))
    {
        std::unique_ptr<UObject> Obj(AnimClass->CreateObject("AnimInstance"));
        if (auto* Anim = dynamic_cast<UAnimInstance*>(Obj.get()))
        {
            // Anim was read before this move empties Obj.
            AdoptSubobject(std::move(Obj));
            AnimScriptInstance = Anim;
        }
    }
}

void USkeletalMeshComponent::OnRegister()
{
    Super::OnRegister();
    if (!AnimScriptInstance)
    {
        InitAnim();
    }
}

void USkeletalMeshComponent::TickComponent(float DeltaTime)
{
    Super::TickComponent(DeltaTime);
    if (AnimScriptInstance)
    {
        AnimScriptInstance->NativeUpdateAnimation(DeltaTime);
    }
}
