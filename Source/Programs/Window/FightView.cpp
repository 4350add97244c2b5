/*
 * Draws one frame of a fight, in either view, with labels, HUD and inspector over it, and handles
 * the view's own input. HandleEvent changes Options and Selected, which the next Draw reads.
 * AddEffects records a frame's poses and effects, AgeEffects drops the effects that have run out,
 * and Draw hands what is left to DrawScene. The two free panel functions stand apart and use only
 * ImGui and their arguments.
 */
#include "Window/FightView.h"

#include "Window/ControlsHelp.h"
#include "Window/Figure.h"
#include "Window/Hud.h"
#include "Window/Palette.h"
#include "Window/WindowApp.h"

#include <imgui.h>

#include <algorithm>
#include <cstdio>

namespace
{
ImU32 LabelColour(const FRgba& C)
{
    return IM_COL32(C.R, C.G, C.B, C.A);
}

void DrawLabels(const std::vector<FLabel>& Labels)
{
    ImDrawList* List = ImGui::GetBackgroundDrawList();
    ImFont* Font = ImGui::GetFont();
    for (const FLabel& L : Labels)
    {
        const float FontSize = L.Size > 0.f ? L.Size : ImGui::GetFontSize();
        const ImVec2 Size = Font->CalcTextSizeA(FontSize, 1e6f, 0.f, L.Text.c_str());
        // L.At is the middle of the text: a label 80 wide at x 200 starts at 160.
        const ImVec2 At(L.At.X - Size.x * 0.5f, L.At.Y - Size.y * 0.5f);
        // The shadow grows with the text but stays at least a pixel: size 42 gives 3, size 13
        // gives 1.
        const float Shadow = std::max(1.f, FontSize / 14.f);
        List->AddText(Font, FontSize, ImVec2(At.x + Shadow, At.y + Shadow), IM_COL32(0, 0, 0, L.Colour.A),
                      L.Text.c_str());
        List->AddText(Font, FontSize, At, LabelColour(L.Colour), L.Text.c_str());
    }
}

// The player struck: the edges of the screen burn red for the stun, in either view.
void DrawStruckVignette()
{
    ImDrawList* List = ImGui::GetBackgroundDrawList();
    const ImVec2 D = ImGui::GetIO().DisplaySize;
    // Measured from the shorter side so the four bands are equally thick: 720 gives 115.2 pixels.
    const float Band = std::min(D.x, D.y) * 0.16f;
    const FRgb C = Palette::StruckFlash;
    const ImU32 Edge = IM_COL32(C.R, C.G, C.B, 200), Clear = IM_COL32(C.R, C.G, C.B, 0);
    // The colours go clockwise from the top left, so the stronger pair stands on the screen's edge
    // in each call. Corners are covered by two bands and come out redder.
    List->AddRectFilledMultiColor(ImVec2(0.f, 0.f), ImVec2(Band, D.y), Edge, Clear, Clear, Edge);
    List->AddRectFilledMultiColor(ImVec2(D.x - Band, 0.f), D, Clear, Edge, Edge, Clear);
    List->AddRectFilledMultiColor(ImVec2(0.f, 0.f), ImVec2(D.x, Band), Edge, Edge, Clear, Clear);
    List->AddRectFilledMultiColor(ImVec2(0.f, D.y - Band), D, Clear, Clear, Edge, Edge);
}

// Under the fight's counts at the top right.
void DrawInspector(const FSnapActor& A, float Top, FWindowApp& App)
{
    const FWindowSize S = App.Size();
    // The 268 is the panel's width of 260 and a gap of 8; the height of 0 below lets ImGui fit the
    // content.
    ImGui::SetNextWindowPos(ImVec2(static_cast<float>(S.Width) - 268.f, Top), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(260.f, 0.f), ImGuiCond_Always);
    ImGui::Begin("Inspector", nullptr,
                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse);
    ImGui::Text("%s", A.Name.c_str());
    ImGui::Text("class %s", A.Class.c_str());
    if (A.Health)
    {
        ImGui::Text("health %d / %d", *A.Health, A.MaxHealth.value_or(0));
    }
    ImGui::Text("at %.0f, %.0f, %.0f  yaw %.0f", A.Location.X, A.Location.Y, A.Location.Z, A.Yaw);
    if (A.Doctor)
    {
        ImGui::Text("%s, slot %d", A.Doctor->bAggressive ? "aggressive" : "passive", A.Doctor->PassiveSlot);
    }
    if (A.Text)
    {
        ImGui::Text("text \"%s\", %.2f of %.2f s", A.Text->Value.c_str(), A.Text->Age, A.Text->Life);
    }
    if (A.Flags)
    {
        ImGui::Separator();
        for (const std::string& Flag : *A.Flags)
        {
            ImGui::TextUnformatted(Flag.c_str());
        }
    }
    ImGui::End();
}
} // namespace

