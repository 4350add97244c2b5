/*
 * Builds the data that goes with each fight of a batch and reads it back. BatchProvenance and
 * BatchAnnouncement make two JSON objects, AddBatchFields copies them into a record, and
 * ProvenanceOf, ProvenanceDifference and MissingFights later look up the same member names, so a
 * renamed key must change on both sides. FFightsFile holds the state of the output: Open comes
 * first, Add takes fights in any order, and Close writes the leftovers and commits. WriteFightsCsv
 * works apart from it, on records already in memory.
 */
#include "palecrest/BatchRecords.h"

#include "Match/SummaryFields.h"

#include "Object/Reflection.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <unistd.h>

#ifndef PALECREST_CONTENT_DIR
#define PALECREST_CONTENT_DIR "Content"
#endif

namespace PalecrestHost
{
namespace
{
namespace fs = std::filesystem;

// FNV-1a over a file's bytes; empty when it cannot be read.
std::string FileHash(const std::string& Path)
{
    std::ifstream In(Path, std::ios::binary);
    if (!In)
    {
        return {};
    }
    // The product below wraps modulo 2^64, which the hash relies on, so this must stay an unsigned
    // 64-bit value.
    uint64 Hash = 0xcbf29ce484222325ull;
    char Buffer[1 << 16];
    // The last read stops short and fails the stream, yet its bytes still count. A file of 70000
    // bytes gives 65536, then 4464, and only then does the loop end.
    while (In)
    {
        In.read(Buffer, sizeof(Buffer));
        for (std::streamsize I = 0; I < In.gcount(); ++I)
        {
            // Without the cast, a byte of 0x80 or more would be sign-extended where char is signed
            // and would flip the upper bits of the hash.
            Hash = (Hash ^ static_cast<unsigned char>(Buffer[I])) * 0x100000001b3ull;
        }
    }
    // Sixteen digits and the terminator; the zero padding keeps every hash the same length.
    char Hex[17];
    std::snprintf(Hex, sizeof(Hex), "%016llx", static_cast<unsigned long long>(Hash));
    return Hex;
}

// The level as the project names it, whatever the working directory.
std::string ProjectPath(const std::string& Path)
{
    std::error_code Ignored;
    // Both paths are resolved in the same way, so that links and dots in either do not spoil the
    // relative path. The error-code overload keeps a bad path from throwing.
    const fs::path Project = fs::weakly_canonical(fs::path(PALECREST_CONTENT_DIR).parent_path(), Ignored);
    const fs::path Level = fs::weakly_canonical(Path, Ignored);
    const fs::path Relative = Level.lexically_relative(Project);
    // With a project of /p, /p/Content/a becomes Content/a, while /q/a would become ../q/a and so
    // keeps its full path.
    return Relative.empty() || *Relative.begin() == ".." ? Level.string() : Relative.string();
}

// The program's own bytes stand for its build: any change of the code or of its options shows.
const std::string& BuildId()
{
    // Hashed on the first call and kept, since the whole program has to be read for it.
    static const std::string Id = []
    {
        std::error_code Ignored;
        // If the link cannot be read the path is empty, FileHash fails to open it, and the id
        // falls back to "unknown".
        const std::string Hash = FileHash(fs::read_symlink("/proc/self/exe", Ignored).string());
        return Hash.empty() ? std::string("unknown") : "exe-" + Hash;
    }();
    return Id;
}

std::string CallText(const FLevelCall& Call)
{
    std::string Args;
    for (const FLevelValue& A : Call.Args)
    {
        Args += (Args.empty() ? "" : ", ") + ValueToString(A.Value);
    }
    return Call.Function + "(" + Args + ")";
}

// A CSV cell: quoted when it holds a separator, a quote or a line break.
std::string Cell(const std::string& Text)
{
    if (Text.find_first_of(",\"\n\r") == std::string::npos)
    {
        return Text;
    }
    std::string Out = "\"";
    for (const char C : Text)
    {
        // A quote inside a quoted cell is written twice, so the text say "hi" becomes "say
        // ""hi""".
        Out += C == '"' ? "\"\"" : std::string(1, C);
    }
    return Out + "\"";
}

// One column and its cell.
using FCells = std::vector<std::pair<std::string, std::string>>;

// A value's cells under Name: objects and arrays give a column per member ("Name.key", "Name.0"),
// an empty object or array none, null an empty cell.
void Flatten(const BatchJson& J, const std::string& Name, FCells& Out)
{
    if (J.is_object() || J.is_array())
    {
        size_t I = 0;
        for (const auto& [Key, Value] : J.items())
        {
            const std::string Part = J.is_array() ? std::to_string(I++) : Key;
            // The name grows by one part at each level: {"a": {"b": [1, 2]}} under x ends as the
            // columns x.a.b.0 and x.a.b.1.
            Flatten(Value, Name.empty() ? Part : Name + "." + Part, Out);
        }
    }
    else if (J.is_string())
    {
        // Strings are taken as they are, because dump() would add JSON quotes and escapes to the
        // cell.
        Out.emplace_back(Name, J.get<std::string>());
    }
    else
    {
        Out.emplace_back(Name, J.is_null() ? std::string() : J.dump());
    }
}

// A record's cells: the summary's fields in their order (a group the record lacks is one empty
// cell), then every other member of the record in its own order.
FCells CellsOf(const BatchJson& Record)
{
    FCells Cells;
    for (const FSummaryField& Field : SummaryFields())
    {
        const BatchJson* Value = SummaryRecord::Find(Record, Field.Id);
        // A group that is an object gets no cell of its own here; its members reach the row only
        // through fields listed for them. A group that is null does fall through to Flatten and
        // gives the one empty cell.
        if (Value && !(Field.Type == ESummaryType::Group && Value->is_object()))
        {
            Flatten(*Value, Field.Name, Cells);
        }
    }
    if (Record.is_object())
    {
        for (const auto& [Key, Value] : Record.items())
        {
            // Names the summary claims are left to the loop above, so that they are not flattened
            // a second time here.
            if (!SummaryRecord::IsTopLevelName(Key))
            {
                Flatten(Value, Key, Cells);
            }
        }
    }
    return Cells;
}

} // namespace

std::string SeedRangesText(const std::vector<uint64>& Sorted)
{
    std::string Out;
    for (size_t I = 0; I < Sorted.size();)
    {
        size_t J = I;
        while (J + 1 < Sorted.size() && Sorted[J + 1] == Sorted[J] + 1)
        {
            ++J;
        }
        Out += (Out.empty() ? "" : ", ") + std::to_string(Sorted[I]) +
               (J > I ? "-" + std::to_string(Sorted[J]) : std::string());
        I = J + 1;
    }
    return Out;
}

BatchJson BatchProvenance(const FLevel& Level, const FTuning& Tuning, const std::string& Player, double Fps,
                          double Seconds)
{
    BatchJson Tuned = BatchJson::object();
    for (const FTunedValue& V : Tuning.Entries)
    {
        // Two entries for the same class and path share one key, so the later value replaces the
        // earlier one.
        Tuned[V.Class->GetName() + "." + V.Path] = ValueToString(V.Value);
    }
    // An array and not an object, so that the order of the calls and any repeated call are kept.
    BatchJson Calls = BatchJson::array();
    if (Tuning.GameMode)
    {
        for (const FLevelCall& Call : Tuning.GameMode->Calls)
        {
            Calls.push_back(Tuning.GameMode->Class->GetName() + "." + CallText(Call));
        }
    }
    return BatchJson{{"level", ProjectPath(Level.File)},
                     {"level_hash", FileHash(Level.File)},
                     {"tuning", std::move(Tuned)},
                     {"tuning_calls", std::move(Calls)},
                     {"player", Player},
                     {"fps", Fps},
                     {"time_limit", Seconds},
                     {"build", BuildId()}};
}

BatchJson BatchAnnouncement(const std::string& Seeds, const std::vector<std::string>& Difficulties,
                            const std::string& Shard)
{
    // A batch that was not split is recorded as one shard of one, which lets ProvenanceDifference
    // compare it like any other split.
    return BatchJson{
        {"seeds", Seeds}, {"difficulties", Difficulties}, {"shard", Shard.empty() ? "1/1" : Shard}};
}

void AddBatchFields(BatchJson& Record, const BatchJson& Provenance, const BatchJson& Announced)
{
    // Assignment replaces a member that is already there, so adding the fields twice does not
    // duplicate them.
    Record["provenance"] = Provenance;
    Record["batch"] = Announced;
}

FRecordProvenance ProvenanceOf(const BatchJson& Record)
{
    FRecordProvenance Out;
    const auto Found = Record.is_object() ? Record.find("provenance") : Record.end();
    // The object test must come before Found is used, since for any other kind of value Found is
    // only a placeholder. An empty provenance counts as none.
    if (!Record.is_object() || Found == Record.end() || !Found->is_object() || Found->empty())
    {
        return Out;
    }
    const BatchJson& P = *Found;
    const auto TextOf = [&](const char* Key) -> std::optional<std::string>
    {
        const auto It = P.find(Key);
        return It != P.end() && It->is_string() ? std::optional<std::string>(It->get<std::string>())
                                                : std::nullopt;
    };
    // Strings are shown without quotes and other values as JSON text, so a record with numbers in
    // its tuning is still readable.
    const auto Shown = [](const BatchJson& V) { return V.is_string() ? V.get<std::string>() : V.dump(); };
    Out.bPresent = true;
    // A missing or mistyped member does not reject the record: the level stays unset, the hash and
    // build become "?", and the time limit becomes 0.
    Out.Level = TextOf("level");
    Out.LevelHash = TextOf("level_hash").value_or("?");
    Out.Build = TextOf("build").value_or("?");
    const auto Limit = P.find("time_limit");
    Out.TimeLimit = Limit != P.end() && Limit->is_number() ? Limit->get<double>() : 0.0;
    if (const auto Tuned = P.find("tuning"); Tuned != P.end() && Tuned->is_structured())
    {
        for (const auto& [Path, Value] : Tuned->items())
        {
            Out.Tuning += (Out.Tuning.empty() ? "" : ", ") + Path + " = " + Shown(Value);
        }
    }
    if (const auto Calls = P.find("tuning_calls"); Calls != P.end() && Calls->is_array())
    {
        for (const BatchJson& Call : *Calls)
        {
            Out.Tuning += (Out.Tuning.empty() ? "" : ", ") + Shown(Call);
        }
    }
    return Out;
}

FFightsFile::FFightsFile(std::string InPath) : Path(std::move(InPath)) {}

FFightsFile::~FFightsFile() = default;

std::string FFightsFile::Open()
{
    if (Path == "-")
    {
        bStdout = true;
        return {};
    }
    std::string Error;
    return File.Open(Path, Error) ? std::string() : Error;
}

void FFightsFile::WriteLine(const std::string& Line)
{
    if (!bStdout)
    {
        File.Write(Line.data(), Line.size());
        File.Flush();
        // Counted only after the flush, so a line whose write fails is not reported as written.
        WrittenCount += File.HasFailed() ? 0 : 1;
        return;
    }
    // After one failure nothing more is sent, so the output cannot go on behind a gap or half a
    // line.
    if (!Failure.empty())
    {
        return;
    }
    size_t Done = 0;
    while (Done < Line.size())
    {
        // A pipe may take only part of the line, so Done moves on by what was accepted and the
        // rest is sent again.
        const ssize_t N = ::write(STDOUT_FILENO, Line.data() + Done, Line.size() - Done);
        if (N < 0 && errno == EINTR)
        {
            continue;
        }
        // Zero bytes also ends the loop, which could otherwise spin forever; errno says nothing in
        // that case, hence the fixed text.
        if (N <= 0)
        {
            Failure = N < 0 ? std::strerror(errno) : "nothing written";
            return;
        }
        Done += static_cast<size_t>(N);
    }
    ++WrittenCount;
}

void FFightsFile::Add(size_t Index, const BatchJson& Record)
{
    if (Waiting.size() <= Index)
    {
        // The new slots are empty and mark fights that have not finished yet.
        Waiting.resize(Index + 1);
    }
    // The compact form escapes line breaks inside strings, so one record stays on one line.
    // Invalid UTF-8 is replaced, where the default handler would throw.
    Waiting[Index] = Record.dump(-1, ' ', false, BatchJson::error_handler_t::replace) + "\n";
    // Next stops at the first gap. If fight 2 finishes first it waits; fight 0 is written at once;
    // fight 1 then releases both 1 and 2. An index is added once: behind Next, a second record
    // would be stored but not written.
    for (; Next < Waiting.size() && Waiting[Next]; ++Next)
    {
        WriteLine(*Waiting[Next]);
        Waiting[Next].reset();
    }
}

std::string FFightsFile::Close()
{
    // Unlike Add, this steps over the gaps, so the fights behind an unfinished one are still
    // written in order.
    for (; Next < Waiting.size(); ++Next)
    {
        if (Waiting[Next])
        {
            WriteLine(*Waiting[Next]);
        }
    }
    Waiting.clear();
    if (bStdout)
    {
        bStdout = false;
        return Failure.empty() ? std::string()
                               : "writing the fights to standard output failed (" + Failure + ")";
    }
    std::string Error;
    // A file that is not open has nothing to commit and counts as success; the reason it did not
    // open was already returned by Open.
    if (!File.IsOpen() || File.Commit(Error))
    {
        return {};
    }
    return Error;
}

std::string WriteFightsCsv(const std::vector<BatchJson>& Records, const std::string& Path)
{
    // The rows are kept until all records are seen, because a later record can still add columns
    // to the header.
    std::vector<std::map<std::string, std::string>> Rows;
    std::vector<std::string> Columns;
    std::set<std::string> Known;
    for (const BatchJson& R : Records)
    {
        std::map<std::string, std::string> Row;
        for (auto& [Column, Cell] : CellsOf(R))
        {
            // The set answers whether a column is new, while the vector keeps the order of first
            // appearance.
            if (Known.insert(Column).second)
            {
                Columns.push_back(Column);
            }
            // Cell names the value here and hides the function Cell, so quoting waits until the
            // rows are written below.
            Row[Column] = std::move(Cell);
        }
        Rows.push_back(std::move(Row));
    }
    std::ostringstream Out;
    for (size_t I = 0; I < Columns.size(); ++I)
    {
        Out << (I ? "," : "") << Cell(Columns[I]);
    }
    Out << "\n";
    for (const auto& Row : Rows)
    {
        for (size_t I = 0; I < Columns.size(); ++I)
        {
            const auto It = Row.find(Columns[I]);
            // A column the record lacks is left empty but keeps its comma, so the cells after it
            // stay aligned.
            Out << (I ? "," : "") << (It == Row.end() ? std::string() : Cell(It->second));
        }
        Out << "\n";
    }
    const std::string Text = Out.str();
    std::string Error;
    return WriteWholeFile(Path, Text.data(), Text.size(), Error) ? std::string() : Error;
}

std::string ProvenanceDifference(const BatchJson& A, const std::string& FileA, const BatchJson& B,
                                 const std::string& FileB)
{
    static const BatchJson None;
    const auto Field = [](const BatchJson& R, const char* Group, const char* Key) -> const BatchJson&
    {
        const auto G = R.find(Group);
        if (G == R.end() || !G->is_object())
        {
            return None;
        }
        const auto It = G->find(Key);
        return It == G->end() ? None : *It;
    };
    // The first mismatch in this order is the one reported. The shard is left out because its
    // first number is expected to differ.
    static const std::pair<const char*, const char*> Fields[] = {
        {"provenance", "level"},        {"provenance", "level_hash"}, {"provenance", "tuning"},
        {"provenance", "tuning_calls"}, {"provenance", "player"},     {"provenance", "fps"},
        {"provenance", "time_limit"},   {"provenance", "build"},      {"batch", "seeds"},
        {"batch", "difficulties"},
    };
    for (const auto& [Group, Key] : Fields)
    {
        const BatchJson& VA = Field(A, Group, Key);
        const BatchJson& VB = Field(B, Group, Key);
        if (VA != VB)
        {
            const auto Shown = [](const BatchJson& V)
            { return V.is_null() ? std::string("none") : V.dump(); };
            return std::string(Group) + "." + Key + " (" + Shown(VA) + " in " + FileA + ", " + Shown(VB) +
                   " in " + FileB + ")";
        }
    }
    const auto Shards = [&](const BatchJson& R)
    {
        const std::string S = Field(R, "batch", "shard").is_string()
                                  ? Field(R, "batch", "shard").get<std::string>()
                                  : std::string();
        // Keeps the text from the slash on: "2/5" and "4/5" both give "/5" and agree, while "1/4"
        // does not. A text without a slash gives an empty string.
        return S.substr(S.find('/') == std::string::npos ? S.size() : S.find('/'));
    };
    if (Shards(A) != Shards(B))
    {
        return "batch.shard (" + Field(A, "batch", "shard").dump() + " in " + FileA + ", " +
               Field(B, "batch", "shard").dump() + " in " + FileB + ": shards of different splits)";
    }
    return {};
}

// Reads the announcement from the first record alone, so the records are expected to agree on it,
// which ProvenanceDifference can tell. An empty result also comes back when the announcement or
// its seeds cannot be read.
std::vector<std::string>
MissingFights(const std::vector<BatchJson>& Records,
              const std::function<std::optional<std::vector<uint64>>(const std::string&)>& ParseSeeds)
{
    if (Records.empty() || !Records.front().contains("batch"))
    {
        return {};
    }
    const BatchJson& Announced = Records.front()["batch"];
    const auto Seeds = Announced.contains("seeds") && Announced["seeds"].is_string()
                           ? ParseSeeds(Announced["seeds"].get<std::string>())
                           : std::nullopt;
    if (!Seeds || !Announced.contains("difficulties") || !Announced["difficulties"].is_array())
    {
        return {};
    }
    // A batch of the level's own difficulty asks for none, and its fights name the one played.
    std::set<std::pair<std::string, uint64>> Present;
    for (const BatchJson& R : Records)
    {
        const uint64 S = SummaryRecord::Unsigned(R, ESummaryField::Seed).value_or(0);
        // Each fight is entered under its own difficulty and under none. If the batch announced ""
        // with seed 7 and the record says normal, the second entry is the one that matches.
        Present.emplace(SummaryRecord::Text(R, ESummaryField::Difficulty), S);
        Present.emplace(std::string(), S);
    }
    std::vector<std::string> Out;
    for (const BatchJson& D : Announced["difficulties"])
    {
        const std::string Difficulty = D.is_string() ? D.get<std::string>() : std::string();
        std::vector<uint64> Missing;
        for (const uint64 S : *Seeds)
        {
            if (!Present.count({Difficulty, S}))
            {
                Missing.push_back(S);
            }
        }
        // SeedRangesText needs ascending seeds, and the parsed list may be in any order.
        std::sort(Missing.begin(), Missing.end());
        if (!Missing.empty())
        {
            Out.push_back((Difficulty.empty() ? std::string("the level's difficulty") : Difficulty) + ": " +
                          std::to_string(Missing.size()) + " fight(s), seeds " + SeedRangesText(Missing));
        }
    }
    return Out;
}
} // namespace PalecrestHost
