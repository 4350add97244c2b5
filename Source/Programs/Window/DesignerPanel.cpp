#include "Window/DesignerPanel.h"

#include "Palecrest/Observation/DifficultyNames.h"

#include "CommandLine/HostSupport.h"
#include "LevelLoader/TuningWriter.h"
#include "Window/WindowApp.h"
#include "World/World.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

FDesignerPanel::FDesignerPanel(FLevel InLevel, FMatchOptions InOptions, std::vector<FRecordedKey> InInputs,
                               std::string InOriginalReplay)
    : Level(std::move(InLevel)), Options(std::move(InOptions)), Inputs(std::move(InInputs)),
      OriginalReplay(std::move(InOriginalReplay))
{
}

namespace
{
std::vector<std::string> LinesOf(std::istream& In, size_t Limit)
{
    std::vector<std::string> Out;
    for (std::string L; Out.size() < Limit && std::getline(In, L);)
    {
        Out.push_back(L);
    }
    return Out;
}
} // namespace

std::string FDesignerPanel::HoldAfter(uint64 Shown)
{
    Held.reset();
    OriginalFight.reset();
    BranchFight.reset();
    bShowBranch = false;
    WhatIf = std::make_unique<FWhatIf>(Level, Options, Inputs);
    if (std::string Why = WhatIf->StopAt(Shown + 1); !Why.empty())
    {
        WhatIf.reset();
        return Status = Why;
    }
    Held = Shown;
    Status = "held after frame " + std::to_string(Shown) + ": changes apply from frame " +
             std::to_string(Shown + 1);
    return {};
}

std::optional<FDetailsModel> FDesignerPanel::Details(const std::string& Actor)
{
    return WhatIf ? WhatIf->Details(Actor) : std::nullopt;
}

std::optional<FDetailsModel> FDesignerPanel::ClassDefaults(const std::string& Actor)
{
    std::optional<FDetailsModel> Of = Details(Actor);
    if (!Of)
    {
        return std::nullopt;
    }
    return WhatIf->Defaults(Of->Class());
}

std::string FDesignerPanel::Edit(const std::string& Actor, const std::string& Path,
                                 const std::string& ValueText, bool bDefaults)
{
    std::optional<FDetailsModel> Model = bDefaults ? ClassDefaults(Actor) : Details(Actor);
    if (!Model)
    {
        return WhatIf
                   ? "no actor named \"" + Actor + "\" is in the fight after frame " + std::to_string(*Held)
                   : std::string("the fight is not held at a frame");
    }
    return Model->SetText(Path, ValueText);
}

std::string FDesignerPanel::Branch()
{
    if (!WhatIf)
    {
        return Status = "hold the fight at a frame first";
    }
    try
    {
        OriginalFight = WhatIf->PlayOriginal();
        BranchFight = WhatIf->PlayBranch();
    }
    catch (const std::exception& E)
    {
        OriginalFight.reset();
        BranchFight.reset();
        return Status = E.what();
    }
    // The fight played again must be the one recorded, or the branch compares with another fight.
    if (!OriginalReplay.empty())
    {
        const size_t Count = static_cast<size_t>(*Held) + 2; // the header and frames 0 to Held
        std::ifstream File(OriginalReplay, std::ios::binary);
        std::istringstream Played(OriginalFight->Replay);
        const std::vector<std::string> Recorded = LinesOf(File, Count);
        const std::vector<std::string> Again = LinesOf(Played, Count);
        for (size_t I = 1; I < std::min(Recorded.size(), Again.size()); ++I)
        {
            if (Recorded[I] != Again[I])
            {
                const std::string Why = "frame " + std::to_string(I - 1) +
                                        " of the fight played again differs from the replay's (was it played "
                                        "with a tuning, or with keys not given with --inputs?)";
                OriginalFight.reset();
                BranchFight.reset();
                return Status = Why;
            }
        }
    }
    bShowBranch = true;
    Status = "branched at frame " + std::to_string(*Held + 1);
    return {};
}

