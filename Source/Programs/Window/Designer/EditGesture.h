// The level editor's mouse, apart from the window: a press on a placed actor selects it and starts
// a drag; the release edits it by the tool in hand (W moves it with the pointer, E turns it by the
// distance dragged across, R scales it), as one step of undo. A press and release that barely move
// only select. The screen's mapping to the floor plan is the top-down view's.
#pragma once
#include "Window/Designer/LevelEditor.h"
#include "Window/TopDownView.h"

#include <optional>
#include <string>

enum class EEditTool : uint8
{
    Move,
    Rotate,
    Scale,
};

class FEditGesture
{
public:
    // Pixels a press may move and still be a click.
    static constexpr float ClickSlop = 3.f;

    // A press at (X, Y) on the actor named Picked (empty: on nothing the level places). Returns
    // the selection: Picked when the level places it, else nothing.
    std::string Press(const FLevelEditor& Editor, const std::string& Picked, float X, float Y);
    bool IsDragging() const { return Start.has_value(); }
    // The release: the edit made (empty when it was a click or no drag was going), with what the
    // editor said of it in Status.
    bool Release(FLevelEditor& Editor, EEditTool Tool, const FTopDownView& View, float X, float Y,
                 std::string& Status);

private:
    std::optional<FPlacedActor> Start;
    float FromX = 0.f, FromY = 0.f;
};
