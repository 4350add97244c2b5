// The designer's panel through the window program off screen, as `view` drives it from its
// command line: a doctor selected in a replay, its class's health changed at a frame, a branch
// that keeps the frames before it and plays again headless to the same bytes; what the access
// rules forbid on the instance is refused there.
#include "Support/ProgramRun.h"
#include "palecrest/Commands.h"

#include <gtest/gtest.h>

namespace
{
using ProgramRun::FProgramRun;
using ProgramRun::Lines;

// Each test gets its own folder with a replay of the same fight, seed 3 for 20 seconds, and works
// from that file without changing the setup of another test.
class DesignerWindowTest : public ProgramRun::FScratchTest
{
protected:
    FProgramRun Palecrest(const std::vector<std::string>& Args)
    {
        // The dummy video driver lets the window commands run on a machine without a display. Dir
        // is the folder the program is given to run in.
        return ProgramRun::Run(PALECREST_PROGRAM, Args, Dir, "SDL_VIDEODRIVER=dummy");
    }
    void SetUp() override
    {
        FScratchTest::SetUp();
        Original = (Dir / "fight.jsonl").string();
        // A failed assertion in SetUp keeps the test body from running, so no test goes on without
        // the replay it reads. The base SetUp comes first because Dir is used for the path.
        ASSERT_EQ(Palecrest({"run", "--seed", "3", "--seconds", "20", "--replay", Original}).Exit, 0);
    }
    std::string Original;
};

TEST_F(DesignerWindowTest, BranchFromTheViewKeepsTheFramesBeforeItAndPlaysAgainHeadless)
{
    const std::string Branch = (Dir / "branch.jsonl").string(), Tuning = (Dir / "tuning.json").string(),
                      Shot = (Dir / "panel.png").string();
    // 4 s is frame 240: the change applies from frame 241.
    const FProgramRun View =
        Palecrest({"view", Original, "--at", "4", "--select", "BP_Doctor_0", "--edit-default",
                   "HealthComponent.MaxHealthAllowed=1", "--branch-replay", Branch, "--save-tuning", Tuning,
                   "--screenshot", Shot});
    ASSERT_EQ(View.Exit, 0) << View.Err;
    EXPECT_NE(View.Out.find("branch (from frame 241):"), std::string::npos) << View.Out;
    // The position is asserted before it is used, since substr with npos would throw instead of
    // giving a readable failure.
    const size_t Difference = View.Out.find("difference:\n");
    ASSERT_NE(Difference, std::string::npos);
    EXPECT_EQ(View.Out.find("none: the change did not alter the fight"), std::string::npos)
        << "the branch's summary differs from the original's:\n"
        << View.Out.substr(Difference);
    EXPECT_TRUE(std::filesystem::exists(Shot));

    const std::vector<std::string> A = Lines(ProgramRun::ReadFile(Original)),
                                   B = Lines(ProgramRun::ReadFile(Branch));
    ASSERT_GT(B.size(), 242u);
    // The branch's header carries the frame it starts at and the tuning it plays with.
    EXPECT_NE(B[0].find(R"("branch":{"frame":241,"tuning":{)"), std::string::npos);
    // Counts how many lines after the header agree from the start. The header is left out because
    // the branch's has an entry of its own. Same + 1 is the line being compared, so the loop stops
    // at the first difference or at the end of the shorter file.
    size_t Same = 0;
    while (Same + 1 < std::min(A.size(), B.size()) && A[Same + 1] == B[Same + 1])
    {
        ++Same;
    }
    EXPECT_GE(Same, 241u) << "frames 0 to 240 are the original's, byte for byte";
    // Stopping short of the shorter file's end proves that a line really differs; two files that
    // agreed to the end would fail here.
    EXPECT_LT(Same + 1, std::min(A.size(), B.size())) << "and from frame 241 on the fight may go its own way";

    // The tuning saved from the view has to be readable by another command, and to name the class
    // BP_Doctor and not the actor BP_Doctor_0 that was selected.
    const FProgramRun Check = Palecrest({"check", "--tuning", Tuning});
    EXPECT_EQ(Check.Exit, 0) << Check.Err;
    EXPECT_NE(Check.Out.find("BP_Doctor.HealthComponent.MaxHealthAllowed = 1"), std::string::npos)
        << Check.Out;
    const std::string Again = (Dir / "again.jsonl").string();
    // The branch is played from the seed and the saved tuning alone, without the original replay.
    // The frame given is 241, the first one the change applies to, not 240, where the view was
    // stopped.
    const FProgramRun Run = Palecrest({"run", "--seed", "3", "--seconds", "20", "--branch-at", "241",
                                       "--tuning", Tuning, "--replay", Again});
    ASSERT_EQ(Run.Exit, 0) << Run.Err;
    // The files are compared inside EXPECT_TRUE so that a failure does not print two whole
    // replays.
    EXPECT_TRUE(ProgramRun::ReadFile(Again) == ProgramRun::ReadFile(Branch))
        << "run --branch-at plays the branch";
}

TEST_F(DesignerWindowTest, PausedPlayBranchesLikeTheViewOfItsReplay)
{
    // The same fight paused in play at 4 s: the same branch as from its replay.
    const std::string FromView = (Dir / "from-view.jsonl").string(),
                      FromPlay = (Dir / "from-play.jsonl").string();
    // Both commands get the same stop, selection and change, so a difference between their
    // branches can come only from where the fight was taken: a replay or a running play.
    const std::vector<std::string> Change = {
        "--at", "4", "--select", "BP_Doctor_0", "--edit-default", "HealthComponent.MaxHealthAllowed=1"};
    std::vector<std::string> View = {"view", Original, "--branch-replay", FromView};
    // Seed and length repeat those of the replay made in SetUp, and the player is driven
    // automatically; with another seed the two fights would not be comparable.
    std::vector<std::string> Play = {"play",
                                     PalecrestHost::DefaultLevelPath(),
                                     "--player",
                                     "auto",
                                     "--seed",
                                     "3",
                                     "--seconds",
                                     "20",
                                     "--branch-replay",
                                     FromPlay,
                                     "--show-branch-at",
                                     "12",
                                     "--screenshot",
                                     (Dir / "play.png").string()};
    View.insert(View.end(), Change.begin(), Change.end());
    Play.insert(Play.end(), Change.begin(), Change.end());
    const FProgramRun V = Palecrest(View), P = Palecrest(Play);
    ASSERT_EQ(V.Exit, 0) << V.Err;
    ASSERT_EQ(P.Exit, 0) << P.Err;
    // The outputs are compared from "difference:" to the end, which leaves out what each command
    // prints before it. Were the word absent, substr would throw and the test would fail.
    EXPECT_EQ(P.Out.substr(P.Out.find("difference:")), V.Out.substr(V.Out.find("difference:")));
    const std::vector<std::string> A = Lines(ProgramRun::ReadFile(FromView)),
                                   B = Lines(ProgramRun::ReadFile(FromPlay));
    ASSERT_EQ(A.size(), B.size());
    EXPECT_TRUE(std::equal(A.begin() + 1, A.end(), B.begin() + 1))
        << "every frame of the two branches is the same";

    // Selecting an actor in play needs a picture to be asked for; without one the command line is
    // refused with exit code 2.
    const FProgramRun Unpictured = Palecrest({"play", "--player", "auto", "--select", "BP_Doctor_0"});
    EXPECT_EQ(Unpictured.Exit, 2);
    EXPECT_NE(Unpictured.Err.find("with --screenshot"), std::string::npos) << Unpictured.Err;
}

TEST_F(DesignerWindowTest, RefusesWhatTheAccessRulesOrTheFightDoNotAllow)
{
    // Args holds just what differs from the shared start of the command line, and Says is a part
    // of the error text that must appear. The cases cover a forbidden property, a value of the
    // wrong type, an absent actor and two options given without the one they depend on.
    struct FCase
    {
        std::vector<std::string> Args;
        const char* Says;
    } const Cases[] = {
        {{"--select", "BP_Doctor_0", "--edit", "HealthComponent.MaxHealthAllowed=1"},
         "--edit HealthComponent.MaxHealthAllowed=1: HealthComponent.MaxHealthAllowed is not editable on "
         "placed "
         "instances (it is set on class defaults only)"},
        {{"--select", "BP_Doctor_0", "--edit", "bIsInvulnerable=7"}, "expected true or false"},
        {{"--select", "BP_Doctor_12"},
         "--select: no actor named \"BP_Doctor_12\" is in the fight at frame 240"},
        {{"--edit", "bIsInvulnerable=true"},
         "--edit and --edit-default change the actor given with --select"},
        {{"--select", "BP_Doctor_0", "--show-branch-at", "9"},
         "--show-branch-at shows a branch: give --branch-replay too"},
    };
    for (const FCase& C : Cases)
    {
        // The view stops at 4 s, which at 60 frames a second is the frame 240 named in the message
        // about the absent actor.
        std::vector<std::string> Args = {"view", Original, "--at", "4"};
        Args.insert(Args.end(), C.Args.begin(), C.Args.end());
        const FProgramRun R = Palecrest(Args);
        // A refusal has an exit code of its own to match, so a crash or another failure with some
        // other code does not pass for one.
        EXPECT_EQ(R.Exit, 2) << C.Args.back();
        EXPECT_NE(R.Err.find(C.Says), std::string::npos) << R.Err;
    }
}
} // namespace
