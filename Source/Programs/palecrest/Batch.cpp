// `batch`: every combination of difficulty and seed played on worker processes, one process per
// fight, so that each fight starts from the same process state as `run --seed S` (the game draws
// from one C runtime stream per process). The table is computed from the per-fight records alone,
// sorted, so a merge of shards prints what one run prints.
#include "Match/JsonLines.h"
#include "Match/Match.h"
#include "Match/SummaryFields.h"
#include "Palecrest/Observation/DifficultyNames.h"
#include "palecrest/BatchRecords.h"
#include "palecrest/BatchTable.h"
#include "palecrest/Designer.h"
#include "palecrest/StopSignals.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <poll.h>
#include <span>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace PalecrestHost
{
namespace
{
using Json = nlohmann::ordered_json;
using BatchTable::Formatted;
using BatchTable::Padded;

// ---------------------------------------------------------------------------------------------
// Arguments

constexpr size_t MaxFights = 10'000'000;

// A seed the list gives twice, or two seeds that start the C runtime's stream alike (0 and the
// seeds above 2^32 - 1 are mixed onto the others), so that no fight is played twice; "" when none.
std::string RepeatedSeed(const std::vector<uint64>& Seeds)
{
    std::vector<std::pair<unsigned, uint64>> Streams;
    Streams.reserve(Seeds.size());
    for (const uint64 S : Seeds)
    {
        Streams.emplace_back(StreamSeed(S), S);
    }
    std::sort(Streams.begin(), Streams.end());
    for (size_t I = 1; I < Streams.size(); ++I)
    {
        const auto& [Stream, Seed] = Streams[I];
        const uint64 Before = Streams[I - 1].second;
        if (Stream != Streams[I - 1].first)
        {
            continue;
        }
        return Seed == Before ? "the seed " + std::to_string(Seed) + " is given twice"
                              : "the seeds " + std::to_string(Before) + " and " + std::to_string(Seed) +
                                    " play the same fight (both start the random stream at " +
                                    std::to_string(Stream) + ")";
    }
    return {};
}

// "1-1000", "7", or a comma-separated list of those, in the order given.
std::optional<std::vector<uint64>> ParseSeedList(const std::string& Text, std::string& Problem)
{
    std::vector<uint64> Seeds;
    for (const std::string& Part : Split(Text, ','))
    {
        const size_t Dash = Part.find('-');
        const auto First = ParseSeed(Part.substr(0, Dash));
        const auto Last = Dash == std::string::npos ? First : ParseSeed(Part.substr(Dash + 1));
        if (!First || !Last || *Last < *First)
        {
            Problem = "--seeds " + Text +
                      ": expected FIRST-LAST, a seed, or a list of them separated by commas, "
                      "each seed " +
                      SeedRangeText() + " and FIRST at most LAST; got \"" + Part + "\"";
            return std::nullopt;
        }
        if (*Last - *First >= MaxFights || Seeds.size() + (*Last - *First + 1) > MaxFights)
        {
            Problem = "--seeds " + Text + ": at most " + std::to_string(MaxFights) + " seeds in one batch";
            return std::nullopt;
        }
        for (uint64 S = *First;; ++S)
        {
            Seeds.push_back(S);
            if (S == *Last)
            {
                break;
            }
        }
    }
    if (Seeds.empty())
    {
        Problem = "--seeds: expected at least one seed";
        return std::nullopt;
    }
    if (const std::string Repeated = RepeatedSeed(Seeds); !Repeated.empty())
    {
        Problem = "--seeds " + Text + ": " + Repeated + "; expected each fight once";
        return std::nullopt;
    }
    return Seeds;
}

// Difficulties in the order tables list them; the level's own choice ("") after them.
bool DifficultyBefore(const std::string& A, const std::string& B)
{
    const size_t RA = DifficultyRank(A);
    const size_t RB = DifficultyRank(B);
    return RA != RB ? RA < RB : A < B;
}

struct FShard
{
    size_t Index = 0; // 0-based
    size_t Count = 1;
};

std::optional<FShard> ParseShard(const std::string& Text)
{
    const size_t Slash = Text.find('/');
    const auto K = ParseSeed(Text.substr(0, Slash));
    const auto N = Slash == std::string::npos ? std::nullopt : ParseSeed(Text.substr(Slash + 1));
    if (!K || !N || *N == 0 || *K == 0 || *K > *N || *N > 1'000'000)
    {
        return std::nullopt;
    }
    return FShard{static_cast<size_t>(*K - 1), static_cast<size_t>(*N)};
}

// The K-th of N contiguous, disjoint slices of the seeds.
std::vector<uint64> ShardSeeds(const std::vector<uint64>& Seeds, const FShard& Shard)
{
    const size_t Begin = Seeds.size() * Shard.Index / Shard.Count;
    const size_t End = Seeds.size() * (Shard.Index + 1) / Shard.Count;
    return std::vector<uint64>(Seeds.begin() + static_cast<std::ptrdiff_t>(Begin),
                               Seeds.begin() + static_cast<std::ptrdiff_t>(End));
}

// ---------------------------------------------------------------------------------------------
// One fight's record: the summary `run --json` prints, without its wall-time fields.

std::string DifficultyOf(const Json& Record)
{
    return SummaryRecord::Text(Record, ESummaryField::Difficulty);
}

uint64 SeedOf(const Json& Record)
{
    return SummaryRecord::Unsigned(Record, ESummaryField::Seed).value_or(0);
}

// ---------------------------------------------------------------------------------------------
// Workers

struct FFight
{
    std::string Difficulty; // empty: the level's
    uint64 Seed = 0;
};

struct FWorker
{
    pid_t Pid = -1;
    int Fd = -1;
    size_t Fight = 0;
    std::string Output;
    std::chrono::steady_clock::time_point Started;
};

bool WriteAll(int Fd, const std::string& Text)
{
    size_t Done = 0;
    while (Done < Text.size())
    {
        const ssize_t N = write(Fd, Text.data() + Done, Text.size() - Done);
        if (N < 0 && errno == EINTR)
        {
            continue;
        }
        if (N <= 0)
        {
            return false;
        }
        Done += static_cast<size_t>(N);
    }
    return true;
}

// In the child: plays one fight, writes its summary line (or "error: ...") and ends the process
// without running the parent's exit handlers or flushing its streams.
[[noreturn]] void PlayInChild(const FLevel& Level, FMatchOptions Options, int Fd)
{
    // Ctrl-C reaches the whole process group: the batch decides what stops, and ends its workers.
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGTERM, SIG_DFL);
    std::string Line;
    int Code = 0;
    try
    {
        const FMatchSummary Summary = PlayMatch(Level, Options);
        std::ostringstream Out;
        PrintSummaryJson(Summary, 0.0, Out);
        Line = Out.str();
    }
    catch (const std::exception& E)
    {
        Line = std::string("error: ") + E.what() + "\n";
        Code = 1;
    }
    Code = WriteAll(Fd, Line) ? Code : 1;
    close(Fd);
    _exit(Code);
}

// How a pool's run ended: every fight played, or stopped early by a failure or a signal.
struct FPoolEnd
{
    std::string Failure; // the first worker's failure, or ""
    int Signal = 0;      // the stop signal received, or 0
};

class FWorkerPool
{
public:
    FWorkerPool(const FLevel& InLevel, const FMatchOptions& InBase, const std::vector<FFight>& InFights,
                unsigned Jobs, double InStallSeconds)
        : Level(InLevel), Base(InBase), Fights(InFights), MaxWorkers(std::max(1u, Jobs)),
          StallSeconds(InStallSeconds)
    {
    }

    ~FWorkerPool() { StopAll(); }

    // Plays the fights, giving each record to OnRecord as its fight finishes. A failing worker
    // stops the starting of fights (those running finish and are kept); a stop signal ends the
    // running ones at once, unplayed.
    FPoolEnd Run(const std::function<void(size_t Fight, Json Record)>& OnRecord,
                 const std::function<void(size_t Done)>& Progress)
    {
        size_t Next = 0;
        size_t Done = 0;
        FPoolEnd End;
        while ((Next < Fights.size() && End.Failure.empty()) || !Workers.empty())
        {
            if ((End.Signal = FStopSignals::Received()) != 0)
            {
                StopAll();
                break;
            }
            while (End.Failure.empty() && Next < Fights.size() && Workers.size() < MaxWorkers)
            {
                if (std::string Why = Start(Next); !Why.empty())
                {
                    End.Failure = Why;
                    break;
                }
                ++Next;
            }
            if (Workers.empty())
            {
                break;
            }
            if (std::string Why = Collect(OnRecord, Done); !Why.empty() && End.Failure.empty())
            {
                End.Failure = Why;
            }
            if (std::string Why = StopStalled(); !Why.empty() && End.Failure.empty())
            {
                End.Failure = Why;
            }
            if (Progress)
            {
                Progress(Done);
            }
        }
        return End;
    }

private:
    using Clock = std::chrono::steady_clock;
    const FLevel& Level;
    const FMatchOptions& Base;
    const std::vector<FFight>& Fights;
    const size_t MaxWorkers;
    const double StallSeconds;
    std::vector<FWorker> Workers;

    std::string Which(const FFight& F) const
    {
        return "the fight of seed " + std::to_string(F.Seed) +
               (F.Difficulty.empty() ? "" : " (" + F.Difficulty + ")");
    }

    void Drop(size_t I)
    {
        kill(Workers[I].Pid, SIGKILL);
        close(Workers[I].Fd);
        waitpid(Workers[I].Pid, nullptr, 0);
        Workers.erase(Workers.begin() + static_cast<std::ptrdiff_t>(I));
    }

    void StopAll()
    {
        while (!Workers.empty())
        {
            Drop(Workers.size() - 1);
        }
    }

    // A worker that has given nothing for the time a fight may take (stopped, or looping) is
    // ended, and its fight reported.
    std::string StopStalled()
    {
        std::string Failure;
        const Clock::time_point Now = Clock::now();
        for (size_t I = Workers.size(); I-- > 0;)
        {
            if (std::chrono::duration<double>(Now - Workers[I].Started).count() <= StallSeconds)
            {
                continue;
            }
            if (Failure.empty())
            {
                Failure = Which(Fights[Workers[I].Fight]) + " made no progress for " +
                          Formatted("%g", StallSeconds) + " s (--stall-seconds); its worker was stopped";
            }
            Drop(I);
        }
        return Failure;
    }

    std::string Start(size_t Fight)
    {
        int Pipe[2];
        if (pipe(Pipe) != 0)
        {
            return std::string("cannot make a pipe for a worker: ") + std::strerror(errno);
        }
        FMatchOptions Options = Base;
        Options.Seed = Fights[Fight].Seed;
        if (!Fights[Fight].Difficulty.empty())
        {
            Options.Difficulty = Fights[Fight].Difficulty;
        }
        const pid_t Pid = fork();
        if (Pid < 0)
        {
            close(Pipe[0]);
            close(Pipe[1]);
            return std::string("cannot start a worker process: ") + std::strerror(errno);
        }
        if (Pid == 0)
        {
            close(Pipe[0]);
            for (const FWorker& W : Workers)
            {
                close(W.Fd);
            }
            PlayInChild(Level, Options, Pipe[1]);
        }
        close(Pipe[1]);
        Workers.push_back(FWorker{Pid, Pipe[0], Fight, {}, Clock::now()});
        return {};
    }

    // Waits for output from any worker; finished workers give their record.
    std::string Collect(const std::function<void(size_t, Json)>& OnRecord, size_t& Done)
    {
        std::vector<pollfd> Fds;
        for (const FWorker& W : Workers)
        {
            Fds.push_back(pollfd{W.Fd, POLLIN, 0});
        }
        if (poll(Fds.data(), Fds.size(), 200) < 0 && errno != EINTR)
        {
            return std::string("waiting for the workers failed: ") + std::strerror(errno);
        }
        std::string Failure;
        for (size_t I = Workers.size(); I-- > 0;)
        {
            if (Fds[I].revents == 0)
            {
                continue;
            }
            FWorker& W = Workers[I];
            char Buffer[8192];
            const ssize_t N = read(W.Fd, Buffer, sizeof(Buffer));
            if (N > 0)
            {
                W.Output.append(Buffer, static_cast<size_t>(N));
                continue;
            }
            if (N < 0 && errno == EINTR)
            {
                continue;
            }
            close(W.Fd);
            int Status = 0;
            waitpid(W.Pid, &Status, 0);
            const std::string Why = Finish(W, Status, OnRecord);
            if (!Why.empty() && Failure.empty())
            {
                Failure = Why;
            }
            ++Done;
            Workers.erase(Workers.begin() + static_cast<std::ptrdiff_t>(I));
        }
        return Failure;
    }

    std::string Finish(const FWorker& W, int Status, const std::function<void(size_t, Json)>& OnRecord)
    {
        const std::string Which = this->Which(Fights[W.Fight]);
        if (W.Output.rfind("error: ", 0) == 0)
        {
            return Which + " failed: " + W.Output.substr(7, W.Output.find('\n') - 7);
        }
        if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0)
        {
            return Which + " ended its worker abnormally" +
                   (WIFSIGNALED(Status) ? " (signal " + std::to_string(WTERMSIG(Status)) + ")"
                                        : std::string());
        }
        try
        {
            Json Record = Json::parse(W.Output);
            SummaryRecord::EraseWallTime(Record);
            OnRecord(W.Fight, std::move(Record));
        }
        catch (const Json::exception&)
        {
            return Which + ": its worker wrote no summary";
        }
        return {};
    }
};

