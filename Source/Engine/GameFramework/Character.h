// ACharacter: a pawn with a capsule root ("CollisionCylinder"), a body mesh ("CharacterMesh0")
// and character movement ("CharMoveComp"). Jump takes off from the ground; Landed is called by
// the movement when a fall ends on static geometry.
#pragma once
#include "GameFramework/CharacterMovementComponent.h"
#include "GameFramework/Pawn.h"

class UCapsuleComponent;
class USkeletalMeshComponent;

class ACharacter : public APawn
{
    DECLARE_CLASS(ACharacter, APawn)
    ACharacter();

    UCapsuleComponent* GetCapsuleComponent() const { return CapsuleComponent; }
    USkeletalMeshComponent* GetMesh() const { return Mesh; }
    UCharacterMovementComponent* GetCharacterMovement() const { return CharacterMovement; }
    UPawnMovementComponent* GetMovementComponent() const override;

    virtual void Jump();
    virtual void StopJumping() {}
    bool CanJump() const;
    void LaunchCharacter(FVector LaunchVelocity, bool bXYOverride, bool bZOverride);
    // Called by the movement component when the character lands.
    virtual void Landed(const FHitResult& Hit);

    // Characters take damage like any actor.
    float TakeDamage(float DamageAmount, const FDamageEvent& DamageEvent, AController* EventInstigator,
                     AActor* DamageCauser) override;

private:
    UCapsuleComponent* CapsuleComponent = nullptr;
    USkeletalMeshComponent* Mesh = nullptr;
    UCharacterMovementComponent* CharacterMovement = nullptr;
};
