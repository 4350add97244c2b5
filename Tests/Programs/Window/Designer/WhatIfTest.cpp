// "What if": the fight held at a frame, changed through the details panel's model, and played on
// as a branch beside the original. Before the branching frame the branch is the original byte for
// byte; after it the fight goes its own way, and the saved branch plays again headless.
#include "Window/Designer/WhatIf.h"
#include "Window/Designer/BranchPlayback.h"

#include "LevelLoader/TuningWriter.h"
#include "Support/ProgramRun.h"
#include "palecrest/Commands.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
using ProgramRun::FScratchTest;
using ProgramRun::Lines;
namespace fs = std::filesystem;

FLevel Arena()
{
    const FLevelLoadResult Loaded = LoadLevelFile(PalecrestHost::DefaultLevelPath());
    EXPECT_TRUE(Loaded.Level) << Loaded.Error.ToString();
    return *Loaded.Level;
}

FMatchOptions Fight(double Seconds)
{
    FMatchOptions O;
    O.Seed = 3;
    O.Seconds = Seconds;
    return O;
}

std::string Summary(const FMatchSummary& S)
{
    std::ostringstream Out;
    PrintSummary(S, 0.0, Out);
    return ProgramRun::WithoutWallTime(Out.str());
}

class WhatIfTest : public FScratchTest
{
};

TEST_F(WhatIfTest, BranchKeepsTheFramesBeforeItAndDivergesAfter)
{
    constexpr uint64 F = 240;
    FWhatIf WhatIf(Arena(), Fight(30));
    ASSERT_EQ(WhatIf.StopAt(F), "");
    // The doctor picked in the fight: its class's defaults take the change (the instance may not).
    const std::optional<FDetailsModel> Doctor = WhatIf.Details("BP_Doctor_0");
    ASSERT_TRUE(Doctor);
    FDetailsModel Defaults = WhatIf.Defaults(Doctor->Class());
    ASSERT_EQ(Defaults.Set("HealthComponent.MaxHealthAllowed", int64{1}), "");

    const FPlayedFight Original = WhatIf.PlayOriginal();
    const FPlayedFight Branch = WhatIf.PlayBranch();
    EXPECT_NE(Summary(Original.Summary), Summary(Branch.Summary)) << "doctors of 1 health change the fight";
    EXPECT_FALSE(SummaryDifference(Original.Summary, Branch.Summary).empty());

    // The original is the fight `run` plays; the branch's frames 0 to F-1 are its frames.
    const fs::path RunReplay = Dir / "run.jsonl";
    const ProgramRun::FProgramRun Played =
        ProgramRun::Run(PALECREST_PROGRAM,
                        {"run", PalecrestHost::DefaultLevelPath(), "--seed", "3", "--seconds", "30",
                         "--replay", RunReplay.string()},
                        Dir);
    ASSERT_EQ(Played.Exit, 0) << Played.Err;
    EXPECT_TRUE(ProgramRun::ReadFile(RunReplay) == Original.Replay)
        << "the fight played again is the fight recorded";
    EXPECT_EQ(ProgramRun::WithoutWallTime(Played.Out), Summary(Original.Summary));

    const std::vector<std::string> A = Lines(Original.Replay), B = Lines(Branch.Replay);
    ASSERT_GT(A.size(), F + 1);
    ASSERT_GT(B.size(), F + 1);
    EXPECT_NE(B[0].find("\"branch\":{\"frame\":240"), std::string::npos)
        << "the header names the branch: " << B[0].substr(0, 80);
    for (uint64 Frame = 0; Frame < F; ++Frame)
    {
        ASSERT_TRUE(A[Frame + 1] == B[Frame + 1]) << "frame " << Frame << " comes before the branch";
    }
    bool bDiverged = false;
    for (size_t I = F + 1; I < std::min(A.size(), B.size()) && !bDiverged; ++I)
    {
        bDiverged = A[I] != B[I];
    }
    EXPECT_TRUE(bDiverged);
    ASSERT_EQ(Branch.Frames.size() + 1, B.size()) << "one picture per frame for the window";

    // Watched together from the branching frame, each fight shows the same frame, so that the
    // original's characters drawn over the branch are where they were at that moment.
    FBranchPlayback Together(Original, Branch, F, 60.0);
    EXPECT_EQ(Together.BranchFrame().Frame, F);
    EXPECT_EQ(Together.OriginalFrame().Frame, F);
    Together.Advance(1.0);
    EXPECT_EQ(Together.Index(), F) << "paused, real time does not move it";
    Together.bPlaying = true;
    Together.Advance(10.0);
    EXPECT_EQ(Together.BranchFrame().Frame, F + 600);
    EXPECT_EQ(Together.OriginalFrame().Frame, F + 600);
    Together.Advance(100.0);
    EXPECT_EQ(Together.Index(), Together.LastIndex());
    EXPECT_EQ(Together.BranchFrame().Frame, Branch.Frames.back().Frame);
    EXPECT_FALSE(Together.bPlaying) << "it stops at the end";
}