std::string FDesignerPanel::Report() const
{
    if (!OriginalFight || !BranchFight)
    {
        return {};
    }
    std::ostringstream Out;
    Out << "original:\n";
    PrintSummary(OriginalFight->Summary, 0.0, Out);
    Out << "branch (from frame " << (*Held + 1) << "):\n";
    PrintSummary(BranchFight->Summary, 0.0, Out);
    Out << "difference:\n";
    const std::vector<std::string> Diff = SummaryDifference(OriginalFight->Summary, BranchFight->Summary);
    for (const std::string& L : Diff)
    {
        Out << "  " << L << "\n";
    }
    if (Diff.empty())
    {
        Out << "  none: the change did not alter the fight\n";
    }
    std::string Text = Out.str();
    // The wall-time lines say nothing of the fights.
    std::string Kept;
    std::istringstream In(Text);
    for (std::string L; std::getline(In, L);)
    {
        if (L.rfind("wall time:", 0) != 0)
        {
            Kept += L + "\n";
        }
    }
    return Kept;
}

std::string FDesignerPanel::SaveBranch(const std::string& Path) const
{
    if (!BranchFight)
    {
        return "no branch to save: branch first";
    }
    return FWhatIf::SaveReplay(*BranchFight, Path);
}

std::string FDesignerPanel::SaveTuning(const std::string& Path) const
{
    if (!WhatIf)
    {
        return "nothing changed: hold the fight and change a class default first";
    }
    return WhatIf->SaveTuning(Path);
}

const FFrameSnapshot* FDesignerPanel::BranchFrameAt(size_t Index) const
{
    if (!bShowBranch || !BranchFight || BranchFight->Frames.empty())
    {
        return nullptr;
    }
    return &BranchFight->Frames[std::min(Index, BranchFight->Frames.size() - 1)];
}

void FDesignerPanel::DrawGhosts(const FSnapLevel& SnapLevel, const FFrameSnapshot& Original,
                                const FFrameSnapshot& BranchFrame, const FSceneOptions& SceneOptions,
                                int Width, int Height) const
{
    if (SceneOptions.bPerspective)
    {
        return;
    }
    const FTopDownView View = TopDownViewOf(SnapLevel, BranchFrame, SceneOptions, Width, Height);
    ImDrawList* List = ImGui::GetBackgroundDrawList();
    for (const FSnapActor& A : Original.Actors)
    {
        if (!A.Player && !A.Doctor)
        {
            continue;
        }
        float X = 0.f, Y = 0.f;
        View.ToScreen(A.Location, X, Y);
        const float Radius = std::max(4.f, A.Shape.Radius * View.Scale);
        List->AddCircle(ImVec2(X, Y), Radius,
                        A.Player ? IM_COL32(120, 190, 255, 150) : IM_COL32(230, 230, 230, 110), 20, 1.5f);
    }
}

// ---------------------------------------------------------------------------------------------
// Drawing

namespace
{
void Tooltip(const FDetailRow& Row)
{
    if (ImGui::IsItemHovered())
    {
        std::string Tip = Row.Path + " (" + Row.TypeName + ")";
        if (!Row.Description.empty())
        {
            Tip += "\n" + Row.Description;
        }
        if (!Row.bEditable && !Row.ReadOnlyReason.empty())
        {
            Tip += "\nread-only: " + Row.ReadOnlyReason;
        }
        ImGui::SetTooltip("%s", Tip.c_str());
    }
}

double AsNumber(const FValue& V)
{
    if (const double* D = std::get_if<double>(&V))
    {
        return *D;
    }
    if (const int64* I = std::get_if<int64>(&V))
    {
        return static_cast<double>(*I);
    }
    return 0.0;
}
} // namespace

