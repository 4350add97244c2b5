#include "Window/Designer/EditGesture.h"

#include <algorithm>
#include <cmath>

std::string FEditGesture::Press(const FLevelEditor& Editor, const std::string& Picked, float X, float Y)
{
    // Only what the level places is edited (not what its start spawned, such as the player).
    Start = Picked.empty() ? std::nullopt : Editor.Find(Picked);
    FromX = X;
    FromY = Y;
    return Start ? Start->Name : std::string();
}

bool FEditGesture::Release(FLevelEditor& Editor, EEditTool Tool, const FTopDownView& View, float X, float Y,
                           std::string& Status)
{
    if (!Start)
    {
        return false;
    }
    const FPlacedActor Was = *Start;
    Start.reset();
    if (std::hypot(X - FromX, Y - FromY) < ClickSlop)
    {
        return false; // a click selects; only a drag edits
    }
    std::string Why;
    switch (Tool)
    {
    case EEditTool::Move:
    {
        const FVector From = View.ToWorld(FromX, FromY, 0.f), To = View.ToWorld(X, Y, 0.f);
        Why = Editor.Move(Was.Name, Was.Location + FVector(To.X - From.X, To.Y - From.Y, 0.f));
        break;
    }
    case EEditTool::Rotate:
    {
        // Half a degree a pixel to the right, in whole degrees.
        FRotator R = Was.Rotation;
        R.Yaw = std::round(R.Yaw + (X - FromX) * 0.5f);
        Why = Editor.Rotate(Was.Name, R);
        break;
    }
    case EEditTool::Scale:
    {
        // 200 pixels to the right scale by e, to the left by 1/e.
        const float Factor = std::clamp(std::exp((X - FromX) / 200.f), 0.05f, 20.f);
        Why = Editor.Scale(Was.Name, Was.Scale * Factor);
        break;
    }
    }
    Status = Why.empty() ? "edited " + Was.Name : Why;
    return Why.empty();
}
