/*
 * Turns keys, mouse drags and panel fields into calls on LevelEditor, then replays the level into
 * a fresh LevelPreview so the picture matches the edit. HandleEvent tries the keyboard, then
 * selection and drags, and leaves the rest to FightView. Draw paints the scene and its overlays
 * from the preview, then the panel, whose widgets edit the level while they are drawn. Selected
 * holds an actor's name, so it outlives a rebuild, and StatusText carries the latest outcome. A
 * change to the level must be followed by Rebuild, or the view shows the old one.
 */
#include "Window/EditScreen.h"

#include "Window/Designer/PlacedDetails.h"
#include "Window/DetailWidgets.h"
#include "Window/WindowApp.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace
{
// The level's panel stands at the window's right edge, this wide, this far in from its edges.
constexpr float PanelWidth = 380.f;
constexpr float PanelMargin = 8.f;
} // namespace

FEditScreen::FEditScreen(FLevelEditor Editor) : LevelEditor(std::move(Editor))
{
    FightView.Options.bNorthUp = true;
    FightView.Options.Zoom = 0.5f;
    FightView.bShowInspector = false;
    FightView.RightInset = PanelWidth + PanelMargin;
    Rebuild();
}

FEditScreen::~FEditScreen() = default;

// Leaves LevelPreview null when the editor has no level, which is why HandleEvent and Draw test
// the pointer before IsStarted. References taken from the old preview end here.
void FEditScreen::Rebuild()
{
    LevelPreview.reset();
    if (LevelEditor.Level())
    {
        LevelPreview = std::make_unique<FLevelPreview>(*LevelEditor.Level());
    }
}

std::string FEditScreen::Save()
{
    std::string Written, Note;
    const std::string Why = LevelEditor.Save(Written, Note);
    // A refusal comes before a note, and a note before the plain success line. Only the refusal is
    // returned, so a save with a note still counts as done.
    StatusText = !Why.empty() ? Why : !Note.empty() ? Note : "saved " + Written;
    return Why;
}

// Needs a non-null preview; its callers use it only once the preview has started. It takes the
// same options FightView draws with, so drags, ring and tint line up with the scene.
FTopDownView FEditScreen::View(FWindowApp& App) const
{
    const FWindowSize S = App.Size();
    return TopDownViewOf(LevelPreview->Level(), LevelPreview->Snapshot(), FightView.Options, S.Width,
                         S.Height);
}

// ---------------------------------------------------------------------------------------------
// Keys and mouse

bool FEditScreen::HandleKey(const SDL_KeyboardEvent& E, FWindowApp& App)
{
    const bool bCtrl = (E.keysym.mod & KMOD_CTRL) != 0;
    const SDL_Keycode Key = E.keysym.sym;
    std::string Why;
    if (bCtrl && (Key == SDLK_z || Key == SDLK_y))
    {
        const bool bUndo = Key == SDLK_z;
        const bool bDone = bUndo ? LevelEditor.Undo() : LevelEditor.Redo();
        StatusText = bDone ? (bUndo ? "undone" : "redone") : (bUndo ? "nothing to undo" : "nothing to redo");
    }
    else if (bCtrl && Key == SDLK_s)
    {
        // Saving returns at once and so skips the Rebuild that undo, redo, duplicate and delete
        // share at the end.
        Save();
        return true;
    }
    else if (bCtrl && Key == SDLK_d && !Selected.empty())
    {
        const std::string Copy = LevelEditor.Duplicate(Selected, FVector(100.f, 100.f, 0.f), Why);
        StatusText = Copy.empty() ? Why : "duplicated as " + Copy;
        // The copy becomes the selection, so a second Ctrl-D steps another 100 on from it; a
        // refused copy leaves the selection alone.
        Selected = Copy.empty() ? Selected : Copy;
    }
    else if (Key == SDLK_DELETE && !Selected.empty())
    {
        Why = LevelEditor.Delete(Selected);
        // The message needs the name, so it is built before Selected is cleared.
        StatusText = Why.empty() ? "deleted " + Selected : Why;
        Selected.clear();
    }
    else if (!bCtrl && (Key == SDLK_w || Key == SDLK_e || Key == SDLK_r))
    {
        Tool = Key == SDLK_w ? EEditTool::Move : Key == SDLK_e ? EEditTool::Rotate : EEditTool::Scale;
        return true;
    }
    else if (Key == SDLK_ESCAPE)
    {
        App.Quit();
        return true;
    }
    else
    {
        // Not an editing key: HandleEvent goes on to FightView, which has keys of its own.
        return false;
    }
    Rebuild();
    return true;
}

