// The heads-up display as it is drawn: its panels in the corners, clear of the middle third of the
// screen where the player fights, at a full and a smaller window, and beside a side panel (the
// designer's, the level editor's) rather than under it; and the controls it shows are
// the ones the game's input mappings bind.
#include "Window/Hud.h"
#include "Input/InputSettings.h"
#include "Window/ControlsHelp.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>

namespace
{
// A frame that fills every panel with its longest lines: a bot with an intent, specials locked.
struct FBusyFight
{
    FSnapLevel Level;
    FFrameSnapshot Frame;

    FBusyFight()
    {
        Level.Difficulty = "normal";
        Level.NumAggressive = 3;
        Level.NumAttacking = 2;
        Level.Player = "bot:brawler:skilled";
        FSnapActor Player;
        Player.Name = "Selvane";
        Player.Health = 180;
        Player.MaxHealth = 250;
        Player.Player = FSnapPlayer{};
        Player.Player->Energy = 40.f;
        Player.Player->MaxEnergy = 100.f;
        Player.Player->bLightForm = true;
        Player.Player->LightGroundCombo = 2;
        Player.Player->SpecialsLocked = "dashing, and the cool-down of the last special";
        Frame.Actors.push_back(Player);
        Frame.Time = 754.5;
        Frame.Frame = 45270;
        Frame.Counts = {123456, 65432, 120, 100, 20};
        Frame.Intent = "back off toward the health pickup at the west wall, then come round behind the crowd";
    }
};

// Draws the HUD into frames of a context of its own (no window needed) and keeps the last frame's
// panels and every vertex drawn.
struct FDrawnHud
{
    std::vector<FHudRect> Panels;
    std::vector<ImVec2> Vertices;
};

FDrawnHud DrawHudAt(float Width, float Height, float ControlsOpacity, float RightInset = 0.f)
{
    ImGuiContext* Context = ImGui::CreateContext();
    ImGuiIO& Io = ImGui::GetIO();
    Io.IniFilename = nullptr;
    Io.DisplaySize = ImVec2(Width, Height);
    Io.DeltaTime = 1.f / 60.f;
    unsigned char* Pixels = nullptr;
    int W = 0, H = 0;
    Io.Fonts->GetTexDataAsRGBA32(&Pixels, &W, &H);
    const FBusyFight Fight;
    const std::vector<FControlsRow> Controls = ControlsHelpRows(DefaultInputMappings());
    FHudInput In;
    In.Level = &Fight.Level;
    In.Frame = &Fight.Frame;
    In.FramesPerSecond = 144.0;
    In.Controls = &Controls;
    In.ControlsOpacity = ControlsOpacity;
    In.RightInset = RightInset;
    FDrawnHud Drawn;
    // Panels that fit themselves to their content are measured in the first frame.
    for (int I = 0; I < 3; ++I)
    {
        ImGui::NewFrame();
        Drawn.Panels = DrawHud(In);
        ImGui::Render();
    }
    const ImDrawData* Data = ImGui::GetDrawData();
    for (int L = 0; L < Data->CmdListsCount; ++L)
    {
        for (const ImDrawVert& V : Data->CmdLists[L]->VtxBuffer)
        {
            Drawn.Vertices.push_back(V.pos);
        }
    }
    ImGui::DestroyContext(Context);
    return Drawn;
}

bool Overlap(const FHudRect& A, const FHudRect& B)
{
    return A.X < B.X + B.W && B.X < A.X + A.W && A.Y < B.Y + B.H && B.Y < A.Y + A.H;
}
} // namespace