// ---------------------------------------------------------------------------------------------
// The table

using F = ESummaryField;
using SummaryRecord::Text;

std::optional<double> Field(const Json& Record, ESummaryField Id)
{
    return SummaryRecord::Number(Record, Id);
}

// The sum of two fields; empty unless the record has both.
std::optional<double> Sum(const Json& Record, ESummaryField A, ESummaryField B)
{
    const auto VA = Field(Record, A);
    const auto VB = Field(Record, B);
    return VA && VB ? std::optional<double>(*VA + *VB) : std::nullopt;
}

// Scale times A over B; empty unless the record has both and B is above zero.
std::optional<double> Ratio(const Json& Record, ESummaryField A, ESummaryField B, double Scale)
{
    const auto VA = Field(Record, A);
    const auto VB = Field(Record, B);
    return VA && VB && *VB > 0.0 ? std::optional<double>(Scale * *VA / *VB) : std::nullopt;
}

// What a merge needs of each line: a seed, a difficulty and an end.
bool IsFightRecord(const Json& Record)
{
    const auto IsText = [&](ESummaryField Id)
    {
        const Json* V = SummaryRecord::Find(Record, Id);
        return V && V->is_string();
    };
    return SummaryRecord::Unsigned(Record, F::Seed) && IsText(F::End) && IsText(F::Difficulty);
}

