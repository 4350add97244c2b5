// Writing what a designer changed: a value as level and tuning files write it, a tuning as the
// text of a tuning file (that `check --tuning` reads back to the same values), and files written
// whole or not at all.
#pragma once
#include "LevelLoader/LevelFile.h"

#include <string>

// The value as JSON text, written as in level files: enumeration values and classes by name,
// vectors and rotators as [X, Y, Z], colours as [R, G, B, A], objects by name (actors, assets).
// Numbers held as floats are written with the digits the float needs.
std::string LevelValueText(const FValue& Value, const FEnum* Enum);

// The tuning file: "description", "defaults" by class and path, "instances" by actor.
std::string TuningFileText(const FTuning& Tuning);

// Writes Text to Path whole or not at all (FWholeFileWriter); empty on success, otherwise what
// failed ("PATH: writing the file failed (No space left on device)").
std::string WriteFileWhole(const std::string& Path, const std::string& Text);
