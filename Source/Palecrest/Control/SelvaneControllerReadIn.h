// A player controller that content may select in place of ASelvaneController; it plays exactly
// as its parent and touches no file.
#pragma once
#include "Palecrest/Control/SelvaneController.h"

class ASelvaneControllerReadIn : public ASelvaneController
{
    DECLARE_CLASS(ASelvaneControllerReadIn, ASelvaneController)

    ASelvaneControllerReadIn() = default;
};