bool Cleared(const Json& Record)
{
    return Text(Record, F::End) == MatchEnd::Cleared;
}

struct FMetric
{
    const char* Label;
    std::optional<double> (*Read)(const Json& Record);
    const char* Format;
};

// The measures of the table, each read from a fight's summary fields.
const FMetric MetricRows[] = {
    {"time to the end (s)", [](const Json& R) { return Field(R, F::GameSeconds); }, "%.2f"},
    {"doctors killed", [](const Json& R) { return Field(R, F::DoctorsKilled); }, "%.1f"},
    {"doctors fell", [](const Json& R) { return Field(R, F::DoctorsFell); }, "%.1f"},
    {"doctors dead on arrival", [](const Json& R) { return Field(R, F::DoctorsDeadOnArrival); }, "%.1f"},
    {"spawns refused", [](const Json& R) { return SummaryRecord::Total(R, F::SpawnsRefused); }, "%.1f"},
    {"damage dealt", [](const Json& R) { return Field(R, F::DamageDealt); }, "%.1f"},
    {"damage taken", [](const Json& R) { return Field(R, F::DamageTaken); }, "%.1f"},
    {"heals", [](const Json& R) { return Field(R, F::SpecialHeals); }, "%.1f"},
    {"specials used", [](const Json& R) { return Sum(R, F::SpecialHeals, F::SpecialOffensives); }, "%.1f"},
    {"specials refused", [](const Json& R) { return Field(R, F::SpecialsRefused); }, "%.1f"},
    {"most aggressive at once", [](const Json& R) { return Field(R, F::MostAggressiveAtOnce); }, "%.1f"},
    {"share of doctors killed (%)",
     [](const Json& R) { return Ratio(R, F::DoctorsKilled, F::DoctorsInLevel, 100.0); }, "%.1f"},
    {"time to clear (s)", [](const Json& R) { return Cleared(R) ? Field(R, F::GameSeconds) : std::nullopt; },
     "%.2f"},
    {"health at the clear", [](const Json& R) { return Field(R, F::HealthAtClear); }, "%.1f"},
    {"damage taken a second", [](const Json& R) { return Ratio(R, F::DamageTaken, F::GameSeconds, 1.0); },
     "%.2f"},
    {"pickups collected", [](const Json& R) { return Sum(R, F::HealthPickups, F::EnergyPickups); }, "%.1f"},
    {"falls (doctors and player)", [](const Json& R) { return Sum(R, F::FellDoctors, F::FellPlayer); },
     "%.1f"},
};

