// APlayerStart: where the player's pawn appears when play begins.
#pragma once
#include "World/Actor.h"

class APlayerStart : public AActor
{
    DECLARE_CLASS(APlayerStart, AActor)
    APlayerStart();
};
