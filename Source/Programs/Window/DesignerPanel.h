// The designer's panel in `view` (and `play` paused): the details of the selected actor and of
// its class's defaults, drawn from the details model with a widget per type, read-only rows with
// their reason, descriptions as tooltips; "what if" from the frame shown (the fight played again
// to it, changed, branched, both summaries and their difference, the original's characters shown
// as ghosts in the branch); "Save tuning" and "Save branch".
#pragma once
#include "Window/Designer/BranchPlayback.h"
#include "Window/Designer/WhatIf.h"
#include "Window/Scene.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class FWindowApp;
struct FWidgetInput;

class FDesignerPanel
{
public:
    // The panel stands at the window's right edge, this wide, this far in from it.
    static constexpr float Width = 420.f;
    static constexpr float Margin = 8.f;
    // What it leaves of the window at the right for everything else: the view keeps out of it.
    static constexpr float RightInset = Width + Margin;

    // The fight a replay shows: its level and options as its header gives them, and the recorded
    // keys of a person's fight. OriginalReplay: the replay file, whose frames up to the branch are
    // checked against the fight played again (empty: nothing to check).
    FDesignerPanel(FLevel Level, FMatchOptions Options, std::vector<FRecordedKey> Inputs,
                   std::string OriginalReplay);

    // Plays the fight again to the end of frame Shown and holds it there: changes apply from the
    // next frame on. Empty, or why not (the fight played again is not the one recorded, ...).
    std::string HoldAfter(uint64 Shown);
    bool IsHeld() const { return Held.has_value(); }
    uint64 HeldAfter() const { return Held.value_or(0); }

    // The panel's edits, as its widgets make them: on the actor (instance tab) or on its class's
    // defaults. Empty on success, otherwise why it was refused.
    std::string Edit(const std::string& Actor, const std::string& Path, const std::string& ValueText,
                     bool bDefaults);
    std::optional<FDetailsModel> Details(const std::string& Actor);
    std::optional<FDetailsModel> ClassDefaults(const std::string& Actor);

    // Plays the original and the branch; empty, or why not.
    std::string Branch();
    bool HasBranch() const { return BranchFight.has_value(); }
    const FPlayedFight* Original() const { return OriginalFight ? &*OriginalFight : nullptr; }
    const FPlayedFight* BranchPlayed() const { return BranchFight ? &*BranchFight : nullptr; }
    // Both summaries and their difference, as the panel shows them.
    std::string Report() const;
    std::string SaveBranch(const std::string& Path) const;
    std::string SaveTuning(const std::string& Path) const;

    // The view shows the branch's frames (with the original's characters as ghosts) while set.
    bool bShowBranch = false;
    // The frame to draw at a shown frame index: the branch's while it is shown.
    const FFrameSnapshot* BranchFrameAt(size_t Index) const;

    // Where no replay is shown (a paused `play`): the branch and the original played together from
    // the branching frame, drawn with DrawGhosts and scrubbed with DrawBranchTimeline.
    FBranchPlayback& Playback() { return BranchPlayback; }
    void DrawBranchTimeline(FWindowApp& App);
    // The branch's timeline's height when last drawn, for what keeps clear of it.
    float BranchTimelineSize() const { return BranchTimelineHeight; }

    // The panel, beside the view. Selected: the actor picked in the view; Shown: the frame shown.
    void Draw(FWindowApp& App, const std::string& Selected, uint64 Shown);
    // The original's characters over the branch, as faint rings in the top-down view.
    void DrawGhosts(const FSnapLevel& Level, const FFrameSnapshot& Original, const FFrameSnapshot& Branch,
                    const FSceneOptions& Options, int Width, int Height) const;

private:
    void DrawRows(FDetailsModel& Model, const std::string& Actor, bool bDefaults);
    std::string ApplyWidget(FDetailsModel& Model, const FDetailRow& Row, const FWidgetInput& Input,
                            const std::string& Actor, bool bDefaults);
    void DrawWhatIf(uint64 Shown);

    FLevel Level;
    FMatchOptions Options;
    std::vector<FRecordedKey> Inputs;
    std::string OriginalReplay;
    std::unique_ptr<FWhatIf> WhatIf;
    std::optional<uint64> Held;
    std::optional<FPlayedFight> OriginalFight;
    std::optional<FPlayedFight> BranchFight;
    FBranchPlayback BranchPlayback;
    float BranchTimelineHeight = 52.f;
    std::string Status;
    char TuningPath[256] = "whatif-tuning.json";
    char BranchPath[256] = "whatif-branch.jsonl";
};

// The options a replay's header gives for playing its fight again: level, seed, difficulty, fps,
// player and length (its last frame). Empty with Error set when the level cannot be loaded.
std::unique_ptr<FDesignerPanel> DesignerPanelForReplay(const FSnapLevel& Header, uint64 LastFrame,
                                                       const std::string& ReplayPath,
                                                       const std::vector<FRecordedKey>& Inputs,
                                                       std::string& Error);
