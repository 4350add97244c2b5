/*
 * Runs a loading screen as a small state machine. SetupLoadingScreen stores what to show and
 * PlayMovie starts it; a skip, a stop or losing movie support ends it, as does CompleteIfDue,
 * which both Tick and SetLoadingComplete call.
 */
#include "Media/MoviePlayer.h"

#include <cmath>

FMoviePlayer& GetMoviePlayer()
{
    static FMoviePlayer* Player = new FMoviePlayer();
    return *Player;
}

void FMoviePlayer::SetupLoadingScreen(const FLoadingScreenAttributes& Attributes)
{
    Setup = Attributes;
    bHasSetup = true;
}

bool FMoviePlayer::PlayMovie()
{
    if (bPlaying)
    {
        return true;
    }
    if (!bMoviesSupported || !bHasSetup || !Setup.IsValid())
    {
        return false;
    }
    bPlaying = true;
    // Forgets a completion reported before the start, so SetLoadingComplete has to come after
    // PlayMovie to count.
    bLoadingComplete = false;
    PlayedSeconds = 0.0;
    return true;
}

void FMoviePlayer::SetLoadingComplete()
{
    bLoadingComplete = true;
    CompleteIfDue();
}

bool FMoviePlayer::TrySkipMovie()
{
    if (!bPlaying || !Setup.bMoviesAreSkippable)
    {
        return false;
    }
    StopMovie();
    return true;
}

void FMoviePlayer::StopMovie()
{
    bPlaying = false;
    bLoadingComplete = false;
}

void FMoviePlayer::Tick(float DeltaSeconds)
{
    if (!bPlaying || !std::isfinite(DeltaSeconds) || DeltaSeconds <= 0.f)
    {
        return;
    }
    PlayedSeconds += DeltaSeconds;
    CompleteIfDue();
}

// With a minimum of 3 seconds and loading done at 1, the screen ends on the tick that reaches 3; a
// negative minimum ends it at once.
void FMoviePlayer::CompleteIfDue()
{
    // Written as "not short of the minimum" so that a minimum that is not a number means none.
    if (bPlaying && bLoadingComplete && Setup.bAutoCompleteWhenLoadingCompletes &&
        !(static_cast<double>(Setup.MinimumLoadingScreenDisplayTime) > PlayedSeconds))
    {
        StopMovie();
    }
}

void FMoviePlayer::SetMoviesSupported(bool bSupported)
{
    bMoviesSupported = bSupported;
    if (!bSupported)
    {
        StopMovie();
    }
}

void FMoviePlayer::Reset()
{
    *this = FMoviePlayer();
}
