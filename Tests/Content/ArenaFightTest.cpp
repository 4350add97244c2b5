// The game as a whole: the Arena played for 60 s by the random input driver, with the summary
// checked against the rules and against the per-frame replay.
#include "LevelLoader/LevelFile.h"
#include "Match/Match.h"
#include "palecrest/Commands.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <set>
#include <sstream>

namespace
{
using Json = nlohmann::json;

constexpr int64 DoctorHealth = 60;
constexpr int64 PlayerHealth = 250;
constexpr int64 EasyAggressiveLimit = 2;

struct FArenaRun
{
    FMatchSummary Summary;
    std::vector<Json> Frames;
};

FArenaRun PlayArena(unsigned Seed)
{
    const FLevelLoadResult Loaded = LoadLevelFile(PalecrestHost::DefaultLevelPath());
    EXPECT_TRUE(Loaded.Level.has_value());
    FMatchOptions Options;
    Options.Seconds = 60.0;
    Options.Seed = Seed;
    Options.Player = EPlayerDriver::Auto;
    std::ostringstream Replay;
    FArenaRun Run;
    Run.Summary = PlayMatch(*Loaded.Level, Options, &Replay);
    std::istringstream Lines(Replay.str());
    std::string Line;
    std::getline(Lines, Line); // the header: what was played and the level's static parts
    while (std::getline(Lines, Line))
    {
        Run.Frames.push_back(Json::parse(Line));
    }
    return Run;
}

class ArenaFight : public ::testing::TestWithParam<unsigned>
{
};

TEST_P(ArenaFight, TheRulesMeet)
{
    const FArenaRun Run = PlayArena(GetParam());
    const FMatchSummary& S = Run.Summary;
    ASSERT_TRUE(S.bHasPlayer);
    ASSERT_FALSE(Run.Frames.empty());

    // Doctors came in through the gates and the player struck them.
    EXPECT_GT(S.DoctorsSpawned, 0);
    int64 Hits = 0;
    for (const int64 Count : S.HitsByAttack)
    {
        Hits += Count;
    }
    EXPECT_GT(Hits, 0);
    EXPECT_GT(S.DamageDealt, 0);

    // The record never let more than the easy limit press at once.
    ASSERT_TRUE(S.MostAggressiveAtOnce.has_value());
    EXPECT_LE(*S.MostAggressiveAtOnce, EasyAggressiveLimit);
    EXPECT_GT(*S.MostAggressiveAtOnce, 0);

    // Damage reached the player's health through the script step: what is left is the maximum
    // less what was taken, plus at most 50 for each heal and each health pickup collected.
    ASSERT_TRUE(S.Health.has_value());
    EXPECT_GT(S.DamageTaken, 0);
    const int64 Healed = *S.Health - (PlayerHealth - S.DamageTaken);
    EXPECT_GE(Healed, 0);
    EXPECT_LE(Healed, 50 * (S.SpecialHeals + S.HealthPickupsCollected));

    // Floating texts were spawned for the hits and expired after their second.
    EXPECT_GT(S.TextsSpawned, 0);
    EXPECT_GT(S.TextsExpired, 0);
    EXPECT_LE(S.TextsExpired, S.TextsSpawned);

    // The summary adds up: the damage dealt is the health the doctors lost, read from the last
    // frame in which each doctor appears.
    std::map<std::string, int64> LastHealth;
    for (const Json& Frame : Run.Frames)
    {
        for (const Json& Actor : Frame["actors"])
        {
            if (Actor["class"] == "BP_Doctor" && Actor.contains("health"))
            {
                LastHealth[Actor["name"]] = Actor["health"].get<int64>();
            }
        }
    }
    EXPECT_EQ(static_cast<int64>(LastHealth.size()), S.DoctorsSpawned);
    int64 Lost = 0, Dead = 0;
    for (const auto& [Name, Health] : LastHealth)
    {
        Lost += DoctorHealth - Health;
        Dead += Health <= 0 ? 1 : 0;
    }
    EXPECT_EQ(Lost, S.DamageDealt);
    EXPECT_EQ(Dead, S.DoctorsKilled + S.DoctorsFell + S.DoctorsDeadOnArrival);
    EXPECT_EQ(S.DoctorsAlive, S.DoctorsSpawned - Dead);

    // A body leaves the fight: no blow lands on a doctor after its death (the special
    // offensive's later pulses used to strike the corpses).
    std::set<std::string> DeadDoctors;
    int64 BlowsOnTheDead = 0;
    for (const Json& Frame : Run.Frames)
    {
        for (const Json& E : Frame["events"])
        {
            if (E["class"] != "BP_Doctor")
            {
                continue;
            }
            if (E["event"] == "DeathNotify")
            {
                DeadDoctors.insert(E["object"].get<std::string>());
            }
            BlowsOnTheDead += E["event"] == "ReceiveAnyDamage" && DeadDoctors.count(E["object"]) ? 1 : 0;
        }
    }
    EXPECT_EQ(static_cast<int64>(DeadDoctors.size()),
              S.DoctorsKilled + S.DoctorsFell + S.DoctorsDeadOnArrival);
    EXPECT_EQ(BlowsOnTheDead, 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, ArenaFight, ::testing::Values(1u, 7u));
} // namespace
