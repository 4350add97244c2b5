/*
 * Turns command-line text into checked values and loaded data, and draws progress while a command
 * works. LoadOrReport resolves a name to a path before loading it, and LoadTuningArgs merges the
 * tuning file and then each assignment into one FTuning. Both print the reason for a failure on
 * Err and return an empty optional, so a caller only has to stop. The validators instead return
 * their message to CLI11, where an empty string means the text is accepted. FProgressBar keeps its
 * own clock and erases itself on destruction.
 */
#include "CommandLine/HostSupport.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>

#ifndef PALECREST_CONTENT_DIR
#define PALECREST_CONTENT_DIR "Content"
#endif

namespace PalecrestHost
{
namespace
{
std::string Lowered(std::string S)
{
    // The parameter is unsigned char because tolower is undefined for negative char values, which
    // non-ASCII bytes can be.
    std::transform(S.begin(), S.end(), S.begin(),
                   [](unsigned char C) { return static_cast<char>(std::tolower(C)); });
    return S;
}

// Sorted because directory order is unspecified; this fixes both the listing and which of two
// names differing only in case wins. A missing folder gives an empty list through the error code,
// not an exception.
std::vector<std::filesystem::path> GameLevels()
{
    namespace fs = std::filesystem;
    std::vector<fs::path> Out;
    std::error_code Ignored;
    for (fs::directory_iterator It(fs::path(PALECREST_CONTENT_DIR) / "Levels", Ignored), End;
         !Ignored && It != End; It.increment(Ignored))
    {
        if (It->path().extension() == ".json")
        {
            Out.push_back(It->path());
        }
    }
    std::sort(Out.begin(), Out.end());
    return Out;
}

// Shown in messages and summaries: short when run from the repository.
std::string Shown(const std::filesystem::path& P)
{
    std::error_code Ignored;
    // proximate is relative to the current directory. A result that climbs out with ".." is no
    // shorter to read, so the full path is shown, as it is when the call fails.
    const std::string Short = std::filesystem::proximate(P, Ignored).string();
    return Short.empty() || Short.rfind("..", 0) == 0 ? P.string() : Short;
}
} // namespace

std::string ResolveLevelPath(const std::string& Given, std::string* Problem)
{
    namespace fs = std::filesystem;
    std::error_code Ignored;
    // An existing file beats a level of the same name. Text with a slash is returned even if
    // nothing exists there, leaving the loader to report it.
    if (fs::exists(Given, Ignored) || Given.find('/') != std::string::npos)
    {
        return Given;
    }
    const std::string Wanted = Lowered(Given);
    std::vector<std::string> Names;
    for (const fs::path& Level : GameLevels())
    {
        if (Lowered(Level.filename().string()) == Wanted || Lowered(Level.stem().string()) == Wanted)
        {
            return Shown(Level);
        }
        Names.push_back(Level.stem().string());
    }
    if (Problem)
    {
        std::string List;
        for (const std::string& N : Names)
        {
            List += (List.empty() ? "" : ", ") + N;
        }
        const auto Near = NearestName(Given, Names);
        *Problem = "no level named \"" + Given + "\"" +
                   (Near ? " (did you mean \"" + *Near + "\"?)" : std::string()) + "; the levels in " +
                   Shown(fs::path(PALECREST_CONTENT_DIR) / "Levels") + " are " +
                   (List.empty() ? "none" : List) + ", or give the path of a level file";
    }
    return {};
}

std::optional<FLevel> LoadOrReport(const std::string& Path, const FConsole& Console)
{
    std::string Problem;
    const std::string Resolved = ResolveLevelPath(Path, &Problem);
    if (Resolved.empty())
    {
        Console.Err << "palecrest: " << Problem << "\n";
        return std::nullopt;
    }
    FLevelLoadResult Loaded = LoadLevelFile(Resolved);
    if (!Loaded.Level)
    {
        Console.Err << "palecrest: " << Loaded.Error.ToString() << "\n";
    }
    // The level is a member of a local, which return would copy without the explicit move.
    return std::move(Loaded.Level);
}

void AddTuningOptions(CLI::App* Command, FTuningArgs& Args)
{
    Command->add_option("--tuning", Args.File, "Tuning file (JSON) whose values override class defaults");
    // CLI11 lets a vector option take several values in a row; turning that off makes each --set
    // take one, so it cannot swallow a positional argument behind it.
    Command
        ->add_option("--set", Args.Sets,
                     "CLASS.PATH=VALUE: override one class default (repeatable), e.g. "
                     "BP_Doctor.HealthComponent.MaxHealthAllowed=60")
        ->allow_extra_args(false);
}

std::optional<FTuning> LoadTuningArgs(const FTuningArgs& Args, const FConsole& Console,
                                      bool bInstancesAllowed)
{
    FTuning All;
    // Merges one result into All: entries and instances are appended in order, the first non-empty
    // description stays, and a later game mode replaces the earlier one whole, together with its
    // file.
    const auto Take = [&](FTuningLoadResult R)
    {
        if (!R.Tuning)
        {
            Console.Err << "palecrest: " << R.Error.ToString() << "\n";
            return false;
        }
        All.Entries.insert(All.Entries.end(), R.Tuning->Entries.begin(), R.Tuning->Entries.end());
        All.Instances.insert(All.Instances.end(), R.Tuning->Instances.begin(), R.Tuning->Instances.end());
        if (All.Description.empty())
        {
            All.Description = R.Tuning->Description;
        }
        if (R.Tuning->GameMode)
        {
            All.GameMode = R.Tuning->GameMode;
            All.GameModeFile = R.Tuning->GameModeFile;
        }
        return true;
    };
    if (!Args.File.empty() && !Take(LoadTuningFile(Args.File)))
    {
        return std::nullopt;
    }
    if (!All.Instances.empty() && !bInstancesAllowed)
    {
        Console.Err << "palecrest: " << All.Instances.front().Place
                    << ": the tuning changes actors of a fight by name, which only `run --branch-at FRAME` "
                       "plays\n";
        return std::nullopt;
    }
    for (const std::string& Set : Args.Sets)
    {
        if (!Take(ParseTuningAssignment(Set)))
        {
            return std::nullopt;
        }
    }
    return All;
}

// A finite number above 0 (MinIncluded unset) or from MinIncluded, and at most Max.
CLI::Validator BoundedNumber(const char* What, double Max, std::optional<double> MinIncluded)
{
    // The lambda outlives this call, so it captures by value. What is only a pointer, so its text
    // must live as long as the validator; a string literal does.
    return CLI::Validator(
        [What, Max, MinIncluded](std::string& Text) -> std::string
        {
            char* End = nullptr;
            const double V = std::strtod(Text.c_str(), &End);
            const bool bAboveMin = MinIncluded ? V >= *MinIncluded : V > 0.0;
            // Rejects text without a number, trailing characters as in "5x", and the "inf" and
            // "nan" that strtod accepts.
            if (End == Text.c_str() || *End != '\0' || !std::isfinite(V) || !bAboveMin || V > Max)
            {
                const std::string Shown = Text.size() > 32 ? Text.substr(0, 32) + "..." : Text;
                char Buffer[160];
                if (MinIncluded)
                {
                    std::snprintf(Buffer, sizeof(Buffer), "expected %s from %g to %g, got %s", What,
                                  *MinIncluded, Max, Shown.c_str());
                }
                else
                {
                    std::snprintf(Buffer, sizeof(Buffer), "expected %s above 0 and at most %g, got %s", What,
                                  Max, Shown.c_str());
                }
                return Buffer;
            }
            return {};
        },
        "NUMBER");
}

std::vector<std::string> Split(const std::string& Text, char Separator)
{
    std::vector<std::string> Out;
    std::string Item;
    std::istringstream In(Text);
    // Empty items between separators are kept: "a,,b" gives three items, while an empty text gives
    // none.
    while (std::getline(In, Item, Separator))
    {
        Out.push_back(Item);
    }
    return Out;
}

std::string JoinedNames(const std::vector<std::string>& Names)
{
    std::string Out;
    for (size_t I = 0; I < Names.size(); ++I)
    {
        Out += (I == 0 ? "" : (I + 1 == Names.size() ? " or " : ", ")) + Names[I];
    }
    return Out;
}

CLI::Validator SeedValidator()
{
    return CLI::Validator(
        [](std::string& Text) -> std::string
        { return ParseSeed(Text) ? std::string() : "expected " + SeedRangeText() + ", got " + Text; },
        "SEED");
}

std::optional<uint64> ParseSeed(const std::string& Text)
{
    // The largest value has 20 digits, so longer text is refused even when it is only leading
    // zeros. Signs and spaces fail the digit test.
    if (Text.empty() || Text.size() > 20 ||
        !std::all_of(Text.begin(), Text.end(), [](unsigned char C) { return std::isdigit(C); }))
    {
        return std::nullopt;
    }
    uint64 V = 0;
    for (const char C : Text)
    {
        const uint64 Digit = static_cast<uint64>(C - '0');
        // Tested before multiplying, since unsigned overflow would wrap silently. With V at
        // 1844674407370955161, a next digit 5 gives a limit equal to V and passes; a 6 lowers the
        // limit to ...160 and is refused.
        if (V > (UINT64_MAX - Digit) / 10)
        {
            return std::nullopt;
        }
        V = V * 10 + Digit;
    }
    return V;
}

std::string SeedRangeText()
{
    return "a whole number from 0 to 18446744073709551615";
}

FProgressBar::FProgressBar(std::ostream& InErr, bool bInEnabled)
    : Err(InErr), bEnabled(bInEnabled), Start(Clock::now())
{
}

FProgressBar::~FProgressBar()
{
    Clear();
}

bool FProgressBar::IsDue() const
{
    if (!bEnabled)
    {
        return false;
    }
    const auto Now = Clock::now();
    // The first draw waits only for the one-second mark; later ones keep 100 ms apart. This holds
    // for the last step too, so an Update at 100% may draw nothing.
    return Now - Start >= std::chrono::seconds(1) &&
           (!bShown || Now - LastDrawn >= std::chrono::milliseconds(100));
}

void FProgressBar::Update(double Fraction, const std::string& Text)
{
    if (!IsDue())
    {
        return;
    }
    const auto Now = Clock::now();
    // Keeps Filled within 0 to 30, so neither the precision nor the padding below goes negative.
    // At 0.5 the bar is 15 marks, 15 spaces and " 50%".
    Fraction = std::clamp(Fraction, 0.0, 1.0);
    const int Width = 30;
    const int Filled = static_cast<int>(Fraction * Width);
    char Line[160];
    std::snprintf(Line, sizeof(Line), "\r[%.*s%*s] %3.0f%%  %s", Filled, "##############################",
                  Width - Filled, "", Fraction * 100.0, Text.c_str());
    Err << Line << std::flush;
    // The longest line so far, so that Clear blanks enough columns.
    Drawn = std::max(Drawn, std::string(Line).size());
    bShown = true;
    LastDrawn = Now;
}

void FProgressBar::Clear()
{
    if (bShown)
    {
        // Blanks the line and returns the cursor to its start, so the next message begins on a
        // clean line. With bShown reset, the next Update need not wait out the 100 ms.
        Err << "\r" << std::string(Drawn, ' ') << "\r" << std::flush;
        bShown = false;
    }
}
} // namespace PalecrestHost
