// FValue: one reflected value as content, level files and the console pass it around. Integers
// travel as int64, floating-point numbers as double; the property or parameter converts on arrival.
#pragma once
#include "Core/Math.h"
#include "Core/Name.h"

#include <string>
#include <variant>
#include <vector>

class UObject;
class UClass;

using FValue = std::variant<std::monostate, bool, int64, double, FVector, FRotator, FColor, std::string, UObject*, UClass*>;
using FEventArgs = std::vector<FValue>;

// A short human-readable rendering, for listings and messages.
std::string ValueToString(const FValue& V);
// The kind of value a variant holds ("bool", "integer", "number", "vector", ...), for messages.
const char* ValueKindName(const FValue& V);
