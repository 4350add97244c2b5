/*
 * Registers the function library base class with nothing exposed to scripts.
 */
#include "GameFramework/BlueprintFunctionLibrary.h"

IMPLEMENT_CLASS(UBlueprintFunctionLibrary, EnginePackage) {}