std::span<const FMetric> Metrics()
{
    return MetricRows;
}

// Linear interpolation between the nearest ranks of sorted values.
double Percentile(const std::vector<double>& Sorted, double P)
{
    const double Pos = P * static_cast<double>(Sorted.size() - 1);
    const size_t Low = static_cast<size_t>(std::floor(Pos));
    const size_t High = std::min(Low + 1, Sorted.size() - 1);
    return Sorted[Low] + (Sorted[High] - Sorted[Low]) * (Pos - static_cast<double>(Low));
}

// The Wilson score interval at 95 %: sound for rates near 0 or 1 and for few fights.
std::pair<double, double> WilsonInterval(size_t Hits, size_t N)
{
    const double Z = 1.959963984540054;
    const double P = static_cast<double>(Hits) / static_cast<double>(N);
    const double Nd = static_cast<double>(N);
    const double Denominator = 1.0 + Z * Z / Nd;
    const double Centre = (P + Z * Z / (2.0 * Nd)) / Denominator;
    const double Half = Z * std::sqrt(P * (1.0 - P) / Nd + Z * Z / (4.0 * Nd * Nd)) / Denominator;
    return {std::max(0.0, Centre - Half), std::min(1.0, Centre + Half)};
}

// Hits landed for each attack started, by kind, over the whole group (a slam or a special may land
// on several doctors at once).
void PrintHitsPerAttack(const std::vector<const Json*>& Group, std::ostream& Out)
{
    Out << "  hits landed / attacks started\n";
    for (const std::string& Kind : AttackKinds())
    {
        if (Kind == "other")
        {
            continue; // hits that no attack started
        }
        double Hits = 0.0;
        double Attacks = 0.0;
        for (const Json* R : Group)
        {
            Hits += SummaryRecord::Count(*R, F::Hits, Kind).value_or(0.0);
            Attacks += SummaryRecord::Count(*R, F::Attacks, Kind).value_or(0.0);
        }
        char Line[128];
        if (Attacks > 0.0)
        {
            std::snprintf(Line, sizeof(Line), "    %-24s%8.2f  (%.0f of %.0f)\n", Kind.c_str(),
                          Hits / Attacks, Hits, Attacks);
        }
        else
        {
            std::snprintf(Line, sizeof(Line), "    %-24s%8s\n", Kind.c_str(), "n/a");
        }
        Out << Line;
    }
}

// The share of fights still going at each tenth of the time limit: a fight that ended (won or
// lost) before that moment is no longer going.
std::vector<double> SurvivalCurve(const std::vector<const Json*>& Group)
{
    std::vector<double> Going(11, 0.0);
    for (const Json* R : Group)
    {
        const double Limit = Field(*R, F::TimeLimit).value_or(0.0);
        const double End = Field(*R, F::GameSeconds).value_or(0.0);
        for (int Tenth = 0; Tenth <= 10; ++Tenth)
        {
            const bool bGoing = Tenth == 0 || End >= Limit * Tenth / 10.0 - 1e-6;
            Going[static_cast<size_t>(Tenth)] += bGoing ? 1.0 : 0.0;
        }
    }
    for (double& G : Going)
    {
        G /= static_cast<double>(std::max<size_t>(1, Group.size()));
    }
    return Going;
}

