// The tuning's sense checks: values that are valid but cannot be what the designer meant, read on
// the class defaults once the tuning is applied, so that a value is judged with the ones it meets
// (a window's start against the end the content gives it).
#include "CommandLine/LevelWarnings.h"

#include "Object/PropertyPath.h"
#include "Object/Reflection.h"

#include <algorithm>

namespace PalecrestHost
{
namespace
{
// Reads a float or an integer property as a double. An unknown path or a value of another type
// gives nullopt, which the checks below take as "nothing to judge" and not as a warning.
std::optional<double> NumberAt(const UObject* Defaults, const std::string& Path)
{
    const FPathValue V = GetPropertyByPath(Defaults, Path);
    if (!V.Error.empty())
    {
        return std::nullopt;
    }
    if (const auto* D = std::get_if<double>(&V.Value))
    {
        return *D;
    }
    if (const auto* I = std::get_if<int64>(&V.Value))
    {
        return static_cast<double>(*I);
    }
    return std::nullopt;
}

// "LightGroundAttackStats[1].AttackStart" -> {"LightGroundAttackStats[1].", "AttackStart"}.
std::pair<std::string, std::string> SplitLeaf(const std::string& Path)
{
    // The prefix keeps its dot, so a sibling's name can be appended to it directly. A path without
    // a dot gets an empty prefix, and the same appending still works.
    const size_t Dot = Path.rfind('.');
    return Dot == std::string::npos
               ? std::pair<std::string, std::string>{"", Path}
               : std::pair<std::string, std::string>{Path.substr(0, Dot + 1), Path.substr(Dot + 1)};
}

std::string Shown(double V)
{
    return ValueToString(V);
}

// Play sets the health pool full when a character is made: what the defaults hold is overwritten.
std::string CheckOverwrittenByPlay(const std::string& Leaf)
{
    return Leaf == "CurrentHealth"
               ? "play fills the health pool (CurrentHealth = MaxHealthAllowed) when a character is made, so "
                 "this value has no effect; tune HealthComponent.MaxHealthAllowed"
               : std::string();
}

std::string CheckHealth(const UObject* D, const std::string& Path, const std::string& Leaf)
{
    if (Leaf != "MaxHealthAllowed")
    {
        return {};
    }
    // Zero counts as a problem too: 0 and -5 are both reported, 0.5 is not.
    const auto Health = NumberAt(D, Path);
    return Health && *Health <= 0 ? "health " + Shown(*Health) +
                                        " is not positive: the character dies on arrival; expected at least 1"
                                  : std::string();
}

// An attack's four times, from its step's start: the window opens, closes, the next step is
// accepted, the attack ends.
std::string CheckAttackTimes(const UObject* D, const std::string& Prefix, const std::string& Leaf)
{
    static const char* const Times[] = {"AttackStart", "AttackEnd", "AttackComboRecovery",
                                        "AttackFullRecovery"};
    // Tuning one of the four times is enough to check them together, since a new AttackEnd can
    // clash with an AttackStart that was not tuned.
    if (std::find(std::begin(Times), std::end(Times), Leaf) == std::end(Times))
    {
        return {};
    }
    // Siblings are read from the tuned defaults. If one is missing or is not a number, the order
    // cannot be judged and the check stays silent.
    const auto Start = NumberAt(D, Prefix + "AttackStart");
    const auto End = NumberAt(D, Prefix + "AttackEnd");
    const auto Combo = NumberAt(D, Prefix + "AttackComboRecovery");
    const auto Full = NumberAt(D, Prefix + "AttackFullRecovery");
    if (!Start || !End || !Combo || !Full)
    {
        return {};
    }
    // Equal times pass. A start of 0.3 with an end of 0.2 is reported, and the recoveries are then
    // not looked at.
    if (*End < *Start)
    {
        return "the hitbox window closes (AttackEnd " + Shown(*End) + " s) before it opens (AttackStart " +
               Shown(*Start) + " s); expected AttackStart <= AttackEnd";
    }
    // Both recoveries are held against the end of the window, not against each other. With an end
    // of 0.5, a combo recovery of 0.4 is reported and the loop stops there, so one tuned value
    // yields at most one message about times.
    for (const auto& [Name, Time] :
         {std::pair{"AttackComboRecovery", *Combo}, std::pair{"AttackFullRecovery", *Full}})
    {
        if (Time < *End)
        {
            return std::string("the recovery comes before the window closes (") + Name + " " + Shown(Time) +
                   " s, AttackEnd " + Shown(*End) + " s); expected the window to close first";
        }
    }
    return {};
}

std::string CheckGrant(const UObject* D, const std::string& Path, const std::string& Leaf)
{
    if (Leaf != "HealthRestored" && Leaf != "EnergyRestored")
    {
        return {};
    }
    // Zero passes: a pickup that grants nothing is not reported.
    const auto Grant = NumberAt(D, Path);
    return Grant && *Grant < 0
               ? Leaf + " " + Shown(*Grant) + " is negative: collecting the pickup takes it away"
               : std::string();
}

// Everything wrong with one tuned value, judged on its class's defaults as tuned.
std::vector<std::string> CheckTunedValue(const FTunedValue& V)
{
    // A class that cannot be created gets no default object here. The checks that read values are
    // then skipped, and the one that goes by the property's name alone still runs.
    const UObject* D = V.Class->GetNativeClass() && V.Class->GetNativeClass()->CanCreate()
                           ? V.Class->GetDefaultObject()
                           : nullptr;
    const auto [Prefix, Leaf] = SplitLeaf(V.Path);
    std::vector<std::string> Out;
    for (const std::string& Problem :
         {CheckOverwrittenByPlay(Leaf), D ? CheckHealth(D, V.Path, Leaf) : "",
          D ? CheckAttackTimes(D, Prefix, Leaf) : "", D ? CheckGrant(D, V.Path, Leaf) : ""})
    {
        if (!Problem.empty())
        {
            Out.push_back(Problem);
        }
    }
    return Out;
}
} // namespace

// Call this after the tuning has been applied: the checks read the class defaults, so before that
// they would judge the old values.
std::vector<std::string> TuningWarnings(const FTuning& Tuning)
{
    std::vector<std::string> Out;
    for (const FTunedValue& V : Tuning.Entries)
    {
        for (const std::string& Problem : CheckTunedValue(V))
        {
            std::string Line = V.File + ": " + V.Place + ": " + Problem;
            // Drops a line only when file, place and problem are all the same, as when one
            // assignment is given twice. The order of first appearance is kept.
            if (std::find(Out.begin(), Out.end(), Line) == Out.end())
            {
                Out.push_back(std::move(Line));
            }
        }
    }
    if (Tuning.GameMode)
    {
        for (const std::string& W : DifficultyPairWarnings(*Tuning.GameMode, "gameMode"))
        {
            Out.push_back(Tuning.GameModeFile + ": " + W);
        }
    }
    return Out;
}

// Strictness changes the word in front of each line and the result, not what is found. The return
// value is false only when bStrict is set and there is at least one warning; the caller must then
// not start the match.
bool ReportTuningWarnings(const FTuning& Tuning, bool bStrict, const FConsole& Console)
{
    const std::vector<std::string> Warnings = TuningWarnings(Tuning);
    for (const std::string& W : Warnings)
    {
        Console.Err << "palecrest: " << (bStrict ? "error" : "warning") << ": " << W << "\n";
    }
    if (bStrict && !Warnings.empty())
    {
        Console.Err << "palecrest: the tuning: " << Warnings.size() << " warning(s) refused by --strict\n";
        return false;
    }
    return true;
}
} // namespace PalecrestHost
