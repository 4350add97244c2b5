// Suggestions for mistyped names ("did you mean ...?"), shared by every place that looks a name up
// for a designer: reflection paths, level files, the command line.
#pragma once
#include <optional>
#include <string>
#include <vector>

// The nearest of Candidates to Word, if one is close enough to be a likely misspelling
// (case-insensitive; a swap of neighbours counts as one edit).
std::optional<std::string> NearestName(const std::string& Word, const std::vector<std::string>& Candidates);
