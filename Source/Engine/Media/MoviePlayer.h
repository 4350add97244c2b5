// The movie player: keeps one loading-screen set-up (the movies to play, a widget, a minimum
// display time, whether it ends by itself when loading completes and whether the player may skip
// it) and plays it over the game while a level loads. Headless runs may have no movie support;
// then nothing plays and Play reports false.
#pragma once
#include "Object/Object.h"

#include <string>
#include <vector>

struct FLoadingScreenAttributes
{
    // Movie names, resolved among the game's movie content.
    std::vector<std::string> MoviePaths;
    // Shown over the movies or instead of them; none shows the movies alone.
    TWeakObjectPtr<UObject> WidgetLoadingScreen;
    // Seconds the screen stays up at least; negative means no minimum.
    float MinimumLoadingScreenDisplayTime = -1.f;
    bool bAutoCompleteWhenLoadingCompletes = true;
    bool bMoviesAreSkippable = true;

    // Something to show: a movie or a widget.
    bool IsValid() const { return !MoviePaths.empty() || WidgetLoadingScreen.Get() != nullptr; }
};

class FMoviePlayer
{
public:
    // Replaces any earlier set-up.
    void SetupLoadingScreen(const FLoadingScreenAttributes& Attributes);
    const FLoadingScreenAttributes& GetLoadingScreenAttributes() const { return Setup; }
    bool HasLoadingScreen() const { return bHasSetup; }

    // Starts the loading screen set up last. True when it plays after the call; false where
    // movies cannot play or nothing worth showing is set up.
    bool PlayMovie();
    bool IsMovieCurrentlyPlaying() const { return bPlaying; }
    double GetPlayedSeconds() const { return PlayedSeconds; }

    // Loading has finished: an auto-completing screen ends once its minimum time is up.
    void SetLoadingComplete();
    // The player asks to skip: only a skippable screen ends. True when it ended.
    bool TrySkipMovie();
    void StopMovie();
    // Advances the screen's own clock (the host calls it while the screen is up).
    void Tick(float DeltaSeconds);

    // False for a runtime that cannot show movies.
    void SetMoviesSupported(bool bSupported);
    bool AreMoviesSupported() const { return bMoviesSupported; }

    // Back to a fresh player: no set-up, nothing playing, movies supported.
    void Reset();

private:
    void CompleteIfDue();

    FLoadingScreenAttributes Setup;
    bool bHasSetup = false;
    bool bPlaying = false;
    bool bLoadingComplete = false;
    bool bMoviesSupported = true;
    double PlayedSeconds = 0.0;
};

// The process's movie player.
FMoviePlayer& GetMoviePlayer();
