#include "palecrest/BatchRecords.h"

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
    uint64 Hash = 0xcbf29ce484222325ull;
    char Buffer[1 << 16];
    while (In)
    {
        In.read(Buffer, sizeof(Buffer));
        for (std::streamsize I = 0; I < In.gcount(); ++I)
        {
            Hash = (Hash ^ static_cast<unsigned char>(Buffer[I])) * 0x100000001b3ull;
        }
    }
    char Hex[17];
    std::snprintf(Hex, sizeof(Hex), "%016llx", static_cast<unsigned long long>(Hash));
    return Hex;
}

// The level as the project names it, whatever the working directory.
std::string ProjectPath(const std::string& Path)
{
    std::error_code Ignored;
    const fs::path Project = fs::weakly_canonical(fs::path(PALECREST_CONTENT_DIR).parent_path(), Ignored);
    const fs::path Level = fs::weakly_canonical(Path, Ignored);
    const fs::path Relative = Level.lexically_relative(Project);
    return Relative.empty() || *Relative.begin() == ".." ? Level.string() : Relative.string();
}

// The program's own bytes stand for its build: any change of the code or of its options shows.
const std::string& BuildId()
{
    static const std::string Id = []
    {
        std::error_code Ignored;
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
        Out += C == '"' ? "\"\"" : std::string(1, C);
    }
    return Out + "\"";
}

void Flatten(const BatchJson& J, const std::string& Name, std::map<std::string, std::string>& Out)
{
    if (J.is_object())
    {
        for (const auto& [Key, Value] : J.items())
        {
            Flatten(Value, Name.empty() ? Key : Name + "." + Key, Out);
        }
    }
    else if (J.is_array())
    {
        for (size_t I = 0; I < J.size(); ++I)
        {
            Flatten(J[I], Name + "." + std::to_string(I), Out);
        }
    }
    else if (J.is_string())
    {
        Out[Name] = J.get<std::string>();
    }
    else if (!J.is_null())
    {
        Out[Name] = J.dump();
    }
    else
    {
        Out[Name];
    }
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
        Tuned[V.Class->GetName() + "." + V.Path] = ValueToString(V.Value);
    }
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
    return BatchJson{
        {"seeds", Seeds}, {"difficulties", Difficulties}, {"shard", Shard.empty() ? "1/1" : Shard}};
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
        WrittenCount += File.HasFailed() ? 0 : 1;
        return;
    }
    if (!Failure.empty())
    {
        return;
    }
    size_t Done = 0;
    while (Done < Line.size())
    {
        const ssize_t N = ::write(STDOUT_FILENO, Line.data() + Done, Line.size() - Done);
        if (N < 0 && errno == EINTR)
        {
            continue;
        }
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
        Waiting.resize(Index + 1);
    }
    Waiting[Index] = Record.dump(-1, ' ', false, BatchJson::error_handler_t::replace) + "\n";
    for (; Next < Waiting.size() && Waiting[Next]; ++Next)
    {
        WriteLine(*Waiting[Next]);
        Waiting[Next].reset();
    }
}

std::string FFightsFile::Close()
{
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
    if (!File.IsOpen() || File.Commit(Error))
    {
        return {};
    }
    return Error;
}

std::string WriteFightsCsv(const std::vector<BatchJson>& Records, const std::string& Path)
{
    std::vector<std::map<std::string, std::string>> Rows;
    std::vector<std::string> Columns;
    std::set<std::string> Known;
    for (const BatchJson& R : Records)
    {
        std::map<std::string, std::string> Row;
        Flatten(R, "", Row);
        // Columns in the order the first record that has them gives them.
        std::vector<std::string> InOrder;
        std::function<void(const BatchJson&, const std::string&)> Walk =
            [&](const BatchJson& J, const std::string& Name)
        {
            if (J.is_object() || J.is_array())
            {
                size_t I = 0;
                for (const auto& [Key, Value] : J.items())
                {
                    const std::string Part = J.is_array() ? std::to_string(I++) : Key;
                    Walk(Value, Name.empty() ? Part : Name + "." + Part);
                }
                return;
            }
            if (Known.insert(Name).second)
            {
                Columns.push_back(Name);
            }
        };
        Walk(R, "");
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
        return S.substr(S.find('/') == std::string::npos ? S.size() : S.find('/'));
    };
    if (Shards(A) != Shards(B))
    {
        return "batch.shard (" + Field(A, "batch", "shard").dump() + " in " + FileA + ", " +
               Field(B, "batch", "shard").dump() + " in " + FileB + ": shards of different splits)";
    }
    return {};
}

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
        const auto Seed = R.find("seed");
        const uint64 S = Seed != R.end() && Seed->is_number_unsigned() ? Seed->get<uint64>() : 0;
        Present.emplace(R.value("difficulty", std::string()), S);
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
