/*
 * Checks that a file is replaced as a whole: new bytes show under the name only after the commit,
 * and a writer that fails or is given up leaves the old file as it was. Typically a test opens a
 * writer in a folder of its own, feeds it, then commits, abandons or drops it, and judges the
 * outcome by reading the name back and listing the folder for leftovers. The wave writer is held
 * to the same rule, with Close as its commit.
 */
#include "Serialization/WholeFile.h"
#include "Media/WaveFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a match with non-empty text also shows
// that the file exists.
std::string ReadAll(const fs::path& Path)
{
    std::ifstream In(Path, std::ios::binary);
    std::ostringstream S;
    S << In.rdbuf();
    return S.str();
}

// Every name in the folder, so that a temporary file left behind shows.
std::vector<std::string> Names(const fs::path& Folder)
{
    std::vector<std::string> Out;
    for (const auto& Entry : fs::directory_iterator(Folder))
    {
        Out.push_back(Entry.path().filename().string());
    }
    // The directory iterator gives no fixed order; sorting lets the result be compared with a
    // literal list.
    std::sort(Out.begin(), Out.end());
    return Out;
}

class WholeFileWriterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The test's name and the process id keep apart tests that run at the same time in
        // separate processes.
        Dir = fs::temp_directory_path() /
              ("palecrest-wholefile-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
               std::to_string(getpid()));
        fs::remove_all(Dir);
        fs::create_directories(Dir);
    }
    void TearDown() override { fs::remove_all(Dir); }

    fs::path Dir;
};

// The file keeps its old bytes until the new ones are whole, and no temporary file stays.
TEST_F(WholeFileWriterTest, TheNameHoldsTheOldFileUntilTheNewOneIsCommitted)
{
    const fs::path Path = Dir / "replay.jsonl";
    std::ofstream(Path) << "old";
    std::string Error;
    FWholeFileWriter Writer;
    ASSERT_TRUE(Writer.Open(Path.string(), Error)) << Error;
    Writer.Stream() << "new line 1\n";
    // 11 counts the ten characters and the newline. Bytes given through Stream and through Write
    // must land in the order of the calls.
    Writer.Write("new line 2\n", 11);
    EXPECT_EQ(ReadAll(Path), "old") << "nothing is written under the name before the commit";
    ASSERT_TRUE(Writer.Commit(Error)) << Error;
    EXPECT_EQ(ReadAll(Path), "new line 1\nnew line 2\n");
    EXPECT_EQ(Names(Dir), std::vector<std::string>{"replay.jsonl"}) << "no temporary file is left";
}

// Covers two ways of not committing: the first writer is simply destroyed over an existing name,
// the second is abandoned on a new one. The inner blocks end the writers' lives before the folder
// is checked.
TEST_F(WholeFileWriterTest, AFileNeverCommittedLeavesTheNameAsItWas)
{
    const fs::path Old = Dir / "old.png";
    std::ofstream(Old) << "picture";
    {
        FWholeFileWriter Writer;
        std::string Error;
        ASSERT_TRUE(Writer.Open(Old.string(), Error));
        Writer.Stream() << "half a picture";
    }
    {
        FWholeFileWriter Writer;
        std::string Error;
        ASSERT_TRUE(Writer.Open((Dir / "new.png").string(), Error));
        Writer.Stream() << "half";
        Writer.Abandon();
    }
    EXPECT_EQ(ReadAll(Old), "picture");
    EXPECT_EQ(Names(Dir), std::vector<std::string>{"old.png"});
}

