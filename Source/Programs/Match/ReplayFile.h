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

// A replay read as a stream. Opening reads the file once, checking every line, and keeps an index:
// the time of each frame and, now and then, a keyframe (the whole picture at a frame and where the
// next line starts). Any frame is then rebuilt from the keyframe before it. Keyframes are taken
// once the lines read since the last one outweigh the picture KeyframeRatio times over, so that
// memory is one frame's actors plus a fraction of the file, whatever the frames times actors.
class FReplayStream
{
public:
    static constexpr double KeyframeRatio = 8.0;
    // A keyframe is not worth taking for less reading than this.
    static constexpr uint64_t MinKeyframeSpacing = uint64_t{1} << 20;

    // "" or "FILE:LINE: what is wrong".
    std::string Open(const std::string& Path);

    const FSnapLevel& Level() const { return Header; }
    size_t NumFrames() const { return Times.size(); }
    double TimeOf(size_t Index) const { return Times[Index]; }
    // The last frame at or before a game time (the first before the start).
    size_t IndexAt(double Seconds) const;

    // Shows the frame at Index (held to the last); false with Error() when the file no longer
    // reads as it did (the picture is then of an earlier frame).
    bool Seek(size_t Index);
    const FFrameSnapshot& Frame() const { return Live.Frame; }
    size_t FrameIndex() const { return CurrentIndex; }
    const std::string& Error() const { return Problem; }
    size_t NumKeyframes() const { return Keyframes.size(); }

    // What the stream holds in memory, roughly: the picture shown, the keyframes and the index.
    size_t ApproximateBytes() const;

private:
    struct FState
    {
        FFrameSnapshot Frame;
        JsonLines::Json Slots; // written only when they change
        uint64_t NextOffset = 0;
        size_t NextLine = 0;
    };
    struct FKeyframe
    {
        size_t Index; // the frame it shows; npos: the empty picture before the first frame
        FState State;
    };

    bool ReadNext();
    void Restore(const FKeyframe& Key);

    JsonLines::FReader Reader;
    FSnapLevel Header;
    std::vector<double> Times;
    std::vector<FKeyframe> Keyframes;
    FState Live;
    std::map<std::string, size_t> ActorIndex; // by name, into the actors of the frame shown
    size_t CurrentIndex = static_cast<size_t>(-1);
    std::string Problem;
};

// Every frame of a replay at once, for tests and small replays.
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