bool FEditScreen::HandleMouse(const SDL_Event& E, FWindowApp& App)
{
    const float X = static_cast<float>(E.button.x), Y = static_cast<float>(E.button.y);
    // A press over an ImGui window belongs to the panel and must not select the actor behind it.
    if (E.type == SDL_MOUSEBUTTONDOWN && E.button.button == SDL_BUTTON_LEFT &&
        !ImGui::GetIO().WantCaptureMouse)
    {
        const FWindowSize S = App.Size();
        const FFrameSnapshot& Frame = LevelPreview->Snapshot();
        const int I = PickActor(LevelPreview->Level(), Frame, FightView.Options, S.Width, S.Height, X, Y);
        Selected = Gesture.Press(LevelEditor, I >= 0 ? Frame.Actors[static_cast<size_t>(I)].Name : "", X, Y);
        return true;
    }
    // WantCaptureMouse is not asked here: a drag that ends over the panel still has to be
    // released.
    if (E.type == SDL_MOUSEBUTTONUP && E.button.button == SDL_BUTTON_LEFT && Gesture.IsDragging())
    {
        if (Gesture.Release(LevelEditor, Tool, View(App), X, Y, StatusText))
        {
            Rebuild();
        }
        return true;
    }
    return false;
}

void FEditScreen::HandleEvent(const SDL_Event& E, FWindowApp& App)
{
    // Keys come before the preview test, so undo still works on a level that does not start.
    // WantTextInput keeps a W typed into a field from switching the tool.
    if (E.type == SDL_KEYDOWN && !ImGui::GetIO().WantTextInput && HandleKey(E.key, App))
    {
        return;
    }
    // HandleMouse dereferences the preview, and the order of this condition lets it run only once
    // the preview has started.
    if (!LevelPreview || !LevelPreview->IsStarted() || HandleMouse(E, App))
    {
        return;
    }
    const FWindowSize S = App.Size();
    FightView.HandleEvent(E, LevelPreview->Level(), LevelPreview->Snapshot(), S.Width, S.Height, false);
}

void FEditScreen::Update(double, FWindowApp&) {}

// ---------------------------------------------------------------------------------------------
// Drawing

void FEditScreen::Draw(FCanvas& Canvas, FWindowApp& App)
{
    if (LevelPreview && LevelPreview->IsStarted())
    {
        FightView.Select(Selected);
        FightView.Draw(Canvas, LevelPreview->Level(), LevelPreview->Snapshot(), App);
        if (bShowNavigation && !FightView.Options.bPerspective)
        {
            DrawNavigation(App);
        }
        // After an undo the name may no longer exist; Find then gives nothing and no ring is
        // drawn.
        if (const std::optional<FPlacedActor> A =
                Selected.empty() ? std::nullopt : LevelEditor.Find(Selected))
        {
            float X = 0.f, Y = 0.f;
            View(App).ToScreen(A->Location, X, Y);
            ImGui::GetBackgroundDrawList()->AddCircle(ImVec2(X, Y), 14.f, IM_COL32(255, 220, 80, 255), 24,
                                                      2.f);
        }
    }
    else
    {
        Canvas.Clear(FRgba{30, 30, 36, 255});
    }
    // Comes last because its edits can replace the preview that the drawing above reads.
    DrawPanel(App);
}

void FEditScreen::DrawNavigation(FWindowApp& App) const
{
    // The walkable cells as a tint over the floor: the player's area green, others orange.
    const FTopDownView V = View(App);
    ImDrawList* List = ImGui::GetBackgroundDrawList();
    for (const FNavRun& Run : LevelPreview->Navigation().Runs)
    {
        ImVec2 P[4];
        // The corners go round the rectangle, as AddQuadFilled needs: a run from (0, 0) to (400,
        // 50) gives (0, 0), (400, 0), (400, 50), (0, 50).
        const FVector Corners[4] = {FVector(Run.From.X, Run.From.Y, 0.f), FVector(Run.To.X, Run.From.Y, 0.f),
                                    FVector(Run.To.X, Run.To.Y, 0.f), FVector(Run.From.X, Run.To.Y, 0.f)};
        for (int I = 0; I < 4; ++I)
        {
            V.ToScreen(Corners[I], P[I].x, P[I].y);
        }
        List->AddQuadFilled(P[0], P[1], P[2], P[3],
                            Run.bPlayers ? IM_COL32(90, 220, 130, 56) : IM_COL32(255, 150, 40, 96));
    }
}

