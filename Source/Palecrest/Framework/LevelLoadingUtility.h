// ULevelLoadingUtility: the script calls around a level change: put up the loading movie, and
// wait for streamed resources to come in.
#pragma once
#include "GameFramework/BlueprintFunctionLibrary.h"

class ULevelLoadingUtility : public UBlueprintFunctionLibrary
{
    DECLARE_CLASS(ULevelLoadingUtility, UBlueprintFunctionLibrary)

    // The movie shown while a level loads.
    static constexpr const char* LoadingMovieName = "Movie_LoadingScreen";

    // Sets up the loading screen (the loading movie alone, no minimum time, ending by itself
    // when loading completes, not skippable), replacing any earlier set-up, and starts it. Where
    // movies cannot play, play goes on without a loading screen.
    static void InitializeLevelLoadSplash();
    // Blocks until resource streaming has finished, at most timeout seconds (0: the streaming
    // manager's default limit). The loading movie ends through its own auto-completion.
    static void ReleaseSplashScreen(float timeout);
};
