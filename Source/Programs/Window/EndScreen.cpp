/*
 * Turns a match summary into the end screen's headline, score and ready-made text lines.
 * EndScreenOf fills the struct and draws nothing; ScoreOf uses the summary alone, so the best
 * combo is shown but earns no points.
 */
#include "Window/EndScreen.h"

#include <cstdio>
#include <filesystem>

namespace
{
std::string Headline(const std::string& EndReason)
{
    if (EndReason == MatchEnd::Cleared)
    {
        return "Victory";
    }
    if (EndReason == MatchEnd::Defeated)
    {
        return "Defeated";
    }
    if (EndReason == MatchEnd::TimeLimit)
    {
        return "Time up";
    }
    // Also the answer for a reason that matches none of the above.
    return "Fight left";
}

// Lines are cut to 159 characters. Values must match the pattern's types, hence the callers' casts
// to long long for %lld.
std::string Format(const char* Pattern, auto... Values)
{
    char Line[160];
    std::snprintf(Line, sizeof(Line), Pattern, Values...);
    return Line;
}
} // namespace

int64 ScoreOf(const FMatchSummary& S)
{
    // A defeated player, unknown health and negative health each add 0. For example 300 damage, 4
    // doctors, 2 pickups and 50 health make 300 + 200 + 50 + 100 = 650.
    const int64 Health = S.EndReason != MatchEnd::Defeated && S.Health ? std::max<int64>(0, *S.Health) : 0;
    return S.DamageDealt + 50 * S.DoctorsKilled + 25 * (S.HealthPickupsCollected + S.EnergyPickupsCollected) +
           2 * Health;
}

FEndScreen EndScreenOf(const FMatchSummary& S, int BestCombo)
{
    FEndScreen E;
    E.Headline = Headline(S.EndReason);
    E.Score = ScoreOf(S);
    const std::string Level = std::filesystem::path(S.Level).stem().string();
    // The fraction is dropped: 125.9 becomes 125 and reads 2:05.
    const int Seconds = static_cast<int>(S.GameSeconds);
    E.Lines.push_back(
        Format("%s, %s: %d:%02d", Level.c_str(), S.Difficulty.c_str(), Seconds / 60, Seconds % 60));
    if (S.DoctorsInLevel)
    {
        E.Lines.push_back(Format("doctors killed: %lld of %lld", static_cast<long long>(S.DoctorsKilled),
                                 static_cast<long long>(*S.DoctorsInLevel)));
    }
    else
    {
        E.Lines.push_back(Format("doctors killed: %lld", static_cast<long long>(S.DoctorsKilled)));
    }
    E.Lines.push_back(Format("damage dealt %lld, taken %lld", static_cast<long long>(S.DamageDealt),
                             static_cast<long long>(S.DamageTaken)));
    E.Lines.push_back(Format("best combo: %d of 3", BestCombo));
    E.Lines.push_back(Format("pickups: %lld of %lld",
                             static_cast<long long>(S.HealthPickupsCollected + S.EnergyPickupsCollected),
                             static_cast<long long>(S.PickupsPlaced)));
    E.Lines.push_back(Format("score: %lld", static_cast<long long>(E.Score)));
    return E;
}
