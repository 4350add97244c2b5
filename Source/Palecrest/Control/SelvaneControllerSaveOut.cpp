/*
 * Registers the class with an empty body, leaving Archive out of reflection.
 */
#include "Palecrest/Control/SelvaneControllerSaveOut.h"

#include "Palecrest/Palecrest.h"

IMPLEMENT_CLASS(ASelvaneControllerSaveOut, PalecrestPackage) {}
