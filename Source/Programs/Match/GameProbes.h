// The picture of a frame taken from outside the simulation: the engine's public state of every
// actor, and what the game tells of its own actors through its observation. The game carries no
// hooks for the host.
#pragma once
#include "Core/CoreTypes.h"
#include "Match/FrameSnapshot.h"

class UClass;
class UWorld;

namespace GameProbes
{
// A registered class by its exact name, or null in a build without it.
UClass* ClassNamed(const char* Name);

// The level's static geometry, its spawn locations and what the match is, once after the start.
FSnapLevel Level(UWorld& World);
// The picture of the frame that has just run. The counts are the match's to fill.
FFrameSnapshot Frame(UWorld& World, bool bPaths = false);
} // namespace GameProbes
