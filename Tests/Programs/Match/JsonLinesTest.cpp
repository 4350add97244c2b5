// The guarded reader of JSON-lines files: what it refuses before reading, the limits it holds a
// file and a line to, and its way back to a line it has passed.
#include "Match/JsonLines.h"
#include "Match/InputRecording.h"
#include "Match/ReplayFile.h"
#include "Support/ProgramRun.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
namespace fs = std::filesystem;

class JsonLinesReader : public ProgramRun::FScratchTest
{
};

// A pipe with no writer would block for ever and a device would read without end: both are
// refused at once, as is a folder, by replays and recordings alike.
TEST_F(JsonLinesReader, OnlyRegularFilesAreRead)
{
    const fs::path Fifo = Dir / "fifo.jsonl";
    ASSERT_EQ(mkfifo(Fifo.c_str(), 0600), 0);
    struct FCase
    {
        std::string Path;
        const char* Kind;
    };
    const FCase Cases[] = {
        {Fifo.string(), "is a pipe (FIFO)"}, {"/dev/zero", "is a device"}, {Dir.string(), "is a directory"}};
    for (const FCase& C : Cases)
    {
        const FReplayReadResult Replay = ReadReplay(C.Path);
        EXPECT_EQ(Replay.Error, C.Path + ": " + C.Kind + "; expected a replay");
        const FInputRecordingReadResult Recording = ReadInputRecording(C.Path);
        EXPECT_EQ(Recording.Error, C.Path + ": " + C.Kind + "; expected a recording of input");
    }
    EXPECT_EQ(ReadReplay((Dir / "none.jsonl").string()).Error,
              (Dir / "none.jsonl").string() + ": cannot read the file (No such file or directory)");
}

TEST_F(JsonLinesReader, AFileAndEachLineAreHeldToTheirLimits)
{
    const JsonLines::FLimits Small{200, 40, "a test file"};
    const fs::path Big = Write("big.jsonl", std::string(201, ' '));
    JsonLines::FReader Reader;
    EXPECT_EQ(Reader.Open(Big.string(), Small),
              Big.string() + ": the file is 201 bytes; a test file is at most 200 bytes");

    const fs::path Long = Write("long.jsonl", "{\"a\": 1}\n{\"b\": \"" + std::string(40, 'x') + "\"}\n");
    JsonLines::FReader LongReader;
    ASSERT_EQ(LongReader.Open(Long.string(), Small), "");
    JsonLines::Json Value;
    EXPECT_TRUE(LongReader.Next(Value));
    EXPECT_FALSE(LongReader.Next(Value));
    EXPECT_EQ(LongReader.Error(),
              Long.string() + ":2: the line is longer than 40 bytes; a line of a test file is at most that");
}

// A replay's index comes back to lines it has read; their numbers come back with them.
TEST_F(JsonLinesReader, ALinePassedIsReadAgainWithItsNumber)
{
    const fs::path Path = Write("lines.jsonl", "{\"n\": 1}\n\n{\"n\": 2}\n{\"n\": 3}");
    JsonLines::FReader Reader;
    ASSERT_EQ(Reader.Open(Path.string(), JsonLines::RecordingLimits), "");
    JsonLines::Json Value;
    ASSERT_TRUE(Reader.Next(Value));
    const uint64_t Second = Reader.NextOffset();
    ASSERT_TRUE(Reader.Next(Value));
    EXPECT_EQ(Value["n"], 2);
    EXPECT_EQ(Reader.LineNumber(), 3u) << "the empty line is counted";
    ASSERT_TRUE(Reader.Next(Value));
    EXPECT_EQ(Value["n"], 3) << "the last line needs no newline";
    EXPECT_FALSE(Reader.Next(Value));
    EXPECT_EQ(Reader.Error(), "");
    ASSERT_TRUE(Reader.SeekTo(Second, 2));
    ASSERT_TRUE(Reader.Next(Value));
    EXPECT_EQ(Value["n"], 2);
    EXPECT_EQ(Reader.LineNumber(), 3u);
}

// A name of megabytes in a message is cut, with its length said.
TEST_F(JsonLinesReader, ALongKeyIsShownCut)
{
    const std::string Key(100000, 'k');
    const fs::path Path = Write("keys.jsonl", "{\"" + Key + "\": 1, \"" + Key + "\": 2}\n");
    JsonLines::FReader Reader;
    ASSERT_EQ(Reader.Open(Path.string(), JsonLines::RecordingLimits), "");
    JsonLines::Json Value;
    EXPECT_FALSE(Reader.Next(Value));
    EXPECT_LT(Reader.Error().size(), 300u) << Reader.Error().substr(0, 300);
    EXPECT_NE(Reader.Error().find("(100000 bytes) is given twice"), std::string::npos)
        << Reader.Error().substr(0, 300);
}
} // namespace
