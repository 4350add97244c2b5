#include "Window/EditScreen.h"

#include "Match/Match.h"
#include "Window/WindowApp.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

FEditScreen::FEditScreen(FLevelEditor Editor) : LevelEditor(std::move(Editor))
{
    FightView.Options.bNorthUp = true;
    FightView.Options.Zoom = 0.5f;
    FightView.bShowInspector = false;
    Rebuild();
}

FEditScreen::~FEditScreen() = default;

void FEditScreen::Rebuild()
{
    Start.reset();
    StartError.clear();
    if (!LevelEditor.Level())
    {
        StartError = LevelEditor.Error();
        return;
    }
    try
    {
        FMatchOptions Options;
        Options.Seconds = 1.0;
        Options.Player = EPlayerDriver::Idle;
        Options.bPlayerChosen = true;
        Options.bSnapshots = true;
        Start = std::make_unique<FMatchSession>(*LevelEditor.Level(), Options);
        Start->Start();
    }
    catch (const std::exception& E)
    {
        Start.reset();
        StartError = E.what();
    }
}

std::string FEditScreen::Save()
{
    std::string Written, Note;
    const std::string Why = LevelEditor.Save(Written, Note);
    StatusText = !Why.empty() ? Why : !Note.empty() ? Note : "saved " + Written;
    return Why;
}

FTopDownView FEditScreen::View(FWindowApp& App) const
{
    const FWindowSize S = App.Size();
    return TopDownViewOf(Start->Level(), Start->Snapshot(), FightView.Options, S.Width, S.Height);
}

void FEditScreen::HandleEvent(const SDL_Event& E, FWindowApp& App)
{
    const ImGuiIO& Io = ImGui::GetIO();
    if (E.type == SDL_KEYDOWN && !Io.WantTextInput)
    {
        const bool bCtrl = (E.key.keysym.mod & KMOD_CTRL) != 0;
        const SDL_Keycode Key = E.key.keysym.sym;
        std::string Why;
        if (bCtrl && Key == SDLK_z)
        {
            StatusText = LevelEditor.Undo() ? "undone" : "nothing to undo";
            Rebuild();
            return;
        }
        if (bCtrl && Key == SDLK_y)
        {
            StatusText = LevelEditor.Redo() ? "redone" : "nothing to redo";
            Rebuild();
            return;
        }
        if (bCtrl && Key == SDLK_s)
        {
            Save();
            return;
        }
        if (bCtrl && Key == SDLK_d && !Selected.empty())
        {
            const std::string Copy = LevelEditor.Duplicate(Selected, FVector(100.f, 100.f, 0.f), Why);
            StatusText = Copy.empty() ? Why : "duplicated as " + Copy;
            Selected = Copy.empty() ? Selected : Copy;
            Rebuild();
            return;
        }
        if (Key == SDLK_DELETE && !Selected.empty())
        {
            Why = LevelEditor.Delete(Selected);
            StatusText = Why.empty() ? "deleted " + Selected : Why;
            Selected.clear();
            Rebuild();
            return;
        }
        if (!bCtrl && (Key == SDLK_w || Key == SDLK_e || Key == SDLK_r))
        {
            Tool = Key == SDLK_w ? ETool::Move : Key == SDLK_e ? ETool::Rotate : ETool::Scale;
            return;
        }
        if (Key == SDLK_ESCAPE)
        {
            App.Quit();
            return;
        }
    }
    if (!Start)
    {
        return;
    }
    if (E.type == SDL_MOUSEBUTTONDOWN && E.button.button == SDL_BUTTON_LEFT && !Io.WantCaptureMouse)
    {
        const FWindowSize S = App.Size();
        const int I = PickActor(Start->Level(), Start->Snapshot(), FightView.Options, S.Width, S.Height,
                                static_cast<float>(E.button.x), static_cast<float>(E.button.y));
        const std::string Name =
            I >= 0 ? Start->Snapshot().Actors[static_cast<size_t>(I)].Name : std::string();
        // Only what the level places is edited (not what its start spawned, such as the player).
        Selected = LevelEditor.Find(Name) ? Name : std::string();
        bDragging = !Selected.empty();
        DragFromX = static_cast<float>(E.button.x);
        DragFromY = static_cast<float>(E.button.y);
        DragStart = Selected.empty() ? std::nullopt : LevelEditor.Find(Selected);
        return;
    }
    if (E.type == SDL_MOUSEBUTTONUP && E.button.button == SDL_BUTTON_LEFT && bDragging && DragStart)
    {
        bDragging = false;
        const float X = static_cast<float>(E.button.x), Y = static_cast<float>(E.button.y);
        if (std::hypot(X - DragFromX, Y - DragFromY) < 3.f)
        {
            return; // a click selects; only a drag edits
        }
        const FTopDownView V = View(App);
        std::string Why;
        switch (Tool)
        {
        case ETool::Move:
        {
            const FVector From = V.ToWorld(DragFromX, DragFromY, 0.f), To = V.ToWorld(X, Y, 0.f);
            Why =
                LevelEditor.Move(Selected, DragStart->Location + FVector(To.X - From.X, To.Y - From.Y, 0.f));
            break;
        }
        case ETool::Rotate:
        {
            FRotator R = DragStart->Rotation;
            R.Yaw = std::round(R.Yaw + (X - DragFromX) * 0.5f);
            Why = LevelEditor.Rotate(Selected, R);
            break;
        }
        case ETool::Scale:
        {
            const float Factor = std::clamp(std::exp((X - DragFromX) / 200.f), 0.05f, 20.f);
            Why = LevelEditor.Scale(Selected, DragStart->Scale * Factor);
            break;
        }
        }
        StatusText = Why.empty() ? "edited " + Selected : Why;
        Rebuild();
        return;
    }
    const FWindowSize S = App.Size();
    FightView.HandleEvent(E, Start->Level(), Start->Snapshot(), S.Width, S.Height, false);
}