void PrintSurvival(const std::vector<const Json*>& Group, std::ostream& Out)
{
    Out << "  still going at each tenth of the time limit (%)\n   ";
    for (int Tenth = 0; Tenth <= 10; ++Tenth)
    {
        Out << Padded(std::to_string(Tenth * 10) + "%", 6);
    }
    Out << "\n   ";
    for (const double G : SurvivalCurve(Group))
    {
        Out << Padded(Formatted("%.1f", 100.0 * G), 6);
    }
    Out << "\n";
}

void PrintGroup(const std::string& Difficulty, const std::vector<const Json*>& Group, std::ostream& Out)
{
    uint64 First = SeedOf(*Group.front());
    uint64 Last = First;
    std::map<std::string, size_t> Ends;
    size_t ClearsWithFalls = 0;
    for (const Json* R : Group)
    {
        First = std::min(First, SeedOf(*R));
        Last = std::max(Last, SeedOf(*R));
        const std::string End = Text(*R, F::End, "unknown");
        ++Ends[End];
        ClearsWithFalls += End == MatchEnd::Cleared && Field(*R, F::DoctorsFell).value_or(0.0) > 0 ? 1 : 0;
    }
    Out << "difficulty " << (Difficulty.empty() ? "default" : Difficulty) << ": " << Group.size()
        << " fights (seeds " << First << "-" << Last << ")\n";
    Out << "  " << Padded("ended", 26, true) << Padded("rate", 8) << "   95% interval\n";
    for (const auto& [End, Count] : Ends)
    {
        const auto [Low, High] = WilsonInterval(Count, Group.size());
        Out << "  " << Padded(End, 26, true)
            << Padded(Formatted("%.1f%%",
                                100.0 * static_cast<double>(Count) / static_cast<double>(Group.size())),
                      8)
            << "   " << Formatted("%.1f", 100.0 * Low) << "% - " << Formatted("%.1f", 100.0 * High) << "%"
            << (End == MatchEnd::Cleared ? "   (" + std::to_string(ClearsWithFalls) + " with doctors fallen)"
                                         : "")
            << "\n";
    }
    Out << "  " << Padded("", 26, true) << Padded("mean", 8) << Padded("median", 8) << Padded("p10", 8)
        << Padded("p90", 8) << "\n";
    for (const FMetric& M : Metrics())
    {
        std::vector<double> Values;
        for (const Json* R : Group)
        {
            if (const auto V = M.Read(*R))
            {
                Values.push_back(*V);
            }
        }
        Out << "  " << Padded(M.Label, 26, true);
        if (Values.empty())
        {
            Out << Padded("n/a", 8) << "\n";
            continue;
        }
        std::sort(Values.begin(), Values.end());
        double Sum = 0.0;
        for (const double V : Values)
        {
            Sum += V;
        }
        Out << Padded(Formatted(M.Format, Sum / static_cast<double>(Values.size())), 8)
            << Padded(Formatted(M.Format, Percentile(Values, 0.5)), 8)
            << Padded(Formatted(M.Format, Percentile(Values, 0.1)), 8)
            << Padded(Formatted(M.Format, Percentile(Values, 0.9)), 8) << "\n";
    }
    PrintHitsPerAttack(Group, Out);
    PrintSurvival(Group, Out);
}

// Where the fights came from, under the table's first line: what a reader needs to trust it.
void PrintProvenance(const FRecordProvenance& Provenance, std::ostream& Out)
{
    if (!Provenance.bPresent)
    {
        return;
    }
    Out << "  level bytes " << Provenance.LevelHash << ", time limit "
        << Formatted("%g", Provenance.TimeLimit) << " s, build " << Provenance.Build << "\n";
    Out << "  tuning: " << (Provenance.Tuning.empty() ? std::string("none") : Provenance.Tuning) << "\n";
}

// The table of a set of records, in an order that does not depend on how they were played.
void PrintTable(std::vector<Json> Records, std::ostream& Out)
{
    std::sort(Records.begin(), Records.end(),
              [](const Json& A, const Json& B)
              {
                  const std::string DA = DifficultyOf(A);
                  const std::string DB = DifficultyOf(B);
                  return DA != DB ? DifficultyBefore(DA, DB) : SeedOf(A) < SeedOf(B);
              });
    const Json& First = Records.front();
    const FRecordProvenance Provenance = ProvenanceOf(First);
    Out << "level: " << (Provenance.Level ? *Provenance.Level : Text(First, F::Level, "?")) << " (player "
        << Text(First, F::PlayerDriver, "?") << ", " << Formatted("%g", Field(First, F::Fps).value_or(0.0))
        << " fps), " << Records.size() << " fights\n";
    PrintProvenance(Provenance, Out);
    size_t I = 0;
    while (I < Records.size())
    {
        const std::string Difficulty = DifficultyOf(Records[I]);
        std::vector<const Json*> Group;
        for (; I < Records.size() && DifficultyOf(Records[I]) == Difficulty; ++I)
        {
            Group.push_back(&Records[I]);
        }
        PrintGroup(Difficulty, Group, Out);
    }
}

} // namespace

