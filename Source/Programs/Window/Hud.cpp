/*
 * Draws the corner panels for one frame and reports the rectangle each one took. DrawHud turns the
 * display size and the insets into an FHudArea, which the panel functions share for place, width
 * and text scale. Each panel function opens its corner with BeginCorner and closes it with
 * EndCorner, also when its content is skipped, because ImGui wants an End for every Begin.
 */
#include "Window/Hud.h"

#include "Window/ControlsHelp.h"

#include <imgui.h>

#include <algorithm>
#include <cstdio>

namespace
{
// NoInputs lets clicks pass through the panels to what lies beneath, and NoSavedSettings keeps
// their places out of ImGui's settings file.
constexpr ImGuiWindowFlags PanelFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                        ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav |
                                        ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoInputs;

// A corner of the screen: where the panel's pivot sits and which way it grows.
struct FCorner
{
    // ImGui identifies the window by this name, so it must be unique. It must also start with
    // "##", which EndCorner cuts off.
    const char* Name;
    float PivotX, PivotY; // 0: left or top, 1: right or bottom
};
constexpr FCorner TopLeft{"##vitals", 0.f, 0.f};
constexpr FCorner TopRight{"##fight", 1.f, 0.f};
constexpr FCorner BottomRight{"##watching", 1.f, 1.f};
constexpr FCorner BottomLeft{"##controls", 0.f, 1.f};

// Where the corners are: the display's, less what a side panel takes at the right and a timeline
// at the bottom. Panels are sized by the display's thirds and its scale either way.
struct FHudArea
{
    // Right and Bottom are positions on the display, not sizes; Third and Scale come from the
    // whole display and ignore the insets.
    float Right = 0.f, Bottom = 0.f;
    float Third = 0.f;
    float Scale = 1.f;
};

// The widest a corner panel may be: its third of the display less the margins on both sides.
float PanelWidth(const FHudArea& A, float Wanted)
{
    // On an 800 by 600 display the scale is 0.7, so a wanted 400 becomes 280, but the third allows
    // only 266.7 - 16 = 250.7 and that wins.
    return std::min(Wanted * A.Scale, A.Third - 2.f * HudMargin);
}

// Opens the panel of a corner; false when ImGui skips it (its content is not drawn then).
bool BeginCorner(const FCorner& C, const FHudArea& A, float Wanted, float BgAlpha = 0.55f)
{
    // The pivot is the point of the panel that is pinned here. With PivotX 1 on a display 1280
    // wide and no inset, the right edge stays at 1272 and the panel extends to the left.
    ImGui::SetNextWindowPos(ImVec2(C.PivotX > 0.f ? A.Right - HudMargin : HudMargin,
                                   C.PivotY > 0.f ? A.Bottom - HudMargin : HudMargin),
                            ImGuiCond_Always, ImVec2(C.PivotX, C.PivotY));
    // Height 0: fitted to what the panel holds, every frame.
    ImGui::SetNextWindowSize(ImVec2(PanelWidth(A, Wanted), 0.f), ImGuiCond_Always);
    ImGui::SetNextWindowBgAlpha(BgAlpha);
    const bool bOpen = ImGui::Begin(C.Name, nullptr, PanelFlags);
    // The font scale belongs to the current window, so it can only be set after Begin.
    ImGui::SetWindowFontScale(A.Scale);
    return bOpen;
}

void EndCorner(const FCorner& C, std::vector<FHudRect>& Out)
{
    // Position and size are those of the current window and must be read before End. Name + 2
    // skips the "##", so the caller finds this rectangle as "vitals", for example.
    const ImVec2 P = ImGui::GetWindowPos(), S = ImGui::GetWindowSize();
    Out.push_back({C.Name + 2, P.x, P.y, S.x, S.y});
    ImGui::End();
}

void Bar(const char* Label, float Value, float Max, ImVec4 Colour)
{
    char Text[64];
    std::snprintf(Text, sizeof(Text), "%s %.0f / %.0f", Label, Value, Max);
    ImGui::PushStyleColor(ImGuiCol_PlotHistogram, Colour);
    // A maximum of zero gives an empty bar instead of a division by zero. Only the fill is
    // clamped: 130 of 100 draws a full bar, while the text still shows 130 / 100. The width of -1
    // stretches the bar to the panel's right edge.
    ImGui::ProgressBar(Max > 0.f ? std::clamp(Value / Max, 0.f, 1.f) : 0.f, ImVec2(-1.f, 0.f), Text);
    ImGui::PopStyleColor();
}

const char* ComboText(uint8 Step)
{
    static const char* const Steps[] = {"-", "1", "2", "3"};
    // Step 0 shows as "-", and a step above 3 shows as "3" rather than reading past the table.
    return Steps[std::min<size_t>(Step, 3)];
}

void Special(const FSnapPlayer& P, const char* Name, float Cost)
{
    // A lock is told before a lack of energy, since more energy would not make a locked special
    // ready.
    if (!P.SpecialsLocked.empty())
    {
        ImGui::TextWrapped("%s: locked (%s)", Name, P.SpecialsLocked.c_str());
    }
    else if (P.Energy < Cost)
    {
        ImGui::TextWrapped("%s: needs %.0f energy", Name, Cost);
    }
    else
    {
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.5f, 1.f, 0.5f, 1.f));
        ImGui::TextWrapped("%s: ready", Name);
        ImGui::PopStyleColor();
    }
}