void FEditScreen::Update(double, FWindowApp&) {}

void FEditScreen::Draw(FCanvas& Canvas, FWindowApp& App)
{
    if (Start)
    {
        FightView.Select(Selected);
        FightView.Draw(Canvas, Start->Level(), Start->Snapshot(), App);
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
    DrawPanel(App);
}

void FEditScreen::DrawPanel(FWindowApp& App)
{
    const FWindowSize S = App.Size();
    ImGui::SetNextWindowPos(ImVec2(static_cast<float>(S.Width) - 388.f, 8.f), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(380.f, static_cast<float>(S.Height) - 16.f), ImGuiCond_Always);
    ImGui::Begin("Level", nullptr,
                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse);
    ImGui::TextWrapped("%s%s", LevelEditor.Path().c_str(), LevelEditor.IsChanged() ? " (changed)" : "");
    const char* Tools[] = {"Move (W)", "Rotate (E)", "Scale (R)"};
    for (int I = 0; I < 3; ++I)
    {
        if (I > 0)
        {
            ImGui::SameLine();
        }
        if (ImGui::RadioButton(Tools[I], static_cast<int>(Tool) == I))
        {
            Tool = static_cast<ETool>(I);
        }
    }
    if (ImGui::Button("Undo (Ctrl-Z)"))
    {
        LevelEditor.Undo();
        Rebuild();
    }
    ImGui::SameLine();
    if (ImGui::Button("Redo (Ctrl-Y)"))
    {
        LevelEditor.Redo();
        Rebuild();
    }
    ImGui::SameLine();
    if (ImGui::Button("Save (Ctrl-S)"))
    {
        Save();
    }
    const std::vector<std::string> Classes = FLevelEditor::PlaceableClasses();
    PlaceChoice = std::clamp(PlaceChoice, 0, static_cast<int>(Classes.size()) - 1);
    ImGui::SetNextItemWidth(220.f);
    if (!Classes.empty() && ImGui::BeginCombo("##place", Classes[static_cast<size_t>(PlaceChoice)].c_str()))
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
    if (!Classes.empty() && ImGui::Button("Place") && Start)
    {
        std::string Why;
        const FVector At = View(App).Centre;
        const std::string Name =
            LevelEditor.Place(Classes[static_cast<size_t>(PlaceChoice)], FVector(At.X, At.Y, 100.f), Why);
        StatusText = Name.empty() ? Why : "placed " + Name;
        Selected = Name.empty() ? Selected : Name;
        Rebuild();
    }
    if (!StatusText.empty())
    {
        ImGui::TextWrapped("%s", StatusText.c_str());
    }
    ImGui::Separator();
    if (const std::optional<FPlacedActor> A = Selected.empty() ? std::nullopt : LevelEditor.Find(Selected))
    {
        ImGui::Text("%s  (%s)", A->Name.c_str(), A->Class.c_str());
        float L[3] = {A->Location.X, A->Location.Y, A->Location.Z};
        float R[3] = {A->Rotation.Pitch, A->Rotation.Yaw, A->Rotation.Roll};
        float Sc[3] = {A->Scale.X, A->Scale.Y, A->Scale.Z};
        if (ImGui::InputFloat3("location", L, "%.0f", ImGuiInputTextFlags_EnterReturnsTrue))
        {
            LevelEditor.Move(A->Name, FVector(L[0], L[1], L[2]));
            Rebuild();
        }
        if (ImGui::InputFloat3("rotation", R, "%.1f", ImGuiInputTextFlags_EnterReturnsTrue))
        {
            LevelEditor.Rotate(A->Name, FRotator(R[0], R[1], R[2]));
            Rebuild();
        }
        if (ImGui::InputFloat3("scale", Sc, "%.2f", ImGuiInputTextFlags_EnterReturnsTrue))
        {
            LevelEditor.Scale(A->Name, FVector(Sc[0], Sc[1], Sc[2]));
            Rebuild();
        }
    }
    else
    {
        ImGui::TextDisabled("click an actor the level places to select it");
    }
    ImGui::Separator();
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
    if (!StartError.empty() && LevelEditor.Error().empty())
    {
        ImGui::TextWrapped("the level does not start: %s", StartError.c_str());
    }
    ImGui::End();
}
