/*
 * Checks numeric options and finds level files for the command line. BoundedNumber makes a
 * validator that returns a message to refuse a value, and ResolveLevelPath turns a level's name
 * into a path.
 */
#include "palecrest/Arguments.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#ifndef PALECREST_CONTENT_DIR
#define PALECREST_CONTENT_DIR "Content"
#endif

namespace PalecrestHost
{
// A finite number above 0 (MinIncluded unset) or from MinIncluded, and at most Max.
CLI::Validator BoundedNumber(const char* What, double Max, std::optional<double> MinIncluded)
{
    // What is captured as a pointer, so its text must outlive the validator; a string literal
    // does.
    return CLI::Validator(
        [What, Max, MinIncluded](std::string& Text) -> std::string
        {
            char* End = nullptr;
            const double V = std::strtod(Text.c_str(), &End);
            const bool bAboveMin = MinIncluded ? V >= *MinIncluded : V > 0.0;
            // Refuses text with no number, trailing text such as "5s", and infinity or NaN.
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

std::string ResolveLevelPath(const std::string& Given)
{
    namespace fs = std::filesystem;
    std::error_code Ignored;
    if (fs::exists(Given, Ignored) || Given.find('/') != std::string::npos)
    {
        return Given;
    }
    // "Arena" is tried as Levels/Arena, then as Levels/Arena.json.
    for (const std::string& Candidate : {Given, Given + ".json"})
    {
        const fs::path InLevels = fs::path(PALECREST_CONTENT_DIR) / "Levels" / Candidate;
        if (fs::exists(InLevels, Ignored))
        {
            // Shown in messages and summaries: short when run from the repository.
            const std::string Shown = fs::proximate(InLevels, Ignored).string();
            // A path starting with ".." lies outside the working directory, so the unshortened one
            // is returned.
            return Shown.empty() || Shown.rfind("..", 0) == 0 ? InLevels.string() : Shown;
        }
    }
    // Returned unchanged, so opening it fails under the name the user typed.
    return Given;
}
} // namespace PalecrestHost
