// APawn: an actor a controller can possess. It takes movement input (handed to its movement
// component), forwards look input to its controller, and builds its input component when a
// player controller possesses it.
#pragma once
#include "World/Actor.h"

class AController;
class UInputComponent;
class UPawnMovementComponent;

enum class EAutoPossessAI : uint8
{
    Disabled,
    PlacedInWorld,
    Spawned,
    PlacedInWorldOrSpawned,
};

class APawn : public AActor
{
    DECLARE_CLASS(APawn, AActor)
    APawn();

    AController* GetController() const { return Controller.Get(); }
    virtual void PossessedBy(AController* NewController);
    virtual void UnPossessed();
    bool IsPlayerControlled() const;

    // The player's input bindings; the default does nothing.
    virtual void SetupPlayerInputComponent(UInputComponent* /*PlayerInputComponent*/) {}
    UInputComponent* InputComponent = nullptr;
    // The current value of an axis bound on this pawn's input component (0 without one).
    float GetInputAxisValue(const FName& AxisName) const;

    void AddMovementInput(const FVector& WorldDirection, float ScaleValue = 1.f, bool bForce = false);
    FVector GetLastMovementInputVector() const;
    virtual UPawnMovementComponent* GetMovementComponent() const { return nullptr; }
    void AddControllerYawInput(float Value);
    void AddControllerPitchInput(float Value);
    void AddControllerRollInput(float Value);
    FRotator GetControlRotation() const;

    bool bUseControllerRotationPitch = false;
    bool bUseControllerRotationYaw = false;
    bool bUseControllerRotationRoll = false;

    UClass* AIControllerClass = nullptr;
    EAutoPossessAI AutoPossessAI = EAutoPossessAI::PlacedInWorldOrSpawned;
    void SpawnDefaultController();

    void PostInitializeComponents() override;
    void EndPlay() override;
    void Tick(float DeltaSeconds) override;

private:
    TWeakObjectPtr<AController> Controller;
};
