/*
 * Moves a clock, counted in fractional frames, and shows the whole frame it has reached.
 * Construction, seeking and playing all go through SeekTo, which keeps the clock within the
 * branch's frames. The fights are held by pointer and must outlive this object.
 */
#include "Window/Designer/BranchPlayback.h"

#include <algorithm>
#include <cmath>

FBranchPlayback::FBranchPlayback(const FPlayedFight& InOriginal, const FPlayedFight& InBranch,
                                 uint64 BranchFrame, double InFps)
    : Original(&InOriginal), Branch(&InBranch), Fps(InFps > 0.0 ? InFps : 60.0)
{
    SeekTo(static_cast<double>(BranchFrame) / Fps);
}

size_t FBranchPlayback::LastIndex() const
{
    return Branch && !Branch->Frames.empty() ? Branch->Frames.size() - 1 : 0;
}

const FFrameSnapshot& FBranchPlayback::BranchFrame() const
{
    return Branch->Frames[std::min(Shown, LastIndex())];
}

const FFrameSnapshot& FBranchPlayback::OriginalFrame() const
{
    return Original->Frames[std::min(Shown, Original->Frames.size() - 1)];
}

void FBranchPlayback::SeekTo(double Seconds)
{
    const double Last = static_cast<double>(LastIndex());
    Clock = std::clamp(Seconds * Fps, 0.0, Last);
    // The small addition absorbs rounding: frame 7 divided and multiplied by the rate could give
    // 6.9999999, which floor would turn into 6.
    Shown = static_cast<size_t>(std::floor(Clock + 1e-6));
}

void FBranchPlayback::Advance(double RealSeconds)
{
    if (!bPlaying || !IsSet())
    {
        return;
    }
    SeekTo(Clock / Fps + RealSeconds);
    if (Shown >= LastIndex())
    {
        bPlaying = false;
    }
}
