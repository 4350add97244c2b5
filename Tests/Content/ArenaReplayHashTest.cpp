// The Arena's fights, pinned: a minute played by the random driver must give, bit for bit, the
// summary and the replay recorded below. A change that only makes the game faster keeps them; a
// change that means to alter the fights updates them in a commit of its own that says why.
#include "LevelLoader/LevelFile.h"
#include "Match/Match.h"
#include "palecrest/Commands.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

namespace
{
// FNV-1a, 64 bits: stable across builds and platforms, unlike std::hash.
uint64 Fnv1a(const std::string& Text)
{
    uint64 Hash = 0xcbf29ce484222325ull;
    for (const unsigned char C : Text)
    {
        Hash = (Hash ^ C) * 0x100000001b3ull;
    }
    return Hash;
}

// The checkout's own path appears where a level is named; the stored hashes must hold in any clone.
std::string WithoutCheckoutPath(std::string Text)
{
    const std::string Root = PALECREST_CONTENT_DIR;
    for (std::size_t At = Text.find(Root); At != std::string::npos; At = Text.find(Root, At))
    {
        Text.replace(At, Root.size(), "Content");
    }
    return Text;
}

std::string Hex(uint64 Value)
{
    char Buffer[17];
    std::snprintf(Buffer, sizeof Buffer, "%016llx", static_cast<unsigned long long>(Value));
    return Buffer;
}

struct FStoredArena
{
    unsigned Seed;
    const char* SummaryHash;
    const char* ReplayHash;
};
void PrintTo(const FStoredArena& Stored, std::ostream* Out)
{
    *Out << "seed " << Stored.Seed;
}

class ArenaReplayHash : public ::testing::TestWithParam<FStoredArena>
{
};

TEST_P(ArenaReplayHash, MatchesTheStoredFight)
{
    const FStoredArena& Stored = GetParam();
    const FLevelLoadResult Loaded = LoadLevelFile(PalecrestHost::DefaultLevelPath());
    ASSERT_TRUE(Loaded.Level.has_value());
    FMatchOptions Options;
    Options.Seconds = 60.0;
    Options.Seed = Stored.Seed;
    Options.Player = EPlayerDriver::Auto;
    std::ostringstream Replay;
    const FMatchSummary Summary = PlayMatch(*Loaded.Level, Options, &Replay);
    // Wall time is the one thing in the summary that may differ between runs; it is left at 0.
    std::ostringstream SummaryText;
    PrintSummaryJson(Summary, 0.0, SummaryText);

    const std::string SummaryJson = WithoutCheckoutPath(SummaryText.str());
    EXPECT_EQ(Hex(Fnv1a(SummaryJson)), Stored.SummaryHash) << SummaryJson;
    EXPECT_EQ(Hex(Fnv1a(WithoutCheckoutPath(Replay.str()))), Stored.ReplayHash);
}

INSTANTIATE_TEST_SUITE_P(Seeds, ArenaReplayHash,
                         ::testing::Values(FStoredArena{1u, "ef6ad7823ab109cc", "00c7415b06699203"},
                                           FStoredArena{7u, "8b9ed2980790b2e5", "8e5f029ccfb6f92a"}),
                         [](const auto& Info) { return "Seed" + std::to_string(Info.param.Seed); });
} // namespace