void FDesignerPanel::DrawRows(FDetailsModel& Model, const std::string& Actor, bool bDefaults)
{
    // Rows are copied: an edit rebuilds the model's rows.
    const std::vector<FDetailRow> Rows = Model.Rows();
    for (const FDetailRow& Row : Rows)
    {
        ImGui::PushID(Row.Path.c_str());
        const float Indent = 12.f * static_cast<float>(Row.Depth);
        if (Indent > 0.f)
        {
            ImGui::Indent(Indent);
        }
        std::string Refused;
        const auto Apply = [&](const FValue& V) { Refused = Model.Set(Row.Path, V); };
        if (Row.Widget == EDetailWidget::Heading)
        {
            ImGui::TextColored(ImVec4(0.7f, 0.8f, 1.f, 1.f), "%s  %s", Row.Label.c_str(),
                               Row.TypeName.c_str());
            Tooltip(Row);
        }
        else if (!Row.bEditable)
        {
            ImGui::TextDisabled("%s = %s", Row.Label.c_str(), Row.ValueText.c_str());
            Tooltip(Row);
        }
        else
        {
            ImGui::SetNextItemWidth(150.f);
            switch (Row.Widget)
            {
            case EDetailWidget::Checkbox:
            {
                bool B = std::holds_alternative<bool>(Row.Value) && std::get<bool>(Row.Value);
                if (ImGui::Checkbox(Row.Label.c_str(), &B))
                {
                    Apply(B);
                }
                break;
            }
            case EDetailWidget::WholeNumber:
            {
                int I = static_cast<int>(std::clamp(AsNumber(Row.Value), -2147483648.0, 2147483647.0));
                if (ImGui::InputInt(Row.Label.c_str(), &I, 1, 10, ImGuiInputTextFlags_EnterReturnsTrue))
                {
                    Apply(static_cast<int64>(I));
                }
                break;
            }
            case EDetailWidget::Number:
            {
                float F = static_cast<float>(AsNumber(Row.Value));
                if (ImGui::InputFloat(Row.Label.c_str(), &F, 0.f, 0.f, "%.3f",
                                      ImGuiInputTextFlags_EnterReturnsTrue))
                {
                    Apply(static_cast<double>(F));
                }
                break;
            }
            case EDetailWidget::Choice:
            {
                if (ImGui::BeginCombo(Row.Label.c_str(), Row.ValueText.c_str()))
                {
                    for (size_t I = 0; Row.Enum && I < Row.Enum->Values.size(); ++I)
                    {
                        if (ImGui::Selectable(Row.Enum->Values[I].c_str(),
                                              Row.ValueText == Row.Enum->Values[I]))
                        {
                            Apply(static_cast<int64>(I));
                        }
                    }
                    ImGui::EndCombo();
                }
                break;
            }
            case EDetailWidget::Vector:
            case EDetailWidget::Rotator:
            {
                float V[3] = {0.f, 0.f, 0.f};
                if (const FVector* Vec = std::get_if<FVector>(&Row.Value))
                {
                    V[0] = Vec->X, V[1] = Vec->Y, V[2] = Vec->Z;
                }
                else if (const FRotator* R = std::get_if<FRotator>(&Row.Value))
                {
                    V[0] = R->Pitch, V[1] = R->Yaw, V[2] = R->Roll;
                }
                ImGui::SetNextItemWidth(220.f);
                if (ImGui::InputFloat3(Row.Label.c_str(), V, "%.1f", ImGuiInputTextFlags_EnterReturnsTrue))
                {
                    Apply(Row.Widget == EDetailWidget::Vector ? FValue(FVector(V[0], V[1], V[2]))
                                                              : FValue(FRotator(V[0], V[1], V[2])));
                }
                break;
            }
            case EDetailWidget::Colour:
            {
                FColor C;
                if (const FColor* Got = std::get_if<FColor>(&Row.Value))
                {
                    C = *Got;
                }
                float F[4] = {C.R / 255.f, C.G / 255.f, C.B / 255.f, C.A / 255.f};
                if (ImGui::ColorEdit4(Row.Label.c_str(), F))
                {
                    const auto Byte = [](float X)
                    { return static_cast<uint8>(std::lround(std::clamp(X, 0.f, 1.f) * 255.f)); };
                    Apply(FColor(Byte(F[0]), Byte(F[1]), Byte(F[2]), Byte(F[3])));
                }
                break;
            }
            case EDetailWidget::ClassPicker:
            case EDetailWidget::ObjectPicker:
            {
                if (ImGui::BeginCombo(Row.Label.c_str(), Row.ValueText.c_str()))
                {
                    const std::vector<std::string> Choices =
                        Row.Widget == EDetailWidget::ClassPicker
                            ? FDetailsModel::ClassChoices(Row.ObjectClass)
                            : (WhatIf && WhatIf->World()
                                   ? FDetailsModel::ObjectChoices(*WhatIf->World(), Row.ObjectClass)
                                   : std::vector<std::string>{});
                    if (ImGui::Selectable("none", Row.ValueText == "none"))
                    {
                        Refused = Edit(Actor, Row.Path, "null", bDefaults);
                    }
                    for (const std::string& Choice : Choices)
                    {
                        if (ImGui::Selectable(Choice.c_str(), Row.ValueText == Choice))
                        {
                            Refused = Row.Widget == EDetailWidget::ClassPicker
                                          ? Edit(Actor, Row.Path, Choice, bDefaults)
                                          : Model.Set(Row.Path,
                                                      [&]() -> FValue
                                                      {
                                                          AActor* A =
                                                              WhatIf->World()->FindActorByName(Choice);
                                                          return static_cast<UObject*>(A);
                                                      }());
                        }
                    }
                    ImGui::EndCombo();
                }
                break;
            }
            case EDetailWidget::Text:
            default:
            {
                char Buffer[256];
                std::string Shown = Row.ValueText;
                if (Shown.size() >= 2 && Shown.front() == '"' && Shown.back() == '"')
                {
                    Shown = Shown.substr(1, Shown.size() - 2);
                }
                std::snprintf(Buffer, sizeof(Buffer), "%s", Shown.c_str());
                if (ImGui::InputText(Row.Label.c_str(), Buffer, sizeof(Buffer),
                                     ImGuiInputTextFlags_EnterReturnsTrue))
                {
                    Apply(std::string(Buffer));
                }
                break;
            }
            }
            Tooltip(Row);
        }
        if (!Refused.empty())
        {
            Status = Refused;
        }
        if (Indent > 0.f)
        {
            ImGui::Unindent(Indent);
        }
        ImGui::PopID();
    }
}

