// Every test starts with an empty asset table, so no test depends on which class an earlier test
// asked for a path with (the first request makes the asset, of its class).
#include "GameFramework/GameplayStatics.h"

#include <gtest/gtest.h>

namespace
{
class FFreshAssets : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo&) override { FAssets::Reset(); }
};

const bool bRegistered = []
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new FFreshAssets);
    return true;
}();
} // namespace
