/*
 * Reads files of one JSON object per line within set limits, and gives typed access to their
 * fields. FReader takes the file in chunks, cuts it into lines and hands each to Parse, which
 * builds the value while FPlaceTracker follows the parser's events to name the spot of a fault.
 * Bad content is thrown as FLineError; FReader::Next and Read catch it and put the path and line
 * in front. After a failure the reader keeps its Problem and gives no more lines until SeekTo
 * clears it. The field getters throw the same type, so a callback given to Read can use them
 * without handling errors.
 */
#include "Match/JsonLines.h"

#include "LevelLoader/LevelFile.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>
#include <unordered_set>

namespace JsonLines
{
namespace
{
std::string QuotedToken(const std::string& Message);

// Where the parser is, kept from its events: the key or index of each open object and array, so
// that a number out of range or a key given twice is named with its place. The slots of the open
// objects and arrays are kept for the next ones (their keys' storage too): a replay's line opens
// hundreds of them.
class FPlaceTracker
{
public:
    explicit FPlaceTracker(int InMaxDepth) : MaxDepth(InMaxDepth) {}

    // The new container is first counted as an element of the array around it, so that Place names
    // it if it is too deep. With MaxDepth 2, a third nested opening throws.
    void StartContainer(bool bArray)
    {
        CountElement();
        if (static_cast<int>(Depth) >= MaxDepth)
        {
            throw FLineError(Place() + "arrays and objects nested deeper than " + std::to_string(MaxDepth) +
                             " levels");
        }
        if (Depth == Open.size())
        {
            Open.emplace_back();
        }
        // Taken after emplace_back, which may move the slots. A reused slot still holds old
        // strings; NumFewKeys at 0 and bHasKey at false keep them from being seen.
        FOpen& O = Open[Depth++];
        O.bArray = bArray;
        O.Count = 0;
        O.NumFewKeys = 0;
        O.ManyKeys.clear();
        O.bHasKey = false;
    }
    void EndContainer()
    {
        if (Depth > 0)
        {
            --Depth;
        }
    }
    // Does nothing inside an object, where the key names the place instead of a count.
    void CountElement()
    {
        if (Depth > 0 && Open[Depth - 1].bArray)
        {
            ++Open[Depth - 1].Count;
        }
    }

    // Up to 16 keys are compared one by one. The 17th finds FewKeys full, so the 16 are copied
    // into ManyKeys and from then on the set alone decides.
    void AddKey(const std::string& Key)
    {
        if (Depth == 0)
        {
            return;
        }
        FOpen& O = Open[Depth - 1];
        // Objects of a few keys are the rule; a large one is looked up by hash.
        bool bSeen = false;
        if (O.ManyKeys.empty() && O.NumFewKeys < FewKeysHeld)
        {
            for (size_t I = 0; I < O.NumFewKeys && !bSeen; ++I)
            {
                bSeen = O.FewKeys[I] == Key;
            }
            if (!bSeen)
            {
                O.FewKeys[O.NumFewKeys++] = Key;
            }
        }
        else
        {
            if (O.ManyKeys.empty())
            {
                O.ManyKeys.insert(O.FewKeys.begin(),
                                  O.FewKeys.begin() + static_cast<std::ptrdiff_t>(O.NumFewKeys));
            }
            // insert reports false in its second part when the key was there already.
            bSeen = !O.ManyKeys.insert(Key).second;
        }
        if (bSeen)
        {
            // The path stops at the object itself, since its Key still names the field read before
            // this one.
            throw FLineError(Place(false, true) + "the key " + QuotedForMessage(Key) + " is given twice");
        }
        O.Key = Key;
        O.bHasKey = true;
    }

