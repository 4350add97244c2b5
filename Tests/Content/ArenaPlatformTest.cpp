// The Arena's raised platform is no safe spot: with the player standing idle on it, doctors come
// up the ramp and strike.
#include "LevelLoader/LevelFile.h"
#include "palecrest/Commands.h"
#include "Match/Match.h"

#include <gtest/gtest.h>

TEST(ArenaPlatform, AnIdlePlayerOnThePlatformIsStruckWithinFortySeconds)
{
    FLevelLoadResult Loaded = LoadLevelFile(PalecrestHost::DefaultLevelPath());
    ASSERT_TRUE(Loaded.Level.has_value());
    FLevelObject* Start = nullptr;
    const FLevelObject* Platform = nullptr;
    for (FLevelObject& Actor : Loaded.Level->Actors)
    {
        Start = Actor.Name == "PlayerStart" ? &Actor : Start;
        Platform = Actor.Name == "Platform" ? &Actor : Platform;
    }
    ASSERT_NE(Start, nullptr);
    ASSERT_NE(Platform, nullptr);
    // The middle of the platform's top (120 high), standing.
    Start->Location = FVector(Platform->Location.X, Platform->Location.Y, 120.f + 110.f);

    FMatchOptions Options;
    Options.Seconds = 40.0;
    Options.Player = EPlayerDriver::Idle;
    Options.bPlayerChosen = true;
    const FMatchSummary Summary = PlayMatch(*Loaded.Level, Options);
    ASSERT_TRUE(Summary.bHasPlayer);
    EXPECT_GT(Summary.DamageTaken, 0);
}
