// Batch studies: several batches over the same seeds, each in a process of its own (so that each
// one's tuning is its own), read back from their JSON lines and set side by side. `--compare A B`
// pairs the fights of two players or tunings seed by seed; `--sweep CLASS.PATH=V1,V2,...` plays
// each value; `--report DIR` draws the tables as a page of SVG charts.
#include "palecrest/BatchStudies.h"

#include "Match/Match.h"
#include "Match/Playtester.h"
#include "palecrest/BatchTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace PalecrestHost
{
namespace
{
using BatchTable::Json;
namespace fs = std::filesystem;
using BatchTable::Formatted;
using BatchTable::Padded;

// The two-sided 95% point of the normal distribution; it scales a standard error to half an
// interval, whatever the sample size.
constexpr double Z95 = 1.959963984540054;

// An empty item in the middle is kept, but nothing follows a trailing comma: "4,,6" gives three
// items, "4,6," gives two, and an empty text gives none. ParseSweep relies on the kept empty items
// to refuse them.
std::vector<std::string> SplitList(const std::string& Text)
{
    std::vector<std::string> Out;
    std::stringstream In(Text);
    std::string Item;
    while (std::getline(In, Item, ','))
    {
        Out.push_back(Item);
    }
    return Out;
}

// Both RunOf and ReportPlayers ask here, so a comparison and a report accept the same player
// names.
bool IsPlayerName(const std::string& Text)
{
    return Text == "auto" || Text == "idle" || PlaytesterNamed(Text).has_value();
}

// One batch of the study: what it is called and what it adds to the common command line.
struct FRun
{
    // Names the run in messages, tables and chart legends; it has no effect on the play.
    std::string Label;
    // Appended after the common arguments; a "--player" among them keeps CommonArgs from adding
    // the study's own player.
    std::vector<std::string> Extra;
    // Empty until PlayRun has read the fights back.
    std::vector<Json> Records;
};

// A side of a comparison: a player, a tuning file, or one CLASS.PATH=VALUE.
std::optional<FRun> RunOf(const std::string& Side, std::string& Error)
{
    // The order of the tests settles unclear sides: a file named like a player is taken as the
    // player, and a path with an equals sign in it as a setting.
    if (IsPlayerName(Side))
    {
        return FRun{Side, {"--player", Side}, {}};
    }
    if (Side.find('=') != std::string::npos)
    {
        return FRun{Side, {"--set", Side}, {}};
    }
    // With an error code, a path that cannot be examined counts as no file and leads to the
    // message below, where the other overload would throw.
    std::error_code Ignored;
    if (fs::is_regular_file(Side, Ignored))
    {
        return FRun{Side, {"--tuning", Side}, {}};
    }
    Error = "--compare " + Side +
            ": expected a player (auto, idle, bot, bot:PERSONA:SKILL), a tuning file or CLASS.PATH=VALUE";
    return std::nullopt;
}

// The common command line of every batch of the study: the level, the seeds, the difficulties,
// the limits, the base tuning, and the player unless the run names its own.
std::vector<std::string> CommonArgs(const FBatchArgs& Args, const FRun& Run)
{
    // Seventeen significant digits carry a double through text without loss, so the child plays
    // with exactly the time limit and frame rate given here.
    std::vector<std::string> Out = {"batch",     Args.Match.Level,
                                    "--seeds",   Args.Seeds,
                                    "--seconds", Formatted("%.17g", Args.Match.Seconds),
                                    "--fps",     Formatted("%.17g", Args.Match.Fps)};
    if (!Args.Match.Difficulty.empty())
    {
        Out.insert(Out.end(), {"--difficulty", Args.Match.Difficulty});
    }
    // Zero or less means no number was chosen, and the child is left to its own default.
    if (Args.Jobs > 0)
    {
        Out.insert(Out.end(), {"--jobs", std::to_string(Args.Jobs)});
    }
    if (Args.Match.bStrict)
    {
        Out.push_back("--strict");
    }
    if (!Args.Match.Tuning.File.empty())
    {
        Out.insert(Out.end(), {"--tuning", Args.Match.Tuning.File});
    }
    for (const std::string& Set : Args.Match.Tuning.Sets)
    {
        Out.insert(Out.end(), {"--set", Set});
    }
    // Looked up in the run's arguments so that the child does not receive two "--player" options.
    const bool bOwnPlayer = std::find(Run.Extra.begin(), Run.Extra.end(), "--player") != Run.Extra.end();
    if (!bOwnPlayer && !Args.Match.Player.empty())
    {
        Out.insert(Out.end(), {"--player", Args.Match.Player});
    }
    // The run's own arguments go last, so a value under study follows the base tuning on the
    // command line.
    Out.insert(Out.end(), Run.Extra.begin(), Run.Extra.end());
    return Out;
}

// Plays one batch as a child `palecrest batch` writing its fights to a temporary file, and reads
// them back. Its table goes nowhere; its messages (and progress) reach standard error.
bool PlayRun(const FBatchArgs& Args, FRun& Run, const FConsole& Console)
{
    // A writable array, because mkstemp puts the chosen name over the X characters.
    char Template[] = "/tmp/palecrest-study-XXXXXX";
    const int Fd = mkstemp(Template);
    if (Fd < 0)
    {
        Console.Err << "palecrest: batch: cannot make a temporary file for the fights of " << Run.Label
                    << "\n";
        return false;
    }
    // Only the name is needed from here on: the child opens the file itself through "--json". The
    // file already exists, which keeps the name taken.
    close(Fd);
    const std::string Path = Template;
    std::vector<std::string> Argv = CommonArgs(Args, Run);
    Argv.insert(Argv.end(), {"--json", Path});
    Console.Err << "batch: playing " << Run.Label << "\n";
    // Text still buffered at the fork would exist in both processes, and the child's freopen would
    // write its copy of standard output a second time.
    std::fflush(nullptr);
    const pid_t Pid = fork();
    if (Pid == 0)
    {
        std::vector<char*> C;
        static char Self[] = "palecrest";
        // The first argument is by convention the program's name. The other entries point into the
        // strings of Argv, which must stay unchanged until execv.
        C.push_back(Self);
        for (std::string& A : Argv)
        {
            C.push_back(A.data());
        }
        // execv finds the end of the arguments by this null pointer.
        C.push_back(nullptr);
        // Done in the child only, so the parent's standard output is untouched; standard error is
        // left alone and still shows progress.
        if (std::freopen("/dev/null", "w", stdout) == nullptr)
        {
            _exit(1);
        }
        // Starts the running program again, wherever it is installed. execv returns only on
        // failure, and _exit then leaves without running the parent's exit handlers or flushing
        // its copied buffers.
        execv("/proc/self/exe", C.data());
        _exit(127);
    }
    int Status = 0;
    // A failed fork is tested first, since waitpid(-1) would wait for any child. A child ended by
    // a signal also counts as failed, but has no exit code to show.
    if (Pid < 0 || waitpid(Pid, &Status, 0) != Pid || !WIFEXITED(Status) || WEXITSTATUS(Status) != 0)
    {
        Console.Err << "palecrest: batch: the batch of " << Run.Label << " failed"
                    << (Pid > 0 && WIFEXITED(Status) ? " (exit " + std::to_string(WEXITSTATUS(Status)) + ")"
                                                     : "")
                    << "\n";
        std::remove(Path.c_str());
        return false;
    }
    std::ifstream In(Path);
    std::string Line;
    while (std::getline(In, Line))
    {
        if (!Line.empty())
        {
            // With exceptions turned off, a line that is not valid JSON gives a discarded value,
            // which is removed after the loop.
            Run.Records.push_back(Json::parse(Line, nullptr, false));
        }
    }
    std::remove(Path.c_str());
    Run.Records.erase(std::remove_if(Run.Records.begin(), Run.Records.end(),
                                     [](const Json& J) { return J.is_discarded(); }),
                      Run.Records.end());
    // A child that exits with 0 but leaves no readable fight still fails the run.
    return !Run.Records.empty();
}

std::vector<std::string> DifficultiesOf(const std::vector<Json>& Records)
{
    std::vector<std::string> Out;
    for (const Json& R : Records)
    {
        const std::string D = BatchTable::Difficulty(R);
        // Duplicates are dropped by a search through the few names found so far; the sort then
        // replaces the order of the records with that of DifficultyFirst.
        if (std::find(Out.begin(), Out.end(), D) == Out.end())
        {
            Out.push_back(D);
        }
    }
    std::sort(Out.begin(), Out.end(), BatchTable::DifficultyFirst);
    return Out;
}

std::vector<const Json*> GroupOf(const FRun& Run, const std::string& Difficulty)
{
    // The pointers lead into Run.Records, so they hold only while that vector is neither changed
    // nor destroyed.
    std::vector<const Json*> Out;
    for (const Json& R : Run.Records)
    {
        if (BatchTable::Difficulty(R) == Difficulty)
        {
            Out.push_back(&R);
        }
    }
    return Out;
}

std::string Named(const std::string& Difficulty)
{
    // A record without a difficulty has an empty name, which would leave a blank in headings and
    // legends.
    return Difficulty.empty() ? "default" : Difficulty;
}

// A fight's value of a row of the comparison: the ends as 0 or 1, then the table's measures.
struct FRow
{
    std::string Label;
    // The printf format of the two means; the difference and its interval have a fixed format in
    // PrintComparison.
    const char* Format;
    bool bRate;
    // Gives nothing when the fight has no value for this row, and PrintComparison then leaves out
    // the pair.
    std::function<std::optional<double>(const Json&)> Read;
};

std::vector<FRow> Rows()
{
    std::vector<FRow> Out;
    for (const char* End : {MatchEnd::Cleared, MatchEnd::Defeated, MatchEnd::TimeLimit})
    {
        // A fight that ended this way reads as 100 and any other as 0, so a plain mean is already
        // a percentage: three such fights out of four give 75.0.
        Out.push_back({std::string(End) + " (%)", "%.1f", true,
                       [End](const Json& R) -> std::optional<double>
                       { return BatchTable::End(R) == End ? 100.0 : 0.0; }});
    }
    for (size_t I = 0; I < BatchTable::MeasureCount(); ++I)
    {
        Out.push_back({BatchTable::MeasureLabel(I), BatchTable::MeasureFormat(I), false,
                       [I](const Json& R) { return BatchTable::Measure(R, I); }});
    }
    return Out;
}

struct FRate
{
    size_t Hits = 0;
    size_t N = 0;
    // A fraction from 0 to 1, which the callers multiply by 100 for tables. No fights gives 0 and
    // avoids a division by zero; Interval does the same.
    double Rate() const { return N ? static_cast<double>(Hits) / static_cast<double>(N) : 0.0; }
    std::pair<double, double> Interval() const
    {
        return N ? BatchTable::RateInterval(Hits, N) : std::pair{0.0, 0.0};
    }
};

FRate Cleared(const std::vector<const Json*>& Group)
{
    FRate R;
    for (const Json* J : Group)
    {
        R.Hits += BatchTable::End(*J) == MatchEnd::Cleared ? 1 : 0;
        // Each fight counts here however it ended, so defeats and timeouts lower the rate.
        ++R.N;
    }
    return R;
}

// ---------------------------------------------------------------------------------------------
// Compare

int PrintComparison(const FRun& A, const FRun& B, std::ostream& Out)
{
    Out << "compare: A = " << A.Label << ", B = " << B.Label
        << "; B - A over the same seeds, with its paired 95% interval\n";
    // The difficulties are taken from A, so fights of B at a difficulty that A lacks do not
    // appear.
    for (const std::string& D : DifficultiesOf(A.Records))
    {
        std::map<uint64, const Json*> BySeed;
        for (const Json* R : GroupOf(B, D))
        {
            // Indexed by seed so that each fight of A finds its partner directly; if B holds a
            // seed twice, the later fight is used.
            BySeed[BatchTable::Seed(*R)] = R;
        }
        const std::vector<const Json*> GroupA = GroupOf(A, D);
        Out << "difficulty " << Named(D) << ": " << GroupA.size() << " seeds\n";
        Out << "  " << Padded("", 30, true) << Padded("A", 9) << Padded("B", 9) << Padded("B - A", 9)
            << "   95% interval\n";
        for (const FRow& Row : Rows())
        {
            std::vector<double> Diffs;
            double SumA = 0.0;
            double SumB = 0.0;
            for (const Json* RA : GroupA)
            {
                const auto It = BySeed.find(BatchTable::Seed(*RA));
                if (It == BySeed.end())
                {
                    continue;
                }
                const auto VA = Row.Read(*RA);
                const auto VB = Row.Read(*It->second);
                // A pair counts only when both fights have the value, so both sums and the
                // differences cover the same seeds and the printed means fit the difference.
                if (VA && VB)
                {
                    Diffs.push_back(*VB - *VA);
                    SumA += *VA;
                    SumB += *VB;
                }
            }
            Out << "  " << Padded(Row.Label, 30, true);
            // Ends the row before the divisions by N below.
            if (Diffs.empty())
            {
                Out << Padded("n/a", 9) << "\n";
                continue;
            }
            const double N = static_cast<double>(Diffs.size());
            double Mean = 0.0;
            for (const double V : Diffs)
            {
                Mean += V / N;
            }
            double Var = 0.0;
            for (const double V : Diffs)
            {
                // The sample variance, divided by N - 1. With a single pair the divisor is held at
                // 1, so the variance is 0 and the interval has no width.
                Var += (V - Mean) * (V - Mean) / std::max(1.0, N - 1.0);
            }
            // Differences of 2, 4 and 6 have mean 4 and variance 4, so half the interval is 1.96 *
            // sqrt(4 / 3), about 2.26, and the row shows +1.74 to +6.26.
            const double Half = Z95 * std::sqrt(Var / N);
            Out << Padded(Formatted(Row.Format, SumA / N), 9) << Padded(Formatted(Row.Format, SumB / N), 9)
                << Padded(Formatted("%+.2f", Mean), 9) << "   " << Formatted("%+.2f", Mean - Half) << " to "
                << Formatted("%+.2f", Mean + Half)
                << (Diffs.size() < GroupA.size() ? " (pairs with values)" : "") << "\n";
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Sweep

struct FSweep
{
    std::string Path;
    // In the order given. PlaySweep makes one run per value in this order, so Values[I] labels
    // Runs[I] in both the table and the chart.
    std::vector<std::string> Values;
};

std::optional<FSweep> ParseSweep(const std::string& Text, std::string& Error)
{
    const size_t Eq = Text.find('=');
    // Refuses a text with no equals sign, with nothing before it, or with nothing after it.
    if (Eq == std::string::npos || Eq == 0 || Eq + 1 >= Text.size())
    {
        Error = "--sweep " + Text +
                ": expected CLASS.PATH=V1,V2,... as in BP_Doctor.AttackStats.AttackDamage=4,6,8";
        return std::nullopt;
    }
    // Split at the first equals sign, so a later one stays part of a value. "X.Y=4,6" gives the
    // path X.Y and the values 4 and 6.
    FSweep S{Text.substr(0, Eq), SplitList(Text.substr(Eq + 1))};
    // Checked before anything is played, as an empty value would otherwise become a "--set" with
    // nothing behind the equals sign.
    if (S.Values.empty() ||
        std::any_of(S.Values.begin(), S.Values.end(), [](const auto& V) { return V.empty(); }))
    {
        Error = "--sweep " + Text + ": a value is empty; expected CLASS.PATH=V1,V2,...";
        return std::nullopt;
    }
    return S;
}

void PrintSweep(const FSweep& Sweep, const std::vector<FRun>& Runs, std::ostream& Out)
{
    Out << "sweep: " << Sweep.Path << "\n";
    // Needs at least one run, which holds because ParseSweep refuses an empty list of values. The
    // first run decides which difficulties are shown.
    for (const std::string& D : DifficultiesOf(Runs.front().Records))
    {
        Out << "difficulty " << Named(D) << "\n";
        Out << "  " << Padded("value", 12, true) << Padded("cleared", 9) << "   95% interval  "
            << Padded("defeated", 9) << Padded("killed %", 10) << Padded("+-", 7) << Padded("clear s", 9)
            << "\n";
        for (size_t I = 0; I < Runs.size(); ++I)
        {
            const std::vector<const Json*> Group = GroupOf(Runs[I], D);
            const FRate C = Cleared(Group);
            const auto [Low, High] = C.Interval();
            size_t Defeated = 0;
            std::vector<double> Killed;
            std::vector<double> ClearTime;
            for (const Json* R : Group)
            {
                Defeated += BatchTable::End(*R) == MatchEnd::Defeated ? 1 : 0;
                // The two measures are found by their label, so these texts must match those of
                // BatchTable; a label changed there would turn the column into "n/a" without an
                // error.
                for (size_t M = 0; M < BatchTable::MeasureCount(); ++M)
                {
                    const std::string Label = BatchTable::MeasureLabel(M);
                    if (const auto V = BatchTable::Measure(*R, M);
                        V && Label == "share of doctors killed (%)")
                    {
                        Killed.push_back(*V);
                    }
                    else if (V && Label == "time to clear (s)")
                    {
                        ClearTime.push_back(*V);
                    }
                }
            }
            // The same formulas as in PrintComparison, here over single fights and not over pairs.
            // An empty list gives zeros, which the output below replaces with "n/a" or a blank.
            const auto MeanAndHalf = [](const std::vector<double>& V) -> std::pair<double, double>
            {
                if (V.empty())
                {
                    return {0.0, 0.0};
                }
                double Mean = 0.0;
                for (const double X : V)
                {
                    Mean += X / static_cast<double>(V.size());
                }
                double Var = 0.0;
                for (const double X : V)
                {
                    Var +=
                        (X - Mean) * (X - Mean) / std::max<double>(1.0, static_cast<double>(V.size()) - 1.0);
                }
                return {Mean, Z95 * std::sqrt(Var / static_cast<double>(V.size()))};
            };
            // Only fights that have the measure enter these means, while the cleared and defeated
            // shares are taken over the whole group.
            const auto [KilledMean, KilledHalf] = MeanAndHalf(Killed);
            Out << "  " << Padded(Sweep.Values[I], 12, true)
                << Padded(Formatted("%.1f%%", 100.0 * C.Rate()), 9) << "   "
                << Padded(Formatted("%.1f", 100.0 * Low) + "% - " + Formatted("%.1f", 100.0 * High) + "%", 15)
                << Padded(Formatted("%.1f%%", Group.empty() ? 0.0
                                                            : 100.0 * static_cast<double>(Defeated) /
                                                                  static_cast<double>(Group.size())),
                          9)
                << Padded(Killed.empty() ? "n/a" : Formatted("%.1f", KilledMean), 10)
                << Padded(Killed.empty() ? "" : Formatted("%.1f", KilledHalf), 7)
                << Padded(ClearTime.empty() ? "n/a" : Formatted("%.2f", MeanAndHalf(ClearTime).first), 9)
                << "\n";
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Report

std::string Escaped(const std::string& Text)
{
    // Each input character is looked at once, so the ampersand that begins a replacement is not
    // escaped again. Quotes are replaced too because labels also go into attribute values.
    std::string Out;
    for (const char C : Text)
    {
        switch (C)
        {
        case '<':
            Out += "&lt;";
            break;
        case '>':
            Out += "&gt;";
            break;
        case '&':
            Out += "&amp;";
            break;
        case '"':
            Out += "&quot;";
            break;
        default:
            Out += C;
        }
    }
    return Out;
}

// Picked by index modulo the seven entries, so an eighth curve has the colour of the first. A
// curve and its legend entry must use the same index.
const char* const Colours[] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e", "#17becf", "#8c564b"};

// Chart frame: a plot area of W x H at (L, T) inside an SVG of its own, with axes and labels.
struct FChart
{
    // In SVG units, where y grows downward: the plot area runs from x 56 to 576 and from y 28 to
    // 268.
    double W = 520.0, H = 240.0, L = 56.0, T = 28.0;
    std::ostringstream Svg;

    // Writes the opening tag, the frame and the grid at once. Callers then append to Svg, and Done
    // closes it, so Done must be called once and last.
    FChart(const std::string& Title, const std::string& Kind, const std::string& XLabel,
           const std::string& YLabel)
    {
        // The extra 170 leaves room for the legend on the right, and the extra 52 for the tick and
        // axis labels below, which makes 746 by 320 in all.
        Svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"chart\" data-chart=\"" << Escaped(Kind)
            << "\" width=\"" << W + L + 170 << "\" height=\"" << H + T + 52 << "\">\n";
        Svg << "<text x=\"" << L << "\" y=\"18\" class=\"title\">" << Escaped(Title) << "</text>\n";
        Svg << "<rect x=\"" << L << "\" y=\"" << T << "\" width=\"" << W << "\" height=\"" << H
            << "\" fill=\"none\" stroke=\"#999\"/>\n";
        for (int I = 0; I <= 4; ++I)
        {
            // Five lines from 0% to 100%, counted from the bottom: for I = 1 the line is at 28 +
            // 240 - 60 = 208 and is marked 25%.
            const double Y = T + H - H * I / 4.0;
            Svg << "<line x1=\"" << L << "\" x2=\"" << L + W << "\" y1=\"" << Y << "\" y2=\"" << Y
                << "\" stroke=\"#eee\"/><text x=\"" << L - 6 << "\" y=\"" << Y + 4
                << "\" text-anchor=\"end\" class=\"tick\">" << I * 25 << "%</text>\n";
        }
        Svg << "<text x=\"" << L + W / 2 << "\" y=\"" << T + H + 40
            << "\" text-anchor=\"middle\" class=\"axis\">" << Escaped(XLabel) << "</text>\n";
        Svg << "<text transform=\"translate(14," << T + H / 2 << ") rotate(-90)\" text-anchor=\"middle\" "
            << "class=\"axis\">" << Escaped(YLabel) << "</text>\n";
    }
    // Maps 0 to the left edge and 1 to the right edge. It does not clamp, so callers keep to that
    // range.
    double X(double Fraction) const { return L + W * Fraction; }
    // Turns a share upside down for SVG: 0.5 gives 28 + 240 - 120 = 148. The clamp keeps a value
    // outside 0 to 1 on the frame's edge.
    double Y(double Share) const { return T + H - H * std::clamp(Share, 0.0, 1.0); }
    void Legend(size_t Index, const std::string& Label)
    {
        // One row of 18 units per entry, starting 10 below the top of the frame.
        const double Y0 = T + 10 + 18.0 * static_cast<double>(Index);
        Svg << "<rect x=\"" << L + W + 12 << "\" y=\"" << Y0 - 9 << "\" width=\"12\" height=\"12\" fill=\""
            << Colours[Index % std::size(Colours)] << "\"/><text x=\"" << L + W + 30 << "\" y=\"" << Y0 + 2
            << "\" class=\"tick\">" << Escaped(Label) << "</text>\n";
    }
    std::string Done()
    {
        Svg << "</svg>\n";
        return Svg.str();
    }
};

std::string SurvivalChart(const std::vector<FRun>& Runs, const std::string& Difficulty)
{
    FChart C("Still going, " + Named(Difficulty), "survival", "share of the time limit",
             "fights still going");
    // Labels every second tenth only, while the curves have a point at each tenth.
    for (int Tenth = 0; Tenth <= 10; Tenth += 2)
    {
        C.Svg << "<text x=\"" << C.X(Tenth / 10.0) << "\" y=\"" << C.T + C.H + 16
              << "\" text-anchor=\"middle\" class=\"tick\">" << Tenth * 10 << "%</text>\n";
    }
    for (size_t I = 0; I < Runs.size(); ++I)
    {
        // Entry T is placed at T tenths of the time limit, so eleven entries fill the width of the
        // chart.
        const std::vector<double> Going = BatchTable::StillGoing(GroupOf(Runs[I], Difficulty));
        std::string Points;
        std::string Values;
        for (size_t T = 0; T < Going.size(); ++T)
        {
            Points += Formatted("%.1f", C.X(static_cast<double>(T) / 10.0)) + "," +
                      Formatted("%.1f", C.Y(Going[T])) + " ";
            // The shares are also kept as numbers in the page, since the points are rounded to a
            // tenth of a unit and hold only positions.
            Values += (T ? " " : "") + Formatted("%.4f", Going[T]);
        }
        C.Svg << "<polyline class=\"curve\" data-player=\"" << Escaped(Runs[I].Label)
              << "\" data-difficulty=\"" << Escaped(Named(Difficulty)) << "\" data-values=\"" << Values
              << "\" points=\"" << Points << "\" fill=\"none\" stroke=\"" << Colours[I % std::size(Colours)]
              << "\" stroke-width=\"2\"/>\n";
        C.Legend(I, Runs[I].Label);
    }
    return C.Done();
}

std::string ClearRateChart(const std::vector<FRun>& Runs, const std::vector<std::string>& Difficulties)
{
    FChart C("Cleared, by difficulty and player (bars: 95% interval)", "clear-rate", "difficulty",
             "fights cleared");
    // The max keeps an empty list from dividing by zero, here and for the runs below.
    const double GroupWidth = 1.0 / static_cast<double>(std::max<size_t>(1, Difficulties.size()));
    // The bars fill 80% of a difficulty's slot, leaving a tenth free on each side. Two
    // difficulties and two runs give slots of 0.5 and bars of 0.2, which start at 0.05, 0.25, 0.55
    // and 0.75.
    const double BarWidth = GroupWidth * 0.8 / static_cast<double>(std::max<size_t>(1, Runs.size()));
    for (size_t D = 0; D < Difficulties.size(); ++D)
    {
        C.Svg << "<text x=\"" << C.X((static_cast<double>(D) + 0.5) * GroupWidth) << "\" y=\""
              << C.T + C.H + 16 << "\" text-anchor=\"middle\" class=\"tick\">"
              << Escaped(Named(Difficulties[D])) << "</text>\n";
        for (size_t I = 0; I < Runs.size(); ++I)
        {
            const FRate Rate = Cleared(GroupOf(Runs[I], Difficulties[D]));
            const auto [Low, High] = Rate.Interval();
            const double X0 = C.X(static_cast<double>(D) * GroupWidth + GroupWidth * 0.1 +
                                  BarWidth * static_cast<double>(I));
            const double BW = C.W * BarWidth;
            // A rectangle is placed by its top edge, so the height is what remains down to the
            // baseline: a rate of 0.25 gives y 208 and height 60.
            C.Svg << "<rect class=\"bar\" data-player=\"" << Escaped(Runs[I].Label) << "\" data-difficulty=\""
                  << Escaped(Named(Difficulties[D])) << "\" data-rate=\"" << Formatted("%.4f", Rate.Rate())
                  << "\" data-low=\"" << Formatted("%.4f", Low) << "\" data-high=\""
                  << Formatted("%.4f", High) << "\" x=\"" << Formatted("%.1f", X0) << "\" y=\""
                  << Formatted("%.1f", C.Y(Rate.Rate())) << "\" width=\"" << Formatted("%.1f", BW * 0.9)
                  << "\" height=\"" << Formatted("%.1f", C.T + C.H - C.Y(Rate.Rate())) << "\" fill=\""
                  << Colours[I % std::size(Colours)] << "\"/>\n";
            // The bar is drawn at 90% of its share of the width to leave a gap, so its middle lies
            // at 45%.
            const double XM = X0 + BW * 0.45;
            C.Svg << "<line x1=\"" << Formatted("%.1f", XM) << "\" x2=\"" << Formatted("%.1f", XM)
                  << "\" y1=\"" << Formatted("%.1f", C.Y(Low)) << "\" y2=\"" << Formatted("%.1f", C.Y(High))
                  << "\" stroke=\"#222\" stroke-width=\"1.5\"/>\n";
        }
    }
    for (size_t I = 0; I < Runs.size(); ++I)
    {
        C.Legend(I, Runs[I].Label);
    }
    return C.Done();
}

std::string SweepChart(const FSweep& Sweep, const std::vector<FRun>& Runs,
                       const std::vector<std::string>& Difficulties)
{
    FChart C("Cleared as " + Sweep.Path + " changes (bars: 95% interval)", "sweep", Sweep.Path,
             "fights cleared");
    // The values stand at equal distances whatever their size, each in the middle of its slot:
    // three values lie at 1/6, 1/2 and 5/6 of the width.
    const double Step = 1.0 / static_cast<double>(std::max<size_t>(1, Runs.size()));
    for (size_t I = 0; I < Runs.size(); ++I)
    {
        C.Svg << "<text x=\"" << C.X((static_cast<double>(I) + 0.5) * Step) << "\" y=\"" << C.T + C.H + 16
              << "\" text-anchor=\"middle\" class=\"tick\">" << Escaped(Sweep.Values[I]) << "</text>\n";
    }
    // One curve per difficulty, so colours and legend go by D here, where the other charts go by
    // run.
    for (size_t D = 0; D < Difficulties.size(); ++D)
    {
        std::string Points;
        std::string Values;
        for (size_t I = 0; I < Runs.size(); ++I)
        {
            const FRate Rate = Cleared(GroupOf(Runs[I], Difficulties[D]));
            const auto [Low, High] = Rate.Interval();
            const double X = C.X((static_cast<double>(I) + 0.5) * Step);
            Points += Formatted("%.1f", X) + "," + Formatted("%.1f", C.Y(Rate.Rate())) + " ";
            Values += (I ? " " : "") + Formatted("%.4f", Rate.Rate());
            // The interval lines are written as the loop runs, while the curve's points are
            // collected and drawn after it, on top of them.
            C.Svg << "<line x1=\"" << Formatted("%.1f", X) << "\" x2=\"" << Formatted("%.1f", X) << "\" y1=\""
                  << Formatted("%.1f", C.Y(Low)) << "\" y2=\"" << Formatted("%.1f", C.Y(High))
                  << "\" stroke=\"" << Colours[D % std::size(Colours)] << "\"/>\n";
        }
        C.Svg << "<polyline class=\"curve\" data-difficulty=\"" << Escaped(Named(Difficulties[D]))
              << "\" data-values=\"" << Values << "\" points=\"" << Points << "\" fill=\"none\" stroke=\""
              << Colours[D % std::size(Colours)] << "\" stroke-width=\"2\"/>\n";
        C.Legend(D, Named(Difficulties[D]));
    }
    return C.Done();
}

bool WriteReport(const std::string& Dir, const std::string& Tables, const std::vector<FRun>& Players,
                 const std::optional<FSweep>& Sweep, const std::vector<FRun>& SweepRuns,
                 const FConsole& Console)
{
    std::error_code Error;
    // A failure is not reported here; it shows up when the page cannot be opened in the directory.
    fs::create_directories(Dir, Error);
    // Players must not be empty, and its first run sets the difficulties for the clear-rate and
    // survival charts.
    const std::vector<std::string> Difficulties = DifficultiesOf(Players.front().Records);
    std::ostringstream Page;
    Page << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Balance report</title>\n"
         << "<style>body{font-family:sans-serif;margin:24px;color:#222} "
            ".title{font-weight:bold;font-size:14px}"
         << " .tick{font-size:11px} .axis{font-size:12px} pre{font-size:12px;background:#f6f6f6;padding:8px}"
         << " .charts{display:flex;flex-wrap:wrap;gap:12px}</style></head><body>\n";
    Page << "<h1>Balance report</h1>\n<div class=\"charts\">\n";
    Page << ClearRateChart(Players, Difficulties);
    for (const std::string& D : Difficulties)
    {
        Page << SurvivalChart(Players, D);
    }
    if (Sweep)
    {
        // The sweep's own runs give the difficulties here, as they were played apart from the runs
        // in Players.
        Page << SweepChart(*Sweep, SweepRuns, DifficultiesOf(SweepRuns.front().Records));
    }
    Page << "</div>\n<h2>Tables</h2>\n<pre>" << Escaped(Tables) << "</pre>\n</body></html>\n";
    const fs::path Final = fs::path(Dir) / "index.html";
    // In the same directory as the final page, so the rename stays within one file system and
    // replaces an earlier report in one step.
    const fs::path Temp = fs::path(Dir) / ".index.html.tmp";
    {
        // The inner block closes the stream before the file is renamed.
        std::ofstream Out(Temp, std::ios::binary | std::ios::trunc);
        Out << Page.str();
        // Pushes the buffered text out before the test, so that a full disk is noticed while the
        // old page is still in place.
        Out.flush();
        if (!Out)
        {
            Console.Err << "palecrest: --report " << Final.string() << ": writing the page failed\n";
            fs::remove(Temp, Error);
            return false;
        }
    }
    // Sets Error afresh and clears it on success, so nothing left from creating the directories is
    // mistaken for a failed rename.
    fs::rename(Temp, Final, Error);
    if (Error)
    {
        Console.Err << "palecrest: --report " << Final.string() << ": " << Error.message() << "\n";
        return false;
    }
    Console.Err << "batch: the report is " << Final.string() << "\n";
    return true;
}

// Two players or tunings over the same seeds, each measure's difference with its interval.
int CompareStudy(const FBatchArgs& Args, const FConsole& Console)
{
    // Refused arguments end with 2 here, and a failed run or report with 1 further down.
    if (Args.Compare.size() != 2 || !Args.Sweep.empty())
    {
        Console.Err << "palecrest: --compare takes two players or tunings (A B), and not with --sweep\n";
        return 2;
    }
    std::string Error;
    std::optional<FRun> A = RunOf(Args.Compare[0], Error);
    // B is looked at only once A is accepted, so Error keeps the message about A, and the one test
    // of B below covers both sides.
    std::optional<FRun> B = A ? RunOf(Args.Compare[1], Error) : std::nullopt;
    if (!B)
    {
        Console.Err << "palecrest: " << Error << "\n";
        return 2;
    }
    // The batches run one after the other, and B is not started when A fails.
    if (!PlayRun(Args, *A, Console) || !PlayRun(Args, *B, Console))
    {
        return 1;
    }
    // Collected as text first because the same table goes to the console and into the report page.
    std::ostringstream Text;
    PrintComparison(*A, *B, Text);
    Console.Out << Text.str();
    std::vector<FRun> Both = {*A, *B};
    return Args.ReportDir.empty() || WriteReport(Args.ReportDir, Text.str(), Both, std::nullopt, {}, Console)
               ? 0
               : 1;
}

// The players of the report: the --player list, or the one player; nullopt once one is refused.
std::optional<std::vector<FRun>> ReportPlayers(const FBatchArgs& Args, const FConsole& Console)
{
    std::vector<FRun> Players;
    // An empty player means "auto", so the list has at least one entry, which BatchStudy and
    // WriteReport need for their use of front().
    for (const std::string& P :
         SplitList(Args.Match.Player.empty() ? std::string("auto") : Args.Match.Player))
    {
        // All names are checked before the first batch starts, so a mistake late in the list costs
        // no playing time.
        if (!IsPlayerName(P))
        {
            Console.Err << "palecrest: --player " << P << ": expected auto, idle, bot or bot:PERSONA:SKILL\n";
            return std::nullopt;
        }
        Players.push_back(FRun{P, {"--player", P}, {}});
    }
    return Players;
}

// Each value of the sweep played by Player, then the sweep's table; false once a run fails.
bool PlaySweep(const FBatchArgs& Args, const FSweep& Sweep, const std::string& Player,
               std::vector<FRun>& Runs, std::ostream& Text, const FConsole& Console)
{
    for (const std::string& V : Sweep.Values)
    {
        // The value itself is the label. With the path X.Y and the value 4 the child gets "--set
        // X.Y=4".
        Runs.push_back(FRun{V, {"--player", Player, "--set", Sweep.Path + "=" + V}, {}});
        if (!PlayRun(Args, Runs.back(), Console))
        {
            return false;
        }
    }
    // Printed only after the last value has been played, since each difficulty's table has a line
    // for every run.
    PrintSweep(Sweep, Runs, Text);
    return true;
}

// Each player of the report played, with its table; false once a run fails.
bool PlayReportPlayers(const FBatchArgs& Args, std::vector<FRun>& Players, std::ostream& Text,
                       const FConsole& Console)
{
    // By reference, because PlayRun stores the fights in the run and the charts read them from
    // there later.
    for (FRun& P : Players)
    {
        if (!PlayRun(Args, P, Console))
        {
            return false;
        }
        Text << "player " << P.Label << "\n";
        BatchTable::Print(P.Records, Text);
    }
    return true;
}
} // namespace

// Chooses the study and returns 0, 1 for a failed run or report, or 2 for refused arguments. A
// comparison takes over entirely; otherwise the sweep and the player names are checked before
// anything is played.
int BatchStudy(const FBatchArgs& Args, const FConsole& Console)
{
    if (!Args.Compare.empty())
    {
        return CompareStudy(Args, Console);
    }
    std::optional<FSweep> Sweep;
    if (!Args.Sweep.empty())
    {
        std::string Error;
        Sweep = ParseSweep(Args.Sweep, Error);
        if (!Sweep)
        {
            Console.Err << "palecrest: " << Error << "\n";
            return 2;
        }
    }
    std::optional<std::vector<FRun>> Players = ReportPlayers(Args, Console);
    if (!Players)
    {
        return 2;
    }
    std::ostringstream Text;
    std::vector<FRun> SweepRuns;
    // The sweep is played by the first player only; further names in the list matter just for the
    // report.
    if (Sweep && !PlaySweep(Args, *Sweep, Players->front().Label, SweepRuns, Text, Console))
    {
        return 1;
    }
    // Without a report directory the players' own batches are not played, as their tables and
    // charts belong to the report.
    if (!Args.ReportDir.empty() && !PlayReportPlayers(Args, *Players, Text, Console))
    {
        return 1;
    }
    // Comes after all batches, so a study that fails halfway prints no tables. It still precedes
    // the report, so the tables are shown even if the page cannot be written.
    Console.Out << Text.str();
    return Args.ReportDir.empty() ||
                   WriteReport(Args.ReportDir, Text.str(), *Players, Sweep, SweepRuns, Console)
               ? 0
               : 1;
}
} // namespace PalecrestHost