namespace BatchTable
{
std::string Formatted(const char* Pattern, double V)
{
    char Buffer[64];
    std::snprintf(Buffer, sizeof(Buffer), Pattern, V);
    return Buffer;
}

std::string Padded(const std::string& S, size_t Width, bool bLeft)
{
    if (S.size() >= Width)
    {
        return S;
    }
    return bLeft ? S + std::string(Width - S.size(), ' ') : std::string(Width - S.size(), ' ') + S;
}

size_t MeasureCount()
{
    return Metrics().size();
}
const char* MeasureLabel(size_t Index)
{
    return Metrics()[Index].Label;
}
const char* MeasureFormat(size_t Index)
{
    return Metrics()[Index].Format;
}
std::optional<double> Measure(const Json& Record, size_t Index)
{
    return Metrics()[Index].Read(Record);
}
std::string Difficulty(const Json& Record)
{
    return DifficultyOf(Record);
}
std::string End(const Json& Record)
{
    return Text(Record, F::End);
}
uint64 Seed(const Json& Record)
{
    return SeedOf(Record);
}
bool DifficultyFirst(const std::string& A, const std::string& B)
{
    return DifficultyBefore(A, B);
}
std::pair<double, double> RateInterval(size_t Hits, size_t N)
{
    return WilsonInterval(Hits, N);
}
std::vector<double> StillGoing(const std::vector<const Json*>& Group)
{
    return SurvivalCurve(Group);
}
void Print(std::vector<Json> Records, std::ostream& Out)
{
    PrintTable(std::move(Records), Out);
}
} // namespace BatchTable

