// Watching a replay: play and pause (Space), one frame on or back (. and ,), faster or slower
// (+ and -, from 1/8x to 16x), Home and End, and a timeline to click or drag to any time.
#pragma once
#include "Match/ReplayFile.h"
#include "Window/DesignerPanel.h"
#include "Window/FightView.h"
#include "Window/Screen.h"

#include <memory>

class FViewScreen : public FScreen
{
public:
    // The replay is read from its file as it is shown, one frame in memory at a time.
    explicit FViewScreen(std::unique_ptr<FReplayStream> InReplay);

    // Shows the frame at (or just before) a game time.
    void SeekTo(double Seconds);
    double Duration() const;
    FFightView& View() { return FightView; }
    void SetPlaying(bool bInPlaying) { bPlaying = bInPlaying; }
    // The frame shown (its number in the fight).
    uint64 ShownFrame() const { return Replay->Frame().Frame; }
    const FSnapLevel& Level() const { return Replay->Level(); }
    // The designer's panel: details, "what if" and saving; H holds, B branches.
    void SetDesigner(std::unique_ptr<FDesignerPanel> Panel);
    FDesignerPanel* Designer() { return DesignerPanel.get(); }

    void HandleEvent(const SDL_Event& Event, FWindowApp& App) override;
    void Update(double RealSeconds, FWindowApp& App) override;
    void Draw(FCanvas& Canvas, FWindowApp& App) override;

    static constexpr double MinSpeed = 1.0 / 8.0;
    static constexpr double MaxSpeed = 16.0;

private:
    void ShowFrame(size_t Index);

    std::unique_ptr<FReplayStream> Replay;
    float TimelineHeight = 52.f; // the timeline panel's height when last drawn
    FFightView FightView;
    size_t Index = 0;
    double Clock = 0.0; // game time shown
    double Speed = 1.0;
    bool bPlaying = true;
    std::unique_ptr<FDesignerPanel> DesignerPanel;
};
