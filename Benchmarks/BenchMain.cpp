// The benchmarks' entry point: Google Benchmark runs everything as usual, then the table of the
// run is printed. Instructions per frame come from a separate run under callgrind (scripts/bench
// does it and names the file in PALECREST_BENCH_INSTRUCTIONS, one "row name<TAB>count" a line).
#include "BenchTable.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace
{
// PrintTable multiplies a row's time by this to get the share of real time a frame uses: 0.002 s a
// frame is 0.12 of it, printed as 8 times real time.
constexpr double FrameRate = 60.0;

// One shape serves all four kinds of row, and the fields a kind does not use stay zero or empty.
// The Add functions below fill it by position, so reordering the fields means changing each of
// them.
struct FRow
{
    enum class EKind
    {
        Frame,
        Record,
        Object,
        Operation,
    };
    EKind Kind = EKind::Frame;
    std::string Name;
    // Kept as text for the table, yet WriteCountedFrames parses its leading "first-last", so that
    // form has to stay.
    std::string Frames;
    // Per frame or per operation, except in an Object row, where this holds bytes.
    double Seconds = 0.0;
    double ReferenceSeconds = 0.0;
    double PeakRssKiB = 0.0;
    double KiBPerDoctor = 0.0;
};

// Built on first use and shared by the whole process; the order of insertion is the order printed
// within each kind.
std::vector<FRow>& Rows()
{
    static std::vector<FRow> All;
    return All;
}

// Zero means no floor was measured, and PrintTable then leaves the floor line out.
double& FloorBytesPerSquareMetre()
{
    static double Bytes = 0.0;
    return Bytes;
}

double& FloorBytesPerGridCell()
{
    static double Bytes = 0.0;
    return Bytes;
}

// A benchmark may run more than once (while the library settles its iteration count): the last
// run's row stands.
void Put(FRow Row)
{
    for (FRow& Existing : Rows())
    {
        // Kind and name together identify a row, so two kinds may share a name. A replaced row
        // keeps its first place in the table.
        if (Existing.Kind == Row.Kind && Existing.Name == Row.Name)
        {
            Existing = std::move(Row);
            return;
        }
    }
    Rows().push_back(std::move(Row));
}

// An unset variable or a file that cannot be opened both give an empty map, which the table shows
// as "-" in each frame row.
std::map<std::string, double> ReadInstructions()
{
    std::map<std::string, double> Out;
    const char* Path = std::getenv("PALECREST_BENCH_INSTRUCTIONS");
    if (!Path)
    {
        return Out;
    }
    std::ifstream In(Path);
    std::string Line;
    while (std::getline(In, Line))
    {
        const auto Tab = Line.find('\t');
        if (Tab != std::string::npos)
        {
            Out[Line.substr(0, Tab)] = std::atof(Line.c_str() + Tab + 1);
        }
    }
    return Out;
}

// The unit is chosen before rounding: 1234567 gives "1.23 M", while 999999 is still under a
// million and gives "1000.0 k".
std::string Human(double Value)
{
    char Buffer[32];
    if (Value >= 1e9)
    {
        std::snprintf(Buffer, sizeof Buffer, "%.2f G", Value / 1e9);
    }
    else if (Value >= 1e6)
    {
        std::snprintf(Buffer, sizeof Buffer, "%.2f M", Value / 1e6);
    }
    else if (Value >= 1e3)
    {
        std::snprintf(Buffer, sizeof Buffer, "%.1f k", Value / 1e3);
    }
    else
    {
        std::snprintf(Buffer, sizeof Buffer, "%.0f", Value);
    }
    return Buffer;
}

void PrintTable()
{
    const std::map<std::string, double> Instructions = ReadInstructions();
    std::printf("\n%-26s %-14s %10s %10s %12s %12s %9s %10s\n", "frame", "frames", "ms/frame", "frames/s",
                "x real time", "instr/frame", "peak MiB", "KiB/doctor");
    for (const FRow& R : Rows())
    {
        if (R.Kind != FRow::EKind::Frame)
        {
            continue;
        }
        const auto I = Instructions.find(R.Name);
        const std::string Instr = I == Instructions.end() ? "-" : Human(I->second);
        // Cuts the text to five characters without rounding, so 12.3789 shows as "12.37". Zero,
        // which the Arena rows pass, and negative differences show as "-".
        const std::string PerDoctor =
            R.KiBPerDoctor > 0.0 ? std::to_string(R.KiBPerDoctor).substr(0, 5) : "-";
        std::printf("%-26s %-14s %10.4f %10.0f %12.0f %12s %9.1f %10s\n", R.Name.c_str(), R.Frames.c_str(),
                    R.Seconds * 1e3, 1.0 / R.Seconds, 1.0 / (R.Seconds * FrameRate), Instr.c_str(),
                    R.PeakRssKiB / 1024.0, PerDoctor.c_str());
    }
    if (FloorBytesPerSquareMetre() > 0.0)
    {
        std::printf("floor (empty, navigation grid): %.0f bytes a square metre, %.1f bytes a 25 cm cell of "
                    "the grid\n",
                    FloorBytesPerSquareMetre(), FloorBytesPerGridCell());
    }
    std::printf("\n%-26s %14s %14s %16s\n", "record, one frame", "record ms", "reference ms",
                "reference/record");
    for (const FRow& R : Rows())
    {
        if (R.Kind == FRow::EKind::Record)
        {
            // A ratio above 1 means the record's frame took less time than the reference's.
            std::printf("%-26s %14.4f %14.4f %16.1f\n", R.Name.c_str(), R.Seconds * 1e3,
                        R.ReferenceSeconds * 1e3, R.ReferenceSeconds / R.Seconds);
        }
    }
    double ObjectBytes = 0.0;
    for (const FRow& R : Rows())
    {
        if (R.Kind == FRow::EKind::Object)
        {
            // A sum still at zero stands for "heading not printed yet", so a run without object
            // rows prints neither heading nor total.
            if (ObjectBytes == 0.0)
            {
                std::printf("\n%-40s %14s\n", "a doctor's objects (after the warm-up)", "bytes");
            }
            std::printf("%-40s %14.0f\n", R.Name.c_str(), R.Seconds);
            ObjectBytes += R.Seconds;
        }
    }
    if (ObjectBytes > 0.0)
    {
        std::printf("%-40s %14.0f\n", "all of them", ObjectBytes);
    }
    std::printf("\n%-40s %14s\n", "operation", "us/op");
    for (const FRow& R : Rows())
    {
        if (R.Kind == FRow::EKind::Operation)
        {
            std::printf("%-40s %14.3f\n", R.Name.c_str(), R.Seconds * 1e6);
        }
    }
    std::fflush(stdout);
}

// Under callgrind, scripts/bench asks which frames each row played (PALECREST_BENCH_COUNTED names
// the file, one "row name<TAB>frames" a line), to divide the instructions counted over them.
void WriteCountedFrames()
{
    const char* Path = std::getenv("PALECREST_BENCH_COUNTED");
    if (!Path)
    {
        return;
    }
    // Appending keeps what earlier processes wrote to the same file.
    std::ofstream Out(Path, std::ios::app);
    for (const FRow& R : Rows())
    {
        int First = 0, Last = 0;
        // Both numbers must parse. "41-140" gives 100 frames, both ends counted, and text after
        // the range, such as " +load", is ignored.
        if (R.Kind == FRow::EKind::Frame && std::sscanf(R.Frames.c_str(), "%d-%d", &First, &Last) == 2)
        {
            Out << R.Name << '\t' << (Last - First + 1) << '\n';
        }
    }
}
} // namespace

