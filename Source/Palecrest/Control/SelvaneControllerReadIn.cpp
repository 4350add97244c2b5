/*
 * Registers the class with an empty body, adding no reflected members.
 */
#include "Palecrest/Control/SelvaneControllerReadIn.h"

#include "Palecrest/Palecrest.h"

IMPLEMENT_CLASS(ASelvaneControllerReadIn, PalecrestPackage) {}
