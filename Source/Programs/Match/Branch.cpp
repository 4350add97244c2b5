/*
 * Plays a fight with tuning that takes effect at a chosen frame, then puts the classes back. The
 * scope saves the tuned values of the classes involved and hooks into the match options; its
 * destructor restores them. It must outlive the match, because the hook points back to it.
 */
#include "Match/Branch.h"

#include "LevelLoader/TuningWriter.h"

#include <algorithm>
#include <cmath>

FBranchScope::FBranchScope(const FBranchChange& InChange, FMatchOptions& Options) : Change(InChange)
{
    for (const FTunedValue& V : Change.Tuning.Entries)
    {
        const bool bKnown =
            std::any_of(Saved.begin(), Saved.end(), [&](const auto& S) { return S.first == V.Class; });
        // A class with several entries is saved once, before any of them is applied.
        if (!bKnown)
        {
            Saved.emplace_back(V.Class, V.Class->TunedValues);
        }
    }
    Options.BranchFrame = Change.Frame;
    Options.BranchTuningJson = TuningFileText(Change.Tuning);
    if (Change.Frame == 0)
    {
        ApplyDefaults();
    }
    // Instance values need living actors, so frame 0 sets defaults at once and instances at frame
    // 1; frame 300 sets both at 300, defaults first.
    const uint64 InstancesAt = std::max<uint64>(Change.Frame, 1);
    Options.BeforeFrame = [this, InstancesAt](UWorld& World, uint64 Frame)
    {
        if (Frame != InstancesAt)
        {
            return;
        }
        if (Change.Frame > 0)
        {
            ApplyDefaults();
        }
        if (const std::string Why = ApplyInstanceTuning(Change.Tuning, World); !Why.empty())
        {
            throw FLevelStartError("the branch at frame " + std::to_string(Change.Frame) + ": " + Why);
        }
    };
}

FBranchScope::~FBranchScope()
{
    for (auto& [Class, Values] : Saved)
    {
        // Clearing first also removes values the branch added on paths that had none.
        Class->ClearTunedValues();
        for (auto& [Path, Value] : Values)
        {
            Class->SetTunedValue(Path, Value);
        }
    }
}

void FBranchScope::ApplyDefaults()
{
    ApplyTuning(Change.Tuning);
}

std::string CheckBranchFrame(uint64 Frame, const FMatchOptions& Options)
{
    // Rounds to the nearest frame: 10.01 seconds at 60 a second is 600.6, so 601 is accepted and
    // 602 refused.
    const double Last = std::floor(Options.Seconds * Options.Fps + 0.5);
    if (static_cast<double>(Frame) > Last)
    {
        return "the branching frame " + std::to_string(Frame) + " is after the fight's last frame (" +
               std::to_string(static_cast<uint64>(Last)) + ")";
    }
    return {};
}

FMatchSummary PlayBranch(const FLevel& Level, FMatchOptions Options, const FBranchChange& Change,
                         std::ostream* Replay)
{
    FBranchScope Scope(Change, Options);
    return PlayMatch(Level, Options, Replay);
}
