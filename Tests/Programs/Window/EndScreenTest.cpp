// The end of a fight as the player reads it: who won in one word, the level by its name, no
// machine paths or engine counts; and a level played directly is heard, with no sample clipped.
#include "Window/EndScreen.h"
#include "Media/WaveFile.h"
#include "Support/ProgramRun.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(EndScreen, SaysWhoWonAndNamesTheLevelWithoutItsPath)
{
    struct FCase
    {
        const char* EndReason;
        const char* Headline;
    };
    const FCase Cases[] = {
        {MatchEnd::Cleared, "Victory"}, {MatchEnd::Defeated, "Defeated"}, {MatchEnd::TimeLimit, "Time up"}};
    for (const FCase& C : Cases)
    {
        FMatchSummary S;
        S.Level = "/home/someone/palecrest/Content/Levels/Arena.json";
        S.Difficulty = "hard";
        S.EndReason = C.EndReason;
        S.GameSeconds = 75.5;
        S.Health = 40;
        S.DamageDealt = 120;
        S.DoctorsKilled = 3;
        S.DoctorsInLevel = 14;
        const FEndScreen E = EndScreenOf(S, 2);
        EXPECT_EQ(E.Headline, C.Headline);
        std::string All;
        for (const std::string& L : E.Lines)
        {
            All += L + "\n";
        }
        EXPECT_NE(All.find("Arena, hard: 1:15"), std::string::npos) << All;
        EXPECT_NE(All.find("doctors killed: 3 of 14"), std::string::npos) << All;
        EXPECT_NE(All.find("best combo: 2 of 3"), std::string::npos) << All;
        EXPECT_EQ(All.find('/'), std::string::npos) << "no path: " << All;
        EXPECT_EQ(All.find("kill height"), std::string::npos) << All;
        // A player still standing scores its health too; a defeated one does not.
        EXPECT_EQ(E.Score, 120 + 150 + (C.EndReason == MatchEnd::Defeated ? 0 : 80));
    }
}

class DirectPlaySound : public ProgramRun::FScratchTest
{
};

TEST_F(DirectPlaySound, ALevelPlayedDirectlyIsHeardAndNothingClips)
{
    const std::filesystem::path Wav = Dir / "heard.wav";
    const ProgramRun::FProgramRun Run =
        ProgramRun::Run(PALECREST_PROGRAM,
                        {"play", "Arena", "--player", "auto", "--seconds", "6", "--screenshot",
                         (Dir / "end.png").string(), "--at", "6", "--audio-capture", Wav.string()},
                        Dir, "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy");
    ASSERT_EQ(Run.Exit, 0) << Run.Err;
    FWaveFileData Data;
    std::string Error;
    ASSERT_TRUE(ReadWaveFile(Wav.string(), Data, &Error)) << Error;
    ASSERT_FALSE(Data.Samples.empty());
    int Peak = 0;
    for (const int16 S : Data.Samples)
    {
        Peak = std::max(Peak, std::abs(static_cast<int>(S)));
    }
    EXPECT_GT(Peak, 1000) << "the fight is heard";
    EXPECT_LT(Peak, 32767) << "no sample is clipped";
}