void FDesignerPanel::DrawWhatIf(uint64 Shown)
{
    if (!Held || *Held != Shown)
    {
        if (ImGui::Button(("Hold the fight after frame " + std::to_string(Shown) + " (H)").c_str()))
        {
            HoldAfter(Shown);
        }
    }
    if (Held)
    {
        if (ImGui::Button(("What if: branch from frame " + std::to_string(*Held + 1) + " (B)").c_str()))
        {
            Branch();
        }
        ImGui::SetNextItemWidth(200.f);
        ImGui::InputText("##tuning", TuningPath, sizeof(TuningPath));
        ImGui::SameLine();
        if (ImGui::Button("Save tuning"))
        {
            const std::string Why = SaveTuning(TuningPath);
            Status = Why.empty() ? std::string("wrote ") + TuningPath : Why;
        }
    }
    if (HasBranch())
    {
        ImGui::SetNextItemWidth(200.f);
        ImGui::InputText("##branch", BranchPath, sizeof(BranchPath));
        ImGui::SameLine();
        if (ImGui::Button("Save branch"))
        {
            const std::string Why = SaveBranch(BranchPath);
            Status = Why.empty() ? std::string("wrote ") + BranchPath : Why;
        }
        ImGui::Checkbox("show the branch (rings: the original's characters)", &bShowBranch);
        ImGui::TextColored(ImVec4(1.f, 0.85f, 0.4f, 1.f), "original  ->  branch");
        const std::vector<std::string> Diff = SummaryDifference(OriginalFight->Summary, BranchFight->Summary);
        for (const std::string& L : Diff)
        {
            ImGui::TextWrapped("%s", L.c_str());
        }
        if (Diff.empty())
        {
            ImGui::TextDisabled("the same summary: the change did not alter the fight");
        }
    }
}

