// batch --report, --compare and --sweep through the real program: the page's charts hold the
// numbers the printed tables hold, and the studies refuse what they cannot play.
#include "Support/ProgramRun.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

namespace
{
using ProgramRun::FProgramRun;
using ProgramRun::ReadFile;

class BatchStudies : public ProgramRun::FScratchTest
{
protected:
    // PALECREST_PROGRAM is a macro the build has to define as the path of the executable.
    FProgramRun RunProgram(const std::vector<std::string>& Args)
    {
        return ProgramRun::Run(PALECREST_PROGRAM, Args, Dir);
    }
};

// "player P" then a table: the cleared rate and the still-going row of each difficulty.
struct FPrinted
{
    std::map<std::pair<std::string, std::string>, double> Cleared;            // (player, difficulty) -> %
    std::map<std::pair<std::string, std::string>, std::vector<double>> Going; // (player, difficulty) -> %
};

// Reads the output line by line. Player and difficulty lines set the key under which later rows
// are stored, and two flags carry the position within the still-going table from one line to the
// next. Lines that fit no pattern are skipped.
FPrinted ReadTables(const std::string& Out)
{
    FPrinted P;
    std::istringstream In(Out);
    std::string Line;
    std::string Player;
    std::string Difficulty;
    bool bGoingNext = false;
    bool bGoingValues = false;
    while (std::getline(In, Line))
    {
        std::smatch M;
        if (std::regex_match(Line, M, std::regex("player (.+)")))
        {
            Player = M[1];
        }
        else if (std::regex_match(Line, M, std::regex("difficulty (\\w+): .*")))
        {
            Difficulty = M[1];
            // The entry is made at the heading, so a difficulty without a matching cleared row
            // still counts as a table, at 0 percent.
            P.Cleared[{Player, Difficulty}] = 0.0;
        }
        else if (std::regex_match(Line, M, std::regex(" +cleared +([0-9.]+)%.*")))
        {
            P.Cleared[{Player, Difficulty}] = std::stod(M[1]);
        }
        else if (Line.find("still going at each tenth") != std::string::npos)
        {
            bGoingNext = true;
        }
        else if (bGoingNext)
        {
            // The line after the heading is skipped, and the one after that holds the values.
            bGoingNext = false;
            bGoingValues = true;
        }
        else if (bGoingValues)
        {
            bGoingValues = false;
            std::istringstream Values(Line);
            double V = 0.0;
            // Stops at the first word that is not a number, or at the end of the line.
            while (Values >> V)
            {
                P.Going[{Player, Difficulty}].push_back(V);
            }
        }
    }
    return P;
}

TEST_F(BatchStudies, TheReportsChartsShowTheTablesNumbers)
{
    const FProgramRun Run = RunProgram({"batch", "Arena", "--seeds", "1-6", "--seconds", "40", "--difficulty",
                                        "easy,hard", "--jobs", "3", "--player", "bot:brawler:expert,auto",
                                        "--report", (Dir / "report").string()});
    ASSERT_EQ(Run.Exit, 0) << Run.Err;
    const FPrinted Tables = ReadTables(Run.Out);
    // Two players times two difficulties make four tables, and the page must later show four bars
    // and four curves.
    ASSERT_EQ(Tables.Cleared.size(), 4u) << Run.Out;
    const std::string Page = ReadFile(Dir / "report" / "index.html");
    ASSERT_NE(Page.find("<svg"), std::string::npos);
    // Both searches give the same position when the first plain http address on the page is the
    // SVG namespace, which is a name and not something a browser fetches.
    EXPECT_EQ(Page.find("http://www.w3.org/2000/svg\" class"), Page.find("http://"))
        << "the page must load nothing from the network";

    // Every bar of the clear-rate chart, against the table.
    const std::regex Bar("<rect class=\"bar\" data-player=\"([^\"]+)\" data-difficulty=\"([^\"]+)\" "
                         "data-rate=\"([0-9.]+)\" data-low=\"([0-9.]+)\" data-high=\"([0-9.]+)\"");
    size_t Bars = 0;
    for (auto It = std::sregex_iterator(Page.begin(), Page.end(), Bar); It != std::sregex_iterator();
         ++It, ++Bars)
    {
        const auto Key = std::make_pair((*It)[1].str(), (*It)[2].str());
        // Checked first because at() would throw on a missing key.
        ASSERT_TRUE(Tables.Cleared.count(Key)) << Key.first << " " << Key.second;
        // The page holds fractions and the table percentages. A rate of 0.8333 becomes 83.33 and
        // agrees with a printed 83.3, since the tolerance is half a unit of the first decimal.
        EXPECT_NEAR(100.0 * std::stod((*It)[3]), Tables.Cleared.at(Key), 0.05)
            << Key.first << " " << Key.second;
        // The low and high ends of the interval must enclose the rate, though they may touch it.
        EXPECT_LE(std::stod((*It)[4]), std::stod((*It)[3]));
        EXPECT_GE(std::stod((*It)[5]), std::stod((*It)[3]));
    }
    // Without this count, a page whose markup no longer fits the pattern would pass, as the loop
    // would never run.
    EXPECT_EQ(Bars, 4u);

    // Every survival curve, against the table's row.
    const std::regex Curve("<polyline class=\"curve\" data-player=\"([^\"]+)\" data-difficulty=\"([^\"]+)\" "
                           "data-values=\"([0-9. ]+)\"");
    size_t Curves = 0;
    for (auto It = std::sregex_iterator(Page.begin(), Page.end(), Curve); It != std::sregex_iterator();
         ++It, ++Curves)
    {
        const auto Key = std::make_pair((*It)[1].str(), (*It)[2].str());
        ASSERT_TRUE(Tables.Going.count(Key)) << Key.first << " " << Key.second;
        std::istringstream Values((*It)[3].str());
        std::vector<double> Drawn;
        double V = 0.0;
        while (Values >> V)
        {
            Drawn.push_back(100.0 * V);
        }
        const std::vector<double>& Printed = Tables.Going.at(Key);
        ASSERT_EQ(Drawn.size(), Printed.size());
        for (size_t I = 0; I < Drawn.size(); ++I)
        {
            // Each value stands for one tenth of the run, so index 3 is reported as 30%.
            EXPECT_NEAR(Drawn[I], Printed[I], 0.05)
                << Key.first << " " << Key.second << " at " << I * 10 << "%";
        }
    }
    EXPECT_EQ(Curves, 4u);
}

TEST_F(BatchStudies, CompareAndSweepPrintAnIntervalForEachRowAndRefuseWhatTheyCannotPlay)
{
    const FProgramRun Compare = RunProgram({"batch", "Arena", "--seeds", "1-4", "--seconds", "20", "--jobs",
                                            "2", "--compare", "idle", "bot:brawler:expert"});
    ASSERT_EQ(Compare.Exit, 0) << Compare.Err;
    // The idle player deals nothing; the bot's damage dealt is above it, and the interval says so.
    const std::regex Dealt(" +damage dealt +([0-9.]+) +([0-9.]+) +([-+0-9.]+) +([-+0-9.]+) to ([-+0-9.]+)");
    std::smatch M;
    ASSERT_TRUE(std::regex_search(Compare.Out, M, Dealt)) << Compare.Out;
    EXPECT_EQ(std::stod(M[1]), 0.0);
    // The fourth group is the lower end of the interval; when it is above 0, the whole interval
    // is.
    EXPECT_GT(std::stod(M[4]), 0.0) << "the paired interval of a clear difference must exclude 0";

    const FProgramRun Sweep =
        RunProgram({"batch", "Arena", "--seeds", "1-3", "--seconds", "10", "--jobs", "2", "--player", "idle",
                    "--sweep", "BP_Doctor.AttackStats.AttackDamage=1,50"});
    ASSERT_EQ(Sweep.Exit, 0) << Sweep.Err;
    // The newline and two spaces tie each value to the start of a row, so the 1 cannot match
    // inside another number. The idle player is expected to clear nothing, hence the zero rate and
    // the zero lower end.
    EXPECT_TRUE(std::regex_search(Sweep.Out, std::regex("\n  1 +0\\.0% +0\\.0% - ")) &&
                std::regex_search(Sweep.Out, std::regex("\n  50 +0\\.0% +0\\.0% - ")))
        << "one row per value:\n"
        << Sweep.Out;

    // Each entry pairs the extra arguments with a part of the message they must produce. The
    // doubled comma in the third leaves an empty value between 1 and 2.
    const struct
    {
        std::vector<std::string> Args;
        const char* Says;
    } Refused[] = {
        {{"--compare", "idle", "nonsense"}, "--compare nonsense: expected a player"},
        {{"--sweep", "BP_Doctor.AttackStats.AttackDamage"}, "expected CLASS.PATH=V1,V2"},
        {{"--sweep", "BP_Doctor.AttackStats.AttackDamage=1,,2"}, "a value is empty"},
        {{"--player", "bot,auto"}, "a list of players is played by --report"},
    };
    for (const auto& R : Refused)
    {
        // The shared arguments form a short ordinary batch, so a refusal comes from the options
        // added to it.
        std::vector<std::string> Args = {"batch", "Arena", "--seeds", "1", "--seconds", "1"};
        Args.insert(Args.end(), R.Args.begin(), R.Args.end());
        const FProgramRun Run = RunProgram(Args);
        // A refusal shows in both exit code 2 and a message on the error stream. EXPECT lets the
        // remaining cases run after a failure.
        EXPECT_EQ(Run.Exit, 2) << R.Says;
        EXPECT_NE(Run.Err.find(R.Says), std::string::npos) << Run.Err;
    }
}
} // namespace
