/*
 * Covers the loading splash from setup to release: the movie it configures, how that movie ends,
 * and how long the release waits for streaming. The movie player and the streaming manager are
 * global objects, so the fixture resets both before and after each test. Setup must come before
 * release, and the release only waits; the movie ends through its own auto-completion.
 */
#include "Palecrest/Framework/LevelLoadingUtility.h"
#include "Media/MoviePlayer.h"
#include "Media/StreamingManager.h"

#include <gtest/gtest.h>

class LevelLoadingUtilityTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GetMoviePlayer().Reset();
        FStreamingManager::Get().Reset();
    }
    void TearDown() override { SetUp(); }
};

TEST_F(LevelLoadingUtilityTest, SplashSetsUpOneUnskippableAutoCompletingLoadingMovieAndPlaysIt)
{
    FMoviePlayer& Player = GetMoviePlayer();
    ULevelLoadingUtility::InitializeLevelLoadSplash();
    // Called twice on purpose: the second call must replace the first setup, not add a second
    // movie path.
    ULevelLoadingUtility::InitializeLevelLoadSplash();

    ASSERT_TRUE(Player.HasLoadingScreen());
    const FLoadingScreenAttributes& A = Player.GetLoadingScreenAttributes();
    EXPECT_EQ(A.MoviePaths, std::vector<std::string>{"Movie_LoadingScreen"});
    EXPECT_EQ(A.WidgetLoadingScreen.Get(), nullptr);
    EXPECT_EQ(A.MinimumLoadingScreenDisplayTime, -1.f);
    EXPECT_TRUE(A.bAutoCompleteWhenLoadingCompletes);
    EXPECT_FALSE(A.bMoviesAreSkippable);
    EXPECT_TRUE(Player.IsMovieCurrentlyPlaying());

    // The player cannot skip it; it ends by itself once loading has completed.
    EXPECT_FALSE(Player.TrySkipMovie());
    Player.Tick(0.5f);
    // Time alone does not end the movie; only the completed loading does.
    EXPECT_TRUE(Player.IsMovieCurrentlyPlaying());
    Player.SetLoadingComplete();
    EXPECT_FALSE(Player.IsMovieCurrentlyPlaying());
}

TEST_F(LevelLoadingUtilityTest, WithoutMovieSupportPlayGoesOnWithoutALoadingScreen)
{
    GetMoviePlayer().SetMoviesSupported(false);
    ULevelLoadingUtility::InitializeLevelLoadSplash();
    // The loading screen is still set up; it is only the movie that does not play.
    EXPECT_TRUE(GetMoviePlayer().HasLoadingScreen());
    EXPECT_FALSE(GetMoviePlayer().IsMovieCurrentlyPlaying());
}

TEST_F(LevelLoadingUtilityTest, ReleaseWaitsForStreamingUpToItsTimeout)
{
    FStreamingManager& Streaming = FStreamingManager::Get();
    struct FCase
    {
        const char* Name;
        std::vector<float> Requests; // negative: finishes only when completed from outside
        float Timeout;
        double ExpectedWait;
        int32 ExpectedLeft;
    };
    // With requests of 0.5 and 2 s, a limit of 10 waits 2 s, until the slower one is done, while a
    // limit of 1 stops after 1 s with one left. A limit of zero means the manager's default, not
    // an endless wait, so a request that never finishes uses up all of it.
    const FCase Cases[] = {
        {"nothing pending", {}, 10.f, 0.0, 0},
        {"finishes before the timeout", {0.5f, 2.f}, 10.f, 2.0, 0},
        {"timeout first", {0.5f, 2.f}, 1.f, 1.0, 1},
        {"zero uses the default limit", {-1.f}, 0.f, Streaming.DefaultTimeLimit, 1},
        {"zero with quick requests", {0.25f}, 0.f, 0.25, 0},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // Clears requests that an earlier case left pending, which would otherwise lengthen this
        // wait and add to the count.
        Streaming.Reset();
        for (float Seconds : Case.Requests)
        {
            Streaming.RequestStreaming("Level_Test", Seconds);
        }
        ULevelLoadingUtility::InitializeLevelLoadSplash();
        ULevelLoadingUtility::ReleaseSplashScreen(Case.Timeout);
        EXPECT_DOUBLE_EQ(Streaming.GetLastWaitSeconds(), Case.ExpectedWait);
        EXPECT_EQ(Streaming.GetNumPendingRequests(), Case.ExpectedLeft);
        // The movie is left to its own auto-completion.
        EXPECT_TRUE(GetMoviePlayer().IsMovieCurrentlyPlaying());
    }
}
