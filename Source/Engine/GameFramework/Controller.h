// AController: possesses a pawn and holds the control rotation (where the player or the AI
// looks). APlayerController adds player input: its key-event entry point records events into
// UPlayerInput, which fires the possessed pawn's bindings once per frame.
#pragma once
#include "Input/InputTypes.h"
#include "World/Actor.h"

class APawn;
class UPlayerInput;
class ULocalPlayer;

class AController : public AActor
{
    DECLARE_CLASS(AController, AActor)
    AController();

    virtual void Possess(APawn* InPawn);
    virtual void UnPossess();
    APawn* GetPawn() const { return Pawn.Get(); }
    template <class T> T* GetPawn() const { return Cast<T>(Pawn.Get()); }

    FRotator GetControlRotation() const { return ControlRotation; }
    virtual void SetControlRotation(const FRotator& NewRotation) { ControlRotation = NewRotation; }

protected:
    virtual void OnPossess(APawn* /*InPawn*/) {}
    virtual void OnUnPossess() {}
    // The native body of the ReceivePossess event, raised after every possession (content starts
    // an AI's behaviour tree there, for example).
    virtual void ReceivePossess_Implementation(APawn* /*PossessedPawn*/) {}
    FRotator ControlRotation;

private:
    TWeakObjectPtr<APawn> Pawn;
};

class APlayerController : public AController
{
    DECLARE_CLASS(APlayerController, AController)
    APlayerController();

    // The key-event entry point: every key event of the player passes here. The standard
    // handling records it in PlayerInput and reports whether any mapping uses the key.
    virtual bool InputKey(FKey Key, EInputEvent EventType, float AmountDepressed, bool bGamepad);

    // Once per frame (input phase): fire the pawn's bindings, then apply the frame's look input.
    void ProcessPlayerInput(float DeltaTime);
    void AddYawInput(float Value) { RotationInput.Yaw += Value * InputYawScale; }
    void AddPitchInput(float Value) { RotationInput.Pitch += Value * InputPitchScale; }
    void AddRollInput(float Value) { RotationInput.Roll += Value * InputRollScale; }

    UPlayerInput* PlayerInput = nullptr;
    // The player at this machine that the controller stands for; none for a remote player.
    TWeakObjectPtr<ULocalPlayer> Player;
    float InputYawScale = 1.f;
    float InputPitchScale = -1.f;
    float InputRollScale = 1.f;

    void PostInitializeComponents() override;

protected:
    void OnPossess(APawn* InPawn) override;
    void OnUnPossess() override;

private:
    FRotator RotationInput;
};
