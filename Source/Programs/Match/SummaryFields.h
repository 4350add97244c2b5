// The fields of a match's summary, declared once: the name each has in the summary's JSON object
// (its steps joined by '.'), the kind of value it holds and how it is read from the summary. The
// JSON writer writes them in this order; a batch's records are read back through them (its table,
// its CSV and the merge of shards), so that no second copy of the record's layout exists.
#pragma once
#include "Match/Match.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <span>
#include <string>
#include <vector>

enum class ESummaryField : uint8
{
    Level,
    Seed,
    Difficulty,
    DifficultyLimits,
    AggressiveLimit,
    AttackingLimit,
    PlayerDriver,
    Fps,
    TimeLimit,
    End,
    GameSeconds,
    Frames,
    Player,
    PlayerClass,
    Health,
    MaxHealth,
    Energy,
    MaxEnergy,
    DamageDealt,
    DamageTaken,
    Hits,
    Attacks,
    SpecialsUsed,
    SpecialHeals,
    SpecialOffensives,
    SpecialsRefused,
    Dashes,
    Jumps,
    AirJumps,
    Pickups,
    PickupsPlaced,
    HealthPickups,
    EnergyPickups,
    Doctors,
    DoctorsInLevel,
    DoctorsSpawned,
    DoctorsKilled,
    DoctorsFell,
    DoctorsDeadOnArrival,
    DoctorsAlive,
    MostAggressiveAtOnce,
    HealthAtClear,
    SpawnsRefused,
    KillZ,
    Fell,
    FellDoctors,
    FellPlayer,
    FellOther,
    FloatingTexts,
    TextsSpawned,
    TextsExpired,
    WallSeconds,
    Speed,
    Count
};

enum class ESummaryType : uint8
{
    Group,        // an object of the fields named under it, or null when the summary has none of them
    Text,         // a string
    Integer,      // a whole number (null where the game has none, as a missing enemy record)
    Number,       // a number that may be fractional (or null)
    CountsByKind, // an object of one count per kind, as hits per attack kind
    Refusals,     // a list of {spawner, reason, count}
};

// What a field is read from: the summary, and the wall time the host measured beside it.
struct FSummarySource
{
    const FMatchSummary& Summary;
    double WallSeconds = 0.0;
};

struct FSummaryField
{
    ESummaryField Id;
    const char* Name; // the path in the JSON object, its steps joined by '.'
    ESummaryType Type;
    // The field's JSON value. A group gives an empty object when present, null when not.
    nlohmann::ordered_json (*Read)(const FSummarySource& Source);
    // Measured by the host rather than played: not part of a fight's record in a batch.
    bool bWallTime = false;
};

// Every field, in the order the JSON object gives them (the order of ESummaryField).
std::span<const FSummaryField> SummaryFields();
const FSummaryField& SummaryField(ESummaryField Id);

// The summary as one JSON object, field by field.
nlohmann::ordered_json SummaryJson(const FMatchSummary& Summary, double WallSeconds);

// Reading a summary's JSON object back (a batch's record, perhaps from a file written elsewhere):
// a field that is missing or holds another kind of value reads as empty. Asking a field for a kind
// of value it does not hold is a programming error (std::logic_error).
namespace SummaryRecord
{
using Json = nlohmann::ordered_json;

const Json* Find(const Json& Record, ESummaryField Id);               // nullptr when the record lacks it
std::optional<double> Number(const Json& Record, ESummaryField Id);   // Integer and Number fields
std::optional<uint64> Unsigned(const Json& Record, ESummaryField Id); // Integer fields
std::string Text(const Json& Record, ESummaryField Id, const std::string& Otherwise = {});
// One kind's count of a CountsByKind field.
std::optional<double> Count(const Json& Record, ESummaryField Id, const std::string& Kind);
// The counts of a Refusals field summed over its entries.
std::optional<double> Total(const Json& Record, ESummaryField Id);
// Drops the wall-time fields: what is left is the same whatever machine played the fight.
void EraseWallTime(Json& Record);
// True when Key names a field at the top of the summary (not a batch's own addition).
bool IsTopLevelName(const std::string& Key);
} // namespace SummaryRecord