void FEditScreen::DrawPanel(FWindowApp& App)
{
    const FWindowSize S = App.Size();
    // Set every frame so the panel follows a resized window: at 1280 by 720 it starts at x 892 and
    // is 704 high.
    ImGui::SetNextWindowPos(ImVec2(static_cast<float>(S.Width) - PanelWidth - PanelMargin, PanelMargin),
                            ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(PanelWidth, static_cast<float>(S.Height) - 2.f * PanelMargin),
                             ImGuiCond_Always);
    ImGui::Begin("Level", nullptr,
                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse);
    ImGui::TextWrapped("%s%s", LevelEditor.Path().c_str(), LevelEditor.IsChanged() ? " (changed)" : "");
    DrawToolbar();
    DrawPlace(App);
    // Drawn after the toolbar and the place row, so their outcome shows in this frame; one from
    // DrawSelected shows in the next.
    if (!StatusText.empty())
    {
        ImGui::TextWrapped("%s", StatusText.c_str());
    }
    ImGui::Separator();
    DrawCheck();
    ImGui::Separator();
    DrawSelected();
    ImGui::End();
}

void FEditScreen::DrawToolbar()
{
    // The index is cast to and from EEditTool, so the names must keep the order of its values.
    const char* Tools[] = {"Move (W)", "Rotate (E)", "Scale (R)"};
    for (int I = 0; I < 3; ++I)
    {
        if (I > 0)
        {
            ImGui::SameLine();
        }
        if (ImGui::RadioButton(Tools[I], static_cast<int>(Tool) == I))
        {
            Tool = static_cast<EEditTool>(I);
        }
    }
    if (ImGui::Button("Undo (Ctrl-Z)"))
    {
        StatusText = LevelEditor.Undo() ? "undone" : "nothing to undo";
        Rebuild();
    }
    ImGui::SameLine();
    if (ImGui::Button("Redo (Ctrl-Y)"))
    {
        StatusText = LevelEditor.Redo() ? "redone" : "nothing to redo";
        Rebuild();
    }
    ImGui::SameLine();
    if (ImGui::Button("Save (Ctrl-S)"))
    {
        Save();
    }
}

void FEditScreen::DrawPlace(FWindowApp& App)
{
    const std::vector<std::string> Classes = FLevelEditor::PlaceableClasses();
    if (Classes.empty())
    {
        return;
    }
    // The empty list has returned already, so the upper bound is at least 0, as clamp requires.
    PlaceChoice = std::clamp(PlaceChoice, 0, static_cast<int>(Classes.size()) - 1);
    ImGui::SetNextItemWidth(220.f);
    if (ImGui::BeginCombo("##place", Classes[static_cast<size_t>(PlaceChoice)].c_str()))
    {
        for (size_t I = 0; I < Classes.size(); ++I)
        {
            if (ImGui::Selectable(Classes[I].c_str(), static_cast<int>(I) == PlaceChoice))
            {
                PlaceChoice = static_cast<int>(I);
            }
        }
        ImGui::EndCombo();
    }
    ImGui::SameLine();
    // Button comes first in the test so that it is drawn even when there is no started preview to
    // take the centre from.
    if (ImGui::Button("Place") && LevelPreview && LevelPreview->IsStarted())
    {
        std::string Why;
        const FVector At = View(App).Centre;
        const std::string Name =
            LevelEditor.Place(Classes[static_cast<size_t>(PlaceChoice)], FVector(At.X, At.Y, 100.f), Why);
        StatusText = Name.empty() ? Why : "placed " + Name;
        Selected = Name.empty() ? Selected : Name;
        Rebuild();
    }
}

void FEditScreen::DrawCheck()
{
    ImGui::Text("check:");
    if (!LevelEditor.Error().empty())
    {
        ImGui::TextColored(ImVec4(1.f, 0.4f, 0.4f, 1.f), "refused (not saved until mended):");
        ImGui::TextWrapped("%s", LevelEditor.Error().c_str());
    }
    else if (LevelEditor.Warnings().empty())
    {
        ImGui::TextColored(ImVec4(0.5f, 1.f, 0.5f, 1.f), "a valid level, no warnings");
    }
    for (const std::string& W : LevelEditor.Warnings())
    {
        ImGui::TextWrapped("warning: %s", W.c_str());
    }
    // Passing the check and starting are separate tests, so a level reported as valid can still
    // show this line.
    if (LevelPreview && !LevelPreview->Error().empty())
    {
        ImGui::TextWrapped("the level does not start: %s", LevelPreview->Error().c_str());
    }
    if (LevelPreview && LevelPreview->IsStarted())
    {
        const FNavPicture& Nav = LevelPreview->Navigation();
        ImGui::Checkbox("##nav", &bShowNavigation);
        ImGui::SameLine();
        ImGui::Text("walkable grid: %d cells of %.0f cm, %d area%s", Nav.WalkableCells, Nav.CellSize,
                    Nav.Areas, Nav.Areas == 1 ? "" : "s");
        if (ImGui::IsItemHovered())
        {
            ImGui::SetTooltip(
                "Green: where the doctors can walk to the player's start and back.\nOrange: walkable "
                "ground cut off from it (a wall's top, a platform without a ramp).");
        }
        for (const std::string& N : Nav.Notes)
        {
            ImGui::TextWrapped("navigation: %s", N.c_str());
        }
    }
}

