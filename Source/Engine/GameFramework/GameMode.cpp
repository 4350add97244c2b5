/*
 * Creates the first player's controller and pawn from the classes set on the game mode. Login
 * spawns the controller, picks a start, spawns the pawn there and joins the two through Possess. A
 * failed controller spawn yields null, while a failed pawn spawn still returns the controller,
 * without a pawn.
 */
#include "GameFramework/GameMode.h"

#include "GameFramework/Controller.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerStart.h"
#include "World/World.h"

IMPLEMENT_CLASS(AGameModeBase, EnginePackage)
{
    C.Property("DefaultPawnClass", &AGameModeBase::DefaultPawnClass, EEditAccess::DefaultsOnly, EScriptAccess::ReadOnly);
    C.Property("PlayerControllerClass", &AGameModeBase::PlayerControllerClass, EEditAccess::DefaultsOnly,
               EScriptAccess::ReadOnly);
    C.Property("HUDClass", &AGameModeBase::HUDClass, EEditAccess::DefaultsOnly, EScriptAccess::ReadOnly);
}

AGameModeBase::AGameModeBase() : PlayerControllerClass(APlayerController::StaticClass()) {}

APlayerController* AGameModeBase::Login()
{
    UWorld* World = GetWorld();
    if (!World)
    {
        return nullptr;
    }
    FActorSpawnParameters Always;
    Always.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    // The constructor sets this class, but a default can be edited to null, so the plain player
    // controller stands in.
    UClass* PCClass = PlayerControllerClass ? PlayerControllerClass : APlayerController::StaticClass();
    APlayerController* PC = World->SpawnActor<APlayerController>(PCClass, {}, {}, Always);
    // Having no DefaultPawnClass is a valid setup: the player gets a controller and nothing to
    // possess.
    if (!PC || !DefaultPawnClass)
    {
        return PC;
    }
    FVector Location;
    FRotator Rotation;
    if (auto Starts = World->GetActorsOfClass<APlayerStart>(); !Starts.empty())
    {
        Location = Starts.front()->GetActorLocation();
        Rotation = Starts.front()->GetActorRotation();
    }
    if (APawn* Pawn = World->SpawnActor<APawn>(DefaultPawnClass, Location, Rotation, Always))
    {
        // Possess copies the pawn's rotation into the control rotation, so the view begins facing
        // the way the pawn was spawned.
        PC->Possess(Pawn);
    }
    return PC;
}

IMPLEMENT_CLASS(AGameMode, EnginePackage) {}

IMPLEMENT_CLASS(APlayerStart, EnginePackage) {}

APlayerStart::APlayerStart() { SetRootComponent(CreateDefaultSubobject<USceneComponent>("Root")); }
