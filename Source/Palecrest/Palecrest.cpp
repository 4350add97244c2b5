/*
 * Registers Palecrest as the primary game module, using the default module class.
 */
#include "Palecrest/Palecrest.h"

#include "Object/Module.h"

IMPLEMENT_PRIMARY_GAME_MODULE(FDefaultGameModuleImpl, Palecrest, "Palecrest")
