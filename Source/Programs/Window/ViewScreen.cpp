/*
 * Plays a recorded fight by moving a game-time clock and showing the replay frame that the clock
 * falls on. Playback, the slider, Home and End go through SeekTo, which clamps the clock and
 * passes a frame index to ShowFrame; a single step calls ShowFrame first and takes the clock from
 * the result. ShowFrame moves the replay and feeds effects and poses to the fight view. Drawing
 * hands the replay's current frame, or the designer's branch, to that view and then adds the
 * timeline.
 */
#include "Window/ViewScreen.h"

#include "Window/WindowApp.h"

#include <imgui.h>

#include <algorithm>

// The replay must be non-null and hold at least one frame. The clock starts at the first frame's
// own time, which need not be zero.
FViewScreen::FViewScreen(std::unique_ptr<FReplayStream> InReplay) : Replay(std::move(InReplay))
{
    Replay->Seek(0);
    Clock = Replay->TimeOf(0);
    FightView.AddEffects(Replay->Frame());
}

// The last frame's time stamp, so an end point for the clock rather than a length counted from the
// first frame.
double FViewScreen::Duration() const
{
    return Replay->TimeOf(Replay->NumFrames() - 1);
}

void FViewScreen::ShowFrame(size_t NewIndex)
{
    NewIndex = std::min(NewIndex, Replay->NumFrames() - 1);
    // Playing forward shows the effects of every frame passed; a jump starts them afresh.
    if (NewIndex > Index && NewIndex - Index <= 8)
    {
        // From index 10 to 13 this visits 11, 12 and 13, and stops early if one cannot be read.
        for (size_t I = Index + 1; I <= NewIndex && Replay->Seek(I); ++I)
        {
            FightView.AddEffects(Replay->Frame());
        }
    }
    else if (NewIndex != Index)
    {
        // The frames just before the one shown give its poses their blend, as when it was played.
        FightView.ClearEffects();
        // The range holds BlendFrames frames counting the one shown, and starts at 0 near the
        // beginning, where the unsigned subtraction would wrap.
        const size_t From =
            NewIndex >= FPoseHistory::BlendFrames ? NewIndex - (FPoseHistory::BlendFrames - 1) : 0;
        for (size_t I = From; I < NewIndex && Replay->Seek(I); ++I)
        {
            FightView.AddPoses(Replay->Frame());
        }
        Replay->Seek(NewIndex);
        FightView.AddPoses(Replay->Frame());
    }
    // A file changed under the viewer shows the last frame it could read.
    Index = Replay->FrameIndex() < Replay->NumFrames() ? Replay->FrameIndex() : 0;
}

void FViewScreen::SeekTo(double Seconds)
{
    Clock = std::clamp(Seconds, Replay->TimeOf(0), Duration());
    ShowFrame(Replay->IndexAt(Clock));
}

void FViewScreen::SetDesigner(std::unique_ptr<FDesignerPanel> Panel)
{
    DesignerPanel = std::move(Panel);
}

