// "What if" from any moment of a fight: the fight is played again from its start to a frame and
// held there, so that its actors (and the classes' defaults) can be inspected and changed through
// the details panel; then the original and the branch (the same fight with the changes from that
// frame) are played through, each giving its summary, its frames and its replay.
#pragma once
#include "Match/Branch.h"
#include "Window/Designer/DetailsModel.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct FPlayedFight
{
    FMatchSummary Summary;
    std::string Replay; // the replay's lines, as `run --replay` writes them
    std::vector<FFrameSnapshot> Frames;
};

class FWhatIf
{
public:
    // Inputs: the recorded keys of a person's fight (empty for a driver that plays by itself).
    FWhatIf(FLevel Level, FMatchOptions Options, std::vector<FRecordedKey> Inputs = {});
    ~FWhatIf();
    FWhatIf(const FWhatIf&) = delete;
    FWhatIf& operator=(const FWhatIf&) = delete;

    // Plays the fight again to the moment before frame Frame runs (Frame 0: the level's start),
    // forgetting the changes made so far. Empty on success, otherwise why not.
    std::string StopAt(uint64 Frame);
    uint64 Frame() const { return BranchFrame; }
    // The held fight's world; null before StopAt.
    UWorld* World();

    // The details of an actor of the held fight, or empty when there is none of that name.
    std::optional<FDetailsModel> Details(const std::string& ActorName);
    // The defaults of a class: changes apply to what is made from the branching frame on.
    FDetailsModel Defaults(UClass* Class);
    const FTuning& Changes() const { return Changed; }
    FBranchChange Branch() const { return {BranchFrame, Changed}; }

    // The fight as it was, and as it goes with the changes.
    FPlayedFight PlayOriginal();
    FPlayedFight PlayBranch();

    // "Save tuning": the changes to class defaults as a tuning file. "Save branch": the branch's
    // replay, with its tuning and branching frame in its header. Empty on success, else why not.
    std::string SaveTuning(const std::string& Path) const;
    static std::string SaveReplay(const FPlayedFight& Fight, const std::string& Path);

private:
    FPlayedFight Play(const FBranchChange* Change);
    void RestoreDefaults();

    FLevel Level;
    FMatchOptions Options;
    std::vector<FRecordedKey> Inputs;
    std::unique_ptr<FMatchSession> Held;
    size_t NextInput = 0;
    uint64 BranchFrame = 0;
    FTuning Changed;
    // Every class's tuned values as they were when the tool started: each fight starts from them.
    std::vector<std::pair<UClass*, std::vector<std::pair<std::string, FValue>>>> Saved;
};

// The lines of the two summaries that differ, as "original -> branch" pairs of text lines.
std::vector<std::string> SummaryDifference(const FMatchSummary& Original, const FMatchSummary& Branch);
