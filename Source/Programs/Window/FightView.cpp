#include "Window/FightView.h"

#include "Window/Figure.h"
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
        const ImVec2 At(L.At.X - Size.x * 0.5f, L.At.Y - Size.y * 0.5f);
        const float Shadow = std::max(1.f, FontSize / 14.f);
        List->AddText(Font, FontSize, ImVec2(At.x + Shadow, At.y + Shadow), IM_COL32(0, 0, 0, L.Colour.A),
                      L.Text.c_str());
        List->AddText(Font, FontSize, At, LabelColour(L.Colour), L.Text.c_str());
    }
}

const char* ComboText(uint8 Step)
{
    static const char* const Steps[] = {"-", "1", "2", "3"};
    return Steps[std::min<size_t>(Step, 3)];
}

void Bar(const char* Label, float Value, float Max, ImVec4 Colour)
{
    char Text[64];
    std::snprintf(Text, sizeof(Text), "%s %.0f / %.0f", Label, Value, Max);
    ImGui::PushStyleColor(ImGuiCol_PlotHistogram, Colour);
    ImGui::ProgressBar(Max > 0.f ? std::clamp(Value / Max, 0.f, 1.f) : 0.f, ImVec2(-1.f, 0.f), Text);
    ImGui::PopStyleColor();
}

void DrawHud(const FSnapLevel& Level, const FFrameSnapshot& Frame, const FSceneOptions& Options,
             FWindowApp& App)
{
    ImGui::SetNextWindowPos(ImVec2(8.f, 8.f), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(340.f, 0.f), ImGuiCond_Always);
    ImGui::Begin("Fight", nullptr,
                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                     ImGuiWindowFlags_NoFocusOnAppearing);
    if (const FSnapActor* Player = Frame.PlayerActor())
    {
        const FSnapPlayer& P = *Player->Player;
        Bar("health", static_cast<float>(Player->Health.value_or(0)),
            static_cast<float>(Player->MaxHealth.value_or(0)), ImVec4(0.85f, 0.2f, 0.2f, 1.f));
        Bar("energy", P.Energy, P.MaxEnergy, ImVec4(0.3f, 0.6f, 1.f, 1.f));
        ImGui::Text("form: %s", P.bLightForm ? "light" : "human");
        ImGui::Text("combo: light %s  air %s  heavy %s", ComboText(P.LightGroundCombo),
                    ComboText(P.LightAirCombo), ComboText(P.HeavyGroundCombo));
        const auto Special = [&P](const char* Name, float Cost)
        {
            if (!P.SpecialsLocked.empty())
            {
                ImGui::Text("%s: locked (%s)", Name, P.SpecialsLocked.c_str());
            }
            else if (P.Energy < Cost)
            {
                ImGui::Text("%s: needs %.0f energy", Name, Cost);
            }
            else
            {
                ImGui::TextColored(ImVec4(0.5f, 1.f, 0.5f, 1.f), "%s: ready", Name);
            }
        };
        Special("heal (R)", P.HealCost);
        Special("offensive (F)", P.OffensiveCost);
    }
    else
    {
        ImGui::TextUnformatted("no player");
    }
    ImGui::Separator();
    ImGui::Text("difficulty %s: %s aggressive, %s attacking", Level.Difficulty.c_str(),
                Level.NumAggressive ? std::to_string(*Level.NumAggressive).c_str() : "-",
                Level.NumAttacking ? std::to_string(*Level.NumAttacking).c_str() : "-");
    ImGui::Text("time %.2f s  frame %llu", Frame.Time, static_cast<unsigned long long>(Frame.Frame));
    ImGui::Text("doctors: %d alive, %d aggressive, %d waiting", Frame.Counts.DoctorsAlive,
                Frame.Counts.DoctorsAggressive, Frame.Counts.DoctorsWaiting);
    ImGui::Text("damage dealt %lld, taken %lld", static_cast<long long>(Frame.Counts.DamageDealt),
                static_cast<long long>(Frame.Counts.DamageTaken));
    ImGui::Text("view: %s%s", Options.bPerspective ? "the game's camera" : "top-down",
                Options.bPerspective ? "" : (Options.bNorthUp ? ", north up" : ", turned with the control"));
    if (!App.IsOffscreen())
    {
        ImGui::Text("%.0f frames drawn per second", App.FramesPerSecond());
    }
    ImGui::End();
}

// The player struck: the edges of the screen burn red for the stun, in either view.
void DrawStruckVignette()
{
    ImDrawList* List = ImGui::GetBackgroundDrawList();
    const ImVec2 D = ImGui::GetIO().DisplaySize;
    const float Band = std::min(D.x, D.y) * 0.16f;
    const FRgb C = Palette::StruckFlash;
    const ImU32 Edge = IM_COL32(C.R, C.G, C.B, 200), Clear = IM_COL32(C.R, C.G, C.B, 0);
    List->AddRectFilledMultiColor(ImVec2(0.f, 0.f), ImVec2(Band, D.y), Edge, Clear, Clear, Edge);
    List->AddRectFilledMultiColor(ImVec2(D.x - Band, 0.f), D, Clear, Edge, Edge, Clear);
    List->AddRectFilledMultiColor(ImVec2(0.f, 0.f), ImVec2(D.x, Band), Edge, Edge, Clear, Clear);
    List->AddRectFilledMultiColor(ImVec2(0.f, D.y - Band), D, Clear, Clear, Edge, Edge);
}

void DrawInspector(const FSnapActor& A, FWindowApp& App)
{
    const FWindowSize S = App.Size();
    ImGui::SetNextWindowPos(ImVec2(static_cast<float>(S.Width) - 268.f, 8.f), ImGuiCond_Always);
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
        Options.Zoom = std::clamp(Options.Zoom * (E.wheel.y > 0 ? 1.15f : 1.f / 1.15f), 0.1f, 10.f);
        return true;
    }
    if (bClickSelects && E.type == SDL_MOUSEBUTTONDOWN && E.button.button == SDL_BUTTON_LEFT &&
        !ImGui::GetIO().WantCaptureMouse && !Options.bPerspective)
    {
        const int I = PickActor(Level, Frame, Options, Width, Height, static_cast<float>(E.button.x),
                                static_cast<float>(E.button.y));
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
    DrawHud(Level, Frame, Options, App);
    if (!Selected.empty() && bShowInspector)
    {
        const auto It = std::find_if(Frame.Actors.begin(), Frame.Actors.end(),
                                     [this](const FSnapActor& A) { return A.Name == Selected; });
        if (It != Frame.Actors.end())
        {
            DrawInspector(*It, App);
        }
    }
}

void DrawCentrePanel(const char* Title, const std::string& Text)
{
    const ImVec2 Display = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(ImVec2(Display.x * 0.5f, Display.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::Begin(Title, nullptr,
                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize |
                     ImGuiWindowFlags_NoCollapse);
    ImGui::TextUnformatted(Text.c_str());
    ImGui::End();
}

void DrawEndPanel(const std::string& Headline, const std::string& Text)
{
    const ImVec2 Display = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(ImVec2(Display.x * 0.5f, Display.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowBgAlpha(0.8f);
    ImGui::Begin("##end", nullptr,
                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize |
                     ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoTitleBar);
    ImGui::SetWindowFontScale(3.f);
    ImGui::TextUnformatted(Headline.c_str());
    ImGui::SetWindowFontScale(1.3f);
    ImGui::TextUnformatted(Text.c_str());
    ImGui::End();
}
