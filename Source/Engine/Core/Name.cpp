#include "Core/Name.h"

#include <deque>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace
{
// Lives for the whole process (never destroyed), so names made or read by static destructors stay
// valid.
struct FNameTable
{
    std::deque<std::string> Storage; // stable addresses for the texts
    std::vector<const std::string*> Texts;
    std::unordered_map<std::string_view, uint32_t> ByText;

    FNameTable() { Texts.push_back(&Storage.emplace_back()); }
};

FNameTable& Table()
{
    static FNameTable* T = new FNameTable();
    return *T;
}
} // namespace

uint32_t FName::Intern(std::string_view S)
{
    FNameTable& T = Table();
    if (const auto Found = T.ByText.find(S); Found != T.ByText.end())
    {
        return Found->second;
    }
    if (T.Texts.size() >= UINT32_MAX)
    {
        throw std::length_error("too many distinct names");
    }
    const std::string& Text = T.Storage.emplace_back(S);
    const auto Index = static_cast<uint32_t>(T.Texts.size());
    T.Texts.push_back(&Text);
    T.ByText.emplace(std::string_view(Text), Index);
    Texts = T.Texts.data();
    return Index;
}

size_t FName::NumInterned()
{
    return Table().Texts.size();
}
