// The Arena as tuned for people: a doctor's blow shows long enough to be answered, and the
// skilled brawler clears easy more often than hard, with a margin the intervals keep apart.
#include "Characters/ScriptClasses.h"
#include "Match/Playtester.h"
#include "Palecrest/Combat/CharacterDoctor.h"
#include "Support/ProgramRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace
{
// One end of the 95% Wilson score interval for Hits successes in N trials: Sign -1 gives the lower
// bound, +1 the upper. N must not be zero. For 15 of 30, Centre is 0.5 and Half about 0.17, so the
// bounds are about 0.33 and 0.67.
double Wilson(double Hits, double N, double Sign)
{
    const double Z = 1.96;
    const double P = Hits / N;
    const double Centre = (P + Z * Z / (2 * N)) / (1 + Z * Z / N);
    const double Half = Z * std::sqrt(P * (1 - P) / N + Z * Z / (4 * N * N)) / (1 + Z * Z / N);
    return Centre + Sign * Half;
}

TEST(ArenaBalance, ADoctorsWindUpShowsForAtLeastTheSkilledReactionTime)
{
    // The class default object carries the tuned stats, so no world or spawned doctor is needed.
    const auto* Doctor = Cast<ACharacterDoctor>(PalecrestContent::DoctorClass()->GetDefaultObject());
    ASSERT_NE(Doctor, nullptr);
    EXPECT_GE(Doctor->AttackStats.AttackStart, SkillOf(ESkill::Skilled).ReactionTime)
        << "a doctor's blow lands before a skilled player can have seen it coming";
}

class ArenaBalanceRuns : public ProgramRun::FScratchTest
{
};

TEST_F(ArenaBalanceRuns, TheSkilledBrawlerClearsEasyMoreOftenThanHard)
{
    const auto Json = Dir / "fights.jsonl";
    const ProgramRun::FProgramRun Run =
        ProgramRun::Run(PALECREST_PROGRAM,
                        {"batch", "Arena", "--seeds", "1-30", "--difficulty", "easy,hard", "--seconds", "300",
                         "--player", "bot", "--jobs", "4", "--json", Json.string()},
                        Dir);
    ASSERT_EQ(Run.Exit, 0) << Run.Err;
    std::map<std::string, std::pair<double, double>> Cleared; // difficulty -> (cleared, fights)
    std::ifstream In(Json);
    std::string Line;
    while (std::getline(In, Line))
    {
        const auto R = nlohmann::json::parse(Line);
        // The first line of a difficulty creates its pair as zeros, and the references then update
        // the stored counts in place.
        auto& [Hits, N] = Cleared[R.at("difficulty").get<std::string>()];
        Hits += R.at("end") == "cleared" ? 1.0 : 0.0;
        N += 1.0;
    }
    // Both counts must be exactly 30, the divisor used below; a difficulty absent from the output
    // reads as 0 here and fails.
    ASSERT_EQ(Cleared["easy"].second, 30.0);
    ASSERT_EQ(Cleared["hard"].second, 30.0);
    // Easy's lower bound must exceed hard's upper one: 21 against 9 clears passes (about 0.52 over
    // 0.48), 20 against 10 does not.
    EXPECT_GT(Wilson(Cleared["easy"].first, 30.0, -1.0), Wilson(Cleared["hard"].first, 30.0, +1.0))
        << "difficulty: easy cleared " << Cleared["easy"].first << " of 30, hard " << Cleared["hard"].first
        << " of 30; their 95% intervals overlap";
}
} // namespace
