/*
 * These tests check when streaming requests finish, both as updates advance time and while
 * StreamAllResources waits for them. Requests carry a duration in seconds, and a negative one
 * stays pending until it is completed by hand. The manager is shared through Get(), so the fixture
 * resets it around each test.
 */
#include "Media/StreamingManager.h"

#include <gtest/gtest.h>

#include <limits>

class StreamingManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { Streaming.Reset(); }
    void TearDown() override { Streaming.Reset(); }
    FStreamingManager& Streaming = FStreamingManager::Get();
};

TEST_F(StreamingManagerTest, RequestsFinishAsTheGameAdvancesStreaming)
{
    const uint64 Quick = Streaming.RequestStreaming("T_Quick", 0.1f);
    const uint64 Slow = Streaming.RequestStreaming("T_Slow", 1.f);
    const uint64 Manual = Streaming.RequestStreaming("T_Manual", -1.f);
    EXPECT_EQ(Streaming.GetNumPendingRequests(), 3);
    Streaming.UpdateResourceStreaming(0.5f);
    EXPECT_FALSE(Streaming.IsPending(Quick));
    EXPECT_TRUE(Streaming.IsPending(Slow));
    // The two updates add up to exactly 1 second, so a request is done once its duration is
    // reached, not only when it is passed.
    Streaming.UpdateResourceStreaming(0.5f);
    EXPECT_FALSE(Streaming.IsPending(Slow));
    Streaming.UpdateResourceStreaming(1000.f);
    EXPECT_TRUE(Streaming.IsPending(Manual));
    EXPECT_TRUE(Streaming.CompleteRequest(Manual));
    // An id completes only once; a second try reports false.
    EXPECT_FALSE(Streaming.CompleteRequest(Manual));
    EXPECT_EQ(Streaming.GetNumPendingRequests(), 0);
}

TEST_F(StreamingManagerTest, NewRequestsStartStreamingAtTheNextUpdate)
{
    Streaming.UpdateResourceStreaming(0.5f);
    const uint64 Id = Streaming.RequestStreaming("T_Late", 0.5f);
    // Time that passed before the request counts for nothing.
    EXPECT_TRUE(Streaming.IsPending(Id));
    // Had the half second before the request counted, it would already be finished after this
    // update.
    Streaming.UpdateResourceStreaming(0.25f);
    EXPECT_TRUE(Streaming.IsPending(Id));
    Streaming.UpdateResourceStreaming(0.25f);
    EXPECT_FALSE(Streaming.IsPending(Id));
}

TEST_F(StreamingManagerTest, StreamAllWaitsUntilDoneOrTheLimit)
{
    const float NaN = std::numeric_limits<float>::quiet_NaN();
    const float Inf = std::numeric_limits<float>::infinity();
    struct FCase
    {
        const char* Name;
        float Limit;
        double ExpectedWait;
    };
    // A request that never finishes by itself: every wait runs to its limit.
    const FCase Cases[] = {
        {"given limit", 1.5f, 1.5},       {"zero: default", 0.f, 5.0},
        {"negative: default", -2.f, 5.0}, {"not a number: default", NaN, 5.0},
        {"infinite: default", Inf, 5.0},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // Without this the stuck request of the case before would still be pending, and the count
        // below would be 2 instead of 1.
        Streaming.Reset();
        Streaming.RequestStreaming("T_Stuck", -1.f);
        const double Before = Streaming.GetStreamingTime();
        // Returns how many requests are still pending when the wait ends.
        EXPECT_EQ(Streaming.StreamAllResources(Case.Limit), 1);
        EXPECT_DOUBLE_EQ(Streaming.GetLastWaitSeconds(), Case.ExpectedWait);
        EXPECT_DOUBLE_EQ(Streaming.GetStreamingTime() - Before, Case.ExpectedWait);
    }
}

TEST_F(StreamingManagerTest, StreamAllReturnsAtOnceWithNothingPendingAndAfterTheSlowestRequest)
{
    // Zero selects the 5 second default, yet with nothing pending no time is spent.
    EXPECT_EQ(Streaming.StreamAllResources(0.f), 0);
    EXPECT_EQ(Streaming.GetLastWaitSeconds(), 0.0);
    Streaming.RequestStreaming("T_A", 0.75f);
    Streaming.RequestStreaming("T_B", 1.25f);
    EXPECT_EQ(Streaming.StreamAllResources(0.f), 0);
    // The requests stream side by side: the wait is the longer 1.25, not the sum of 2.0, and it
    // ends well before the default limit.
    EXPECT_DOUBLE_EQ(Streaming.GetLastWaitSeconds(), 1.25);
}