    // "KEY: " of the value being read (a path such as "actors[2].location[0]"), or "". The
    // element an array is about to read (bNextElement), or the object itself (bObjectOnly).
    std::string Place(bool bNextElement = false, bool bObjectOnly = false) const
    {
        // Walks the open containers from the outside in. For actors[2].location[0] the slots are
        // an object at key actors, an array with Count 3, an object at key location and an array
        // with Count 1; an index is the count less one.
        std::string Out;
        for (size_t I = 0; I < Depth; ++I)
        {
            const FOpen& O = Open[I];
            const bool bLast = I + 1 == Depth;
            if (bLast && bObjectOnly)
            {
                break;
            }
            if (O.bArray)
            {
                // The element being read is the one counted last, or the next one.
                const size_t Index = bLast && bNextElement ? O.Count : (O.Count ? O.Count - 1 : 0);
                if (O.Count || (bLast && bNextElement))
                {
                    Out += "[" + std::to_string(Index) + "]";
                }
            }
            else if (O.bHasKey)
            {
                Out += (Out.empty() ? "" : ".") + Shown(O.Key);
            }
        }
        return Out.empty() ? std::string() : Out + ": ";
    }

private:
    static constexpr size_t FewKeysHeld = 16;
    struct FOpen
    {
        bool bArray = false;
        size_t Count = 0; // elements of an array seen so far
        std::string Key;  // of an object: the key being read
        std::array<std::string, FewKeysHeld> FewKeys;
        size_t NumFewKeys = 0;
        std::unordered_set<std::string> ManyKeys;
        bool bHasKey = false;
    };

    static std::string Shown(const std::string& Key)
    {
        // A long key goes through QuotedForMessage, so that a file cannot fill the message with
        // it.
        return Key.size() > MaxNameLengthInMessages ? QuotedForMessage(Key) : Key;
    }

    int MaxDepth;
    std::vector<FOpen> Open;
    size_t Depth = 0; // of Open, the slots in use
};

// Builds the document as the library's own reader does and keeps the place beside it. A SAX
// reader, not the parse callback: the callback's reader keeps a second stack and copies what it
// keeps, which made a replay's opening twice as slow.
class FGuardedSax
{
public:
    using FDom = nlohmann::detail::json_sax_dom_parser<Json>;
    // Dom writes straight into Root, which must outlive this object.
    FGuardedSax(Json& Root, int MaxDepth) : Dom(Root, /*allow_exceptions=*/true), Places(MaxDepth) {}

