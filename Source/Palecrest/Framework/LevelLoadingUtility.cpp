/*
 * Gives scripts two calls around a level change: one configures and starts the loading movie, the
 * other blocks while streamed resources arrive. They share no state, and the second never touches
 * the movie player.
 */
#include "Palecrest/Framework/LevelLoadingUtility.h"

#include "Media/MoviePlayer.h"
#include "Media/StreamingManager.h"
#include "Palecrest/Palecrest.h"

IMPLEMENT_CLASS(ULevelLoadingUtility, PalecrestPackage)
{
    C.StaticFunction("InitializeLevelLoadSplash", &ULevelLoadingUtility::InitializeLevelLoadSplash,
                     FUNC_ScriptCallable);
    C.StaticFunction("ReleaseSplashScreen", &ULevelLoadingUtility::ReleaseSplashScreen, FUNC_ScriptCallable,
                     {"timeout"});
}

void ULevelLoadingUtility::InitializeLevelLoadSplash()
{
    FLoadingScreenAttributes LoadingScreen;
    // Nothing else here stops the movie, so without this flag it would have no end when loading
    // completes.
    LoadingScreen.bAutoCompleteWhenLoadingCompletes = true;
    LoadingScreen.bMoviesAreSkippable = false;
    LoadingScreen.MinimumLoadingScreenDisplayTime = -1.f;
    LoadingScreen.MoviePaths.emplace_back(LoadingMovieName);
    FMoviePlayer& Player = GetMoviePlayer();
    Player.SetupLoadingScreen(LoadingScreen);
    // Where movies cannot play nothing starts, and the game simply goes on without the screen.
    (void)Player.PlayMovie();
}

void ULevelLoadingUtility::ReleaseSplashScreen(float timeout)
{
    (void)FStreamingManager::Get().StreamAllResources(timeout);
}
