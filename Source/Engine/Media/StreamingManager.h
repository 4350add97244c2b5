// The resource-streaming manager: requests for resources to stream in, each finishing after its
// own amount of streaming time, or only when completed from outside. Streaming runs on its own
// clock, advanced by the game (UpdateResourceStreaming) or by a blocking wait
// (StreamAllResources); no wall clock is read, so waits are the same on every run.
#pragma once
#include "Core/CoreTypes.h"

#include <string>
#include <vector>

class FStreamingManager
{
public:
    // The process's streaming manager.
    static FStreamingManager& Get();

    // Asks for a resource. It finishes after Seconds of streaming time; a negative or infinite
    // (or not-a-number) time means it waits until CompleteRequest. New requests become pending
    // at the next update. Returns the request's id.
    uint64 RequestStreaming(const std::string& Resource, float Seconds);
    // Finishes a request now, pending or new; false for an unknown or finished one.
    bool CompleteRequest(uint64 Id);

    // Brings the view of needed resources up to date (new requests become pending) and advances
    // streaming by DeltaSeconds.
    void UpdateResourceStreaming(float DeltaSeconds);

    // Blocks until every pending request has finished or TimeLimit seconds have passed, and
    // returns how many are still pending. A limit of 0 (or a negative, infinite or not-a-number
    // one) uses DefaultTimeLimit. Returns at once when nothing is pending.
    int32 StreamAllResources(float TimeLimit = 0.f);

    // Requests not finished yet, new ones included.
    int32 GetNumPendingRequests() const;
    bool IsPending(uint64 Id) const;
    // How long the last StreamAllResources waited, in streaming seconds.
    double GetLastWaitSeconds() const { return LastWaitSeconds; }
    double GetStreamingTime() const { return StreamingTime; }

    float DefaultTimeLimit = 5.f;

    // Back to a fresh manager: no requests, clock at 0, default limit.
    void Reset();

private:
    struct FRequest
    {
        uint64 Id = 0;
        std::string Resource;
        double Remaining = 0.0; // streaming seconds left; negative: only completed from outside
        bool bPending = false;  // seen by an update
    };
    void Advance(double Seconds);

    std::vector<FRequest> Requests; // in request order
    uint64 NextId = 1;
    double StreamingTime = 0.0;
    double LastWaitSeconds = 0.0;
};
