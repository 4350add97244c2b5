// "What if": a fight played again from its start (the same level, seed, options and inputs) up to
// a frame, changed there, and played on. Frames before the branching frame are the original's,
// byte for byte; from it on the fight may differ.
#pragma once
#include "LevelLoader/LevelFile.h"
#include "Match/Match.h"

#include <string>
#include <vector>

struct FBranchChange
{
    // The first frame that may differ. At 0 the class defaults apply before the level spawns (the
    // fight `run --tuning` plays); later, before the world runs that frame, so only what is made
    // from then on has them. Instance values apply to the actors alive then (at 0: right after the
    // start, before frame 1).
    uint64 Frame = 0;
    FTuning Tuning;
};

// Plays a branch by setting up a match's options; the change is taken back when it ends.
class FBranchScope
{
public:
    // Options must outlive the scope; the match is played inside it.
    FBranchScope(const FBranchChange& Change, FMatchOptions& Options);
    ~FBranchScope();
    FBranchScope(const FBranchScope&) = delete;
    FBranchScope& operator=(const FBranchScope&) = delete;

private:
    void ApplyDefaults();

    FBranchChange Change;
    // The classes' tuned values before the branch, restored afterwards.
    std::vector<std::pair<UClass*, std::vector<std::pair<std::string, FValue>>>> Saved;
};

// Empty when a branch at Frame can be played for Options; otherwise why not.
std::string CheckBranchFrame(uint64 Frame, const FMatchOptions& Options);

// Plays the branch whole; Replay (when given) names the branch in its header.
FMatchSummary PlayBranch(const FLevel& Level, FMatchOptions Options, const FBranchChange& Change,
                         std::ostream* Replay = nullptr);
