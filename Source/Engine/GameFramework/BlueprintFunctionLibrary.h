// UBlueprintFunctionLibrary: the base of a library of static script functions. A library holds
// no state; scripts call its functions through its class, never through an instance.
#pragma once
#include "Object/Reflection.h"

class UBlueprintFunctionLibrary : public UObject
{
    DECLARE_CLASS(UBlueprintFunctionLibrary, UObject)
};
