// Watching a branch beside its original where there is no replay to scrub (a fight paused in
// `play`): both fights' frames side by side in time, from the branching frame on, played at the
// fights' own rate or stepped and sought, so that the branch can be drawn with the original's
// characters over it as ghosts of the same frame.
#pragma once
#include "Window/Designer/WhatIf.h"

class FBranchPlayback
{
public:
    FBranchPlayback() = default;
    // Starts at the branching frame, paused.
    FBranchPlayback(const FPlayedFight& Original, const FPlayedFight& Branch, uint64 BranchFrame, double Fps);

    bool IsSet() const { return Original != nullptr; }
    // The frames shown: the branch's and the original's of the same frame number (the original's
    // last when it ended first).
    const FFrameSnapshot& BranchFrame() const;
    const FFrameSnapshot& OriginalFrame() const;
    size_t Index() const { return Shown; }
    size_t LastIndex() const;
    double Seconds() const { return static_cast<double>(Shown) / Fps; }

    bool bPlaying = false;
    // Real time passed: while playing, the frames move on by it (and stop at the end).
    void Advance(double RealSeconds);
    void SeekTo(double Seconds);

private:
    const FPlayedFight* Original = nullptr;
    const FPlayedFight* Branch = nullptr;
    double Fps = 60.0;
    double Clock = 0.0;
    size_t Shown = 0;
};