void DrawVitals(const FFrameSnapshot& Frame, const FHudArea& A, std::vector<FHudRect>& Out)
{
    if (BeginCorner(TopLeft, A, 250.f))
    {
        if (const FSnapActor* Player = Frame.PlayerActor())
        {
            const FSnapPlayer& P = *Player->Player;
            Bar("health", static_cast<float>(Player->Health.value_or(0)),
                static_cast<float>(Player->MaxHealth.value_or(0)), ImVec4(0.85f, 0.2f, 0.2f, 1.f));
            Bar("energy", P.Energy, P.MaxEnergy, ImVec4(0.3f, 0.6f, 1.f, 1.f));
            ImGui::TextWrapped("combo: light %s  air %s  heavy %s%s", ComboText(P.LightGroundCombo),
                               ComboText(P.LightAirCombo), ComboText(P.HeavyGroundCombo),
                               P.bLightForm ? "  (light form)" : "");
            Special(P, "heal (R)", P.HealCost);
            Special(P, "offensive (F)", P.OffensiveCost);
        }
        else
        {
            ImGui::TextUnformatted("no player");
        }
    }
    EndCorner(TopLeft, Out);
}

void DrawFightCounts(const FSnapLevel& Level, const FFrameSnapshot& Frame, const FHudArea& A,
                     std::vector<FHudRect>& Out)
{
    if (BeginCorner(TopRight, A, 300.f))
    {
        // The fraction is cut off, not rounded: 125.9 seconds show as 2:05.
        const int Seconds = static_cast<int>(Frame.Time);
        ImGui::TextWrapped("%d:%02d  (frame %llu)", Seconds / 60, Seconds % 60,
                           static_cast<unsigned long long>(Frame.Frame));
        ImGui::TextWrapped("doctors: %d alive, %d aggressive, %d waiting", Frame.Counts.DoctorsAlive,
                           Frame.Counts.DoctorsAggressive, Frame.Counts.DoctorsWaiting);
        ImGui::TextWrapped("damage dealt %lld, taken %lld", static_cast<long long>(Frame.Counts.DamageDealt),
                           static_cast<long long>(Frame.Counts.DamageTaken));
        // A limit the level does not set shows as "-". The strings made by to_string live until
        // the whole call has ended, so their c_str() pointers are still good when ImGui formats
        // the text.
        ImGui::TextWrapped("%s: %s aggressive, %s attacking", Level.Difficulty.c_str(),
                           Level.NumAggressive ? std::to_string(*Level.NumAggressive).c_str() : "-",
                           Level.NumAttacking ? std::to_string(*Level.NumAttacking).c_str() : "-");
    }
    EndCorner(TopRight, Out);
}

void DrawWatching(const FHudInput& In, const FHudArea& A, std::vector<FHudRect>& Out)
{
    if (BeginCorner(BottomRight, A, 270.f))
    {
        if (!In.Level->Player.empty())
        {
            ImGui::TextWrapped("player: %s", In.Level->Player.c_str());
        }
        if (!In.Frame->Intent.empty())
        {
            ImGui::TextWrapped("means to: %s", In.Frame->Intent.c_str());
        }
        ImGui::TextWrapped("view: %s%s", In.bPerspective ? "the game's camera" : "top-down",
                           In.bPerspective ? "" : (In.bNorthUp ? ", north up" : ", turned with the control"));
        if (In.FramesPerSecond)
        {
            ImGui::TextWrapped("%.0f frames drawn per second", *In.FramesPerSecond);
        }
        // The reminder appears only while the controls panel itself is hidden, the opposite of the
        // test in DrawHud.
        if (In.Controls && In.ControlsOpacity <= 0.f)
        {
            ImGui::TextDisabled("F1: controls");
        }
    }
    EndCorner(BottomRight, Out);
}

void DrawControls(const std::vector<FControlsRow>& Rows, float Opacity, const FHudArea& A,
                  std::vector<FHudRect>& Out)
{
    // The alpha is pushed before the window begins and popped after it ends, so background and
    // text fade together. The pop stays outside the if to keep the style stack balanced when the
    // content is skipped.
    ImGui::PushStyleVar(ImGuiStyleVar_Alpha, std::clamp(Opacity, 0.f, 1.f));
    if (BeginCorner(BottomLeft, A, 400.f, 0.75f))
    {
        // Three columns at fixed places (a table would size itself a frame late).
        const float W = ImGui::GetContentRegionAvail().x;
        // With 380 pixels of content width, the keyboard column is placed at 171 and the gamepad
        // column at 304.
        ImGui::TextUnformatted("Controls");
        for (const FControlsRow& R : Rows)
        {
            ImGui::TextUnformatted(R.What.c_str());
            ImGui::SameLine(W * 0.45f);
            ImGui::TextUnformatted(R.Keyboard.c_str());
            ImGui::SameLine(W * 0.8f);
            ImGui::TextUnformatted(R.Gamepad.c_str());
        }
    }
    EndCorner(BottomLeft, Out);
    ImGui::PopStyleVar();
}
} // namespace

float HudScale(float Width, float Height)
{
    // The tighter side decides, and panels never grow past their full size: 1024 by 720 gives 0.8,
    // 640 by 360 gives 0.5 raised to 0.7, and 1920 by 1080 gives 1.
    return std::clamp(std::min(Width / 1280.f, Height / 720.f), 0.7f, 1.f);
}

std::vector<FHudRect> DrawHud(const FHudInput& In)
{
    std::vector<FHudRect> Out;
    const ImVec2 D = ImGui::GetIO().DisplaySize;
    const FHudArea A{D.x - In.RightInset, D.y - In.BottomInset, D.x / 3.f, HudScale(D.x, D.y)};
    DrawVitals(*In.Frame, A, Out);
    DrawFightCounts(*In.Level, *In.Frame, A, Out);
    DrawWatching(In, A, Out);
    // The result therefore holds three rectangles, or four while the controls are showing; callers
    // should look them up by name.
    if (In.Controls && In.ControlsOpacity > 0.f)
    {
        DrawControls(*In.Controls, In.ControlsOpacity, A, Out);
    }
    return Out;
}
