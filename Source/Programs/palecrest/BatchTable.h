// The balance table's pieces that the batch studies (compare, sweep, report) share with `batch`:
// the measures read from each fight's record, the grouping by difficulty and seed, the intervals.
#pragma once
#include "Core/CoreTypes.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace PalecrestHost::BatchTable
{
using Json = nlohmann::ordered_json;

// The measures of the table, in its order: label, printf format, and the value of one fight
// (empty where it does not apply, as the time to clear of a fight that was not cleared).
size_t MeasureCount();
const char* MeasureLabel(size_t Index);
const char* MeasureFormat(size_t Index);
std::optional<double> Measure(const Json& Record, size_t Index);

std::string Difficulty(const Json& Record); // "" for the level's own
std::string End(const Json& Record);        // how the fight ended (one of MatchEnd), "" when unknown
uint64 Seed(const Json& Record);
bool DifficultyFirst(const std::string& A, const std::string& B); // easy, normal, hard, others
// The Wilson score interval at 95 % of Hits out of N.
std::pair<double, double> RateInterval(size_t Hits, size_t N);
// The share of the fights still going at each tenth of the time limit, 0 % to 100 %.
std::vector<double> StillGoing(const std::vector<const Json*>& Group);
// One number by a printf format, and a cell of the table right-aligned (or left) to Width.
std::string Formatted(const char* Pattern, double V);
std::string Padded(const std::string& S, size_t Width, bool bLeft = false);
// The whole table of the records, as `batch` prints it.
void Print(std::vector<Json> Records, std::ostream& Out);
} // namespace PalecrestHost::BatchTable
