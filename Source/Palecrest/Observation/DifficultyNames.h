// The difficulty levels by the names the hosts and menus give them ("easy"), beside the game's own
// value and its reflected name: the one list every command line, table and menu reads.
#pragma once
#include "Palecrest/Combat/CombatTypes.h"

#include <string>
#include <string_view>
#include <vector>

struct FDifficultyName
{
    DifficultySettings Setting;
    const char* Option;    // "easy", as command lines and summaries name it
    const char* ValueName; // "DS_EASY", as levels and scripts name it
};

// In the order tables list them, easiest first.
inline constexpr FDifficultyName DifficultyNames[] = {
    {DifficultySettings::DS_EASY, "easy", "DS_EASY"},
    {DifficultySettings::DS_NORMAL, "normal", "DS_NORMAL"},
    {DifficultySettings::DS_HARD, "hard", "DS_HARD"},
};

// The entry of an option name, or null.
inline const FDifficultyName* FindDifficulty(std::string_view Option)
{
    for (const FDifficultyName& D : DifficultyNames)
    {
        if (Option == D.Option)
        {
            return &D;
        }
    }
    return nullptr;
}

// "easy", "normal", "hard"; null for a value beyond them.
inline const char* DifficultyOptionName(DifficultySettings Setting)
{
    for (const FDifficultyName& D : DifficultyNames)
    {
        if (D.Setting == Setting)
        {
            return D.Option;
        }
    }
    return nullptr;
}

inline std::vector<std::string> DifficultyOptionNames()
{
    std::vector<std::string> Out;
    for (const FDifficultyName& D : DifficultyNames)
    {
        Out.emplace_back(D.Option);
    }
    return Out;
}

// The place of an option name in DifficultyNames; past the end for any other name.
inline size_t DifficultyRank(std::string_view Option)
{
    const FDifficultyName* D = FindDifficulty(Option);
    return D ? static_cast<size_t>(D - DifficultyNames) : std::size(DifficultyNames);
}

// "easy, normal or hard", for messages and help.
inline std::string DifficultyChoicesText()
{
    std::string Out;
    const size_t Count = std::size(DifficultyNames);
    for (size_t I = 0; I < Count; ++I)
    {
        Out += (I == 0 ? "" : (I + 1 == Count ? " or " : ", ")) + std::string(DifficultyNames[I].Option);
    }
    return Out;
}