    bool null() { return Places.CountElement(), Dom.null(); }
    bool boolean(bool B) { return Places.CountElement(), Dom.boolean(B); }
    bool number_integer(Json::number_integer_t N) { return Places.CountElement(), Dom.number_integer(N); }
    bool number_unsigned(Json::number_unsigned_t N) { return Places.CountElement(), Dom.number_unsigned(N); }
    bool number_float(Json::number_float_t N, const Json::string_t& S)
    {
        return Places.CountElement(), Dom.number_float(N, S);
    }
    bool string(Json::string_t& S) { return Places.CountElement(), Dom.string(S); }
    bool binary(Json::binary_t& B) { return Places.CountElement(), Dom.binary(B); }
    bool start_object(std::size_t N) { return Places.StartContainer(false), Dom.start_object(N); }
    // The tracker goes first in each of these pairs. Here that makes a repeated key throw before
    // Dom lets the second value replace the first.
    bool key(Json::string_t& K) { return Places.AddKey(K), Dom.key(K); }
    bool end_object() { return Places.EndContainer(), Dom.end_object(); }
    bool start_array(std::size_t N) { return Places.StartContainer(true), Dom.start_array(N); }
    bool end_array() { return Places.EndContainer(), Dom.end_array(); }
    // A template, as the library's own: the error is thrown as its own type (a parse error keeps its
    // byte).
    template <class TException>
    bool parse_error(std::size_t Position, const std::string& Token, const TException& E)
    {
        // Only a number beyond a double's range is out of range while parsing.
        if constexpr (std::is_base_of_v<nlohmann::detail::out_of_range, TException>)
        {
            // The parser reports such a number here instead of calling number_float, so it was
            // never counted; hence Place(true).
            throw FLineError(Places.Place(true) + "the number " + QuotedToken(E.what()) +
                             " is out of range (beyond a double)");
        }
        return Dom.parse_error(Position, Token, E);
    }

private:
    FDom Dom;
    FPlaceTracker Places;
};

// The text the parser quotes in its message ("number overflow parsing '1e400'").
std::string QuotedToken(const std::string& Message)
{
    // Takes what lies between the first and the last quote mark, or nothing when there are not two
    // of them. Over 40 characters the text is cut and given dots.
    const size_t First = Message.find('\'');
    const size_t Last = Message.rfind('\'');
    if (First == std::string::npos || Last <= First)
    {
        return {};
    }
    const std::string Token = Message.substr(First + 1, Last - First - 1);
    return Token.size() > 40 ? Token.substr(0, 40) + "..." : Token;
}

// Whole GiB are shown as such and other sizes from 1 MiB up in MiB: 2^31 gives 2 GiB, while 2^30 +
// 2^29 gives 1536 MiB.
std::string Bytes(uint64_t N)
{
    if (N < (uint64_t{1} << 20))
    {
        return std::to_string(N) + " bytes";
    }
    return N >= (uint64_t{1} << 30) && N % (uint64_t{1} << 30) == 0 ? std::to_string(N >> 30) + " GiB"
                                                                    : std::to_string(N >> 20) + " MiB";
}
} // namespace

// The result of sax_parse needs no check, because Dom was made to throw on a syntax error. Being
// strict, the parser also refuses anything but white space after the value, or comments when
// bComments is set.
Json ParseGuarded(const std::string& Text, bool bComments, int MaxDepth)
{
    Json Root;
    FGuardedSax Sax(Root, MaxDepth);
    Json::sax_parse(Text, &Sax, nlohmann::detail::input_format_t::json, /*strict=*/true, bComments);
    return Root;
}

// Library exceptions become FLineError here because Next catches no other type. Next also looks
// for the opening word "malformed" in the text, so the two must be changed together.
Json Parse(const std::string& Text)
{
    try
    {
        return ParseGuarded(Text, false, MaxNestingDepth);
    }
    catch (const Json::parse_error& E)
    {
        // nlohmann's message names the byte; say what the line is.
        throw FLineError(std::string("malformed JSON line (") + E.what() + ")");
    }
    catch (const Json::exception& E)
    {
        throw FLineError(std::string("malformed JSON line (") + E.what() + ")");
    }
}

FReader::~FReader()
{
    // A negative Fd means that no file is open.
    if (Fd >= 0)
    {
        ::close(Fd);
    }
}

// Returns the problem, or empty when the file may be read. It is not kept in Problem, so the
// caller must stop on it, as Read does; Next would not know of the refusal.
std::string FReader::Open(const std::string& InPath, const FLimits& InLimits)
{
    Path = InPath;
    Limits = InLimits;
    const std::string Expected = std::string("; expected ") + Limits.What;
    // Opened without blocking and checked through the descriptor: a pipe with no writer or a
    // device is refused at once, and the file checked is the file read.
    Fd = ::open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (Fd < 0)
    {
        return Path + ": cannot read the file (" + std::strerror(errno) + ")";
    }
    struct stat Info
    {
    };
    if (::fstat(Fd, &Info) != 0)
    {
        return Path + ": cannot read the file (" + std::strerror(errno) + ")";
    }
    if (const char* Kind = KindOfNonRegularFile(Info))
    {
        return Path + ": " + Kind + Expected;
    }
    // A file of exactly MaxFileBytes passes. This sees the size at opening; Fill checks again as
    // the bytes come in.
    if (static_cast<uint64_t>(Info.st_size) > Limits.MaxFileBytes)
    {
        return Path + ": the file is " + std::to_string(Info.st_size) + " bytes; " + Limits.What +
               " is at most " + Bytes(Limits.MaxFileBytes);
    }
    return {};
}

// Adds one chunk of up to 64 KiB to Buffer. False means either the end, with bEnd set, or a
// failure, with Problem set, and ReadLine tells them apart by bEnd.
bool FReader::Fill()
{
    if (BufferAt > 0)
    {
        // Drops the bytes already handed out and moves BufferOffset by as many, so that it remains
        // the file offset of Buffer's first byte. With 65536 bytes held and 65000 used, 536 stay
        // and the offset grows by 65000.
        Buffer.erase(0, BufferAt);
        BufferOffset += BufferAt;
        BufferAt = 0;
    }
    char Chunk[1 << 16];
    for (;;)
    {
        const ssize_t Got = ::read(Fd, Chunk, sizeof(Chunk));
        // A read broken off by a signal has failed at nothing and is tried again.
        if (Got < 0 && errno == EINTR)
        {
            continue;
        }
        if (Got < 0)
        {
            Problem = Path + ": cannot read the file (" + std::strerror(errno) + ")";
            return false;
        }
        if (Got == 0)
        {
            bEnd = true;
            return false;
        }
        // A file that grows while it is read is held to the same bound.
        if (BufferOffset + Buffer.size() + static_cast<uint64_t>(Got) > Limits.MaxFileBytes)
        {
            Problem = Path + ": the file grew past " + Bytes(Limits.MaxFileBytes) + "; " + Limits.What +
                      " is at most that";
            return false;
        }
        Buffer.append(Chunk, static_cast<size_t>(Got));
        return true;
    }
}

// Gives the next line without its newline and sets LineStart to its offset in the file. False with
// an empty Problem is the plain end of the file.
bool FReader::ReadLine(std::string& Out)
{
    size_t Searched = BufferAt;
    for (;;)
    {
        const size_t Newline = Buffer.find('\n', Searched);
        if (Newline != std::string::npos)
        {
            if (Newline - BufferAt > Limits.MaxLineBytes)
            {
                break;
            }
            LineStart = BufferOffset + BufferAt;
            Out.assign(Buffer, BufferAt, Newline - BufferAt);
            BufferAt = Newline + 1;
            ++Line;
            return true;
        }
        // The bytes up to here hold no newline, so the next search starts after them and a long
        // line is not scanned again for each chunk.
        Searched = Buffer.size();
        // Checked before reading more, so a file without newlines is refused soon after the limit
        // instead of being loaded whole.
        if (Buffer.size() - BufferAt > Limits.MaxLineBytes)
        {
            break;
        }
        const size_t Kept = Searched - BufferAt;
        if (!Fill())
        {
            if (!bEnd || Buffer.size() == BufferAt)
            {
                return false;
            }
            // The last line, without its newline.
            bUnterminated = true;
            LineStart = BufferOffset + BufferAt;
            Out.assign(Buffer, BufferAt, std::string::npos);
            BufferAt = Buffer.size();
            ++Line;
            return true;
        }
        // Fill has moved the unread bytes to the front and set BufferAt to 0, so the position is
        // worked out again from the count kept: with BufferAt 100 and size 150, 50 were searched
        // and the search goes on at 50.
        Searched = BufferAt + Kept;
    }
    // The overlong line was not counted yet, and Where must name it.
    ++Line;
    Problem = Where() + "the line is longer than " + Bytes(Limits.MaxLineBytes) + "; a line of " +
              Limits.What + " is at most that";
    return false;
}

// Blank lines are passed over but still counted, so the line numbers match an editor's.
bool FReader::Next(Json& Value)
{
    if (!Problem.empty() || Fd < 0)
    {
        return false;
    }
    while (ReadLine(Text))
    {
        if (Text.find_first_not_of(" \t\r") == std::string::npos)
        {
            continue;
        }
        try
        {
            Value = Parse(Text);
            if (!Value.is_object())
            {
                throw FLineError("expected a JSON object");
            }
            return true;
        }
        catch (const FLineError& E)
        {
            // The hint of a cut file is added only to a syntax error on a last line without its
            // newline; a complete object there is accepted as usual.
            const bool bCut = bUnterminated && std::string(E.what()).rfind("malformed", 0) == 0;
            Problem = Where() + E.what() + (bCut ? " (the last line, without its newline: cut short?)" : "");
            return false;
        }
    }
    return false;
}

// Offset must be the start of a line, such as a LineStart noted earlier, and LineNumber the number
// of that line. Also clears an earlier Problem, so reading can go on after a failure.
bool FReader::SeekTo(uint64_t Offset, size_t LineNumber)
{
    if (Fd < 0)
    {
        return false;
    }
    // A target still in memory costs no file access. The buffer's end counts as inside: the next
    // ReadLine finds nothing there and calls Fill.
    if (Offset >= BufferOffset && Offset <= BufferOffset + Buffer.size())
    {
        BufferAt = static_cast<size_t>(Offset - BufferOffset);
    }
    else
    {
        if (::lseek(Fd, static_cast<off_t>(Offset), SEEK_SET) < 0)
        {
            Problem = Path + ": cannot read the file (" + std::strerror(errno) + ")";
            return false;
        }
        Buffer.clear();
        BufferAt = 0;
        BufferOffset = Offset;
        bEnd = false;
    }
    Line = LineNumber > 0 ? LineNumber - 1 : 0;
    Problem.clear();
    bUnterminated = false;
    return true;
}

std::string FReader::Where() const
{
    return Path + ":" + std::to_string(Line) + ": ";
}

// Returns empty when the whole file was read, otherwise the first problem. Value is reused for
// each line, so the callback must copy what it wants to keep.
std::string Read(const std::string& Path, const FLimits& Limits,
                 const std::function<void(const Json&, size_t)>& Line)
{
    FReader Reader;
    if (std::string Problem = Reader.Open(Path, Limits); !Problem.empty())
    {
        return Problem;
    }
    Json Value;
    while (Reader.Next(Value))
    {
        try
        {
            Line(Value, Reader.LineNumber());
        }
        catch (const FLineError& E)
        {
            // The reader still stands on the line the callback refused, so Where gives the right
            // number.
            return Reader.Where() + E.what();
        }
    }
    return Reader.Error();
}

// The reference points into Object and lives no longer than it does.
const Json& Field(const Json& Object, const char* Key)
{
    if (!Object.is_object())
    {
        throw FLineError(std::string("expected an object with \"") + Key + "\", got " + Object.type_name());
    }
    const auto It = Object.find(Key);
    if (It == Object.end())
    {
        throw FLineError(std::string("missing \"") + Key + "\"");
    }
    return *It;
}

namespace
{
[[noreturn]] void WrongType(const char* Key, const char* Expected, const Json& Got)
{
    // A number is shown by its value, as it may be of the right type but out of range; anything
    // else is shown by its type, which keeps long text out of the message.
    throw FLineError(std::string("\"") + Key + "\" must be " + Expected + ", got " +
                     (Got.is_number() ? Got.dump() : std::string(Got.type_name())));
}
} // namespace

double Number(const Json& Object, const char* Key)
{
    const Json& V = Field(Object, Key);
    if (!V.is_number())
    {
        WrongType(Key, "a number", V);
    }
    return V.get<double>();
}

float ToFloat(double Value, const char* What)
{
    // The negated form also refuses NaN, for which each comparison is false. Testing before the
    // cast matters, as converting a double beyond a float's range is undefined.
    if (!(std::fabs(Value) <= static_cast<double>(std::numeric_limits<float>::max())))
    {
        throw FLineError(std::string("\"") + What + "\" is out of range (beyond a float)");
    }
    return static_cast<float>(Value);
}

float Float(const Json& Object, const char* Key)
{
    return ToFloat(Number(Object, Key), Key);
}

int64_t Integer(const Json& Object, const char* Key)
{
    const Json& V = Field(Object, Key);
    // The library holds a number as signed or unsigned, and both pass is_number_integer. One above
    // 2^63 - 1 must be caught first, or get would wrap it to a negative value.
    if (V.is_number_unsigned() && V.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
    {
        WrongType(Key, "a whole number of at most 2^63 - 1", V);
    }
    if (!V.is_number_integer())
    {
        WrongType(Key, "a whole number", V);
    }
    return V.get<int64_t>();
}

int32_t Int32(const Json& Object, const char* Key)
{
    const Json& V = Field(Object, Key);
    // Each form is compared in its own type: 3000000000 is held unsigned and fails the first test,
    // -3000000000 is signed and fails the second.
    if (!V.is_number_integer() || (V.is_number_unsigned() && V.get<uint64_t>() > INT32_MAX) ||
        (!V.is_number_unsigned() && (V.get<int64_t>() < INT32_MIN || V.get<int64_t>() > INT32_MAX)))
    {
        WrongType(Key, "a whole number from -2147483648 to 2147483647", V);
    }
    return static_cast<int32_t>(V.get<int64_t>());
}

uint64_t Unsigned(const Json& Object, const char* Key)
{
    const Json& V = Field(Object, Key);
    // Parsed numbers without a minus sign, fraction or exponent are held unsigned, so -1 and 1.0
    // are both refused.
    if (!V.is_number_unsigned())
    {
        WrongType(Key, "a whole number from 0 to 2^64 - 1", V);
    }
    return V.get<uint64_t>();
}

std::string String(const Json& Object, const char* Key)
{
    const Json& V = Field(Object, Key);
    if (!V.is_string())
    {
        WrongType(Key, "a string", V);
    }
    return V.get<std::string>();
}

bool Bool(const Json& Object, const char* Key)
{
    const Json& V = Field(Object, Key);
    if (!V.is_boolean())
    {
        WrongType(Key, "true or false", V);
    }
    return V.get<bool>();
}

const Json& Array(const Json& Object, const char* Key)
{
    const Json& V = Field(Object, Key);
    if (!V.is_array())
    {
        WrongType(Key, "an array", V);
    }
    return V;
}

const Json& AsObject(const Json& Value, const std::string& What)
{
    if (!Value.is_object())
    {
        throw FLineError(What + " must be an object, got " +
                         (Value.is_number() ? Value.dump() : std::string(Value.type_name())));
    }
    return Value;
}

// The length must be exactly Count, so callers may index the result up to Count - 1 without a
// check.
std::vector<double> Numbers(const Json& Value, const char* What, size_t Count)
{
    if (!Value.is_array() || Value.size() != Count)
    {
        throw FLineError(std::string("\"") + What + "\" must be an array of " + std::to_string(Count) +
                         " numbers");
    }
    std::vector<double> Out;
    for (const Json& V : Value)
    {
        if (!V.is_number())
        {
            throw FLineError(std::string("\"") + What + "\" must hold numbers, got " + V.type_name());
        }
        Out.push_back(V.get<double>());
    }
    return Out;
}

std::string Dump(const Json& Value)
{
    // An indent of -1 keeps the text on one line, as the format needs. Invalid UTF-8 is replaced,
    // where the default handler would throw in the middle of writing.
    return Value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

double Rounded(double Value, double Scale)
{
    // Adding 0.0 turns a negative zero into a plain one: -0.04 at scale 10 rounds to -0, which
    // would otherwise be written as -0.0.
    return std::round(Value * Scale) / Scale + 0.0;
}

Json VectorJson(const FVector& V)
{
    return Json::array({Rounded(V.X), Rounded(V.Y), Rounded(V.Z)});
}
} // namespace JsonLines
