// What the commands of both programs share: finding a level by name, loading it with a located
// message, the tuning options (--tuning, --set), seeds as 64-bit numbers, checked numbers and the
// progress bar.
#pragma once
#include "CommandLine/Console.h"
#include "LevelLoader/LevelFile.h"

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace CLI
{
class App;
class Validator;
} // namespace CLI

namespace PalecrestHost
{
// A path is taken as it is; a bare name ("arena", "Arena.json") is looked up among the game's
// levels in Content/Levels, whatever its case. Empty when no level of that name exists there;
// then Problem says so and lists the levels.
std::string ResolveLevelPath(const std::string& Given, std::string* Problem = nullptr);
std::optional<FLevel> LoadOrReport(const std::string& Path, const FConsole& Console);

struct FTuningArgs
{
    std::string File;
    std::vector<std::string> Sets;
};
void AddTuningOptions(CLI::App* Command, FTuningArgs& Args);
// Reads the tuning file and every --set; false (after saying why) when one is bad, or when the
// file changes actors by name ("instances") and the command has no frame to change them at.
std::optional<FTuning> LoadTuningArgs(const FTuningArgs& Args, const FConsole& Console,
                                      bool bInstancesAllowed = false);

// A seed: a whole number from 0 to 2^64 - 1.
std::optional<uint64> ParseSeed(const std::string& Text);
std::string SeedRangeText();
CLI::Validator SeedValidator();

// A finite number above 0 (MinIncluded unset) or from MinIncluded, and at most Max; What names it
// in the message ("a frame rate").
CLI::Validator BoundedNumber(const char* What, double Max, std::optional<double> MinIncluded = {});

// Text cut at each Separator ("a,b" gives a and b; a trailing separator adds nothing).
std::vector<std::string> Split(const std::string& Text, char Separator);

// "a, b or c".
std::string JoinedNames(const std::vector<std::string>& Names);

// A bar on the terminal, only once the work has lasted a second of wall time.
class FProgressBar
{
public:
    FProgressBar(std::ostream& InErr, bool bInEnabled);
    ~FProgressBar();
    // Fraction done and what to show after the bar.
    void Update(double Fraction, const std::string& Text);
    // Whether an Update now would draw: a caller that makes its text for every step asks first, so
    // that the text is made only when it is shown.
    bool IsDue() const;
    void Clear();

private:
    using Clock = std::chrono::steady_clock;
    std::ostream& Err;
    bool bEnabled;
    bool bShown = false;
    size_t Drawn = 0;
    Clock::time_point Start;
    Clock::time_point LastDrawn;
};
} // namespace PalecrestHost
