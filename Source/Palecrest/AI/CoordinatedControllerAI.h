// The enemies' AI controller: runs the behaviour tree of its pawn and can stop it, which the
// enemy's death handling does.
#pragma once
#include "AI/AIController.h"

class ACoordinatedControllerAI : public AAIController
{
    DECLARE_CLASS(ACoordinatedControllerAI, AAIController)
    ACoordinatedControllerAI();

    // Stops the running behaviour tree; harmless without one.
    void StopBehaviorTree();
};
