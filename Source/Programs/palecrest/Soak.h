// The soak: a level played for a long stretch of game time by the random input driver (or a
// playtesting bot, or nobody), with the player kept alive and the level's active spawners made endless, to
// show that nothing grows without bound (actors, memory) and that nothing fails over an hour of play.
#pragma once
#include "LevelLoader/LevelFile.h"
#include "Match/Match.h"

#include <functional>
#include <map>
#include <ostream>
#include <string>

struct FSoakOptions
{
    double Minutes = 60.0; // of game time
    uint64 Seed = 1;
    double Fps = 60.0;
    EPlayerDriver Player = EPlayerDriver::Auto; // Auto, Idle or Bot
    FPlaytesterKind Bot;                        // when Player is Bot
};

struct FSoakReport
{
    std::string Level;
    uint64 Seed = 0;
    double Fps = 0.0;
    std::string Player; // "auto", "idle" or the bot's name
    uint64 Frames = 0;
    double GameSeconds = 0.0;
    int64 EndlessSpawners = 0;

    int64 ActorsAtStart = 0; // the level's, the player's and the game mode's
    int64 ActorsSpawned = 0; // after the start
    int64 ActorsDestroyed = 0;
    int64 PeakLiveActors = 0;
    std::map<std::string, int64> SpawnedByClass; // after the start
    std::map<std::string, int64> LiveByClass;    // at the end
    // The endless spawners wait while this many of what they spawn are in the world.
    static constexpr int64 MaxLiveSpawned = 24;

    uint64 ResidentAfterFirstMinute = 0; // bytes
    uint64 ResidentAtEnd = 0;
    uint64 PeakResident = 0;
};

// Plays the soak. Progress is told the game time as it goes. Throws FLevelStartError when the level
// cannot start, when this build lacks the player's controller class, or when its player cannot be
// kept alive (a pawn without bIsInvulnerable).
FSoakReport PlaySoak(const FLevel& Level, const FSoakOptions& Options,
                     const std::function<void(double GameSeconds, double TotalSeconds)>& Progress = {});

void PrintSoakReport(const FSoakReport& Report, double WallSeconds, std::ostream& Out);
