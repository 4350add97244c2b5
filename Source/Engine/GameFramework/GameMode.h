// AGameModeBase / AGameMode: the rules of a level on the authority side. When play begins it logs
// in player 0: a controller of PlayerControllerClass possessing a pawn of DefaultPawnClass at the
// level's player start.
#pragma once
#include "World/Actor.h"

class APlayerController;
class APawn;

class AGameModeBase : public AActor
{
    DECLARE_CLASS(AGameModeBase, AActor)
    AGameModeBase();

    UClass* DefaultPawnClass = nullptr;
    UClass* PlayerControllerClass = nullptr;
    UClass* HUDClass = nullptr;

    // Spawns player 0's controller and pawn; the pawn at the first APlayerStart (or the origin).
    virtual APlayerController* Login();
};

class AGameMode : public AGameModeBase
{
    DECLARE_CLASS(AGameMode, AGameModeBase)
    AGameMode() = default;
};