namespace
{
// The seeds this run plays (a shard's slice of them when --shard is given); ExitSuccess, or the
// exit code of a refusal already said.
int ChooseSeeds(const FBatchArgs& Args, const FConsole& Console, std::vector<uint64>& Seeds,
                std::optional<FShard>& Shard)
{
    std::string Problem;
    std::optional<std::vector<uint64>> All = ParseSeedList(Args.Seeds, Problem);
    if (!All)
    {
        Console.Err << "palecrest: " << Problem << "\n";
        return ExitUsage;
    }
    Seeds = std::move(*All);
    if (!Args.Shard.empty())
    {
        Shard = ParseShard(Args.Shard);
        if (!Shard)
        {
            Console.Err << "palecrest: --shard " << Args.Shard
                        << ": expected K/N with N at least 1 and K from 1 to N, as in 2/8\n";
            return ExitUsage;
        }
        Seeds = ShardSeeds(Seeds, *Shard);
    }
    if (Args.Match.Player.find(',') != std::string::npos)
    {
        Console.Err << "palecrest: --player " << Args.Match.Player
                    << ": a list of players is played by --report; a table is one player's\n";
        return ExitUsage;
    }
    return ExitSuccess;
}

// Every difficulty's fights, seed by seed.
std::vector<FFight> FightsOf(const std::vector<std::string>& Difficulties, const std::vector<uint64>& Seeds)
{
    std::vector<FFight> Fights;
    for (const std::string& D : Difficulties)
    {
        for (const uint64 S : Seeds)
        {
            Fights.push_back(FFight{D, S});
        }
    }
    return Fights;
}

// What a failure of the fights file is said under: a shard's fights go to standard output when no
// --json is given, and its failure names the shard.
std::string FightsFileOption(const FBatchArgs& Args)
{
    return Args.JsonPath.empty()  ? "--shard " + Args.Shard + ": "
           : Args.JsonPath == "-" ? std::string("--json -: ")
                                  : std::string("--json ");
}

// What the batch shares with every fight's record, and where the records go as they finish.
struct FBatchOutput
{
    Json Provenance;
    Json Announced;
    std::optional<FFightsFile> FightsFile;
};

// What came of the fights: each one's record, or none for those not played.
struct FPlayed
{
    std::vector<std::optional<Json>> Finished;
    FPoolEnd End;
    unsigned Jobs = 1;
    double Seconds = 0.0; // wall time
};

FPlayed PlayFights(const FBatchArgs& Args, const FPreparedMatch& Match, const std::vector<FFight>& Fights,
                   FBatchOutput& Output, const FConsole& Console)
{
    FPlayed Played;
    Played.Jobs = Args.Jobs > 0 ? Args.Jobs : std::max(1u, std::thread::hardware_concurrency());
    Played.Finished.resize(Fights.size());
    const double StallSeconds = Args.StallSeconds > 0 ? Args.StallSeconds : 300.0 + Match.Options.Seconds;
    const auto WallStart = std::chrono::steady_clock::now();
    const auto Elapsed = [&]
    { return std::chrono::duration<double>(std::chrono::steady_clock::now() - WallStart).count(); };
    {
        FStopSignals Signals;
        FProgressBar Bar(Console.Err, Console.bProgress);
        FWorkerPool Pool(Match.Level, Match.Options, Fights, Played.Jobs, StallSeconds);
        Played.End = Pool.Run(
            [&](size_t Fight, Json Record)
            {
                AddBatchFields(Record, Output.Provenance, Output.Announced);
                if (Output.FightsFile)
                {
                    Output.FightsFile->Add(Fight, Record);
                }
                Played.Finished[Fight] = std::move(Record);
            },
            [&](size_t Done)
            {
                const double Seconds = Elapsed();
                const double Rate = Seconds > 0.0 ? static_cast<double>(Done) / Seconds : 0.0;
                char Text[96];
                std::snprintf(Text, sizeof(Text), "%zu / %zu fights  %.1f fights/s  %.0f s left", Done,
                              Fights.size(), Rate,
                              Rate > 0.0 ? static_cast<double>(Fights.size() - Done) / Rate : 0.0);
                Bar.Update(static_cast<double>(Done) / static_cast<double>(Fights.size()), Text);
            });
    }
    Played.Seconds = Elapsed();
    return Played;
}

// The fights not played, as "not played: N of M fights (why); easy seeds 3-5, ..."; "" when none.
std::string UnplayedText(const std::vector<FFight>& Fights, const FPlayed& Played, size_t Records)
{
    if (Records == Fights.size())
    {
        return {};
    }
    std::map<std::string, std::vector<uint64>> Unplayed;
    for (size_t I = 0; I < Fights.size(); ++I)
    {
        if (!Played.Finished[I])
        {
            Unplayed[Fights[I].Difficulty].push_back(Fights[I].Seed);
        }
    }
    const FPoolEnd& End = Played.End;
    std::string Missing = "not played: " + std::to_string(Fights.size() - Records) + " of " +
                          std::to_string(Fights.size()) + " fights (" +
                          (End.Signal ? std::string(End.Signal == SIGINT ? "interrupted by Ctrl-C (SIGINT)"
                                                                         : "stopped by SIGTERM")
                                      : "stopped after a failure: " + End.Failure) +
                          ")";
    for (auto& [Difficulty, Seeds] : Unplayed)
    {
        std::sort(Seeds.begin(), Seeds.end());
        Missing += std::string("; ") + (Difficulty.empty() ? "" : Difficulty + " ") + "seeds " +
                   SeedRangesText(Seeds);
    }
    return Missing;
}

// Whatever ended the batch, what finished is kept: the fights file named, the CSV written. The
// exit code, made a failure by a file that could not be written.
int WriteFiles(const FBatchArgs& Args, FBatchOutput& Output, const std::vector<Json>& Records, int Exit,
               const FConsole& Console)
{
    if (Output.FightsFile)
    {
        if (const std::string Why = Output.FightsFile->Close(); !Why.empty())
        {
            Console.Err << "palecrest: " << FightsFileOption(Args) << Why << "\n";
            Exit = Exit == ExitSuccess ? ExitFailure : Exit;
        }
    }
    if (!Args.CsvPath.empty())
    {
        if (const std::string Why = WriteFightsCsv(Records, Args.CsvPath); !Why.empty())
        {
            Console.Err << "palecrest: --csv " << Why << "\n";
            Exit = Exit == ExitSuccess ? ExitFailure : Exit;
        }
    }
    return Exit;
}

// A shard without seeds still writes its files, empty, so that an old one is not taken for its own.
int WriteEmptyShard(const FBatchArgs& Args, FBatchOutput& Output, const FConsole& Console)
{
    Console.Err << "palecrest: --shard " << Args.Shard << ": this shard holds no seeds\n";
    return WriteFiles(Args, Output, {}, ExitSuccess, Console);
}

// After the fights: how fast they went, what failed, the files, the table and what is missing.
int Report(const FBatchArgs& Args, const std::vector<FFight>& Fights, FPlayed& Played, FBatchOutput& Output,
           bool bSharded, const FConsole& Console)
{
    std::vector<Json> Records;
    for (std::optional<Json>& R : Played.Finished)
    {
        if (R)
        {
            Records.push_back(std::move(*R));
        }
    }
    const double Seconds = Played.Seconds;
    Console.Err << "batch: " << Records.size() << " of " << Fights.size() << " fights in "
                << Formatted("%.2f", Seconds) << " s, "
                << Formatted("%.1f", Seconds > 0.0 ? static_cast<double>(Records.size()) / Seconds : 0.0)
                << " fights a second on " << Played.Jobs << " worker process"
                << (Played.Jobs == 1 ? "" : "es") << "\n";
    const FPoolEnd& End = Played.End;
    int Exit = End.Signal ? 128 + End.Signal : End.Failure.empty() ? ExitSuccess : ExitFailure;
    if (!End.Failure.empty())
    {
        Console.Err << "palecrest: batch: " << End.Failure << "\n";
    }
    Exit = WriteFiles(Args, Output, Records, Exit, Console);
    const std::string Missing = UnplayedText(Fights, Played, Records.size());
    if (!Missing.empty())
    {
        Console.Err << "palecrest: batch: " << Missing << "\n";
    }
    if (!bSharded && !Records.empty())
    {
        PrintTable(std::move(Records), Console.Out);
        if (!Missing.empty())
        {
            Console.Out << Missing << "\n";
        }
    }
    return Exit;
}
} // namespace