TEST_F(WhatIfTest, SavedBranchPlaysAgainHeadless)
{
    // An instance change and a class change at once, at a later frame.
    constexpr uint64 F = 400;
    FWhatIf WhatIf(Arena(), Fight(20));
    ASSERT_EQ(WhatIf.StopAt(F), "");
    std::optional<FDetailsModel> Player = WhatIf.Details("BP_Selvane_0");
    ASSERT_TRUE(Player);
    ASSERT_EQ(Player->SetText("bIsInvulnerable", "true"), "");
    FDetailsModel Doctors = WhatIf.Defaults(FClassRegistry::Find("BP_Doctor"));
    ASSERT_EQ(Doctors.SetText("AttackStats.AttackDamage", "30"), "");
    const FPlayedFight Branch = WhatIf.PlayBranch();

    const fs::path Tuning = Dir / "branch-tuning.json", Saved = Dir / "branch.jsonl",
                   Again = Dir / "again.jsonl";
    ASSERT_EQ(FWhatIf::SaveReplay(Branch, Saved.string()), "");
    // The tuning of the branch, instance values included, as `--tuning` reads it.
    FTuning All = WhatIf.Changes();
    ASSERT_EQ(WriteFileWhole(Tuning.string(), TuningFileText(All)), "");
    const ProgramRun::FProgramRun Run =
        ProgramRun::Run(PALECREST_PROGRAM,
                        {"run", PalecrestHost::DefaultLevelPath(), "--seed", "3", "--seconds", "20",
                         "--branch-at", "400", "--tuning", Tuning.string(), "--replay", Again.string()},
                        Dir);
    ASSERT_EQ(Run.Exit, 0) << Run.Err;
    EXPECT_TRUE(ProgramRun::ReadFile(Again) == ProgramRun::ReadFile(Saved))
        << "the same bytes, header included";
    EXPECT_EQ(ProgramRun::WithoutWallTime(Run.Out), Summary(Branch.Summary));
}

TEST_F(WhatIfTest, BranchAtTheStartIsTheTunedFight)
{
    FWhatIf WhatIf(Arena(), Fight(20));
    ASSERT_EQ(WhatIf.StopAt(0), "");
    FDetailsModel Doctors = WhatIf.Defaults(FClassRegistry::Find("BP_Doctor"));
    ASSERT_EQ(Doctors.SetText("HealthComponent.MaxHealthAllowed", "5"), "");
    const FPlayedFight Branch = WhatIf.PlayBranch();

    const fs::path Tuning = Dir / "tuning.json";
    ASSERT_EQ(WhatIf.SaveTuning(Tuning.string()), "");
    const ProgramRun::FProgramRun Check =
        ProgramRun::Run(PALECREST_PROGRAM, {"check", "--tuning", Tuning.string()}, Dir);
    EXPECT_EQ(Check.Exit, 0) << Check.Err;
    const ProgramRun::FProgramRun Run = ProgramRun::Run(PALECREST_PROGRAM,
                                                        {"run", PalecrestHost::DefaultLevelPath(), "--seed",
                                                         "3", "--seconds", "20", "--tuning", Tuning.string()},
                                                        Dir);
    ASSERT_EQ(Run.Exit, 0) << Run.Err;
    EXPECT_EQ(ProgramRun::WithoutWallTime(Run.Out), Summary(Branch.Summary));
}

TEST_F(WhatIfTest, RefusesAFrameBeyondTheFight)
{
    FWhatIf WhatIf(Arena(), Fight(1));
    EXPECT_EQ(WhatIf.StopAt(61), "the branching frame 61 is after the fight's last frame (60)");
    EXPECT_EQ(WhatIf.World(), nullptr);
    EXPECT_EQ(WhatIf.StopAt(60), "");
}
} // namespace