bool FFightView::HandleEvent(const SDL_Event& E, const FSnapLevel& Level, const FFrameSnapshot& Frame,
                             int Width, int Height, bool bClickSelects)
{
    // Repeats are ignored, or a held key would keep flipping the view.
    if (E.type == SDL_KEYDOWN && !E.key.repeat)
    {
        if (E.key.keysym.sym == SDLK_c)
        {
            Options.bPerspective = !Options.bPerspective;
            return true;
        }
        if (E.key.keysym.sym == SDLK_n)
        {
            Options.bNorthUp = !Options.bNorthUp;
            return true;
        }
    }
    if (E.type == SDL_MOUSEWHEEL && !ImGui::GetIO().WantCaptureMouse)
    {
        // One step an event, up by 1.15 or down by its inverse, so a notch each way returns to the
        // same zoom, within the limits 0.1 and 10.
        Options.Zoom = std::clamp(Options.Zoom * (E.wheel.y > 0 ? 1.15f : 1.f / 1.15f), 0.1f, 10.f);
        return true;
    }
    if (bClickSelects && E.type == SDL_MOUSEBUTTONDOWN && E.button.button == SDL_BUTTON_LEFT &&
        !ImGui::GetIO().WantCaptureMouse && !Options.bPerspective)
    {
        const int I = PickActor(Level, Frame, Options, Width, Height, static_cast<float>(E.button.x),
                                static_cast<float>(E.button.y));
        // A click on nothing clears the selection. The name is kept, not the index, which holds
        // for this frame's list only.
        Selected = I >= 0 ? Frame.Actors[I].Name : std::string();
        return true;
    }
    return false;
}

void FFightView::AddEffects(const FFrameSnapshot& Frame)
{
    Poses.Add(Frame);
    for (const FSnapEffect& E : Frame.Effects)
    {
        Effects.push_back({E, 0.0});
    }
}

void FFightView::AgeEffects(double Seconds)
{
    // Ageing comes before the removal, so an effect that reaches EffectMarkerSeconds in this step
    // is not drawn again.
    for (FRecentEffect& E : Effects)
    {
        E.Age += Seconds;
    }
    Effects.erase(std::remove_if(Effects.begin(), Effects.end(),
                                 [](const FRecentEffect& E) { return E.Age >= EffectMarkerSeconds; }),
                  Effects.end());
}

void FFightView::Draw(FCanvas& Canvas, const FSnapLevel& Level, const FFrameSnapshot& Frame, FWindowApp& App)
{
    DrawLabels(DrawScene(Canvas, Level, Frame, Effects, Options, &Poses));
    if (const FSnapActor* Player = Frame.PlayerActor(); Player && ShowsStruckFlash(*Player))
    {
        DrawStruckVignette();
    }
    FHudInput Hud;
    Hud.Level = &Level;
    Hud.Frame = &Frame;
    Hud.bPerspective = Options.bPerspective;
    Hud.bNorthUp = Options.bNorthUp;
    Hud.BottomInset = BottomInset;
    Hud.RightInset = RightInset;
    if (!App.IsOffscreen())
    {
        Hud.FramesPerSecond = App.FramesPerSecond();
    }
    // Built once, on the first draw. Hud takes a pointer to it, as to Level and Frame, so they
    // must last through DrawHud.
    static const std::vector<FControlsRow> Controls = ControlsHelpRows(DefaultInputMappings());
    if (bControlsKnown)
    {
        Hud.Controls = &Controls;
        Hud.ControlsOpacity = ControlsOpacity;
    }
    // The inspector starts under the HUD rectangle named "fight", or at the margin when there is
    // none.
    float InspectorTop = HudMargin;
    for (const FHudRect& R : DrawHud(Hud))
    {
        InspectorTop = R.Name == "fight" ? R.Y + R.H + HudMargin : InspectorTop;
    }
    if (!Selected.empty() && bShowInspector)
    {
        const auto It = std::find_if(Frame.Actors.begin(), Frame.Actors.end(),
                                     [this](const FSnapActor& A) { return A.Name == Selected; });
        // A selected actor missing from this frame gets no panel, but the selection stays in case
        // it returns.
        if (It != Frame.Actors.end())
        {
            DrawInspector(*It, InspectorTop, App);
        }
    }
}

void DrawCentrePanel(const char* Title, const std::string& Text)
{
    const ImVec2 Display = ImGui::GetIO().DisplaySize;
    // The pivot of 0.5, 0.5 centres the window on the point whatever size the text gives it.
    ImGui::SetNextWindowPos(ImVec2(Display.x * 0.5f, Display.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::Begin(Title, nullptr,
                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize |
                     ImGuiWindowFlags_NoCollapse);
    ImGui::TextUnformatted(Text.c_str());
    ImGui::End();
}

void DrawEndPanel(const std::string& Headline, const std::string& Text)
{
    // High on the screen, so the player (at its middle in either view) stays in sight under it.
    const ImVec2 Display = ImGui::GetIO().DisplaySize;
    // The pivot pins the top edge, not the middle: on a display 720 high it stands at 57.6 and
    // longer text grows downward.
    ImGui::SetNextWindowPos(ImVec2(Display.x * 0.5f, Display.y * 0.08f), ImGuiCond_Always, ImVec2(0.5f, 0.f));
    ImGui::SetNextWindowBgAlpha(0.8f);
    ImGui::Begin("##end", nullptr,
                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize |
                     ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoTitleBar);
    ImGui::SetWindowFontScale(3.f);
    ImGui::TextUnformatted(Headline.c_str());
    // The scale lasts until it is set again, so the headline's 3 must be replaced before the text.
    ImGui::SetWindowFontScale(1.3f);
    ImGui::TextUnformatted(Text.c_str());
    ImGui::End();
}
