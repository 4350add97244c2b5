/*
 * Ties a controller to at most one pawn and turns look input into the control rotation. Possess
 * drops the old links on both sides, stores the new one, tells the pawn, then runs the native hook
 * and the content event. For a player, ProcessPlayerInput runs the input stack first and then
 * folds the summed RotationInput into ControlRotation.
 */
#include "GameFramework/Controller.h"

#include "GameFramework/Pawn.h"
#include "Input/PlayerInput.h"
#include "World/World.h"

#include <algorithm>

IMPLEMENT_CLASS(AController, EnginePackage)
{
    C.Function("Possess", &AController::Possess, FUNC_ScriptCallable, {"InPawn"});
    C.Function("UnPossess", &AController::UnPossess, FUNC_ScriptCallable, {});
    C.Function("GetControlRotation", &AController::GetControlRotation, FUNC_ScriptCallable | FUNC_Pure, {});
    C.Event("ReceivePossess", {{"PossessedPawn", "APawn*"}});
}

AController::AController() { PrimaryActorTick.bCanEverTick = true; }

void AController::Possess(APawn* InPawn)
{
    // A null pawn leaves the current one possessed; releasing it takes UnPossess.
    if (!InPawn || InPawn == GetPawn())
    {
        return;
    }
    UnPossess();
    // The former controller lets go through its own UnPossess, so its hook runs and its pointer
    // clears; otherwise two controllers would name one pawn.
    if (AController* Old = InPawn->GetController())
    {
        Old->UnPossess();
    }
    Pawn = InPawn;
    ControlRotation = InPawn->GetActorRotation();
    InPawn->PossessedBy(this);
    OnPossess(InPawn);
    // Content starts its logic here (an AI script class runs its behaviour tree, for example).
    RaiseEvent("ReceivePossess", [this, InPawn] { ReceivePossess_Implementation(InPawn); },
               {static_cast<UObject*>(InPawn)});
}

void AController::UnPossess()
{
    if (APawn* P = GetPawn())
    {
        // The hook runs before the link is cut, so GetPawn still returns the pawn inside it.
        OnUnPossess();
        P->UnPossessed();
    }
    Pawn.Reset();
}

IMPLEMENT_CLASS(APlayerController, EnginePackage) {}

APlayerController::APlayerController() { PlayerInput = CreateDefaultSubobject<UPlayerInput>("PlayerInput"); }

void APlayerController::PostInitializeComponents()
{
    Super::PostInitializeComponents();
    if (UWorld* World = GetWorld())
    {
        World->AddPlayerController(this);
    }
}

bool APlayerController::InputKey(FKey Key, EInputEvent EventType, float AmountDepressed, bool bGamepad)
{
    return PlayerInput ? PlayerInput->InputKey(Key, EventType, AmountDepressed, bGamepad) : false;
}

void APlayerController::ProcessPlayerInput(float DeltaTime)
{
    if (!PlayerInput)
    {
        return;
    }
    APawn* P = GetPawn();
    PlayerInput->ProcessInputStack(P ? P->InputComponent : nullptr, DeltaTime);
    if (RotationInput != FRotator())
    {
        FRotator R = ControlRotation + RotationInput;
        // Normalising comes before the clamp: a pitch of 350 becomes -10 and is kept, where
        // clamping it directly would give 89.
        R.Pitch = FMath::Clamp(FRotator::NormalizeAxis(R.Pitch), -89.f, 89.f);
        R.Yaw = FRotator::ClampAxis(R.Yaw);
        ControlRotation = R;
        RotationInput = FRotator();
    }
}

void APlayerController::OnPossess(APawn* /*InPawn*/) {}
void APlayerController::OnUnPossess() {}
