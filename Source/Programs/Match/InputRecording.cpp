/*
 * Writes and reads a recording of key events as JSON lines: a header that says which match was
 * played, then one line for each key. The writers put out one line per call, so the caller must
 * write the header first. The reader treats the first line that is not blank as the header and
 * checks each later line for its key name, event name and frame order. Any fault there throws
 * FLineError, which JsonLines::Read turns into a message with file and line, and nothing of the
 * recording is returned.
 */
#include "Match/InputRecording.h"

#include "Palecrest/Observation/DifficultyNames.h"

#include "Match/JsonLines.h"
#include "Match/Match.h"

#include "Input/InputSettings.h"
#include "LevelLoader/LevelFile.h"

#include <algorithm>

using JsonLines::FLineError;
using JsonLines::Json;

namespace
{
// One table serves both directions, so a name written by EventName is read back by EventFromName
// as the same event.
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
    // An event outside the table is written as a press.
    return "pressed";
}

// The match is exact, case included. The names in the error text are spelled out by hand, so a new
// row in EventNames needs adding there too.
EInputEvent EventFromName(const std::string& Name)
{
    for (const FEventName& E : EventNames)
    {
        if (Name == E.Name)
        {
            return E.Event;
        }
    }
    throw FLineError("unknown key event " + QuotedForMessage(Name) +
                     "; expected pressed, released, repeat, double click or axis");
}

// A key the game's input mappings do not name would play as if nothing was pressed.
std::string CheckedKeyName(const std::string& Name)
{
    const std::vector<std::string> Known = KnownKeyNames();
    if (std::find(Known.begin(), Known.end(), Name) != Known.end())
    {
        return Name;
    }
    // The list is built only once the name has failed, to show the user what would be accepted.
    std::string List;
    for (const std::string& K : Known)
    {
        List += (List.empty() ? "" : ", ") + K;
    }
    throw FLineError(
        (Name.empty() ? std::string("an empty key name") : "unknown key " + QuotedForMessage(Name)) +
        "; the game's keys are " + List);
}

// Empty passes because it stands for the level's own difficulty; any other text must be found by
// FindDifficulty.
void CheckDifficulty(const std::string& Difficulty)
{
    if (Difficulty.empty() || FindDifficulty(Difficulty))
    {
        return;
    }
    std::string Names;
    for (const FDifficultyName& D : DifficultyNames)
    {
        Names += (Names.empty() ? "" : ", ") + std::string(D.Option);
    }
    throw FLineError("\"difficulty\" must be " + Names + " or \"\" (the level's own), got " +
                     QuotedForMessage(Difficulty));
}
} // namespace

// A key bound to several actions or axes is listed once, at its first place: actions come first,
// then axes, in the order of the mappings. The search is linear and the list is built anew on each
// call, so callers with many names to check should keep the result.
std::vector<std::string> KnownKeyNames()
{
    std::vector<std::string> Names;
    const auto Add = [&Names](const FKey& Key)
    {
        if (std::find(Names.begin(), Names.end(), Key.GetFName().ToString()) == Names.end())
        {
            Names.push_back(Key.GetFName().ToString());
        }
    };
    for (const FInputActionKeyMapping& M : DefaultInputMappings().ActionMappings)
    {
        Add(M.Key);
    }
    for (const FInputAxisKeyMapping& M : DefaultInputMappings().AxisMappings)
    {
        Add(M.Key);
    }
    return Names;
}

// R.Keys is not written here; each key goes out through WriteRecordedKey. The field names must
// match those ReadInputRecording asks for, and a change of format needs a new
// InputRecordingVersion, since the reader accepts that one number alone.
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
    // Written only when true; the reader takes a missing field as false.
    if (K.bGamepad)
    {
        Line["gamepad"] = true;
    }
    // std::endl flushes after every key, so the keys so far have left the stream's buffer if the
    // program stops abruptly.
    Out << JsonLines::Dump(Line) << std::endl;
}

FInputRecordingReadResult ReadInputRecording(const std::string& Path)
{
    FInputRecording R;
    bool bHeader = false;
    // Fetched once for the whole file rather than for each key line.
    const std::vector<std::string> Known = KnownKeyNames();
    const std::string Error = JsonLines::Read(
        Path, JsonLines::RecordingLimits,
        [&](const Json& Line, size_t)
        {
            if (!bHeader)
            {
                if (!Line.contains("inputs"))
                {
                    throw FLineError("not a recording of input: expected a header line with \"inputs\"");
                }
                // Checked before the other fields, so a file of another version is refused for its
                // version and not for a field it lacks.
                if (const int64_t V = JsonLines::Integer(Line, "inputs"); V != InputRecordingVersion)
                {
                    throw FLineError("input recording version " + std::to_string(V) +
                                     " is not supported (expected " + std::to_string(InputRecordingVersion) +
                                     ")");
                }
                R.Level = JsonLines::String(Line, "level");
                R.Seed = JsonLines::Unsigned(Line, "seed");
                R.Difficulty = JsonLines::String(Line, "difficulty");
                CheckDifficulty(R.Difficulty);
                R.Fps = JsonLines::Number(Line, "fps");
                R.Seconds = JsonLines::Number(Line, "seconds");
                // The bounds `run` puts on its own --fps and --seconds.
                if (R.Fps < MinFps || R.Fps > MaxFps)
                {
                    throw FLineError("\"fps\" must be from " + std::to_string(static_cast<int>(MinFps)) +
                                     " to " + std::to_string(static_cast<int>(MaxFps)));
                }
                // Written as a negated comparison so that a value that compares false with
                // everything, such as NaN, would be refused too.
                if (!(R.Seconds > 0.0) || R.Seconds > 86400.0)
                {
                    throw FLineError("\"seconds\" must be above 0 and at most 86400");
                }
                bHeader = true;
                return;
            }
            FRecordedKey K;
            K.Frame = JsonLines::Unsigned(Line, "frame");
            // A key is delivered just before its frame runs and the first frame is 1, so 0 has no
            // frame to go before.
            if (K.Frame < 1)
            {
                throw FLineError("\"frame\" must be 1 or more");
            }
            // Equal frames are allowed, as several keys may arrive before one frame: 5, 5, 7
            // passes, while 5, 4 is refused. This keeps Keys in frame order without sorting.
            if (!R.Keys.empty() && K.Frame < R.Keys.back().Frame)
            {
                throw FLineError("\"frame\" " + std::to_string(K.Frame) + " comes before frame " +
                                 std::to_string(R.Keys.back().Frame) +
                                 " of the line before; frames never go back");
            }
            K.Key = JsonLines::String(Line, "key");
            if (std::find(Known.begin(), Known.end(), K.Key) == Known.end())
            {
                // Called for its error alone: the name is already known to be missing, so this
                // throws with the list of keys.
                CheckedKeyName(K.Key);
            }
            K.Event = EventFromName(JsonLines::String(Line, "event"));
            K.Amount = JsonLines::Float(Line, "amount");
            K.bGamepad = Line.contains("gamepad") && JsonLines::Bool(Line, "gamepad");
            R.Keys.push_back(std::move(K));
        });
    if (!Error.empty())
    {
        return {std::nullopt, Error};
    }
    // Reached when the file has no lines or only blank ones, as Read reports no error for either.
    // A header without keys is a valid recording.
    if (!bHeader)
    {
        return {std::nullopt, Path + ":1: an empty file is not a recording of input"};
    }
    return {std::move(R), {}};
}
