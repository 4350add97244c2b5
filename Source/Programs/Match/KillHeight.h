// The level's kill height. Below it a fighting character dies by the game's own rule (its health
// is set to the lowest it may hold, and its next tick finds it dead), and any other actor that has
// a place in the world is removed. Level geometry never falls and is left alone.
#pragma once
#include "LevelLoader/LevelFile.h"

class AActor;
class UWorld;

namespace KillHeight
{
// The level's own kill height, or 1000 below the lowest point of its static geometry (below 0
// when it has none).
double For(const FLevel& Level, const UWorld& World);

enum class EFell : uint8
{
    No,        // above the height, or not something that falls
    Character, // a living character, now given zero health
    Other,     // any other actor, now destroyed
};
// What the kill height does to the actor now. A character that has already fallen (or died) is
// left to its own removal.
EFell Apply(AActor& Actor, double KillZ);
} // namespace KillHeight