namespace BenchTable
{
void AddFrameRow(const std::string& Name, const std::string& Frames, double SecondsPerFrame,
                 double PeakRssKiB, double KiBPerDoctor)
{
    Put({FRow::EKind::Frame, Name, Frames, SecondsPerFrame, 0.0, PeakRssKiB, KiBPerDoctor});
}

void AddFloorRow(double BytesPerSquareMetre, double BytesPerGridCell)
{
    FloorBytesPerSquareMetre() = BytesPerSquareMetre;
    FloorBytesPerGridCell() = BytesPerGridCell;
}

void AddRecordRow(const std::string& Name, double RecordSecondsPerFrame, double ReferenceSecondsPerFrame)
{
    Put({FRow::EKind::Record, Name, "", RecordSecondsPerFrame, ReferenceSecondsPerFrame, 0.0, 0.0});
}

void AddObjectRow(const std::string& Name, double Bytes)
{
    Put({FRow::EKind::Object, Name, "", Bytes, 0.0, 0.0, 0.0});
}

void AddOperationRow(const std::string& Name, double SecondsPerOperation)
{
    Put({FRow::EKind::Operation, Name, "", SecondsPerOperation, 0.0, 0.0, 0.0});
}

// VmHWM is the high-water mark of the whole process and does not fall when memory is freed, so a
// row also carries the peak of benchmarks that ran before it.
double PeakRssKiB()
{
    std::ifstream Status("/proc/self/status");
    std::string Line;
    while (std::getline(Status, Line))
    {
        if (Line.rfind("VmHWM:", 0) == 0)
        {
            // Skips the six characters of "VmHWM:"; atof passes over the blanks and stops at the
            // unit.
            return std::atof(Line.c_str() + 6);
        }
    }
    return 0.0;
}
} // namespace BenchTable

int main(int Argc, char** Argv)
{
    // Initialize removes the flags it knows from Argv, so whatever remains is reported as
    // unrecognized and ends the program before anything runs.
    benchmark::Initialize(&Argc, Argv);
    if (benchmark::ReportUnrecognizedArguments(Argc, Argv))
    {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The rows exist only once the benchmarks have run, so both outputs come after them.
    PrintTable();
    WriteCountedFrames();
    return 0;
}
