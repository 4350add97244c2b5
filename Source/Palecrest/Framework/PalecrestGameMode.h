// The game's game mode. It owns the enemies' shared record and three difficulty pairs (how many
// enemies may be aggressive, and the attacking value), and pushes one pair into the record
// whenever the difficulty level is set. The pair setters only store.
#pragma once
#include "GameFramework/GameMode.h"
#include "Palecrest/AI/CommonKnowledge.h"
#include "Palecrest/Combat/CombatTypes.h"

class APalecrestGameMode : public AGameMode
{
    DECLARE_CLASS(APalecrestGameMode, AGameMode)
    APalecrestGameMode();

    // Records the level unchanged and applies its pair: normal and hard their own, every other
    // value the easy pair.
    void SetDifficultyLevel(DifficultySettings setting);
    void SetEasyModeValues(int32 numAggressive, int32 numAttacking);
    void SetNormalModeValues(int32 numAggressive, int32 numAttacking);
    void SetHardModeValues(int32 numAggressive, int32 numAttacking);

    DifficultySettings GetDifficultyLevel() const { return DifficultyLevel; }

private:
    DifficultySettings DifficultyLevel = DifficultySettings::DS_EASY;

public:
    FCommonKnowledge CommonKnowledge;

private:
    void ApplyPair(int32 NumAggressive, int32 NumAttacking);

    int32 EasyNumAggressive = 2;
    int32 EasyNumAttacking = 2;
    int32 NormalNumAggressive = 4;
    int32 NormalNumAttacking = 4;
    int32 HardNumAggressive = 7;
    int32 HardNumAttacking = 7;
};