void FDesignerPanel::Draw(FWindowApp& App, const std::string& Selected, uint64 Shown)
{
    const FWindowSize S = App.Size();
    const float Width = 420.f;
    ImGui::SetNextWindowPos(ImVec2(static_cast<float>(S.Width) - Width - 8.f, 8.f), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(Width, static_cast<float>(S.Height) - 96.f), ImGuiCond_Always);
    ImGui::Begin("Details", nullptr,
                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse);
    DrawWhatIf(Shown);
    if (!Status.empty())
    {
        ImGui::TextWrapped("%s", Status.c_str());
    }
    ImGui::Separator();
    std::optional<FDetailsModel> Instance = Selected.empty() ? std::nullopt : Details(Selected);
    if (Selected.empty())
    {
        ImGui::TextDisabled("click an actor to see its details");
    }
    else if (!Instance)
    {
        ImGui::TextDisabled("%s: hold the fight at a frame where it is alive", Selected.c_str());
    }
    else
    {
        ImGui::Text("%s  (%s)", Instance->Name().c_str(), Instance->Class()->GetName().c_str());
        if (ImGui::BeginTabBar("tabs"))
        {
            if (ImGui::BeginTabItem("Instance"))
            {
                DrawRows(*Instance, Selected, false);
                ImGui::EndTabItem();
            }
            if (ImGui::BeginTabItem("Class defaults"))
            {
                ImGui::TextWrapped("%s defaults: for what is made from frame %llu on",
                                   Instance->Class()->GetName().c_str(),
                                   static_cast<unsigned long long>(*Held + 1));
                FDetailsModel Defaults = WhatIf->Defaults(Instance->Class());
                DrawRows(Defaults, Selected, true);
                ImGui::EndTabItem();
            }
            ImGui::EndTabBar();
        }
    }
    if (HasBranch() && ImGui::CollapsingHeader("Both summaries"))
    {
        ImGui::TextUnformatted(Report().c_str());
    }
    ImGui::End();
}

std::unique_ptr<FDesignerPanel> DesignerPanelForReplay(const FSnapLevel& Header, uint64 LastFrame,
                                                       const std::string& ReplayPath,
                                                       const std::vector<FRecordedKey>& Inputs,
                                                       std::string& Error)
{
    FLevelLoadResult Loaded = LoadLevelFile(Header.Level);
    if (!Loaded.Level)
    {
        // A replay names its level as it was given; from elsewhere, the game's level of that name.
        const std::string ByName =
            PalecrestHost::ResolveLevelPath(std::filesystem::path(Header.Level).filename().string());
        if (!ByName.empty())
        {
            Loaded = LoadLevelFile(ByName);
            if (Loaded.Level)
            {
                Loaded.Level->File = Header.Level;
            }
        }
    }
    if (!Loaded.Level)
    {
        Error = "the replay's level cannot be played again: " + Loaded.Error.ToString();
        return nullptr;
    }
    FMatchOptions Options;
    Options.Seed = Header.Seed;
    Options.Fps = Header.Fps;
    if (FindDifficulty(Header.Difficulty))
    {
        Options.Difficulty = Header.Difficulty;
    }
    const std::string Player = Header.Player.empty() ? (Inputs.empty() ? "auto" : "human") : Header.Player;
    Options.Player = PlayerDriverNamed(Player, &Options.Bot);
    Options.bPlayerChosen = true;
    Options.Seconds = static_cast<double>(LastFrame) / Header.Fps;
    return std::make_unique<FDesignerPanel>(std::move(*Loaded.Level), std::move(Options), Inputs, ReplayPath);
}
