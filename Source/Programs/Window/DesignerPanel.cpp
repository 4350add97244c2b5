/*
 * Drives the what-if from the window: HoldAfter plays the fight again to the shown frame, edits
 * change the held actors or class defaults, and Branch plays original and branch through for the
 * report, the ghosts and the timeline. WhatIf and Held are set and cleared together, and so are
 * the two played fights, which is why code that has found one uses the other unchecked. A new hold
 * drops the fights of the last one. Refusals and results go to Status, which Draw shows.
 */
#include "Window/DesignerPanel.h"

#include "Palecrest/Observation/DifficultyNames.h"

#include "CommandLine/HostSupport.h"
#include "LevelLoader/TuningWriter.h"
#include "Window/DetailWidgets.h"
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
// The limit is tested before getline, so no line beyond it is read: the caller needs only the part
// up to the held frame, however long the replay.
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
    // What belongs to the former hold goes first, so a hold that fails leaves nothing held and no
    // branch, rather than fights branched from another frame.
    Held.reset();
    BranchPlayback = FBranchPlayback();
    OriginalFight.reset();
    BranchFight.reset();
    bShowBranch = false;
    WhatIf = std::make_unique<FWhatIf>(Level, Options, Inputs);
    // StopAt takes the first frame not yet run, hence the one after Shown: holding after frame 120
    // stops before 121, and 121 is where changes begin.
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

// Makes a fresh model for each call, since the edit outlives it in the held fight. An edit doesn't
// play an existing branch again: Branch must be called once more to show its effect.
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
    // The playback is built from the two fights, so it is emptied before they are replaced.
    BranchPlayback = FBranchPlayback();
    try
    {
        // The unchanged fight is played even where a recording exists: its summary and snapshots
        // are needed beside the branch's, and its replay text is what the recorded file is checked
        // against.
        OriginalFight = WhatIf->PlayOriginal();
        BranchFight = WhatIf->PlayBranch();
    }
    catch (const std::exception& E)
    {
        // Both go even if only the second play threw, so that an earlier branch can't stay beside
        // a newly played original.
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
    BranchPlayback = FBranchPlayback(*OriginalFight, *BranchFight, *Held + 1, Options.Fps);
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

// A held fight is enough: with no class default changed, a file is still written. Changes to
// single actors aren't part of it.
std::string FDesignerPanel::SaveTuning(const std::string& Path) const
{
    if (!WhatIf)
    {
        return "nothing changed: hold the fight and change a class default first";
    }
    return WhatIf->SaveTuning(Path);
}

// The branch may end sooner than the fight the index comes from, so a later index stays on its
// last frame: with 300 frames, 350 gives index 299. bShowBranch is public and can be set without a
// branch, hence the other tests. The pointer lasts until the next Branch or HoldAfter.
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
    // The rings are placed with the top-down projection, which doesn't fit a perspective picture.
    if (SceneOptions.bPerspective)
    {
        return;
    }
    // Worked out from the branch's frame, the one drawn beneath, so that the original's positions
    // are projected the same way as the figures they are compared with.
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
        // A little wider than the figure drawn there, so that a ghost on its branch self still shows.
        const float Radius = std::max(6.f, A.Shape.Radius * View.Scale * 1.3f);
        // A radius of 0.5 at scale 20 gives a ring of 13 pixels; at scale 8 the result of 5.2 is
        // raised to 6 so that it can still be seen. The player's ring is blue, a doctor's whitish.
        List->AddCircle(ImVec2(X, Y), Radius,
                        A.Player ? IM_COL32(120, 190, 255, 220) : IM_COL32(240, 240, 240, 180), 24, 2.f);
    }
}

// ---------------------------------------------------------------------------------------------
// Drawing

void FDesignerPanel::DrawBranchTimeline(FWindowApp& App)
{
    if (!BranchPlayback.IsSet())
    {
        return;
    }
    const FWindowSize S = App.Size();
    BeginBottomBar("Branch", S);
    if (ImGui::Button(BranchPlayback.bPlaying ? "Pause" : "Play"))
    {
        BranchPlayback.bPlaying = !BranchPlayback.bPlaying;
    }
    ImGui::SameLine();
    ImGui::Text(
        "the branch at frame %zu (from frame %llu); rings: the original's characters at the same frame",
        BranchPlayback.Index(), static_cast<unsigned long long>(*Held + 1));
    ImGui::SetNextItemWidth(-1.f);
    // Must be read before End, while the bar is still the current window.
    BranchTimelineHeight = ImGui::GetWindowSize().y;
    // The slider works on a copy of the playback's time and returns true only when the user
    // changes it, so playback otherwise runs on undisturbed. Its end is the last index over the
    // frame rate: 300 at 60 gives 5 seconds.
    float Time = static_cast<float>(BranchPlayback.Seconds());
    if (ImGui::SliderFloat("##branchtime", &Time, 0.f,
                           static_cast<float>(static_cast<double>(BranchPlayback.LastIndex()) / Options.Fps),
                           "%.2f s"))
    {
        BranchPlayback.SeekTo(Time);
    }
    ImGui::End();
}

