// What the fuzz targets share: the Arena read once, a fresh world of it for every input (so that
// an input's outcome depends on that input alone), a reader of the input's bytes, and the input
// written to a file for the readers that take a path.
#pragma once
#include "LevelLoader/LevelFile.h"

#include "World/World.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace Fuzz
{
// Takes values off the front of the input; once it is used up every value reads 0.
class FBytes
{
public:
    FBytes(const uint8_t* InData, size_t InSize) : Data(InData), Size(InSize) {}
    bool Empty() const { return Size == 0; }
    uint8_t Byte()
    {
        if (Size == 0)
        {
            return 0;
        }
        --Size;
        return *Data++;
    }
    uint16_t Short() { return static_cast<uint16_t>(Byte() | (Byte() << 8)); }
    uint32_t Word() { return static_cast<uint32_t>(Short()) | (static_cast<uint32_t>(Short()) << 16); }
    // Any float at all, NaN and infinities included.
    float AnyFloat()
    {
        const uint32_t Bits = Word();
        float F;
        std::memcpy(&F, &Bits, sizeof(F));
        return F;
    }
    // A frame from 0 to about 0.5 s: most are short, some are long.
    float FrameLength() { return static_cast<float>(Short()) / 131072.f; }

private:
    const uint8_t* Data;
    size_t Size;
};

// The game's Arena level, checked once.
const FLevel& Arena();

// A world playing the Arena with a player controller of PlayerControllerClass ("ASelvaneController":
// driven by nobody but the fuzzer).
struct FArenaWorld
{
    std::unique_ptr<UWorld> World;
    FSpawnedLevel Spawned;
};
FArenaWorld StartArena(const char* PlayerControllerClass);

// The input written whole to this process's own temporary file palecrest-fuzz-NAME-PID.jsonl, for
// a reader that takes a path as the programs give it one; the path, or empty when the file could
// not be written whole.
std::string WriteInputFile(const char* Name, const uint8_t* Data, size_t Size);
} // namespace Fuzz