int Batch(const FBatchArgs& Args, const FConsole& Console)
{
    if (!CheckProbeNames(Console))
    {
        return ExitFailure;
    }
    std::vector<uint64> Seeds;
    std::optional<FShard> Shard;
    if (const int Exit = ChooseSeeds(Args, Console, Seeds, Shard); Exit != ExitSuccess)
    {
        return Exit;
    }
    FPrepareResult Prepared = PrepareMatch(Args.Match, BatchOptions, Console);
    if (!Prepared.Match)
    {
        return Prepared.Exit;
    }
    const FPreparedMatch& Match = *Prepared.Match;
    const std::vector<FFight> Fights = FightsOf(Match.Difficulties, Seeds);
    FBatchOutput Output;
    Output.Provenance = BatchProvenance(Match.Level, Match.Tuning,
                                        Match.Options.Player == EPlayerDriver::Bot ? Match.Options.Bot.Name()
                                                                                   : Match.Player.Kind,
                                        Match.Options.Fps, Match.Options.Seconds);
    Output.Announced = BatchAnnouncement(Args.Seeds, Match.Difficulties, Args.Shard);
    const std::string JsonPath = Shard && Args.JsonPath.empty() ? "-" : Args.JsonPath;
    if (!JsonPath.empty())
    {
        Output.FightsFile.emplace(JsonPath);
        if (const std::string Why = Output.FightsFile->Open(); !Why.empty())
        {
            Console.Err << "palecrest: " << FightsFileOption(Args) << Why << "\n";
            return ExitFailure;
        }
    }
    if (Fights.empty())
    {
        return WriteEmptyShard(Args, Output, Console);
    }
    FPlayed Played = PlayFights(Args, Match, Fights, Output, Console);
    return Report(Args, Fights, Played, Output, Shard.has_value(), Console);
}

namespace
{
// The fights of the shard files, each with the place it was read from, so that a fight given twice
// or one of another batch names both places.
struct FMergedFights
{
    std::vector<Json> Records;
    std::string FirstPlace;
    std::map<std::pair<std::string, uint64>, std::string> Seen;
};

// Empty when the record at Place joins the merge, otherwise why it cannot.
std::string TakeMergedRecord(FMergedFights& Merged, Json Record, const std::string& Place)
{
    if (!IsFightRecord(Record))
    {
        return Place + ": expected a fight record with \"" + SummaryField(F::Seed).Name + "\", \"" +
               SummaryField(F::Difficulty).Name + "\" and \"" + SummaryField(F::End).Name + "\"";
    }
    if (Merged.Records.empty())
    {
        Merged.FirstPlace = Place;
    }
    else if (const std::string Differs =
                 ProvenanceDifference(Merged.Records.front(), Merged.FirstPlace, Record, Place);
             !Differs.empty())
    {
        return "batch-merge: the fights do not belong to one batch: " + Differs;
    }
    const auto Key = std::make_pair(DifficultyOf(Record), SeedOf(Record));
    if (const auto [It, bNew] = Merged.Seen.emplace(Key, Place); !bNew)
    {
        return Place + ": the fight of seed " + std::to_string(Key.second) + " (" + Key.first +
               ") is already in " + It->second + "; shards must not overlap";
    }
    Merged.Records.push_back(std::move(Record));
    return {};
}

// Empty when every line of File joined the merge, otherwise what is wrong with the file.
std::string ReadShardFile(const std::string& File, FMergedFights& Merged)
{
    // Read through the guard every JSON-lines file has: a regular file within its limits, numbers
    // within a double's range, no key given twice.
    JsonLines::FReader In;
    if (std::string Problem = In.Open(File, JsonLines::BatchRecordLimits); !Problem.empty())
    {
        return Problem;
    }
    Json Record;
    while (In.Next(Record))
    {
        const std::string Place = File + ": line " + std::to_string(In.LineNumber());
        if (std::string Why = TakeMergedRecord(Merged, std::move(Record), Place); !Why.empty())
        {
            return Why;
        }
    }
    return In.Error().empty() ? std::string() : In.Error() + "; expected one fight's JSON object per line";
}

// The merged fights' CSV, table and missing fights, as an unsharded batch prints them.
int ReportMerged(std::vector<Json> Records, const std::string& CsvPath, const FConsole& Console)
{
    int Exit = ExitSuccess;
    if (!CsvPath.empty())
    {
        if (const std::string Why = WriteFightsCsv(Records, CsvPath); !Why.empty())
        {
            Console.Err << "palecrest: --csv " << Why << "\n";
            Exit = ExitFailure;
        }
    }
    const std::vector<std::string> Missing = MissingFights(Records,
                                                           [](const std::string& Seeds)
                                                           {
                                                               std::string Ignored;
                                                               return ParseSeedList(Seeds, Ignored);
                                                           });
    PrintTable(std::move(Records), Console.Out);
    for (const std::string& M : Missing)
    {
        Console.Out << "missing from the files: " << M << "\n";
        Console.Err << "palecrest: batch-merge: missing from the files: " << M << "\n";
        Exit = ExitFailure;
    }
    return Exit;
}
} // namespace

int BatchMerge(const std::vector<std::string>& Files, const std::string& CsvPath, const FConsole& Console)
{
    FMergedFights Merged;
    for (const std::string& File : Files)
    {
        if (const std::string Problem = ReadShardFile(File, Merged); !Problem.empty())
        {
            Console.Err << "palecrest: " << Problem << "\n";
            return ExitUsage;
        }
    }
    if (Merged.Records.empty())
    {
        Console.Err << "palecrest: batch-merge: the files hold no fights\n";
        return ExitUsage;
    }
    return ReportMerged(std::move(Merged.Records), CsvPath, Console);
}
} // namespace PalecrestHost
