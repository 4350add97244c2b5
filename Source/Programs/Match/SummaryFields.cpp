/*
 * Turns a match summary into one JSON object and reads values back out of such an object, both
 * driven by a single table of rows. Writing is one pass over the table: a group's row puts an
 * empty object or null in place, and the rows after it look that parent up and are skipped when it
 * is null. Reading walks the same dotted path, then tests the type of what it finds, so a
 * malformed record gives an empty result while a wrong question from the caller throws. The split
 * paths are built on first use and shared by both directions.
 */
#include "Match/SummaryFields.h"

#include "Match/JsonLines.h"

#include <array>
#include <stdexcept>

namespace
{
using Json = nlohmann::ordered_json;
using F = ESummaryField;
using T = ESummaryType;
using S = FSummarySource;
using JsonLines::Rounded;

// An empty optional still writes its key, with null as the value, so a reader can tell "none" from
// a count of 0, which stays the number 0.
template <class TValue> Json OrNull(const std::optional<TValue>& V)
{
    return V ? Json(*V) : Json(nullptr);
}

// The object starts empty because the rows below the group fill it in later; null instead makes
// ParentFor turn those rows away.
Json Present(bool bPresent)
{
    return bPresent ? Json::object() : Json(nullptr);
}

// Every attack kind's count, zero where none; the attacks started have no "other".
Json CountsOf(const std::array<int64, AttackKindCount>& ByKind, bool bWithOther)
{
    Json Counts = Json::object();
    for (size_t Kind = 0; Kind < AttackKindCount; ++Kind)
    {
        if (bWithOther || static_cast<EAttackKind>(Kind) != EAttackKind::Other)
        {
            Counts[AttackKindName(static_cast<EAttackKind>(Kind))] = ByKind[Kind];
        }
    }
    return Counts;
}

Json RefusalsOf(const std::vector<FMatchSummary::FRefusedSpawns>& Refused)
{
    // Starting from an array makes a match without refusals write [] rather than null, which Total
    // reads back as 0 and not as a missing value.
    Json List = Json::array();
    for (const FMatchSummary::FRefusedSpawns& R : Refused)
    {
        // Three pairs that each begin with a string are taken by the JSON library as one object,
        // not as an array of arrays.
        List.push_back({{"spawner", R.Spawner}, {"reason", R.Reason}, {"count", R.Count}});
    }
    return List;
}

// A row's position must equal the value of its Id, because lookups index this array directly, and
// a group must stand before the rows named under it, because SummaryJson writes in a single pass.
// difficulty_limits is present only when both limits are known: with just one of them set the
// group is null and neither member is written. The readers capture nothing, which lets them
// convert to the plain function pointer in FSummaryField.
const FSummaryField Fields[] = {
    {F::Level, "level", T::Text, [](const S& V) -> Json { return V.Summary.Level; }},
    {F::Seed, "seed", T::Integer, [](const S& V) -> Json { return V.Summary.Seed; }},
    {F::Difficulty, "difficulty", T::Text, [](const S& V) -> Json { return V.Summary.Difficulty; }},
    {F::DifficultyLimits, "difficulty_limits", T::Group,
     [](const S& V) { return Present(V.Summary.NumAggressive && V.Summary.NumAttacking); }},
    {F::AggressiveLimit, "difficulty_limits.aggressive", T::Integer,
     [](const S& V) { return OrNull(V.Summary.NumAggressive); }},
    {F::AttackingLimit, "difficulty_limits.attacking", T::Integer,
     [](const S& V) { return OrNull(V.Summary.NumAttacking); }},
    {F::PlayerDriver, "player_driver", T::Text, [](const S& V) -> Json { return V.Summary.Player; }},
    {F::Fps, "fps", T::Number, [](const S& V) -> Json { return V.Summary.Fps; }},
    {F::TimeLimit, "time_limit", T::Number, [](const S& V) -> Json { return V.Summary.TimeLimit; }},
    {F::End, "end", T::Text, [](const S& V) -> Json { return V.Summary.EndReason; }},
    {F::GameSeconds, "game_seconds", T::Number,
     [](const S& V) -> Json { return Rounded(V.Summary.GameSeconds, 1e6); }},
    {F::Frames, "frames", T::Integer, [](const S& V) -> Json { return V.Summary.Frames; }},
    {F::Player, "player", T::Group, [](const S& V) { return Present(V.Summary.bHasPlayer); }},
    {F::PlayerClass, "player.class", T::Text, [](const S& V) -> Json { return V.Summary.PlayerClass; }},
    {F::Health, "player.health", T::Integer, [](const S& V) { return OrNull(V.Summary.Health); }},
    {F::MaxHealth, "player.max_health", T::Integer, [](const S& V) { return OrNull(V.Summary.MaxHealth); }},
    {F::Energy, "player.energy", T::Number,
     [](const S& V) { return V.Summary.Energy ? Json(Rounded(*V.Summary.Energy, 10.0)) : Json(nullptr); }},
    {F::MaxEnergy, "player.max_energy", T::Number, [](const S& V) { return OrNull(V.Summary.MaxEnergy); }},
    {F::DamageDealt, "player.damage_dealt", T::Integer,
     [](const S& V) -> Json { return V.Summary.DamageDealt; }},
    {F::DamageTaken, "player.damage_taken", T::Integer,
     [](const S& V) -> Json { return V.Summary.DamageTaken; }},
    {F::Hits, "player.hits", T::CountsByKind,
     [](const S& V) { return CountsOf(V.Summary.HitsByAttack, true); }},
    {F::Attacks, "player.attacks", T::CountsByKind,
     [](const S& V) { return CountsOf(V.Summary.AttacksByKind, false); }},
    {F::SpecialsUsed, "player.specials_used", T::Group, [](const S&) { return Present(true); }},
    {F::SpecialHeals, "player.specials_used.heal", T::Integer,
     [](const S& V) -> Json { return V.Summary.SpecialHeals; }},
    {F::SpecialOffensives, "player.specials_used.offensive", T::Integer,
     [](const S& V) -> Json { return V.Summary.SpecialOffensives; }},
    {F::SpecialsRefused, "player.specials_refused", T::Integer,
     [](const S& V) -> Json { return V.Summary.SpecialsRefused; }},
    {F::Dashes, "player.dashes", T::Integer, [](const S& V) -> Json { return V.Summary.Dashes; }},
    {F::Jumps, "player.jumps", T::Integer, [](const S& V) -> Json { return V.Summary.Jumps; }},
    {F::AirJumps, "player.air_jumps", T::Integer, [](const S& V) -> Json { return V.Summary.AirJumps; }},
    {F::Pickups, "player.pickups", T::Group, [](const S&) { return Present(true); }},
    {F::PickupsPlaced, "player.pickups.placed", T::Integer,
     [](const S& V) -> Json { return V.Summary.PickupsPlaced; }},
    {F::HealthPickups, "player.pickups.health", T::Integer,
     [](const S& V) -> Json { return V.Summary.HealthPickupsCollected; }},
    {F::EnergyPickups, "player.pickups.energy", T::Integer,
     [](const S& V) -> Json { return V.Summary.EnergyPickupsCollected; }},
    {F::Doctors, "doctors", T::Group, [](const S&) { return Present(true); }},
    {F::DoctorsInLevel, "doctors.in_level", T::Integer,
     [](const S& V) { return OrNull(V.Summary.DoctorsInLevel); }},
    {F::DoctorsSpawned, "doctors.spawned", T::Integer,
     [](const S& V) -> Json { return V.Summary.DoctorsSpawned; }},
    {F::DoctorsKilled, "doctors.killed", T::Integer,
     [](const S& V) -> Json { return V.Summary.DoctorsKilled; }},
    {F::DoctorsFell, "doctors.fell", T::Integer, [](const S& V) -> Json { return V.Summary.DoctorsFell; }},
    {F::DoctorsDeadOnArrival, "doctors.dead_on_arrival", T::Integer,
     [](const S& V) -> Json { return V.Summary.DoctorsDeadOnArrival; }},
    {F::DoctorsAlive, "doctors.alive", T::Integer, [](const S& V) -> Json { return V.Summary.DoctorsAlive; }},
    {F::MostAggressiveAtOnce, "doctors.most_aggressive_at_once", T::Integer,
     [](const S& V) { return OrNull(V.Summary.MostAggressiveAtOnce); }},
    {F::HealthAtClear, "health_at_clear", T::Integer,
     [](const S& V) { return OrNull(V.Summary.HealthAtClear); }},
    {F::SpawnsRefused, "spawns_refused", T::Refusals,
     [](const S& V) { return RefusalsOf(V.Summary.RefusedSpawns); }},
    {F::KillZ, "kill_z", T::Number, [](const S& V) -> Json { return Rounded(V.Summary.KillZ); }},
    {F::Fell, "fell", T::Group, [](const S&) { return Present(true); }},
    {F::FellDoctors, "fell.doctors", T::Integer, [](const S& V) -> Json { return V.Summary.FellDoctors; }},
    {F::FellPlayer, "fell.player", T::Integer, [](const S& V) -> Json { return V.Summary.FellPlayer; }},
    {F::FellOther, "fell.other", T::Integer, [](const S& V) -> Json { return V.Summary.FellOther; }},
    {F::FloatingTexts, "floating_texts", T::Group, [](const S&) { return Present(true); }},
    {F::TextsSpawned, "floating_texts.spawned", T::Integer,
     [](const S& V) -> Json { return V.Summary.TextsSpawned; }},
    {F::TextsExpired, "floating_texts.expired", T::Integer,
     [](const S& V) -> Json { return V.Summary.TextsExpired; }},
    {F::WallSeconds, "wall_seconds", T::Number, [](const S& V) -> Json { return Rounded(V.WallSeconds); },
     true},
    {F::Speed, "speed", T::Number,
     [](const S& V) {
         // The test avoids dividing by zero when no wall time was measured; the speed is then
         // null. For example, 90 game seconds played in 1.5 wall seconds give 60.
         return V.WallSeconds > 0.0 ? Json(Rounded(V.Summary.GameSeconds / V.WallSeconds, 10.0))
                                    : Json(nullptr);
     },
     true},
};
// Count comes last in the enum, so its value is the number of fields. Only the number of rows is
// checked here; their order is checked in Steps when it first runs.
static_assert(std::size(Fields) == static_cast<size_t>(F::Count), "a summary field without its row");

std::vector<std::string> Split(const std::string& Name, char Separator)
{
    // One empty part exists from the start, so back() is valid at once and a name without a
    // separator comes out as a single part. "player.pickups.health" gives three.
    std::vector<std::string> Parts(1);
    for (const char C : Name)
    {
        if (C == Separator)
        {
            Parts.emplace_back();
        }
        else
        {
            Parts.back().push_back(C);
        }
    }
    return Parts;
}

// Each field's name split at '.', in the table's order.
const std::vector<std::vector<std::string>>& Steps()
{
    // Built once, at the first call, and kept for the rest of the run, so the references handed
    // out by StepsOf stay valid. If the check inside throws, the static stays unset and the next
    // call tries again.
    static const std::vector<std::vector<std::string>> All = []
    {
        std::vector<std::vector<std::string>> Out;
        for (size_t I = 0; I < std::size(Fields); ++I)
        {
            // Two swapped rows would pass the count check above, yet every lookup by Id would then
            // land on the wrong row.
            if (Fields[I].Id != static_cast<F>(I))
            {
                throw std::logic_error(std::string("the summary field ") + Fields[I].Name +
                                       " is out of order");
            }
            Out.push_back(Split(Fields[I].Name, '.'));
        }
        return Out;
    }();
    return All;
}

const std::vector<std::string>& StepsOf(ESummaryField Id)
{
    return Steps()[static_cast<size_t>(Id)];
}

// Where Id goes in an object being written: its parent, or nullptr when a group above it is absent.
Json* ParentFor(Json& Object, ESummaryField Id)
{
    Json* At = &Object;
    const std::vector<std::string>& Path = StepsOf(Id);
    // Stops before the last step, which is the key to be written and need not exist yet. A
    // top-level name has one step, so the loop does not run and the parent is Object itself.
    for (size_t I = 0; I + 1 < Path.size(); ++I)
    {
        const auto It = At->find(Path[I]);
        // A group written as null is found but is no object, so its members stop here. A nested
        // group under it is never written either, and its members stop at the same outer null.
        if (It == At->end() || !It->is_object())
        {
            return nullptr;
        }
        // The pointer is good only until a key is added to an object above it, since ordered_json
        // keeps members in a vector that may move them. SummaryJson therefore looks the parent up
        // afresh for each row.
        At = &*It;
    }
    return At;
}

// Judges the type declared in the table, not the record's content, so a mismatched call throws
// even when the record is empty.
void Expect(ESummaryField Id, std::initializer_list<ESummaryType> Types, const char* Asked)
{
    for (const ESummaryType Type : Types)
    {
        if (SummaryField(Id).Type == Type)
        {
            return;
        }
    }
    throw std::logic_error(std::string("the summary field ") + SummaryField(Id).Name + " is not " + Asked);
}
} // namespace

