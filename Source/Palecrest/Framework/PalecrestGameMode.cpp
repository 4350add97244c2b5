/*
 * Keeps the chosen difficulty and its pairs of enemy limits, and copies one pair at a time into
 * the shared record. Scripts may change the stored pairs, but a change reaches the record only
 * through the next SetDifficultyLevel call for that level.
 */
#include "Palecrest/Framework/PalecrestGameMode.h"

#include "Palecrest/Palecrest.h"

IMPLEMENT_CLASS(APalecrestGameMode, PalecrestPackage)
{
    using G = APalecrestGameMode;
    C.Function("SetDifficultyLevel", &G::SetDifficultyLevel, FUNC_ScriptCallable, {"setting"});
    C.Function("SetEasyModeValues", &G::SetEasyModeValues, FUNC_ScriptCallable,
               {"numAggressive", "numAttacking"});
    C.Function("SetNormalModeValues", &G::SetNormalModeValues, FUNC_ScriptCallable,
               {"numAggressive", "numAttacking"});
    C.Function("SetHardModeValues", &G::SetHardModeValues, FUNC_ScriptCallable,
               {"numAggressive", "numAttacking"});
}

APalecrestGameMode::APalecrestGameMode()
{
    // The member initialisers have run by now, so the record starts with 2 and 2, matching the
    // initial level DS_EASY without a call to SetDifficultyLevel.
    ApplyPair(EasyNumAggressive, EasyNumAttacking);
}

void APalecrestGameMode::ApplyPair(int32 NumAggressive, int32 NumAttacking)
{
    // A negative limit becomes a very large unsigned one (every enemy aggressive); the
    // conversion is modular and well defined.
    CommonKnowledge.SetNumAggressive(static_cast<uint32>(NumAggressive));
    CommonKnowledge.SetNumAttacking(NumAttacking);
}

void APalecrestGameMode::SetDifficultyLevel(DifficultySettings setting)
{
    DifficultyLevel = setting;
    switch (setting)
    {
    case DifficultySettings::DS_NORMAL:
        ApplyPair(NormalNumAggressive, NormalNumAttacking);
        break;
    case DifficultySettings::DS_HARD:
        ApplyPair(HardNumAggressive, HardNumAttacking);
        break;
    // Catches DS_EASY as well as values outside the named levels, so the record is refreshed on
    // every call.
    default:
        ApplyPair(EasyNumAggressive, EasyNumAttacking);
        break;
    }
}

// After SetEasyModeValues(3, 1) the record still holds the old pair; SetDifficultyLevel(DS_EASY)
// then applies 3 and 1, even if easy was already set.
void APalecrestGameMode::SetEasyModeValues(int32 numAggressive, int32 numAttacking)
{
    EasyNumAggressive = numAggressive;
    EasyNumAttacking = numAttacking;
}

void APalecrestGameMode::SetNormalModeValues(int32 numAggressive, int32 numAttacking)
{
    NormalNumAggressive = numAggressive;
    NormalNumAttacking = numAttacking;
}

void APalecrestGameMode::SetHardModeValues(int32 numAggressive, int32 numAttacking)
{
    HardNumAggressive = numAggressive;
    HardNumAttacking = numAttacking;
}
