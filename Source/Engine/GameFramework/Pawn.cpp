/*
 * Implements the pawn's side of possession, the forwarding of movement and look input, and the
 * life of its AI controller. The controller drives the link: its Possess and UnPossess call
 * PossessedBy and UnPossessed here, which just update the pawn's own pointer and input. Look input
 * goes to the player controller, which sums it; Tick later copies the resulting control rotation
 * back onto the actor for the axes switched on.
 */
#include "GameFramework/Pawn.h"

#include "AI/AIController.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "GameFramework/Controller.h"
#include "Input/InputComponent.h"
#include "World/World.h"

IMPLEMENT_CLASS(APawn, EnginePackage)
{
    C.Property("AIControllerClass", &APawn::AIControllerClass, EEditAccess::DefaultsOnly,
               EScriptAccess::ReadOnly);
    C.Function("AddMovementInput", &APawn::AddMovementInput, FUNC_ScriptCallable,
               {"WorldDirection", "ScaleValue", "bForce"});
    C.Function("AddControllerYawInput", &APawn::AddControllerYawInput, FUNC_ScriptCallable, {"Val"});
    C.Function("AddControllerPitchInput", &APawn::AddControllerPitchInput, FUNC_ScriptCallable, {"Val"});
    C.Function("GetControlRotation", &APawn::GetControlRotation, FUNC_ScriptCallable | FUNC_Pure, {});
}

APawn::APawn()
{
    PrimaryActorTick.bCanEverTick = true;
}

void APawn::PossessedBy(AController* NewController)
{
    Controller = NewController;
    if (APlayerController* PC = Cast<APlayerController>(NewController))
    {
        // The component outlives UnPossessed, so a second possession by a player reuses it and the
        // bindings are not set up twice.
        if (!InputComponent)
        {
            InputComponent = AddComponent<UInputComponent>("PawnInputComponent0");
            SetupPlayerInputComponent(InputComponent);
        }
        (void)PC;
    }
}

void APawn::UnPossessed()
{
    Controller.Reset();
}

bool APawn::IsPlayerControlled() const
{
    return Cast<APlayerController>(GetController()) != nullptr;
}

float APawn::GetInputAxisValue(const FName& AxisName) const
{
    return InputComponent ? InputComponent->GetAxisValue(AxisName) : 0.f;
}

void APawn::AddMovementInput(const FVector& WorldDirection, float ScaleValue, bool bForce)
{
    if (UPawnMovementComponent* Move = GetMovementComponent())
    {
        // A zero scale adds nothing, even when bForce is set. Otherwise the scale carries the
        // sign: direction (1, 0, 0) with -0.5 adds (-0.5, 0, 0).
        if (ScaleValue != 0.f)
        {
            Move->AddInputVector(WorldDirection * ScaleValue, bForce);
        }
    }
}

FVector APawn::GetLastMovementInputVector() const
{
    UPawnMovementComponent* Move = GetMovementComponent();
    return Move ? Move->GetLastInputVector() : FVector();
}

void APawn::AddControllerYawInput(float Value)
{
    // The cast drops the input when the pawn has no controller or is driven by an AI.
    if (APlayerController* PC = Cast<APlayerController>(GetController()); PC && Value != 0.f)
    {
        PC->AddYawInput(Value);
    }
}

void APawn::AddControllerPitchInput(float Value)
{
    if (APlayerController* PC = Cast<APlayerController>(GetController()); PC && Value != 0.f)
    {
        // The controller applies its own scale: with the default InputPitchScale of -1, a Value of
        // 2 adds -2 to the pending pitch.
        PC->AddPitchInput(Value);
    }
}

void APawn::AddControllerRollInput(float Value)
{
    if (APlayerController* PC = Cast<APlayerController>(GetController()); PC && Value != 0.f)
    {
        PC->AddRollInput(Value);
    }
}

FRotator APawn::GetControlRotation() const
{
    AController* C = GetController();
    return C ? C->GetControlRotation() : FRotator();
}

void APawn::SpawnDefaultController()
{
    UWorld* World = GetWorld();
    // A pawn that already has a controller keeps it, so calling this twice does not spawn a second
    // one.
    if (GetController() || !World || !AIControllerClass)
    {
        return;
    }
    FActorSpawnParameters Params;
    Params.Instigator = this;
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    if (AController* C =
            World->SpawnActor<AController>(AIControllerClass, GetActorLocation(), GetActorRotation(), Params))
    {
        // Possess calls back into PossessedBy, which is what sets this pawn's Controller.
        C->Possess(this);
    }
}

void APawn::PostInitializeComponents()
{
    Super::PostInitializeComponents();
    // Each setting other than Disabled spawns the controller here, whether the pawn was placed or
    // spawned.
    if (AutoPossessAI != EAutoPossessAI::Disabled && AIControllerClass)
    {
        SpawnDefaultController();
    }
}

void APawn::EndPlay()
{
    // The pointer is held in a local because UnPossess clears Controller through UnPossessed, and
    // the controller is still needed for the cast below.
    if (AController* C = GetController())
    {
        // A player controller is just released here, so it can go on to possess another pawn.
        C->UnPossess();
        // An AI controller lives and dies with its pawn.
        if (Cast<AAIController>(C))
        {
            C->Destroy();
        }
    }
    Super::EndPlay();
}

void APawn::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    AController* C = GetController();
    if (C && (bUseControllerRotationYaw || bUseControllerRotationPitch || bUseControllerRotationRoll))
    {
        const FRotator Control = C->GetControlRotation();
        // Starts from the actor's own rotation so that axes left off keep their value. With yaw
        // alone switched on, an actor at pitch 0, yaw 90 and a control rotation of pitch -30, yaw
        // 120 ends at pitch 0, yaw 120.
        FRotator R = GetActorRotation();
        if (bUseControllerRotationPitch)
            R.Pitch = Control.Pitch;
        if (bUseControllerRotationYaw)
            R.Yaw = Control.Yaw;
        if (bUseControllerRotationRoll)
            R.Roll = Control.Roll;
        SetActorRotation(R);
    }
}
