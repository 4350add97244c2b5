// Files of one JSON value per line (replays, recorded input): read line by line through one
// guarded reader, with every problem reported as "FILE:LINE: what is wrong". Only regular files
// are read, within a limit on the file and on each line; a number no double holds, a key given
// twice or nesting deeper than any of our files is refused with the key it belongs to.
#pragma once
#include "Core/Math.h"

#include <nlohmann/json.hpp>

#include <cstdint>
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

struct FLimits
{
    uint64_t MaxFileBytes;
    size_t MaxLineBytes;
    const char* What; // "a replay", in messages
};
// The header of a replay carries the level's static geometry, as large as a level file may be.
inline constexpr size_t MaxLineBytes = size_t{64} << 20;
// A day-long fight in the Arena writes about 4 GB.
inline constexpr FLimits ReplayLimits{uint64_t{16} << 30, MaxLineBytes, "a replay"};
inline constexpr FLimits RecordingLimits{uint64_t{256} << 20, size_t{1} << 20, "a recording of input"};
// A fight's summary is a few kilobytes; a million fights fit.
inline constexpr FLimits BatchRecordLimits{uint64_t{16} << 30, size_t{16} << 20, "a batch shard's records"};
// No file of ours nests objects and arrays deeper than this.
inline constexpr int MaxNestingDepth = 32;

// Parses one JSON text with the guards above; throws FLineError naming the key at fault.
Json Parse(const std::string& Text);
// The same guards for any JSON file (levels, tuning): a number beyond a double, nesting deeper
// than MaxDepth and a key given twice throw FLineError naming the place. The parser's own errors
// (Json::parse_error, with their byte) pass through.
Json ParseGuarded(const std::string& Text, bool bComments, int MaxDepth);

// Reads a file line by line, and can come back to a line it has passed (for a replay's index).
class FReader
{
public:
    FReader() = default;
    ~FReader();
    FReader(const FReader&) = delete;
    FReader& operator=(const FReader&) = delete;

    // "" or "PATH: why not" (not a regular file, too large, cannot be opened).
    std::string Open(const std::string& Path, const FLimits& Limits);
    // The next line that is not blank: true with its object, false at the end of the file or on a
    // problem (then Error() says "FILE:LINE: ...").
    bool Next(Json& Value);
    const std::string& Error() const { return Problem; }
    // Of the line last read.
    size_t LineNumber() const { return Line; }
    uint64_t LineOffset() const { return LineStart; }
    // Where the line after it starts.
    uint64_t NextOffset() const { return BufferOffset + BufferAt; }
    // Goes back (or on) to the start of a line read before, with its number.
    bool SeekTo(uint64_t Offset, size_t LineNumber);
    const std::string& GetPath() const { return Path; }
    // "FILE:LINE: " of the line last read.
    std::string Where() const;

private:
    bool ReadLine(std::string& Text);
    bool Fill();

    std::string Path;
    FLimits Limits{0, 0, ""};
    int Fd = -1;
    std::string Buffer;
    size_t BufferAt = 0;       // next unread byte in Buffer
    uint64_t BufferOffset = 0; // file offset of Buffer[0]
    uint64_t LineStart = 0;
    size_t Line = 0;
    bool bEnd = false;
    bool bUnterminated = false; // the last line read had no newline
    std::string Problem;
    std::string Text;
};

// Calls Line for each non-empty line, numbered from 1. Returns "" or the first problem as
// "FILE:LINE: message" (a file that cannot be read is "FILE: why").
std::string Read(const std::string& Path, const FLimits& Limits,
                 const std::function<void(const Json& Value, size_t LineNumber)>& Line);

// Checked reads of one field; a missing field or one of another type throws FLineError naming it.
const Json& Field(const Json& Object, const char* Key);
double Number(const Json& Object, const char* Key);
int64_t Integer(const Json& Object, const char* Key);
uint64_t Unsigned(const Json& Object, const char* Key);
// A whole number that an int32 holds.
int32_t Int32(const Json& Object, const char* Key);
std::string String(const Json& Object, const char* Key);
bool Bool(const Json& Object, const char* Key);
// A number that a float holds (beyond that, converting would be undefined).
float Float(const Json& Object, const char* Key);
float ToFloat(double Value, const char* What);
// An array (of anything), and an object, named What in messages.
const Json& Array(const Json& Object, const char* Key);
const Json& AsObject(const Json& Value, const std::string& What);
// An array of Count numbers.
std::vector<double> Numbers(const Json& Value, const char* What, size_t Count);

// Names come from level files and content; a stray byte is shown replaced rather than refused.
std::string Dump(const Json& Value);
// World units to the hundredth (or another scale); -0 reads as 0.
double Rounded(double Value, double Scale = 100.0);
// A vector as [x, y, z] to the hundredth.
Json VectorJson(const FVector& V);
} // namespace JsonLines
