// What the end of a fight tells the player: who won, in one word, and how the fight went, with
// the level by its name and a score. The full summary stays on standard output and in `run`.
#pragma once
#include "Match/Match.h"

#include <string>
#include <vector>

struct FEndScreen
{
    std::string Headline; // "Victory", "Defeated", "Time up" or "Fight left"
    std::vector<std::string> Lines;
    int64 Score = 0;
};

// BestCombo: the longest chain of combo steps the player reached (0 to 3).
FEndScreen EndScreenOf(const FMatchSummary& Summary, int BestCombo);

// The score: damage dealt, 50 a doctor killed, 25 a pickup, and twice the health left to a player
// still standing.
int64 ScoreOf(const FMatchSummary& Summary);
