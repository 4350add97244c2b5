#include "Match/InputRecording.h"

#include "Match/JsonLines.h"
#include "Match/Match.h"

using JsonLines::FLineError;
using JsonLines::Json;

namespace
{
struct FEventName
{
    EInputEvent Event;
    const char* Name;
};
constexpr FEventName EventNames[] = {{IE_Pressed, "pressed"},
                                     {IE_Released, "released"},
                                     {IE_Repeat, "repeat"},
                                     {IE_DoubleClick, "double click"},
                                     {IE_Axis, "axis"}};

const char* EventName(EInputEvent Event)
{
    for (const FEventName& E : EventNames)
    {
        if (E.Event == Event)
        {
            return E.Name;
        }
    }
    return "pressed";
}

EInputEvent EventFromName(const std::string& Name)
{
    for (const FEventName& E : EventNames)
    {
        if (Name == E.Name)
        {
            return E.Event;
        }
    }
    throw FLineError("unknown key event \"" + Name +
                     "\"; expected pressed, released, repeat, double click or axis");
}
} // namespace

void WriteInputRecordingHeader(const FInputRecording& R, std::ostream& Out)
{
    const Json Header = {{"inputs", InputRecordingVersion}, {"level", R.Level}, {"seed", R.Seed},
                         {"difficulty", R.Difficulty},      {"fps", R.Fps},     {"seconds", R.Seconds}};
    Out << JsonLines::Dump(Header) << '\n';
}

void WriteRecordedKey(const FRecordedKey& K, std::ostream& Out)
{
    // Amounts are written as doubles, which read back to the same float.
    Json Line = {{"frame", K.Frame},
                 {"key", K.Key},
                 {"event", EventName(K.Event)},
                 {"amount", static_cast<double>(K.Amount)}};
    if (K.bGamepad)
    {
        Line["gamepad"] = true;
    }
    Out << JsonLines::Dump(Line) << std::endl;
}

FInputRecordingReadResult ReadInputRecording(const std::string& Path)
{
    FInputRecording R;
    bool bHeader = false;
    const std::string Error = JsonLines::Read(
        Path,
        [&](const Json& Line, size_t)
        {
            if (!bHeader)
            {
                if (!Line.contains("inputs"))
                {
                    throw FLineError("not a recording of input: expected a header line with \"inputs\"");
                }
                if (const int64_t V = JsonLines::Integer(Line, "inputs"); V != InputRecordingVersion)
                {
                    throw FLineError("input recording version " + std::to_string(V) +
                                     " is not supported (expected " + std::to_string(InputRecordingVersion) +
                                     ")");
                }
                R.Level = JsonLines::String(Line, "level");
                R.Seed = JsonLines::Unsigned(Line, "seed");
                R.Difficulty = JsonLines::String(Line, "difficulty");
                R.Fps = JsonLines::Number(Line, "fps");
                R.Seconds = JsonLines::Number(Line, "seconds");
                // The bounds `run` puts on its own --fps and --seconds.
                if (R.Fps < MinFps || R.Fps > MaxFps)
                {
                    throw FLineError("\"fps\" must be from " + std::to_string(static_cast<int>(MinFps)) +
                                     " to " + std::to_string(static_cast<int>(MaxFps)));
                }
                if (!(R.Seconds > 0.0) || R.Seconds > 86400.0)
                {
                    throw FLineError("\"seconds\" must be above 0 and at most 86400");
                }
                bHeader = true;
                return;
            }
            FRecordedKey K;
            const int64_t Frame = JsonLines::Integer(Line, "frame");
            if (Frame < 1 || (!R.Keys.empty() && static_cast<uint64>(Frame) < R.Keys.back().Frame))
            {
                throw FLineError("\"frame\" must be 1 or more and never go back");
            }
            K.Frame = static_cast<uint64>(Frame);
            K.Key = JsonLines::String(Line, "key");
            K.Event = EventFromName(JsonLines::String(Line, "event"));
            K.Amount = JsonLines::Float(Line, "amount");
            K.bGamepad = Line.contains("gamepad") && JsonLines::Bool(Line, "gamepad");
            R.Keys.push_back(std::move(K));
        });
    if (!Error.empty())
    {
        return {std::nullopt, Error};
    }
    if (!bHeader)
    {
        return {std::nullopt, Path + ":1: an empty file is not a recording of input"};
    }
    return {std::move(R), {}};
}
