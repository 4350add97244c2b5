/*
 * These tests drive the movie player through set up, play, tick, loading completion, skip and
 * stop, and check after each stage whether a screen is up. The player is reached by reference
 * through GetMoviePlayer(), so the fixture resets it before and after each test to keep state from
 * carrying over. Time moves only through the Tick calls made here, which makes stopping times
 * exact to check.
 */
#include "Media/MoviePlayer.h"

#include <gtest/gtest.h>

#include <limits>

class MoviePlayerTest : public ::testing::Test
{
protected:
    void SetUp() override { Player.Reset(); }
    void TearDown() override { Player.Reset(); }

    static FLoadingScreenAttributes Movie(float MinTime, bool bAuto, bool bSkippable)
    {
        FLoadingScreenAttributes A;
        A.MoviePaths = {"Movie_Test"};
        A.MinimumLoadingScreenDisplayTime = MinTime;
        A.bAutoCompleteWhenLoadingCompletes = bAuto;
        A.bMoviesAreSkippable = bSkippable;
        return A;
    }
    FMoviePlayer& Player = GetMoviePlayer();
};

TEST_F(MoviePlayerTest, PlayReportsWhetherTheScreenIsUp)
{
    EXPECT_FALSE(Player.PlayMovie()) << "nothing set up";
    Player.SetupLoadingScreen(FLoadingScreenAttributes{});
    EXPECT_FALSE(Player.PlayMovie()) << "nothing to show";
    Player.SetupLoadingScreen(Movie(-1.f, true, true));
    Player.SetMoviesSupported(false);
    EXPECT_FALSE(Player.PlayMovie()) << "no movie support";
    EXPECT_FALSE(Player.IsMovieCurrentlyPlaying());
    // Playing now works without a second SetupLoadingScreen, so the refused attempt must have left
    // the set up in place.
    Player.SetMoviesSupported(true);
    EXPECT_TRUE(Player.PlayMovie());
    EXPECT_TRUE(Player.IsMovieCurrentlyPlaying());
}

TEST_F(MoviePlayerTest, LoadingCompletionEndsAnAutoCompletingScreenAfterItsMinimumTime)
{
    const float NaN = std::numeric_limits<float>::quiet_NaN();
    struct FCase
    {
        const char* Name;
        FLoadingScreenAttributes Attributes;
        double PlayedBeforeComplete;
        bool bPlayingAtCompletion;
        double StopsAfter; // seconds of play after which it is down; negative: never by itself
    };
    const FCase Cases[] = {
        {"no minimum", Movie(-1.f, true, false), 0.0, false, 0.0},
        {"minimum not reached", Movie(2.f, true, false), 0.5, true, 2.0},
        {"minimum already passed", Movie(2.f, true, false), 3.0, false, 3.0},
        {"minimum not a number", Movie(NaN, true, false), 0.5, false, 0.5},
        {"not auto-completing", Movie(-1.f, false, false), 0.5, true, -1.0},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // SetUp runs once per test, not per case, so the played time and screen of the last case
        // are cleared here.
        Player.Reset();
        Player.SetupLoadingScreen(Case.Attributes);
        ASSERT_TRUE(Player.PlayMovie());
        // Plays the given time in quarter seconds: 0.5 gives two ticks, 3.0 twelve and 0.0 none.
        // The small margin keeps rounding from adding a tick.
        for (double T = 0.0; T < Case.PlayedBeforeComplete - 1e-9; T += 0.25)
        {
            Player.Tick(0.25f);
        }
        Player.SetLoadingComplete();
        EXPECT_EQ(Player.IsMovieCurrentlyPlaying(), Case.bPlayingAtCompletion);
        // At most 40 ticks, or 10 seconds, so a screen that never ends by itself can't hang the
        // test. With a minimum of 2 and 0.5 already played, six ticks bring it down.
        for (int I = 0; I < 40 && Player.IsMovieCurrentlyPlaying(); ++I)
        {
            Player.Tick(0.25f);
        }
        if (Case.StopsAfter < 0.0)
        {
            EXPECT_TRUE(Player.IsMovieCurrentlyPlaying());
        }
        else
        {
            EXPECT_FALSE(Player.IsMovieCurrentlyPlaying());
            EXPECT_NEAR(Player.GetPlayedSeconds(), Case.StopsAfter, 1e-9);
        }
    }
}

TEST_F(MoviePlayerTest, OnlyASkippableScreenCanBeSkipped)
{
    for (bool bSkippable : {false, true})
    {
        Player.SetupLoadingScreen(Movie(-1.f, true, bSkippable));
        ASSERT_TRUE(Player.PlayMovie());
        EXPECT_EQ(Player.TrySkipMovie(), bSkippable);
        EXPECT_EQ(Player.IsMovieCurrentlyPlaying(), !bSkippable);
        // The unskippable screen, tried first, is still up here and must come down before the next
        // set up.
        Player.StopMovie();
    }
}

TEST_F(MoviePlayerTest, ANewSetUpReplacesTheOldOne)
{
    Player.SetupLoadingScreen(Movie(3.f, false, true));
    // Differs from the first set up in each value passed, so one left over from it can show.
    FLoadingScreenAttributes Second = Movie(-1.f, true, false);
    Second.MoviePaths = {"Movie_B"};
    Player.SetupLoadingScreen(Second);
    EXPECT_EQ(Player.GetLoadingScreenAttributes().MoviePaths, std::vector<std::string>{"Movie_B"});
    EXPECT_FALSE(Player.GetLoadingScreenAttributes().bMoviesAreSkippable);
}