TEST(Hud, PanelsStayInTheCornersOutOfTheMiddleThird)
{
    // Inset: what a side panel takes at the right (the designer's is 428 pixels with its margin,
    // the level editor's 388). The left corners stay out of the middle third; the right ones move
    // in beside the panel, into the middle third when they must (no fight plays then).
    struct FSize
    {
        float W, H, Inset;
    };
    for (const FSize S : {FSize{1280.f, 720.f, 0.f}, FSize{960.f, 540.f, 0.f}, FSize{1400.f, 860.f, 428.f},
                          FSize{1280.f, 720.f, 388.f}})
    {
        SCOPED_TRACE(std::to_string(static_cast<int>(S.W)) + "x" + std::to_string(static_cast<int>(S.H)) +
                     ", side panel " + std::to_string(static_cast<int>(S.Inset)));
        const FDrawnHud Hud = DrawHudAt(S.W, S.H, 1.f, S.Inset);
        const float AreaW = S.W - S.Inset;
        const bool bBesidePanel = S.Inset > 0.f;
        std::vector<std::string> Names;
        for (const FHudRect& R : Hud.Panels)
        {
            Names.push_back(R.Name);
            const bool bRightCorner = R.X + R.W > S.W / 2.f;
            EXPECT_TRUE(R.X + R.W <= S.W / 3.f || R.X >= 2.f * S.W / 3.f || (bBesidePanel && bRightCorner))
                << R.Name << " from x " << R.X << " to " << R.X + R.W << " reaches the middle third";
            EXPECT_TRUE(R.X >= 0.f && R.Y >= 0.f && R.X + R.W <= AreaW && R.Y + R.H <= S.H)
                << R.Name << " from x " << R.X << " to " << R.X + R.W << " is not beside the side panel";
            EXPECT_GT(R.H, 20.f) << R.Name << " holds its lines";
            for (const FHudRect& O : Hud.Panels)
            {
                EXPECT_TRUE(&O == &R || !Overlap(R, O)) << R.Name << " overlaps " << O.Name;
            }
        }
        EXPECT_EQ(Names, (std::vector<std::string>{"vitals", "fight", "watching", "controls"}));
        // Not a line, bar or glyph of them is drawn in the middle third either.
        const auto InMiddle = [&](const ImVec2& V)
        { return V.x > S.W / 3.f + 0.5f && V.x < 2.f * S.W / 3.f - 0.5f; };
        ASSERT_FALSE(Hud.Vertices.empty());
        if (!bBesidePanel)
        {
            EXPECT_EQ(std::count_if(Hud.Vertices.begin(), Hud.Vertices.end(), InMiddle), 0);
        }
        // Nor under the side panel, where its text would show through.
        const auto UnderThePanel = [&](const ImVec2& V) { return V.x > AreaW + 0.5f; };
        EXPECT_EQ(std::count_if(Hud.Vertices.begin(), Hud.Vertices.end(), UnderThePanel), 0);
    }
    // Hidden controls leave their corner empty.
    const FDrawnHud Plain = DrawHudAt(1280.f, 720.f, 0.f);
    EXPECT_EQ(Plain.Panels.size(), 3u);
}

// The help is made from the bindings: every key the mappings bind is told in the row of what it
// does, on the keyboard side or the gamepad side as it belongs.
TEST(Hud, TheControlsTellEveryBoundKeyUnderWhatItDoes)
{
    const FInputMappings& Mappings = DefaultInputMappings();
    ASSERT_FALSE(Mappings.ActionMappings.empty()) << "the content's mappings are installed";
    const std::vector<FControlsRow> Rows = ControlsHelpRows(Mappings);
    const auto RowHolding = [&](const FKey& Key)
    {
        const std::string Shown = KeyDisplayName(Key);
        return std::count_if(
            Rows.begin(), Rows.end(),
            [&](const FControlsRow& R)
            { return (IsGamepadKey(Key) ? R.Gamepad : R.Keyboard).find(Shown) != std::string::npos; });
    };
    for (const FInputActionKeyMapping& M : Mappings.ActionMappings)
    {
        EXPECT_GE(RowHolding(M.Key), 1) << M.ActionName.ToString() << ": " << M.Key.GetFName().ToString();
    }
    for (const FInputAxisKeyMapping& M : Mappings.AxisMappings)
    {
        EXPECT_GE(RowHolding(M.Key), 1) << M.AxisName.ToString() << ": " << M.Key.GetFName().ToString();
    }
    const auto Row = [&](const std::string& What) -> FControlsRow
    {
        const auto It =
            std::find_if(Rows.begin(), Rows.end(), [&](const FControlsRow& R) { return R.What == What; });
        return It == Rows.end() ? FControlsRow{} : *It;
    };
    EXPECT_EQ(Row("Move").Keyboard, "W A S D");
    EXPECT_EQ(Row("Move").Gamepad, "left stick");
    EXPECT_EQ(Row("Light attack").Keyboard, "left click");
    EXPECT_EQ(Row("Dash as light").Gamepad, "RT");

    // A binding the help has no row for is still told, under its own name.
    FInputMappings Extra = Mappings;
    Extra.Action("Taunt", "T").Action("Taunt", "Gamepad_FaceButton_Right");
    const std::vector<FControlsRow> WithTaunt = ControlsHelpRows(Extra);
    const auto Taunt = std::find_if(WithTaunt.begin(), WithTaunt.end(),
                                    [](const FControlsRow& R) { return R.What == "Taunt"; });
    ASSERT_NE(Taunt, WithTaunt.end());
    EXPECT_EQ(Taunt->Keyboard, "T");
    EXPECT_EQ(Taunt->Gamepad, "B");
}
