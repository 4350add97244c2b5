// Files of one JSON value per line (replays, recorded input): read line by line, with every
// problem reported as "FILE:LINE: what was expected".
#pragma once
#include "Core/Math.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <stdexcept>
#include <string>

namespace JsonLines
{
using Json = nlohmann::ordered_json;

// A problem with the line being read; the reader adds the file and line.
struct FLineError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Calls Line for each non-empty line, numbered from 1. Returns "" or the first problem as
// "FILE:LINE: message" (a file that cannot be opened is "FILE: cannot read the file").
std::string Read(const std::string& Path,
                 const std::function<void(const Json& Value, size_t LineNumber)>& Line);

// Checked reads of one field; a missing field or one of another type throws FLineError naming it.
const Json& Field(const Json& Object, const char* Key);
double Number(const Json& Object, const char* Key);
int64_t Integer(const Json& Object, const char* Key);
uint64_t Unsigned(const Json& Object, const char* Key);
std::string String(const Json& Object, const char* Key);
bool Bool(const Json& Object, const char* Key);
// A number that a float holds (beyond that, converting would be undefined).
float Float(const Json& Object, const char* Key);
float ToFloat(double Value, const char* What);
// An array of Count numbers.
std::vector<double> Numbers(const Json& Value, const char* What, size_t Count);

// Names come from level files and content; a stray byte is shown replaced rather than refused.
std::string Dump(const Json& Value);
// World units to the hundredth (or another scale); -0 reads as 0.
double Rounded(double Value, double Scale = 100.0);
// A vector as [x, y, z] to the hundredth.
Json VectorJson(const FVector& V);
} // namespace JsonLines