TEST_F(WholeFileWriterTest, AReplacedFileKeepsItsPermissionsAndALinkKeepsPointingAtIt)
{
    const fs::path Target = Dir / "target.wav";
    std::ofstream(Target) << "old";
    // This is mode 0640. A new file gets 0644 under the common umask 022, so a replacement that
    // did not take over the old mode would show.
    fs::permissions(Target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const fs::path Link = Dir / "link.wav";
    fs::create_symlink(Target, Link);
    std::string Error;
    ASSERT_TRUE(WriteWholeFile(Link.string(), "new", 3, Error)) << Error;
    EXPECT_TRUE(fs::is_symlink(Link)) << "the link itself is not replaced by a file";
    EXPECT_EQ(ReadAll(Target), "new");
    EXPECT_EQ(fs::status(Target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(WholeFileWriterTest, OpeningNamesThePathAndTheReason)
{
    struct FCase
    {
        fs::path Path;
        const char* Reason;
    };
    const FCase Cases[] = {{Dir / "no-such-folder" / "x.png", "No such file or directory"},
                           {Dir, "it is a directory"}};
    for (const FCase& C : Cases)
    {
        FWholeFileWriter Writer;
        std::string Error;
        EXPECT_FALSE(Writer.Open(C.Path.string(), Error)) << C.Path;
        EXPECT_NE(Error.find(C.Path.string() + ": cannot write the file"), std::string::npos) << Error;
        EXPECT_NE(Error.find(C.Reason), std::string::npos) << Error;
    }
}

// A device cannot be replaced: it is written in place, and its failures are the writer's.
TEST_F(WholeFileWriterTest, ADeviceIsWrittenInPlaceAndAFullOneFails)
{
    std::string Error;
    EXPECT_TRUE(WriteWholeFile("/dev/null", "bytes", 5, Error)) << Error;
    // Writes to this device fail with ENOSPC. Five bytes fit in an ordinary stream buffer, so the
    // error may come up only at the flush, and the call still has to report it.
    EXPECT_FALSE(WriteWholeFile("/dev/full", "bytes", 5, Error));
    EXPECT_EQ(Error, "/dev/full: writing the file failed (No space left on device)");
}

// A disk that fills up (here the limit on a file's size, which needs no privilege) fails the
// commit with the reason and leaves neither a cut file nor the temporary one.
TEST_F(WholeFileWriterTest, AWriteThatFailsLeavesNothingHalfWritten)
{
    const fs::path Path = Dir / "big.jsonl";
    std::ofstream(Path) << "the earlier replay";
    rlimit Old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &Old), 0);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored the write fails with EFBIG instead, the error expected below.
    const auto OldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit Small = Old;
    // Only the soft limit is lowered, so the process may raise it again without privilege.
    Small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &Small), 0);
    std::string Error;
    bool bCommitted = true;
    {
        FWholeFileWriter Writer;
        // The result is kept, not asserted: an early return here would leave the whole process
        // with the small limit and the ignored signal.
        const bool bOpen = Writer.Open(Path.string(), Error);
        const std::string Line(1000, 'x');
        // 200 lines of 1001 bytes make 200200 bytes against a limit of 65536, so writing fails
        // well before the end and Commit must still know of it.
        for (int I = 0; I < 200; ++I)
        {
            Writer.Stream() << Line << '\n';
        }
        bCommitted = bOpen && Writer.Commit(Error);
    }
    setrlimit(RLIMIT_FSIZE, &Old);
    std::signal(SIGXFSZ, OldHandler);
    EXPECT_FALSE(bCommitted);
    EXPECT_EQ(Error, Path.string() + ": writing the file failed (File too large)");
    EXPECT_EQ(ReadAll(Path), "the earlier replay");
    EXPECT_EQ(Names(Dir), std::vector<std::string>{"big.jsonl"});
}

// The same on a real full disk: a tiny tmpfs, where the machine lets the test mount one.
TEST_F(WholeFileWriterTest, AFullDiskFailsTheWaveCapture)
{
    const fs::path Mount = Dir / "tiny";
    fs::create_directories(Mount);
    if (mount("tmpfs", Mount.c_str(), "tmpfs", 0, "size=64k") != 0)
    {
        GTEST_SKIP() << "cannot mount a tmpfs here";
    }
    FWaveFileWriter Wave;
    std::string Error;
    const bool bOpen = Wave.Open((Mount / "capture.wav").string(), 48000, 2, &Error);
    // One second of stereo at 48000 Hz is 96000 samples, or 192000 bytes, about three times what
    // the 64k disk holds.
    const std::vector<int16> Second(96000, 1000);
    Wave.Write(Second.data(), Second.size());
    const bool bClosed = bOpen && Wave.Close(&Error);
    // Listed before the unmount, which takes the disk's contents out of sight. The checks wait
    // until after it, so that a failure cannot leave the disk mounted.
    const std::vector<std::string> Left = Names(Mount);
    umount(Mount.c_str());
    EXPECT_FALSE(bClosed);
    EXPECT_NE(Error.find("capture.wav: writing the file failed (No space left on device)"), std::string::npos)
        << Error;
    EXPECT_TRUE(Left.empty()) << "left on the disk: " << (Left.empty() ? "" : Left.front());
}

// The header written last lands at the start of the file.
TEST_F(WholeFileWriterTest, AWaveCaptureIsReadBackWithTheSizesItsHeaderGivesAtTheEnd)
{
    const fs::path Path = Dir / "capture.wav";
    FWaveFileWriter Wave;
    std::string Error;
    ASSERT_TRUE(Wave.Open(Path.string(), 48000, 2, &Error)) << Error;
    const std::vector<int16> Samples = {1, -2, 3, -4};
    Wave.Write(Samples.data(), Samples.size());
    EXPECT_FALSE(fs::exists(Path)) << "the capture appears only when whole";
    ASSERT_TRUE(Wave.Close(&Error)) << Error;
    FWaveFileData Data;
    ASSERT_TRUE(ReadWaveFile(Path.string(), Data, &Error)) << Error;
    EXPECT_EQ(Data.Samples, Samples);
}
} // namespace
