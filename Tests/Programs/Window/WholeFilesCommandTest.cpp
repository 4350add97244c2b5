// Files the programs write are whole or the command fails: exit 1 with the path and the reason,
// and nothing cut short left under the file's name.
#include "Support/ProgramRun.h"

#include <gtest/gtest.h>

namespace
{
namespace fs = std::filesystem;
using ProgramRun::FProgramRun;
using ProgramRun::ReadFile;

// The scratch directory of the base class is all these tests need, and it holds both the files
// written and the ones that must survive.
class WholeFilesCommand : public ProgramRun::FScratchTest
{
};

// A limit on a file's size stands in for a full disk (it needs no privilege): writes beyond it
// fail with "File too large" instead of ending the program.
constexpr const char* SmallDisk = "trap '' XFSZ; ulimit -f 100;";

// Each case runs one command whose output cannot be written in full, then checks the exit code,
// the message, the earlier file and the directory.
TEST_F(WholeFilesCommand, AFailedWriteIsExitOneWithThePathAndNothingHalfWritten)
{
    // This replay is made without any limit, because the view cases need a good one to read.
    ASSERT_EQ(ProgramRun::Run(PALECREST_PROGRAM,
                              {"run", "--seconds", "1", "--replay", (Dir / "short.jsonl").string()}, Dir)
                  .Exit,
              0);
    const std::string Short = (Dir / "short.jsonl").string();
    const std::string Kept = (Dir / "kept.jsonl").string();
    const std::string Png = (Dir / "kept.png").string();
    // A link to a full device: written through, in place; the device is never replaced.
    const std::string FullLink = (Dir / "full.csv").string();
    fs::create_symlink("/dev/full", FullLink);
    // Kept in a named string because the table stores only a pointer to its characters, which must
    // stay valid until the loop is done.
    const std::string FullLinkFailed =
        "--csv " + FullLink + ": writing the file failed (No space left on device)";
    struct FCase
    {
        std::vector<std::string> Args;
        // Placed before the command, so it can hold shell commands such as the limit as well as
        // variables.
        const char* Environment;
        // Empty for the cases that write to a device, which has no earlier contents to compare.
        std::string File;    // the file that must not be cut
        const char* Message; // on stderr
    };
    // Length and limit belong together: a run must produce more than its limit allows, or the
    // write succeeds and the exit code is 0. Shortening a match or lowering the number of seeds
    // may need a smaller limit.
    const FCase Cases[] = {
        {{"run", "--seconds", "10", "--replay", Kept},
         SmallDisk,
         Kept,
         "--replay {}: writing the file failed (File too large)"},
        {{"run", "--seconds", "1", "--replay", "/dev/full"},
         "",
         "",
         "--replay /dev/full: writing the file failed (No space left on device)"},
        {{"view", Short, "--screenshot", "/dev/full", "--at", "0.5"},
         "SDL_VIDEODRIVER=dummy",
         "",
         "--screenshot /dev/full: writing the file failed (No space left on device)"},
        {{"view", Short, "--screenshot", Png, "--at", "0.5"},
         "trap '' XFSZ; ulimit -f 20; SDL_VIDEODRIVER=dummy",
         Png,
         "--screenshot {}: writing the file failed (File too large)"},
        {{"play", "Arena", "--player", "auto", "--seconds", "10", "--replay", Kept, "--screenshot",
          (Dir / "p.png").string(), "--at", "8"},
         "trap '' XFSZ; ulimit -f 200; SDL_VIDEODRIVER=dummy",
         Kept,
         "--replay {}: writing the file failed (File too large)"},
        {{"play", "Arena", "--player", "auto", "--seconds", "1", "--record", "/dev/full", "--screenshot",
          (Dir / "p.png").string(), "--at", "0.5"},
         "SDL_VIDEODRIVER=dummy",
         "",
         "--record /dev/full: writing the file failed (No space left on device)"},
        {{"play", "Arena", "--player", "auto", "--seconds", "1", "--audio-capture", "/dev/full",
          "--screenshot", (Dir / "p.png").string(), "--at", "0.5"},
         "SDL_VIDEODRIVER=dummy",
         "",
         "--audio-capture /dev/full: writing the file failed (No space left on device)"},
        {{"batch", "--seeds", "1-40", "--seconds", "5", "--jobs", "2", "--json", Kept},
         "trap '' XFSZ; ulimit -f 20;",
         Kept,
         "--json {}: writing the file failed (File too large)"},
        {{"batch", "--seeds", "1-40", "--seconds", "1", "--jobs", "2", "--csv", Kept},
         "trap '' XFSZ; ulimit -f 20;",
         Kept,
         "--csv {}: writing the file failed (File too large)"},
        {{"batch", "--seeds", "1-2", "--seconds", "1", "--csv", FullLink}, "", "", FullLinkFailed.c_str()},
    };
    for (const FCase& C : Cases)
    {
        // The joined arguments go into each failure text, to tell which command failed.
        std::string Shown;
        for (const std::string& A : C.Args)
        {
            Shown += A + " ";
        }
        if (!C.File.empty())
        {
            // Known contents put there beforehand show whether the failed command replaced,
            // emptied or cut the file.
            std::ofstream(C.File) << "the earlier file";
        }
        const FProgramRun Run = ProgramRun::Run(PALECREST_PROGRAM, C.Args, Dir, C.Environment);
        EXPECT_EQ(Run.Exit, 1) << Shown << Run.Err;
        std::string Message = C.Message;
        // The path is known only at run time, so the table holds {} in its place: "--csv {}:
        // writing" becomes "--csv", the full path of the kept file, then ": writing". Messages
        // without {} stay as they are.
        if (const size_t At = Message.find("{}"); At != std::string::npos)
        {
            Message.replace(At, 2, C.File);
        }
        EXPECT_NE(Run.Err.find("palecrest: " + Message), std::string::npos) << Shown << Run.Err;
        if (!C.File.empty())
        {
            EXPECT_EQ(ReadFile(C.File), "the earlier file") << Shown;
        }
        // Checked after every case, not once at the end, so an unfinished .part file is blamed on
        // the command that left it.
        for (const auto& Entry : fs::directory_iterator(Dir))
        {
            EXPECT_EQ(Entry.path().filename().string().find(".part"), std::string::npos)
                << Shown << ": left behind " << Entry.path();
        }
    }
    // Had the output been moved over the link's name, an ordinary file would stand here now.
    EXPECT_TRUE(fs::is_symlink(FullLink));
}
} // namespace