void FViewScreen::HandleEvent(const SDL_Event& E, FWindowApp& App)
{
    // While a text field has the keyboard, H and B are typed letters and not commands. B with no
    // held fight falls through to the handling below.
    if (E.type == SDL_KEYDOWN && DesignerPanel && !ImGui::GetIO().WantTextInput)
    {
        if (E.key.keysym.sym == SDLK_h)
        {
            bPlaying = false;
            DesignerPanel->HoldAfter(ShownFrame());
            return;
        }
        if (E.key.keysym.sym == SDLK_b && DesignerPanel->IsHeld())
        {
            DesignerPanel->Branch();
            return;
        }
    }
    if (E.type == SDL_KEYDOWN)
    {
        const SDL_Keycode Key = E.key.keysym.sym;
        // Index is read back after ShowFrame because a step past the end is clamped: the clock
        // then gets the last frame's time.
        const auto StepTo = [this](size_t I)
        {
            bPlaying = false;
            ShowFrame(I);
            Clock = Replay->TimeOf(Index);
        };
        switch (Key)
        {
        case SDLK_ESCAPE:
            App.Quit();
            return;
        case SDLK_SPACE:
            bPlaying = !bPlaying;
            return;
        case SDLK_PERIOD:
            StepTo(Index + 1);
            return;
        case SDLK_COMMA:
            StepTo(Index > 0 ? Index - 1 : 0);
            return;
        case SDLK_PLUS:
        case SDLK_EQUALS:
        case SDLK_KP_PLUS:
            // Doubling and halving from 1 stay exact powers of two, so four presses reach 16,
            // three the other way reach 1/8, and the way back meets 1 again.
            Speed = std::min(MaxSpeed, Speed * 2.0);
            return;
        case SDLK_MINUS:
        case SDLK_KP_MINUS:
            Speed = std::max(MinSpeed, Speed / 2.0);
            return;
        case SDLK_HOME:
            SeekTo(0.0);
            return;
        case SDLK_END:
            SeekTo(Duration());
            return;
        default:
            break;
        }
    }
    const FWindowSize S = App.Size();
    FightView.HandleEvent(E, Replay->Level(), Replay->Frame(), S.Width, S.Height, true);
}

void FViewScreen::Update(double RealSeconds, FWindowApp&)
{
    if (!bPlaying)
    {
        return;
    }
    // Markers age in game time: at 4x, an update of 0.02 s ages them 0.08 s. This comes before the
    // seek, so effects it adds are not aged by this step.
    FightView.AgeEffects(RealSeconds * Speed);
    SeekTo(Clock + RealSeconds * Speed);
    if (Clock >= Duration())
    {
        bPlaying = false;
    }
}

void FViewScreen::Draw(FCanvas& Canvas, FWindowApp& App)
{
    const FWindowSize S = App.Size();
    // With a branch shown, its frame is drawn and the original's characters are ghosts over it.
    const FFrameSnapshot* Branch = DesignerPanel ? DesignerPanel->BranchFrameAt(Index) : nullptr;
    // The designer's panel opens with a selection (or a held fight), in the small inspector's place.
    const bool bPanelOpen = DesignerPanel && (!FightView.SelectedName().empty() || DesignerPanel->IsHeld());
    FightView.bShowInspector = !bPanelOpen;
    FightView.RightInset = bPanelOpen ? FDesignerPanel::RightInset : 0.f;
    // The heads-up display's lower corners sit above the timeline (as tall as last frame's).
    FightView.BottomInset = TimelineHeight + 8.f;
    FightView.Draw(Canvas, Replay->Level(), Branch ? *Branch : Replay->Frame(), App);
    if (DesignerPanel)
    {
        if (Branch)
        {
            DesignerPanel->DrawGhosts(Replay->Level(), Replay->Frame(), *Branch, FightView.Options, S.Width,
                                      S.Height);
        }
        if (bPanelOpen)
        {
            DesignerPanel->Draw(App, FightView.SelectedName(), ShownFrame());
        }
    }
    BeginBottomBar("Timeline", S);
    ImGui::Text("%s  %gx   Space play/pause  . , step  + - speed  Home End  C camera  N north-up",
                bPlaying ? "playing" : "paused", Speed);
    ImGui::SetNextItemWidth(-1.f);
    float Time = static_cast<float>(Clock);
    // The slider edits a float copy, and only a change by the user is written back, so the clock
    // keeps its double precision during playback.
    if (ImGui::SliderFloat("##time", &Time, static_cast<float>(Replay->TimeOf(0)),
                           static_cast<float>(Duration()), "%.2f s"))
    {
        SeekTo(Time);
    }
    // The height is known only once the contents are laid out, and must be read before End() while
    // this window is still current.
    TimelineHeight = ImGui::GetWindowSize().y;
    ImGui::End();
}
