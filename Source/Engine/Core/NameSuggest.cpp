#include "Core/NameSuggest.h"

#include <algorithm>
#include <cctype>

namespace
{
// A name this long is no misspelling of a short one (and its distance would cost its length squared).
constexpr size_t MaxSuggestedNameLength = 64;

// Case-insensitive optimal string alignment distance (a swap of neighbours counts as one edit).
size_t EditDistance(const std::string& A, const std::string& B)
{
    const auto Lower = [](char C) { return static_cast<char>(std::tolower(static_cast<unsigned char>(C))); };
    std::vector<std::vector<size_t>> D(A.size() + 1, std::vector<size_t>(B.size() + 1));
    for (size_t I = 0; I <= A.size(); ++I)
    {
        D[I][0] = I;
    }
    for (size_t J = 0; J <= B.size(); ++J)
    {
        D[0][J] = J;
    }
    for (size_t I = 1; I <= A.size(); ++I)
    {
        for (size_t J = 1; J <= B.size(); ++J)
        {
            const size_t Cost = Lower(A[I - 1]) == Lower(B[J - 1]) ? 0 : 1;
            D[I][J] = std::min({D[I - 1][J] + 1, D[I][J - 1] + 1, D[I - 1][J - 1] + Cost});
            if (I > 1 && J > 1 && Lower(A[I - 1]) == Lower(B[J - 2]) && Lower(A[I - 2]) == Lower(B[J - 1]))
            {
                D[I][J] = std::min(D[I][J], D[I - 2][J - 2] + 1);
            }
        }
    }
    return D[A.size()][B.size()];
}
} // namespace

std::optional<std::string> NearestName(const std::string& Word, const std::vector<std::string>& Candidates)
{
    if (Word.size() > MaxSuggestedNameLength)
    {
        return std::nullopt;
    }
    const size_t Allowed = Word.size() <= 4 ? 1 : (Word.size() <= 8 ? 2 : 3);
    std::optional<std::string> Best;
    size_t BestDistance = Allowed + 1;
    for (const std::string& C : Candidates)
    {
        // Every edit changes the length by at most one.
        if ((C.size() > Word.size() ? C.size() - Word.size() : Word.size() - C.size()) > Allowed)
        {
            continue;
        }
        const size_t D = EditDistance(Word, C);
        if (D < BestDistance)
        {
            Best = C;
            BestDistance = D;
        }
    }
    return Best;
}