std::span<const FSummaryField> SummaryFields()
{
    return Fields;
}

const FSummaryField& SummaryField(ESummaryField Id)
{
    // Id must be a real field: Count would index one past the last row, and nothing here checks
    // for it.
    return Fields[static_cast<size_t>(Id)];
}

Json SummaryJson(const FMatchSummary& Summary, double WallSeconds)
{
    Json Out = Json::object();
    const FSummarySource Source{Summary, WallSeconds};
    for (const FSummaryField& Field : Fields)
    {
        // Without a player, "player" itself is written as null and the rows from player.class to
        // player.pickups.energy add nothing, their readers not even being called.
        if (Json* Parent = ParentFor(Out, Field.Id))
        {
            (*Parent)[StepsOf(Field.Id).back()] = Field.Read(Source);
        }
    }
    return Out;
}

namespace SummaryRecord
{
const Json* Find(const Json& Record, ESummaryField Id)
{
    const Json* At = &Record;
    for (const std::string& Step : StepsOf(Id))
    {
        // Covers a record that is not an object as well as a null group on the way: with "player"
        // null, asking for player.health ends here.
        if (!At->is_object())
        {
            return nullptr;
        }
        const auto It = At->find(Step);
        if (It == At->end())
        {
            return nullptr;
        }
        At = &*It;
    }
    // The value found may itself be a JSON null, which is not the same as nullptr; callers have to
    // test its type before using it.
    return At;
}

std::optional<double> Number(const Json& Record, ESummaryField Id)
{
    Expect(Id, {T::Integer, T::Number}, "a number");
    const Json* V = Find(Record, Id);
    // Whole numbers are accepted too and converted, but a double holds them exactly only up to
    // 2^53. Unsigned reads larger ones without loss.
    return V && V->is_number() ? std::optional<double>(V->get<double>()) : std::nullopt;
}

std::optional<uint64> Unsigned(const Json& Record, ESummaryField Id)
{
    Expect(Id, {T::Integer}, "a whole number");
    const Json* V = Find(Record, Id);
    // The test is on how the value is stored. Parsed text gives an unsigned value for 7 but not
    // for -7 or 7.0, and a value put in from a signed integer does not pass even when it is
    // positive.
    return V && V->is_number_unsigned() ? std::optional<uint64>(V->get<uint64>()) : std::nullopt;
}

std::string Text(const Json& Record, ESummaryField Id, const std::string& Otherwise)
{
    Expect(Id, {T::Text}, "a text");
    const Json* V = Find(Record, Id);
    // Otherwise stands in for a missing, null or non-string value; an empty string in the record
    // is returned as it is.
    return V && V->is_string() ? V->get<std::string>() : Otherwise;
}

std::optional<double> Count(const Json& Record, ESummaryField Id, const std::string& Kind)
{
    Expect(Id, {T::CountsByKind}, "a count per kind");
    const Json* V = Find(Record, Id);
    if (!V || !V->is_object())
    {
        return std::nullopt;
    }
    // Kind is one plain key and is not split at dots. A kind that was never written gives an empty
    // result, not 0, as "other" does under player.attacks.
    const auto It = V->find(Kind);
    return It != V->end() && It->is_number() ? std::optional<double>(It->get<double>()) : std::nullopt;
}

std::optional<double> Total(const Json& Record, ESummaryField Id)
{
    Expect(Id, {T::Refusals}, "a list of refusals");
    const Json* V = Find(Record, Id);
    if (!V || !V->is_array())
    {
        return std::nullopt;
    }
    double Sum = 0.0;
    for (const Json& Entry : *V)
    {
        const auto It = Entry.is_object() ? Entry.find("count") : Entry.end();
        // An entry that is not an object, or whose count is missing or not a number, adds 0
        // instead of spoiling the sum: counts of 2, 3 and "x" give 5.
        Sum += Entry.is_object() && It != Entry.end() && It->is_number() ? It->get<double>() : 0.0;
    }
    return Sum;
}

void EraseWallTime(Json& Record)
{
    for (const FSummaryField& Field : Fields)
    {
        // Erasing by key throws on a value that is not an object, hence the test; erasing a key
        // that is absent does nothing.
        if (Field.bWallTime && Record.is_object())
        {
            // The whole name is used as the key, which works because both wall-time fields sit at
            // the top level. A wall-time field inside a group would have to be erased from its
            // parent.
            Record.erase(Field.Name);
        }
    }
}

bool IsTopLevelName(const std::string& Key)
{
    for (const FSummaryField& Field : Fields)
    {
        // "player" passes, while "player.health" does not, although it is a name in the table: its
        // path has two steps.
        if (StepsOf(Field.Id).size() == 1 && Key == Field.Name)
        {
            return true;
        }
    }
    return false;
}
} // namespace SummaryRecord
