/*
 * Checks the level loading sequence and the card drawn meanwhile. Begin puts up the loading movie
 * and queues the level's sounds, each Tick brings in one of them, and Finish takes the movie down.
 * Movie player, streaming manager and sounds are shared by the whole process, so the fixture
 * resets them around each test.
 */
#include "Menus/LevelLoadSequence.h"
#include "Audio/GameSounds.h"
#include "GameFramework/GameplayStatics.h"
#include "Media/MoviePlayer.h"
#include "Media/StreamingManager.h"
#include "Movies/LoadingScreenMovie.h"

#include <gtest/gtest.h>

using namespace PalecrestContent;

class LevelLoadSequenceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GetMoviePlayer().Reset();
        FStreamingManager::Get().Reset();
        // As at start: no sound synthesised yet.
        for (const FSoundInfo& Info : GameSounds())
        {
            // A sound without a wave counts as not loaded; one left over from another test would
            // shrink the queue that the test counts.
            SoundAt(Info.Path)->Wave.reset();
        }
    }
    void TearDown() override
    {
        GetMoviePlayer().Reset();
        FStreamingManager::Get().Reset();
    }
};

TEST_F(LevelLoadSequenceTest, SplashStaysUpWhileTheLevelsSoundsStreamInAndEndsWhenLoadingCompletes)
{
    size_t LevelSounds = 0;
    for (const FSoundInfo& Info : GameSounds())
    {
        // Interface sounds are not part of a level's streaming, so they are left out of the
        // expected count.
        LevelSounds += Info.bInterface ? 0 : 1;
    }
    FLevelLoadSequence Load;
    Load.Begin();
    FMoviePlayer& Player = GetMoviePlayer();
    ASSERT_TRUE(Player.IsMovieCurrentlyPlaying());
    EXPECT_EQ(Player.GetLoadingScreenAttributes().MoviePaths,
              std::vector<std::string>{"Movie_LoadingScreen"});
    EXPECT_TRUE(IsContentMovie(Player.GetLoadingScreenAttributes().MoviePaths[0]));
    EXPECT_EQ(FStreamingManager::Get().GetNumPendingRequests(), static_cast<int32>(LevelSounds));
    EXPECT_FALSE(Player.TrySkipMovie()) << "the loading screen cannot be skipped";

    int Frames = 0;
    // The movie must still be playing after every tick, including the one that brings in the last
    // sound.
    while (!Load.IsStreamed())
    {
        Load.Tick(1.f / 60.f);
        ++Frames;
        EXPECT_TRUE(Player.IsMovieCurrentlyPlaying()) << "frame " << Frames;
    }
    EXPECT_EQ(Frames, static_cast<int>(LevelSounds)) << "one asset per loading frame";
    EXPECT_FLOAT_EQ(Load.GetProgress(), 1.f);
    EXPECT_EQ(FStreamingManager::Get().GetNumPendingRequests(), 0);
    EXPECT_TRUE(Player.IsMovieCurrentlyPlaying()) << "up until loading is declared complete";

    Load.Finish();
    EXPECT_FALSE(Player.IsMovieCurrentlyPlaying());
    for (const FSoundInfo& Info : GameSounds())
    {
        if (!Info.bInterface)
        {
            // Stops the test on a missing wave, because the next line reads through it.
            ASSERT_TRUE(SoundAt(Info.Path)->Wave) << Info.Path;
            EXPECT_GT(SoundAt(Info.Path)->Wave->GetDuration(), 0.05) << Info.Path;
        }
    }

    // Finishing early still brings everything in before the splash goes; a second load has
    // nothing left to stream.
    Load.Begin();
    EXPECT_EQ(FStreamingManager::Get().GetNumPendingRequests(), 0);
    Load.Finish();
    EXPECT_FALSE(Player.IsMovieCurrentlyPlaying());
}

TEST_F(LevelLoadSequenceTest, LoadingCardAnimatesAndShowsProgress)
{
    struct FCase
    {
        double Seconds;
        float Progress;
        int32 LitDot;
        float ShownProgress;
    };
    // The dot moves on every 1/16 second and starts over after half a second: 0.0625 s gives dot
    // 1, 0.49 s gives 7 (0.49 x 16 = 7.84) and 0.5 s gives 0 again. Progress is held between 0 and
    // 1, so 2 shows as 1 and -1 as 0. A negative or enormous time must still yield a valid dot.
    const FCase Cases[] = {{0.0, 0.f, 0, 0.f}, {0.0625, 0.5f, 1, 0.5f}, {0.49, 1.f, 7, 1.f},
                           {0.5, 2.f, 0, 1.f}, {-3.0, -1.f, 0, 0.f},    {1e300, 0.25f, 0, 0.25f}};
    for (const FCase& C : Cases)
    {
        const FLoadingCardFrame F = LoadingCardFrame(C.Seconds, C.Progress);
        EXPECT_EQ(F.LitDot, C.LitDot) << C.Seconds;
        EXPECT_FLOAT_EQ(F.Progress, C.ShownProgress) << C.Seconds;
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix.
        EXPECT_EQ(F.Caption.rfind("Loading", 0), 0u);
    }
}
