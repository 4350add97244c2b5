/*
 * Assembles a pawn from a collision capsule as root, a skeletal mesh attached to it and a movement
 * component. Jump and launch requests go straight to the movement component, while landing raises
 * a script event and damage is left to the base class.
 */
#include "GameFramework/Character.h"

#include "Collision/PrimitiveComponent.h"
#include "GameFramework/AnimInstance.h"
#include "GameFramework/SkeletalMeshComponent.h"

IMPLEMENT_CLASS(ACharacter, EnginePackage)
{
    C.Function("Jump", &ACharacter::Jump, FUNC_ScriptCallable | FUNC_Virtual, {});
    C.Function("LaunchCharacter", &ACharacter::LaunchCharacter, FUNC_ScriptCallable,
               {"LaunchVelocity", "bXYOverride", "bZOverride"});
    C.Event("OnLanded", {{"Hit", "FHitResult"}});
}

ACharacter::ACharacter()
{
    CapsuleComponent = CreateDefaultSubobject<UCapsuleComponent>("CollisionCylinder");
    CapsuleComponent->InitCapsuleSize(34.f, 88.f);
    CapsuleComponent->SetCollisionObjectType(ECC_Pawn);
    CapsuleComponent->SetCollisionEnabled(ECollisionEnabled::QueryAndPhysics);
    // The blanket response has to come first: set after the two exceptions below, it would
    // overwrite them and the capsule would block the visibility and camera channels.
    CapsuleComponent->SetCollisionResponseToAllChannels(ECR_Block);
    CapsuleComponent->SetCollisionResponseToChannel(ECC_Visibility, ECR_Ignore);
    CapsuleComponent->SetCollisionResponseToChannel(ECC_Camera, ECR_Ignore);
    SetRootComponent(CapsuleComponent);

    Mesh = CreateDefaultSubobject<USkeletalMeshComponent>("CharacterMesh0");
    Mesh->SetupAttachment(CapsuleComponent);

    CharacterMovement = CreateDefaultSubobject<UCharacterMovementComponent>("CharMoveComp");
}

UPawnMovementComponent* ACharacter::GetMovementComponent() const { return CharacterMovement; }

// False without a movement component as well as off the ground. Jump does not consult this; it
// passes every request on to DoJump.
bool ACharacter::CanJump() const { return CharacterMovement && CharacterMovement->IsMovingOnGround(); }

void ACharacter::Jump()
{
    if (CharacterMovement)
    {
        CharacterMovement->DoJump();
    }
}

void ACharacter::LaunchCharacter(FVector LaunchVelocity, bool bXYOverride, bool bZOverride)
{
    // Without a movement component the launch is dropped silently, as a jump is.
    if (CharacterMovement)
    {
        CharacterMovement->Launch(LaunchVelocity, bXYOverride, bZOverride);
    }
}

void ACharacter::Landed(const FHitResult& /*Hit*/) { RaiseEvent("OnLanded", nullptr); }

float ACharacter::TakeDamage(float DamageAmount, const FDamageEvent& DamageEvent, AController* EventInstigator,
                             AActor* DamageCauser)
{
    return Super::TakeDamage(DamageAmount, DamageEvent, EventInstigator, DamageCauser);
}
