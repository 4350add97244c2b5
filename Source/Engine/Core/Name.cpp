#include "Core/Name.h"

#include <deque>
#include <stdexcept>
#include <vector>

namespace
{
// Lives for the whole process (never destroyed), so names made or read by static destructors stay
// valid. A name costs its text, a pointer to it, its hash and about two places of the lookup; the
// lookup holds indices only, probed in turn, and doubles before it is half full.
struct FNameTable
{
    std::deque<std::string> Storage; // stable addresses for the texts
    std::vector<const std::string*> Texts;
    std::vector<uint32_t> Hashes; // each text's, for the lookup
    std::vector<uint32_t> Lookup; // 0 for a free place, else a name's index
    size_t Mask = 0;

    FNameTable()
    {
        Texts.push_back(&Storage.emplace_back());
        Hashes.push_back(0);
        Lookup.assign(64, 0);
        Mask = Lookup.size() - 1;
    }

    static uint32_t HashOf(std::string_view S)
    {
        const size_t H = std::hash<std::string_view>()(S);
        return static_cast<uint32_t>(H ^ (H >> 32));
    }

    // The place of S's index in the lookup, or of the free place where it belongs.
    size_t PlaceOf(std::string_view S, uint32_t Hash) const
    {
        for (size_t Place = Hash & Mask;; Place = (Place + 1) & Mask)
        {
            const uint32_t Index = Lookup[Place];
            if (Index == 0 || (Hashes[Index] == Hash && *Texts[Index] == S))
            {
                return Place;
            }
        }
    }

    void Grow()
    {
        std::vector<uint32_t> Old(Lookup.size() * 2, 0);
        Old.swap(Lookup);
        Mask = Lookup.size() - 1;
        for (const uint32_t Index : Old)
        {
            if (Index != 0)
            {
                size_t Place = Hashes[Index] & Mask;
                while (Lookup[Place] != 0)
                {
                    Place = (Place + 1) & Mask;
                }
                Lookup[Place] = Index;
            }
        }
    }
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
    const uint32_t Hash = FNameTable::HashOf(S);
    size_t Place = T.PlaceOf(S, Hash);
    if (T.Lookup[Place] != 0)
    {
        return T.Lookup[Place];
    }
    if (T.Texts.size() >= UINT32_MAX)
    {
        throw std::length_error("too many distinct names");
    }
    const auto Index = static_cast<uint32_t>(T.Texts.size());
    T.Texts.push_back(&T.Storage.emplace_back(S));
    T.Hashes.push_back(Hash);
    T.Lookup[Place] = Index;
    Texts = T.Texts.data();
    if (T.Texts.size() * 2 > T.Lookup.size())
    {
        T.Grow();
    }
    return Index;
}

size_t FName::NumInterned()
{
    return Table().Texts.size();
}