void FEditScreen::DrawSelected()
{
    // A is a copy, so its name and transform stay usable after the edits and rebuilds below.
    const std::optional<FPlacedActor> A = Selected.empty() ? std::nullopt : LevelEditor.Find(Selected);
    if (!A)
    {
        ImGui::TextDisabled("click an actor the level places to select it");
        return;
    }
    ImGui::Text("%s  (%s)", A->Name.c_str(), A->Class.c_str());
    // Refilled from the level each frame, so a refused entry falls back to the stored value.
    float L[3] = {A->Location.X, A->Location.Y, A->Location.Z};
    float R[3] = {A->Rotation.Pitch, A->Rotation.Yaw, A->Rotation.Roll};
    float Sc[3] = {A->Scale.X, A->Scale.Y, A->Scale.Z};
    std::string Why;
    if (ImGui::InputFloat3("location", L, "%.0f", ImGuiInputTextFlags_EnterReturnsTrue))
    {
        Why = LevelEditor.Move(A->Name, FVector(L[0], L[1], L[2]));
        Rebuild();
    }
    if (ImGui::InputFloat3("rotation", R, "%.1f", ImGuiInputTextFlags_EnterReturnsTrue))
    {
        Why = LevelEditor.Rotate(A->Name, FRotator(R[0], R[1], R[2]));
        Rebuild();
    }
    if (ImGui::InputFloat3("scale", Sc, "%.2f", ImGuiInputTextFlags_EnterReturnsTrue))
    {
        Why = LevelEditor.Scale(A->Name, FVector(Sc[0], Sc[1], Sc[2]));
        Rebuild();
    }
    // Runs each frame, so an empty Why must keep the earlier message.
    StatusText = Why.empty() ? StatusText : Why;
    if (ImGui::CollapsingHeader("Properties", ImGuiTreeNodeFlags_DefaultOpen))
    {
        DrawProperties(A->Name);
    }
}

void FEditScreen::DrawProperties(const std::string& Name)
{
    std::optional<FPlacedDetails> Details =
        LevelPreview ? FPlacedDetails::For(LevelEditor, *LevelPreview, Name) : std::nullopt;
    if (!Details)
    {
        ImGui::TextDisabled("the level does not start: its properties cannot be shown");
        return;
    }
    for (const FPlacedRow& Placed : Details->Rows())
    {
        const FDetailRow& Row = Placed.Row;
        // Rows may share a label, and ImGui tells widgets apart by ID; the path keeps them
        // distinct.
        ImGui::PushID(Row.Path.c_str());
        const float Indent = 12.f * static_cast<float>(Row.Depth);
        // The extra 1 matters at depth 0, where Indent(0) would mean ImGui's default spacing;
        // depth 2 gives 12 * 2 + 1 = 25. Unindent must take the same amount.
        ImGui::Indent(Indent + 1.f);
        const std::string Given = Placed.InFile
                                      ? "the level file gives " + *Placed.InFile
                                      : std::string("the class's value (the level file gives none)");
        std::string Why;
        // Kept apart from Why, whose empty string stands for success as well as for no edit.
        bool bEdited = false;
        if (Row.bEditable)
        {
            const FWidgetInput In =
                DrawValueWidget(Row, [&] { return Details->ObjectChoices(Row.ObjectClass); });
            DetailTooltip(Row, Given);
            bEdited = In.Any();
            // One edit at most is applied here, tried in the order value, text, object. An
            // object's name is quoted for SetText: Door becomes "Door".
            Why = In.Value    ? Details->Set(Row.Path, *In.Value)
                  : In.Text   ? Details->SetText(Row.Path, *In.Text)
                  : In.Object ? Details->SetText(Row.Path, "\"" + *In.Object + "\"")
                              : std::string();
            if (Placed.InFile)
            {
                ImGui::SameLine();
                if (ImGui::SmallButton("reset"))
                {
                    Why = Details->Clear(Row.Path);
                    bEdited = true;
                }
            }
        }
        else
        {
            DrawRowText(Row);
            DetailTooltip(Row, Given);
        }
        // Undone before the break below, so ImGui's indent and ID stacks stay balanced when an
        // edit ends the loop.
        ImGui::Unindent(Indent + 1.f);
        ImGui::PopID();
        if (bEdited)
        {
            // The rows are of the level before the edit: drawn afresh next frame.
            StatusText = Why.empty() ? "set " + Name + "." + Row.Path : Why;
            Rebuild();
            break;
        }
    }
}
