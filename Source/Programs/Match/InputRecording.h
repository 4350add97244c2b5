// A person's input to a match, recorded by `play --record` and fed back by `run --inputs`: the
// key events under the game's key names, each with the frame before which it was received.
#pragma once
#include "Core/CoreTypes.h"
#include "Input/InputTypes.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

struct FRecordedKey
{
    uint64 Frame = 0; // delivered just before the world runs this frame
    std::string Key;
    EInputEvent Event = IE_Pressed;
    float Amount = 1.f;
    bool bGamepad = false;

    bool operator==(const FRecordedKey&) const = default;
};

// What was played, so that the same match can be run again.
struct FInputRecording
{
    std::string Level;
    uint64 Seed = 1;
    std::string Difficulty; // empty: the level's own
    double Fps = 60.0;
    double Seconds = 60.0;
    std::vector<FRecordedKey> Keys; // in frame order
};

constexpr int InputRecordingVersion = 1;

void WriteInputRecordingHeader(const FInputRecording& Recording, std::ostream& Out);
void WriteRecordedKey(const FRecordedKey& Key, std::ostream& Out);

struct FInputRecordingReadResult
{
    std::optional<FInputRecording> Recording;
    std::string Error; // "FILE:LINE: ..."
};
FInputRecordingReadResult ReadInputRecording(const std::string& Path);

// The keys the game's input mappings name: the only keys a recording may hold.
std::vector<std::string> KnownKeyNames();