// The input's forms are tried in order: value, text, picked name. The caller has checked
// Input.Any(), so once the first two are ruled out Object is taken to be set. Text goes through
// Edit, which builds its own model of the same target, so Model itself isn't the one edited.
std::string FDesignerPanel::ApplyWidget(FDetailsModel& Model, const FDetailRow& Row,
                                        const FWidgetInput& Input, const std::string& Actor, bool bDefaults)
{
    if (Input.Value)
    {
        return Model.Set(Row.Path, *Input.Value);
    }
    if (Input.Text)
    {
        return Edit(Actor, Row.Path, *Input.Text, bDefaults);
    }
    // An actor picked by name is the held fight's actor of that name.
    AActor* Picked = WhatIf && WhatIf->World() ? WhatIf->World()->FindActorByName(*Input.Object) : nullptr;
    if (!Picked)
    {
        return "no actor named \"" + *Input.Object + "\" is in the fight";
    }
    return Model.Set(Row.Path, static_cast<UObject*>(Picked));
}

void FDesignerPanel::DrawRows(FDetailsModel& Model, const std::string& Actor, bool bDefaults)
{
    const auto Choices = [&](const FDetailRow& Row)
    {
        return WhatIf && WhatIf->World() ? FDetailsModel::ObjectChoices(*WhatIf->World(), Row.ObjectClass)
                                         : std::vector<std::string>{};
    };
    // Rows are copied: an edit rebuilds the model's rows.
    const std::vector<FDetailRow> Rows = Model.Rows();
    for (const FDetailRow& Row : Rows)
    {
        ImGui::PushID(Row.Path.c_str());
        const float Indent = 12.f * static_cast<float>(Row.Depth);
        // A row two levels deep moves in by 24. The test is needed because ImGui takes an indent
        // of 0 as its default spacing, which would shift the top-level rows.
        if (Indent > 0.f)
        {
            ImGui::Indent(Indent);
        }
        if (Row.bEditable)
        {
            const FWidgetInput Input = DrawValueWidget(Row, [&] { return Choices(Row); });
            DetailTooltip(Row);
            if (Input.Any())
            {
                if (std::string Refused = ApplyWidget(Model, Row, Input, Actor, bDefaults); !Refused.empty())
                {
                    Status = std::move(Refused);
                }
            }
        }
        else
        {
            DrawRowText(Row);
            DetailTooltip(Row);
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
    // Tested again rather than as an else, since a click above may just have set or dropped the
    // hold.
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
    // Placed again on each draw, so the panel follows a resized window: at 1280 wide its left edge
    // is at 852.
    ImGui::SetNextWindowPos(ImVec2(static_cast<float>(S.Width) - Width - Margin, Margin), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(Width, static_cast<float>(S.Height) - 96.f), ImGuiCond_Always);
    ImGui::Begin("Details", nullptr,
                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse);
    // Runs before the models below are made: its buttons can replace WhatIf, and a model taken
    // earlier would refer to the old fight.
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
                // The header's name is put back, so the fight goes on under the name the replay
                // gives instead of the path found here.
                Loaded.Level->File = Header.Level;
            }
        }
    }
    if (!Loaded.Level)
    {
        // The error is that of the last try: the found path's when there was one, otherwise the
        // header path's.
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
    // A header without a player is settled by the keys: none means "auto", some mean "human".
    const std::string Player = Header.Player.empty() ? (Inputs.empty() ? "auto" : "human") : Header.Player;
    Options.Player = PlayerDriverNamed(Player, &Options.Bot);
    Options.bPlayerChosen = true;
    // The fight is to last as long as the recording: last frame 150 at 60 frames a second gives
    // 2.5 seconds.
    Options.Seconds = static_cast<double>(LastFrame) / Header.Fps;
    return std::make_unique<FDesignerPanel>(std::move(*Loaded.Level), std::move(Options), Inputs, ReplayPath);
}
