// `run --branch-at`: a tuning applied from a frame on, through the real program, and what it
// refuses: a frame beyond the fight, actors changed by name without a frame, an actor that is not
// in the fight at the frame, and instance values the access rules forbid.
#include "Support/ProgramRun.h"

#include <gtest/gtest.h>

namespace
{
using ProgramRun::FProgramRun;

class BranchCommandTest : public ProgramRun::FScratchTest
{
protected:
    FProgramRun Palecrest(const std::vector<std::string>& Args)
    {
        return ProgramRun::Run(PALECREST_PROGRAM, Args, Dir);
    }
};

TEST_F(BranchCommandTest, RefusesWhatCannotBeBranched)
{
    const std::string Instances = Write("instances.json", R"({"defaults": {},
        "instances": {"BP_Doctor_99": {"class": "BP_Doctor", "properties": {"bIsInvulnerable": true}}}})")
                                      .string();
    const std::string Forbidden = Write("forbidden.json", R"({"defaults": {},
        "instances": {"BP_Selvane_0": {"class": "BP_Selvane", "properties": {"HealthComponent.MaxHealthAllowed": 1}}}})")
                                      .string();
    struct FCase
    {
        std::vector<std::string> Args;
        int Exit;
        const char* Says;
    } const Cases[] = {
        {{"run", "--seconds", "1", "--branch-at", "61", "--set", "BP_Doctor.AttackStats.AttackDamage=9"},
         2,
         "--branch-at: the branching frame 61 is after the fight's last frame (60)"},
        {{"run", "--seconds", "1", "--tuning", Instances},
         2,
         "instances.BP_Doctor_99.properties.bIsInvulnerable: the tuning changes actors of a fight by name, "
         "which only "
         "`run --branch-at FRAME` plays"},
        {{"batch", "--seeds", "1-2", "--seconds", "1", "--tuning", Instances},
         2,
         "only `run --branch-at FRAME`"},
        {{"run", "--seconds", "1", "--branch-at", "30", "--tuning", Instances},
         1,
         "the branch at frame 30: instances.BP_Doctor_99.properties.bIsInvulnerable: no actor named "
         "\"BP_Doctor_99\" "
         "is in the fight"},
        {{"check", "--tuning", Forbidden},
         2,
         "HealthComponent.MaxHealthAllowed is not editable on placed instances (it is set on class defaults "
         "only)"},
    };
    for (const FCase& C : Cases)
    {
        const FProgramRun R = Palecrest(C.Args);
        EXPECT_EQ(R.Exit, C.Exit) << C.Args[0] << " " << C.Args.back() << ": " << R.Err;
        EXPECT_NE(R.Err.find(C.Says), std::string::npos) << R.Err;
    }
}

TEST_F(BranchCommandTest, BranchAtTheLastFrameChangesNothingBeforeIt)
{
    const std::string Plain = (Dir / "plain.jsonl").string(), Late = (Dir / "late.jsonl").string();
    ASSERT_EQ(Palecrest({"run", "--seconds", "2", "--replay", Plain}).Exit, 0);
    const FProgramRun R = Palecrest({"run", "--seconds", "2", "--branch-at", "120", "--set",
                                     "BP_Doctor.AttackStats.AttackDamage=9", "--replay", Late});
    ASSERT_EQ(R.Exit, 0) << R.Err;
    const std::string A = ProgramRun::ReadFile(Plain), B = ProgramRun::ReadFile(Late);
    // Only the header differs: it names the branch; every frame line is the same.
    EXPECT_TRUE(A.substr(A.find('\n')) == B.substr(B.find('\n')));
    EXPECT_NE(
        B.substr(0, B.find('\n'))
            .find(
                R"("branch":{"frame":120,"tuning":{"defaults":{"BP_Doctor":{"AttackStats.AttackDamage":9.0}}}})"),
        std::string::npos);
}
} // namespace
