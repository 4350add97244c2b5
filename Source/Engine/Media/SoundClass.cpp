#include "Media/SoundClass.h"

IMPLEMENT_CLASS(USoundClass, EnginePackage) {}
