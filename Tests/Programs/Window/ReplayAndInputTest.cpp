// The replay as the window reads it and the recorded input as `run --inputs` plays it: what the
// live match showed comes back from the file, bad files are refused with their file and line,
// and a person's keys reach the game through the same path the headless runs use.
#include "Match/Match.h"
#include "Match/ReplayFile.h"
#include "Support/ProgramRun.h"
#include "palecrest/Commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace
{
namespace fs = std::filesystem;
using ProgramRun::FProgramRun;

// Both tests that play a match in this process start from this level, and each call reads the file
// again, so neither test can see changes the other made to its copy.
FLevel Arena()
{
    FLevelLoadResult Loaded = LoadLevelFile(PalecrestHost::DefaultLevelPath());
    // A fatal gtest assertion only works in a function that returns void, so the load is checked
    // with EXPECT and the loader's own error text goes into the output.
    EXPECT_TRUE(Loaded.Level.has_value()) << Loaded.Error.ToString();
    return std::move(*Loaded.Level);
}

// It adds no state of its own: Dir and Write, which the tests use for their files, come from the
// base class.
class ReplayAndInput : public ProgramRun::FScratchTest
{
};

// Every frame read back is the frame the live match drew, although unchanged actors are written
// only when they change.
TEST_F(ReplayAndInput, ReadingAReplayGivesBackTheLiveFrames)
{
    const FLevel Level = Arena();
    FMatchOptions Options;
    // The match must run well past the first 3 s, before which no actions are enabled, or the
    // text, hitbox and slot checks at the end of this test would have nothing to find.
    Options.Seconds = 8.0;
    // A fixed seed keeps the match the same from run to run, so a failure at some frame can be
    // looked at again.
    Options.Seed = 7;
    Options.bSnapshots = true;
    std::ostringstream Replay;
    // The session lives in an inner block so that it is destroyed before the stream is read:
    // whatever it writes, even as late as its destructor, is then in the text.
    std::vector<FFrameSnapshot> Live;
    {
        FMatchSession Session(Level, Options, &Replay);
        Session.Start();
        // The state before the first step is a frame of the replay too. Without this entry Live
        // would be one shorter than the file's frames and every comparison would be off by one.
        Live.push_back(Session.Snapshot());
        while (!Session.Ended())
        {
            Session.Step({});
            Live.push_back(Session.Snapshot());
        }
    }
    const fs::path Path = Write("arena.jsonl", Replay.str());
    const FReplayReadResult Read = ReadReplay(Path.string());
    ASSERT_TRUE(Read.Replay) << Read.Error;
    EXPECT_EQ(Read.Replay->Level.Level, Level.File);
    // Options sets neither a difficulty nor a number of attackers, so the header has to carry the
    // values the match settled on by itself.
    EXPECT_EQ(Read.Replay->Level.Difficulty, "easy");
    EXPECT_EQ(Read.Replay->Level.NumAggressive, 2);
    // The search goes by name, so the order in which the geometry is written does not matter.
    EXPECT_TRUE(std::any_of(Read.Replay->Level.Geometry.begin(), Read.Replay->Level.Geometry.end(),
                            [](const auto& P) { return P.Name == "Platform"; }));
    EXPECT_EQ(Read.Replay->Level.Spawns.size(), 4u);

    const std::vector<FFrameSnapshot>& Frames = Read.Replay->Frames;
    // Fatal, because the loop below uses one index for both lists and would run past the end of
    // the shorter one.
    ASSERT_EQ(Frames.size(), Live.size());
    // Several comparisons below sit inside conditions, and a match without any text or player
    // hitbox would pass them unchecked. These flags latch once a case has been seen in any frame,
    // and the test fails if one never was.
    bool bSawText = false, bSawHitbox = false, bSawHeldSlot = false;
    for (size_t F = 0; F < Frames.size(); ++F)
    {
        SCOPED_TRACE("frame " + std::to_string(F));
        const FFrameSnapshot& A = Live[F];
        const FFrameSnapshot& B = Frames[F];
        // Actors are compared by position in the list, so a missing or extra one stops the test
        // here instead of indexing out of range.
        ASSERT_EQ(A.Actors.size(), B.Actors.size());
        for (size_t I = 0; I < A.Actors.size(); ++I)
        {
            // Fatal as well: once the names at one position differ, the rest would compare two
            // different actors and only add noise.
            ASSERT_EQ(A.Actors[I].Name, B.Actors[I].Name);
            // Places are written with limited decimals, so they are compared within a hundredth of
            // a unit, while health and the other whole numbers must match exactly.
            EXPECT_NEAR(A.Actors[I].Location.X, B.Actors[I].Location.X, 0.01f);
            EXPECT_NEAR(A.Actors[I].Location.Y, B.Actors[I].Location.Y, 0.01f);
            EXPECT_EQ(A.Actors[I].Health, B.Actors[I].Health);
            EXPECT_EQ(A.Actors[I].Doctor.has_value(), B.Actors[I].Doctor.has_value());
            if (A.Actors[I].Doctor)
            {
                EXPECT_EQ(A.Actors[I].Doctor->State, B.Actors[I].Doctor->State);
                EXPECT_EQ(A.Actors[I].Doctor->PassiveSlot, B.Actors[I].Doctor->PassiveSlot);
            }
            if (A.Actors[I].Text)
            {
                bSawText = true;
                // The text has to be there before it is dereferenced; losing it in the file ends
                // the test with this frame's number in the trace.
                ASSERT_TRUE(B.Actors[I].Text);
                EXPECT_EQ(A.Actors[I].Text->Value, B.Actors[I].Text->Value);
                EXPECT_EQ(A.Actors[I].Text->Colour, B.Actors[I].Text->Colour);
                EXPECT_NEAR(A.Actors[I].Text->Age, B.Actors[I].Text->Age, 1e-3f);
            }
            if (A.Actors[I].Player)
            {
                ASSERT_TRUE(B.Actors[I].Player);
                // The tolerance leaves room for rounding to one decimal: a live 41.25 read back as
                // 41.3 is off by 0.05 and passes, while 41.33 would fail.
                EXPECT_NEAR(A.Actors[I].Player->Energy, B.Actors[I].Player->Energy, 0.06f);
                EXPECT_EQ(A.Actors[I].Player->bLightForm, B.Actors[I].Player->bLightForm);
                // What is compared is whether a hitbox is open in this frame, not where it is or
                // how large.
                EXPECT_EQ(A.Actors[I].Player->Hitbox.has_value(), B.Actors[I].Player->Hitbox.has_value());
                bSawHitbox |= A.Actors[I].Player->Hitbox.has_value();
            }
        }
        EXPECT_EQ(A.SlotHolders, B.SlotHolders);
        // An entry of 0 or more is a held slot. Holders of {-1, -1} leave the flag alone and {-1,
        // 3} sets it; without a held slot somewhere, the equality above could be met by empty
        // slots alone.
        bSawHeldSlot |=
            std::any_of(A.SlotHolders.begin(), A.SlotHolders.end(), [](int32 H) { return H >= 0; });
        EXPECT_EQ(A.Counts.DoctorsAlive, B.Counts.DoctorsAlive);
        EXPECT_EQ(A.Counts.DamageDealt, B.Counts.DamageDealt);
        EXPECT_EQ(A.Effects.size(), B.Effects.size());
    }
    // The fixture shows what it is meant to: texts, an open hitbox, doctors waiting on slots.
    EXPECT_TRUE(bSawText);
    EXPECT_TRUE(bSawHitbox);
    EXPECT_TRUE(bSawHeldSlot);
}

// Each case is one broken file given straight to the reader, which must return no replay and an
// error that names the file and the line. One more file then goes through the program, to show
// that the message and the exit code reach the user.
TEST_F(ReplayAndInput, BadReplaysAreRefusedWithTheirFileAndLine)
{
    const std::string Header =
        R"({"replay":2,"level":"L","seed":1,"difficulty":"easy","numAggressive":2,"numAttacking":1,"fps":60,"geometry":[],"spawns":[]})";
    const std::string Frame0 = R"({"frame":0,"time":0.0,"actors":[],"events":[],"effects":[]})";
    struct FCase
    {
        const char* Name;
        std::string Text;
        std::string Message; // after "FILE:"
    };
    const FCase Cases[] = {
        {"empty", "", "1: an empty file is not a replay"},
        {"other version", R"({"replay":1,"level":"L"})",
         "1: replay format version 1 is not supported (expected 2)"},
        {"newer version", R"({"replay":3,"level":"L","geometry":[]})",
         "1: replay format version 3 is not supported (expected 2); it was written by a newer palecrest"},
        {"older format", Frame0, "1: a replay of an older format without a header line"},
        {"not a replay", R"({"inputs":1})", "1: not a replay"},
        {"truncated line", Header + "\n" + R"({"frame":0,"time":0.0,"act)", "2: malformed JSON line"},
        {"not an object", Header + "\n[1, 2]", "2: expected a JSON object"},
        {"frame of the wrong type",
         Header + "\n" + R"({"frame":"0","time":0,"actors":[],"events":[],"effects":[]})",
         "2: \"frame\" must be a whole number from 0 to 2^64 - 1, got string"},
        {"frame below 0", Header + "\n" + R"({"frame":-1,"time":0,"actors":[],"events":[],"effects":[]})",
         "2: \"frame\" must be a whole number from 0 to 2^64 - 1, got -1"},
        {"frame that does not follow",
         Header + "\n" + R"({"frame":18446744073709551615,"time":0,"actors":[],"events":[],"effects":[]})" +
             "\n" + R"({"frame":3,"time":0.1,"actors":[],"events":[],"effects":[]})",
         "3: \"frame\" 3 does not follow frame 18446744073709551615 of the line before"},
        {"time going back",
         Header + "\n" + R"({"frame":0,"time":1.5,"actors":[],"events":[],"effects":[]})" + "\n" +
             R"({"frame":1,"time":0.5,"actors":[],"events":[],"effects":[]})",
         "3: \"time\" 0.5 goes back from 1.5 on the line before"},
        {"number beyond a double",
         Header + "\n" +
             R"({"frame":0,"time":0,"actors":[{"class":"C","name":"N","location":[1,2,1e400],"yaw":0}],"events":[],"effects":[]})",
         "2: actors[0].location[2]: the number 1e400 is out of range (beyond a double)"},
        {"negative number beyond a double", Header + "\n" + R"({"frame":0,"time":-1e999,"actors":[]})",
         "2: time: the number -1e999 is out of range (beyond a double)"},
        {"key given twice", Header + "\n" + R"({"frame":0,"time":0,"frame":1,"actors":[]})",
         "2: the key \"frame\" is given twice"},
        {"nested too deep",
         Header + "\n" + R"({"frame":0,"time":0,"actors":)" + std::string(40, '[') + std::string(40, ']') +
             "}",
         "2: actors[0][0][0]"},
        {"geometry not an array",
         R"({"replay":2,"level":"L","seed":1,"difficulty":"easy","numAggressive":null,"numAttacking":null,"fps":60,"geometry":5,"spawns":[]})",
         "1: \"geometry\" must be an array, got 5"},
        {"geometry of numbers",
         R"({"replay":2,"level":"L","seed":1,"difficulty":"easy","numAggressive":null,"numAttacking":null,"fps":60,"geometry":[5],"spawns":[]})",
         "1: \"geometry\"[0] must be an object, got 5"},
        {"health beyond an int32",
         Header + "\n" +
             R"({"frame":0,"time":0,"actors":[{"class":"C","name":"N","location":[1,2,3],"yaw":0,"health":3000000000}],"events":[],"effects":[]})",
         "2: \"health\" must be a whole number from -2147483648 to 2147483647, got 3000000000"},
        {"location of the wrong shape",
         Header + "\n" +
             R"({"frame":0,"time":0,"actors":[{"class":"C","name":"N","location":[1,2],"yaw":0}],"events":[],"effects":[]})",
         "2: \"location\" must be an array of 3 numbers"},
        {"location beyond a float",
         Header + "\n" +
             R"({"frame":0,"time":0,"actors":[{"class":"C","name":"N","location":[1,2,1e300],"yaw":0}],"events":[],"effects":[]})",
         "2: \"location\" is out of range"},
        {"health of the wrong type",
         Header + "\n" + Frame0 + "\n" +
             R"({"frame":1,"time":0.1,"actors":[{"class":"C","name":"N","location":[1,2,3],"yaw":0,"health":"full"}],"events":[],"effects":[]})",
         "3: \"health\" must be a whole number from -2147483648 to 2147483647, got string"},
        {"unknown doctor state",
         Header + "\n" +
             R"({"frame":0,"time":0,"actors":[{"class":"C","name":"N","location":[1,2,3],"yaw":0,"doctor":{"state":"asleep","aggressive":false,"slot":-1}}],"events":[],"effects":[]})",
         "2: unknown doctor state \"asleep\""},
        {"missing actors", Header + "\n" + R"({"frame":0,"time":0,"events":[],"effects":[]})",
         "2: missing \"actors\""},
        {"no frame", Header, " the replay holds no frame"},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        const fs::path Path = Write("bad.jsonl", C.Text);
        const FReplayReadResult Read = ReadReplay(Path.string());
        EXPECT_FALSE(Read.Replay);
        // Searching backwards from position 0 can only match at the very start, so this means
        // "begins with". The reader may say more after the expected part, which is why the deeply
        // nested case gives just the start of the path into the JSON.
        EXPECT_EQ(Read.Error.rfind(Path.string() + ":" + C.Message, 0), 0u) << Read.Error;
    }

    // Through the program: the same message and exit 2.
    const fs::path Path = Write("old.jsonl", Frame0 + "\n");
    const FProgramRun Run = ProgramRun::Run(
        PALECREST_PROGRAM, {"view", Path.string(), "--screenshot", (Dir / "x.png").string()}, Dir);
    // Exit 2 stands for input that was refused; a failed write gives exit 1 instead.
    EXPECT_EQ(Run.Exit, 2);
    EXPECT_NE(Run.Err.find(Path.string() + ":1: a replay of an older format"), std::string::npos) << Run.Err;
}

// A person's keys, delivered before the frames they were pressed for, move the player and strike;
// recorded, `run --inputs` plays them to the same summary and the same replay.
TEST_F(ReplayAndInput, RecordedKeysPlayTheSameMatchHeadless)
{
    const FLevel Level = Arena();
    FMatchOptions Options;
    // At 60 frames a second this is 300 frames, which leaves room after the last key at frame 243.
    Options.Seconds = 5.0;
    Options.Seed = 3;
    Options.Player = EPlayerDriver::Human;
    Options.bSnapshots = true;
    // Presses and releases keep the default amount of 1; the mouse axis passes how far it moved.
    const auto Key = [](uint64 Frame, const char* Name, EInputEvent Event, float Amount = 1.f)
    {
        FRecordedKey K;
        K.Frame = Frame;
        K.Key = Name;
        K.Event = Event;
        K.Amount = Amount;
        return K;
    };
    // Forward for a second and a half with a turn of the mouse, then (once actions are enabled
    // after 3 s) light attacks.
    const std::vector<FRecordedKey> Keys = {Key(1, "W", IE_Pressed),
                                            Key(30, "MouseX", IE_Axis, 9.f),
                                            Key(31, "MouseX", IE_Axis, 9.f),
                                            Key(90, "W", IE_Released),
                                            Key(200, "LeftMouseButton", IE_Pressed),
                                            Key(203, "LeftMouseButton", IE_Released),
                                            Key(240, "LeftMouseButton", IE_Pressed),
                                            Key(243, "LeftMouseButton", IE_Released)};

    std::ostringstream LiveReplay;
    FMatchSummary Live;
    FVector Start, Moved;
    bool bStruck = false;
    {
        FMatchSession Session(Level, Options, &LiveReplay);
        Session.Start();
        // Taken before the first step, so the distance walked is measured from the spawn.
        Start = Session.Snapshot().PlayerActor()->Location;
        size_t Next = 0;
        while (!Session.Ended())
        {
            std::vector<FRecordedKey> Now;
            // Collects the keys of the frame about to be played, and there may be none or several.
            // Before frame 30 Next is 1, so Now gets the first mouse turn and Next becomes 2; the
            // second turn waits for frame 31.
            while (Next < Keys.size() && Keys[Next].Frame == Session.NextFrameNumber())
            {
                Now.push_back(Keys[Next++]);
            }
            Session.Step(Now);
            const FSnapActor* Player = Session.Snapshot().PlayerActor();
            ASSERT_TRUE(Player);
            // The frame on which W is released, after a second and a half of walking.
            if (Session.Snapshot().Frame == 90)
            {
                Moved = Player->Location;
            }
            const auto& Flags = *Player->Flags;
            // The attack flag can be gone again by the end of the match, so every frame is looked
            // at and one sighting is enough.
            bStruck |= std::find(Flags.begin(), Flags.end(), "bLightGroundAttacking") != Flags.end();
        }
        Live = Session.Summary();
    }
    EXPECT_GT(FVector::Dist(Start, Moved), 300.f) << "W walked the player forward";
    EXPECT_TRUE(bStruck) << "the left button started a light attack";

    std::ostringstream Recording;
    // The headless run gets nothing but the recording and a place for its replay, so level, seed,
    // frame rate and length must all come from this header. A value that differed from Options
    // would give another match.
    FInputRecording Header;
    Header.Level = Level.File;
    Header.Seed = Options.Seed;
    Header.Fps = Options.Fps;
    Header.Seconds = Options.Seconds;
    WriteInputRecordingHeader(Header, Recording);
    for (const FRecordedKey& K : Keys)
    {
        WriteRecordedKey(K, Recording);
    }
    const fs::path Inputs = Write("inputs.jsonl", Recording.str());
    const fs::path Replay = Dir / "headless.jsonl";
    const FProgramRun Run = ProgramRun::Run(
        PALECREST_PROGRAM, {"run", "--inputs", Inputs.string(), "--replay", Replay.string()}, Dir);
    ASSERT_EQ(Run.Exit, 0) << Run.Err;
    std::ostringstream LiveText;
    // The time the run took on the clock differs between the two, so it is given as 0 here and
    // removed from both texts before they are compared.
    PrintSummary(Live, 0.0, LiveText);
    EXPECT_EQ(ProgramRun::WithoutWallTime(Run.Out), ProgramRun::WithoutWallTime(LiveText.str()));
    EXPECT_NE(Run.Out.find("player human"), std::string::npos);
    // The replays must agree byte for byte, so a single frame that went differently fails the test
    // even if both matches end with the same summary.
    EXPECT_EQ(ProgramRun::ReadFile(Replay), LiveReplay.str());
}

// These cases go through the whole program, unlike the replay cases above, so each one checks the
// exit code along with the message.
TEST_F(ReplayAndInput, BadRecordingsAreRefused)
{
    // Valid by itself, with an empty difficulty that leaves the choice to the level; cases built
    // on it fail at the line they add.
    const std::string Header =
        R"({"inputs":1,"level":"Arena","seed":1,"difficulty":"","fps":60,"seconds":1})";
    struct FCase
    {
        const char* Name;
        std::string Text;
        std::string Message;
    };
    // Here the message starts with the colon that follows the path. The list of the game's keys is
    // cut after its first names, so adding a key at its end does not break the test.
    const FCase Cases[] = {
        {"a replay", R"({"replay":2})", ":1: not a recording of input"},
        {"other version", R"({"inputs":9})", ":1: input recording version 9 is not supported"},
        {"endless", R"({"inputs":1,"level":"Arena","seed":1,"difficulty":"","fps":60,"seconds":1e300})",
         ":1: \"seconds\" must be above 0 and at most 86400"},
        {"unknown event", Header + "\n" + R"({"frame":1,"key":"W","event":"tapped","amount":1})",
         ":2: unknown key event \"tapped\""},
        {"frames going back",
         Header + "\n" + R"({"frame":5,"key":"W","event":"pressed","amount":1})" + "\n" +
             R"({"frame":4,"key":"W","event":"released","amount":1})",
         ":3: \"frame\" 4 comes before frame 5 of the line before; frames never go back"},
        {"frame below 1", Header + "\n" + R"({"frame":0,"key":"W","event":"pressed","amount":1})",
         ":2: \"frame\" must be 1 or more"},
        {"unknown key", Header + "\n" + R"({"frame":1,"key":"Jump","event":"pressed","amount":1})",
         ":2: unknown key \"Jump\"; the game's keys are SpaceBar, Gamepad_FaceButton_Bottom, LeftShift,"},
        {"empty key", Header + "\n" + R"({"frame":1,"key":"","event":"pressed","amount":1})",
         ":2: an empty key name; the game's keys are SpaceBar,"},
        {"amount beyond a double",
         Header + "\n" + R"({"frame":1,"key":"W","event":"pressed","amount":1e400})",
         ":2: amount: the number 1e400 is out of range (beyond a double)"},
        {"amount beyond a float", Header + "\n" + R"({"frame":1,"key":"W","event":"pressed","amount":1e300})",
         ":2: \"amount\" is out of range (beyond a float)"},
        {"difficulty of the header",
         R"({"inputs":1,"level":"Arena","seed":1,"difficulty":"brutal","fps":60,"seconds":1})",
         ":1: \"difficulty\" must be easy, normal, hard or \"\" (the level's own), got \"brutal\""},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        const fs::path Path = Write("bad-inputs.jsonl", C.Text);
        const FProgramRun Run = ProgramRun::Run(PALECREST_PROGRAM, {"run", "--inputs", Path.string()}, Dir);
        EXPECT_EQ(Run.Exit, 2);
        // The text may stand anywhere in the output, so the program is free to put its own words
        // before the path.
        EXPECT_NE(Run.Err.find(Path.string() + C.Message), std::string::npos) << Run.Err;
    }
}
} // namespace
