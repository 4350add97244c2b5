// The replay: frame snapshots written down as JSON lines, and read back. The first line says what
// was played and holds the level's static geometry and spawn locations; every following line is
// one frame, in which an actor appears only when something about it changed (and "gone" lists the
// actors that left). Reading a replay gives back the same snapshots the live match drew.
#pragma once
#include "Match/FrameSnapshot.h"
#include "Match/JsonLines.h"

#include <map>
#include <optional>
#include <ostream>
#include <set>

constexpr int ReplayFormatVersion = 2;

class FReplayWriter
{
public:
    explicit FReplayWriter(std::ostream& InOut) : Out(InOut) {}

    void WriteHeader(const FSnapLevel& Level);
    // Events: the world's events raised during the frame, as the match gathered them.
    void WriteFrame(const FFrameSnapshot& Frame, JsonLines::Json Events);

private:
    std::ostream& Out;
    std::map<std::string, std::string> LastActors; // by name: the entry written last
    JsonLines::Json LastSlots;
    JsonLines::Json LastCounts;
    std::string LastIntent;
};

struct FReplay
{
    FSnapLevel Level;
    std::vector<FFrameSnapshot> Frames;
};

struct FReplayReadResult
{
    std::optional<FReplay> Replay;
    std::string Error; // "FILE:LINE: ..." when Replay is empty
};

FReplayReadResult ReadReplay(const std::string& Path);
