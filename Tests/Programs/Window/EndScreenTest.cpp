// The end of a fight as the player reads it: who won in one word, the level by its name, no
// machine paths or engine counts; and a level played directly is heard, with no sample clipped.
#include "Window/EndScreen.h"
#include "Media/WaveFile.h"
#include "Support/ProgramRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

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
protected:
    std::vector<int16> Capture(const std::vector<std::string>& Args)
    {
        const std::filesystem::path Wav = Dir / "heard.wav";
        std::vector<std::string> All = {"play"};
        All.insert(All.end(), Args.begin(), Args.end());
        All.insert(All.end(), {"--screenshot", (Dir / "p.png").string(), "--audio-capture", Wav.string()});
        const ProgramRun::FProgramRun Run =
            ProgramRun::Run(PALECREST_PROGRAM, All, Dir, "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy");
        EXPECT_EQ(Run.Exit, 0) << Run.Err;
        FWaveFileData Data;
        std::string Error;
        EXPECT_TRUE(ReadWaveFile(Wav.string(), Data, &Error)) << Error;
        return Data.Samples;
    }
};

struct FLoudness
{
    int Peak = 0;
    size_t Clipped = 0;
    double QuietShare = 0.0; // of 50 ms stretches below -60 dBFS
};

FLoudness LoudnessOf(const std::vector<int16>& Samples)
{
    FLoudness L;
    constexpr size_t Stretch = 48000 / 20 * 2;
    size_t Stretches = 0, Quiet = 0;
    for (size_t From = 0; From + Stretch <= Samples.size(); From += Stretch)
    {
        double Energy = 0.0;
        for (size_t I = From; I < From + Stretch; ++I)
        {
            const int S = Samples[I];
            L.Peak = std::max(L.Peak, std::abs(S));
            L.Clipped += S >= 32767 || S <= -32767 ? 1 : 0;
            Energy += static_cast<double>(S) * S;
        }
        ++Stretches;
        Quiet += std::sqrt(Energy / Stretch) / 32768.0 < std::pow(10.0, -60.0 / 20.0) ? 1 : 0;
    }
    L.QuietShare = Stretches ? static_cast<double>(Quiet) / static_cast<double>(Stretches) : 1.0;
    return L;
}

// A fight is heard from start to end (its ambience under the blows), the menus' clicks sit well
// under it, and however many sounds pile up (ten volume steps in ten frames) no sample clips.
TEST_F(DirectPlaySound, AFightIsHeardThroughoutMenuClicksSitUnderItAndNothingClips)
{
    const FLoudness Fight = LoudnessOf(Capture({"Arena", "--player", "auto", "--seconds", "6", "--at", "6"}));
    EXPECT_GT(Fight.Peak, 1000) << "the fight is heard";
    EXPECT_EQ(Fight.Clipped, 0u);
    EXPECT_LT(Fight.QuietShare, 0.1) << "of the fight is below -60 dBFS";

    // A person's pace through the options: a step every 0.15 s.
    std::string Paced = "down,0.15s,down,0.15s,enter,0.3s";
    for (int I = 0; I < 6; ++I)
    {
        Paced += I % 2 ? ",right,0.15s" : ",left,0.15s";
    }
    const FLoudness Menu = LoudnessOf(Capture({"--keys", Paced}));
    EXPECT_GT(Menu.Peak, 300) << "the clicks are heard";
    EXPECT_LE(20.0 * std::log10(static_cast<double>(Menu.Peak) / Fight.Peak), -6.0)
        << "menu clicks peak at " << Menu.Peak << ", the fight at " << Fight.Peak;

    const FLoudness Hammered = LoudnessOf(
        Capture({"--keys", "down,down,enter,left,left,left,left,left,right,right,right,right,right,0.3s"}));
    EXPECT_EQ(Hammered.Clipped, 0u);
}
