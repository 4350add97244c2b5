// The summary's fields table: what the JSON object holds is what the table declares, with the kind
// of value it declares, and records read back through it (a batch's, a merge's files) give empty
// values for what is missing or malformed instead of failing.
#include "Match/SummaryFields.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

namespace
{
using Json = nlohmann::ordered_json;

// A finished match whose numbers the tests below trace by hand. They agree with each other: 750
// frames at 60 fps are 12.5 s, and 250 health less 160 damage leaves 90.
FMatchSummary PlayedSummary()
{
    FMatchSummary S;
    S.Level = "Arena.json";
    S.Seed = 7;
    S.Difficulty = "hard";
    S.NumAggressive = 3;
    S.NumAttacking = 2;
    S.Player = "auto";
    S.Fps = 60.0;
    S.TimeLimit = 30.0;
    S.EndReason = MatchEnd::Cleared;
    S.GameSeconds = 12.5;
    S.Frames = 750;
    S.bHasPlayer = true;
    S.PlayerClass = "BP_Selvane";
    S.Health = 90;
    S.MaxHealth = 250;
    S.Energy = 33.33f;
    S.MaxEnergy = 100.0f;
    S.DamageTaken = 160;
    S.HitsByAttack[static_cast<size_t>(EAttackKind::AirSlam)] = 4;
    S.SpecialHeals = 1;
    S.SpecialOffensives = 2;
    S.DoctorsInLevel = 8;
    S.DoctorsKilled = 6;
    // Two entries with different counts, so that a total of 5 can only come from adding both.
    S.RefusedSpawns = {{"North", "gate blocked", 2}, {"South", "no room", 3}};
    S.HealthAtClear = 90;
    return S;
}

// Every leaf of a JSON object by its dotted path ("player.hits" stops at a count per kind).
void Leaves(const Json& J, const std::string& Name, std::set<std::string>& Out)
{
    // The members of these two are named after attack kinds, not after fields of the table, so
    // going into them would yield names that nobody declared.
    const bool bCounts = Name == "player.hits" || Name == "player.attacks";
    if (J.is_object() && !bCounts)
    {
        for (const auto& [Key, Value] : J.items())
        {
            // The top level has an empty name and adds no dot, so "player" and then "hits" become
            // "player.hits".
            Leaves(Value, Name.empty() ? Key : Name + "." + Key, Out);
        }
        return;
    }
    // Arrays and nulls end up here too. A group that is null would be listed under its own name,
    // which the comparison with the table does not expect, so that test needs a summary with its
    // groups filled.
    Out.insert(Name);
}

bool Holds(const Json& V, ESummaryType Type)
{
    switch (Type)
    {
    case ESummaryType::Group:
        return V.is_object() || V.is_null();
    case ESummaryType::Text:
        return V.is_string();
    case ESummaryType::Integer:
        // Stricter than Number below: 3.0 is refused here, while a whole 3 passes as either.
        return V.is_number_integer() || V.is_null();
    case ESummaryType::Number:
        return V.is_number() || V.is_null();
    case ESummaryType::CountsByKind:
        return V.is_object();
    case ESummaryType::Refusals:
        return V.is_array();
    }
    // There is no default case, so a new type has to be given its rule above or its fields fail
    // the test.
    return false;
}

TEST(SummaryFields, TheJsonHoldsEveryDeclaredFieldWithItsKindAndNothingElse)
{
    const Json J = SummaryJson(PlayedSummary(), 2.0);
    std::set<std::string> Declared;
    for (size_t I = 0; I < SummaryFields().size(); ++I)
    {
        const FSummaryField& Field = SummaryFields()[I];
        // The id doubles as the row's index, so a row out of place would give one field the name
        // and type of another.
        ASSERT_EQ(static_cast<size_t>(Field.Id), I)
            << Field.Name << ": the table's rows follow ESummaryField";
        const Json* V = SummaryRecord::Find(J, Field.Id);
        ASSERT_NE(V, nullptr) << Field.Name << " is declared but not written";
        EXPECT_TRUE(Holds(*V, Field.Type)) << Field.Name << " holds " << V->dump();
        // Groups are left out because Leaves lists only what is inside them.
        if (Field.Type != ESummaryType::Group)
        {
            Declared.insert(Field.Name);
        }
    }
    std::set<std::string> Written;
    Leaves(J, "", Written);
    // Comparing the sets works both ways: it catches a member written without a row and a row that
    // is never written.
    EXPECT_EQ(Written, Declared) << "every member of the summary's JSON is a field of the table";

    // Members come in the table's order, which the CSV's columns follow.
    std::vector<std::string> TopLevel;
    // A name without a dot is a member of the top level, groups included.
    for (const FSummaryField& Field : SummaryFields())
    {
        if (std::string(Field.Name).find('.') == std::string::npos)
        {
            TopLevel.push_back(Field.Name);
        }
    }
    std::vector<std::string> Order;
    for (const auto& [Key, Value] : J.items())
    {
        Order.push_back(Key);
    }
    // The sets above lose the order, so it is compared here as lists. The ordered JSON type keeps
    // members as they were inserted.
    EXPECT_EQ(Order, TopLevel);
}

TEST(SummaryFields, ValuesReadBackAsTheSummaryHadThem)
{
    Json J = SummaryJson(PlayedSummary(), 2.0);
    using F = ESummaryField;
    EXPECT_EQ(SummaryRecord::Unsigned(J, F::Seed), 7u);
    EXPECT_EQ(SummaryRecord::Text(J, F::End), MatchEnd::Cleared);
    // 33.33 is written as 33.3.
    EXPECT_EQ(SummaryRecord::Number(J, F::Energy), 33.3) << "energy to the tenth";
    EXPECT_EQ(SummaryRecord::Number(J, F::AggressiveLimit), 3.0);
    EXPECT_EQ(SummaryRecord::Count(J, F::Hits, "air slam"), 4.0);
    EXPECT_EQ(SummaryRecord::Count(J, F::Hits, "other"), 0.0) << "every kind is written, zero where none";
    // Empty and not zero: unlike a hit, an attack of this kind has no member at all.
    EXPECT_EQ(SummaryRecord::Count(J, F::Attacks, "other"), std::nullopt) << "no attack starts as 'other'";
    // The counts of the two refusals, 2 and 3.
    EXPECT_EQ(SummaryRecord::Total(J, F::SpawnsRefused), 5.0);
    // 12.5 game seconds over 2.0 wall seconds are 6.25, rounded to 6.3.
    EXPECT_EQ(SummaryRecord::Number(J, F::Speed), 6.3) << "game seconds a wall second, to the tenth";

    // This changes the record in place, so the reads that need the speed come before it.
    SummaryRecord::EraseWallTime(J);
    EXPECT_EQ(SummaryRecord::Find(J, F::WallSeconds), nullptr);
    EXPECT_EQ(SummaryRecord::Find(J, F::Speed), nullptr);
    EXPECT_NE(SummaryRecord::Find(J, F::GameSeconds), nullptr) << "only the wall-time fields go";
}

TEST(SummaryFields, AGroupTheSummaryLacksIsNullAndItsFieldsReadEmpty)
{
    FMatchSummary S = PlayedSummary();
    S.bHasPlayer = false;
    S.NumAggressive.reset();
    S.MostAggressiveAtOnce.reset();
    const Json J = SummaryJson(S, 0.0);
    using F = ESummaryField;
    EXPECT_TRUE(J.at("player").is_null());
    // Only one limit was reset. NumAttacking is still 2, yet it is not written alone.
    EXPECT_TRUE(J.at("difficulty_limits").is_null()) << "the limits are written as a pair or not at all";
    // Looking for a field inside a null group gives an empty value and does not throw.
    EXPECT_EQ(SummaryRecord::Number(J, F::DamageTaken), std::nullopt);
    EXPECT_EQ(SummaryRecord::Count(J, F::Hits, "air slam"), std::nullopt);
    EXPECT_EQ(SummaryRecord::Number(J, F::MostAggressiveAtOnce), std::nullopt) << "null, not zero";
    EXPECT_TRUE(J.at("speed").is_null()) << "no speed without a wall time";
    // The other groups are not affected by the missing player.
    EXPECT_EQ(SummaryRecord::Number(J, F::DoctorsKilled), 6.0);
}

TEST(SummaryFields, AMalformedRecordReadsEmptyAndAFieldAskedForTheWrongKindIsRefused)
{
    using F = ESummaryField;
    // Between them the records hold a wrong sign, wrong types, an array where a group belongs,
    // missing members and a root that is no object.
    const Json Records[] = {
        Json::parse(R"({"seed": -3, "difficulty": 2, "end": null, "player": 5})"),
        Json::parse(R"({"seed": "7", "difficulty": {"a": 1}, "player": {"hits": [1, 2]}})"),
        Json::parse(R"({"spawns_refused": [{"count": "2"}, 7, {"count": 3}], "doctors": []})"),
        Json::parse(R"([1, 2, 3])"),
    };
    for (const Json& R : Records)
    {
        SCOPED_TRACE(R.dump());
        // The text "7" is not converted to a number, and -3 is not wrapped into a large unsigned
        // one.
        EXPECT_EQ(SummaryRecord::Unsigned(R, F::Seed), std::nullopt);
        // The last argument is what comes back when the record holds no usable text.
        EXPECT_EQ(SummaryRecord::Text(R, F::Difficulty, "?"), "?");
        EXPECT_EQ(SummaryRecord::Text(R, F::End), "");
        EXPECT_EQ(SummaryRecord::Number(R, F::DamageTaken), std::nullopt);
        EXPECT_EQ(SummaryRecord::Count(R, F::Hits, "light air"), std::nullopt);
        EXPECT_EQ(SummaryRecord::Number(R, F::DoctorsKilled), std::nullopt);
    }
    // The text "2" and the bare 7 are passed over, which leaves the 3.
    EXPECT_EQ(SummaryRecord::Total(Records[2], F::SpawnsRefused), 3.0) << "entries without a count add none";

    // Bad data reads as empty, but asking for a field as the wrong type is a mistake in the
    // calling code and throws. The declared type decides: this record has no hits at all, and the
    // total of them is still refused.
    EXPECT_THROW(SummaryRecord::Number(Records[0], F::End), std::logic_error);
    EXPECT_THROW(SummaryRecord::Text(Records[0], F::Seed), std::logic_error);
    EXPECT_THROW(SummaryRecord::Total(Records[0], F::Hits), std::logic_error);
}
} // namespace
