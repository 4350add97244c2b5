/*
 * Models streaming as a list of requests counting down on a clock that callers move.
 * RequestStreaming adds a request, an update marks it pending, and Advance takes time off pending
 * requests and removes those that reach zero. StreamAllResources does both in one call, jumping
 * ahead by the wait it works out.
 */
#include "Media/StreamingManager.h"

#include <algorithm>
#include <cmath>

FStreamingManager& FStreamingManager::Get()
{
    static FStreamingManager* Manager = new FStreamingManager();
    return *Manager;
}

uint64 FStreamingManager::RequestStreaming(const std::string& Resource, float Seconds)
{
    FRequest R;
    R.Id = NextId++;
    R.Resource = Resource;
    // -1 marks a request with no usable duration: time never finishes it, so it stays until
    // CompleteRequest or Reset.
    R.Remaining = std::isfinite(Seconds) && Seconds >= 0.f ? static_cast<double>(Seconds) : -1.0;
    Requests.push_back(std::move(R));
    return Requests.back().Id;
}

bool FStreamingManager::CompleteRequest(uint64 Id)
{
    const auto It =
        std::find_if(Requests.begin(), Requests.end(), [Id](const FRequest& R) { return R.Id == Id; });
    if (It == Requests.end())
    {
        return false;
    }
    Requests.erase(It);
    return true;
}

void FStreamingManager::UpdateResourceStreaming(float DeltaSeconds)
{
    // Marks requests even when no time passes; StreamAllResources passes 0 to rely on just that.
    for (FRequest& R : Requests)
    {
        R.bPending = true;
    }
    if (std::isfinite(DeltaSeconds) && DeltaSeconds > 0.f)
    {
        Advance(DeltaSeconds);
    }
}

void FStreamingManager::Advance(double Seconds)
{
    StreamingTime += Seconds;
    for (FRequest& R : Requests)
    {
        if (R.bPending && R.Remaining >= 0.0)
        {
            R.Remaining = std::max(0.0, R.Remaining - Seconds);
        }
    }
    // The clamp to 0.0 above makes the exact comparison work.
    Requests.erase(std::remove_if(Requests.begin(), Requests.end(),
                                  [](const FRequest& R) { return R.bPending && R.Remaining == 0.0; }),
                   Requests.end());
}

int32 FStreamingManager::StreamAllResources(float TimeLimit)
{
    UpdateResourceStreaming(0.f);
    LastWaitSeconds = 0.0;
    if (Requests.empty())
    {
        return 0;
    }
    const bool bUsable = std::isfinite(TimeLimit) && TimeLimit > 0.f;
    const float Default = std::isfinite(DefaultTimeLimit) && DefaultTimeLimit > 0.f ? DefaultTimeLimit : 0.f;
    const double Limit = bUsable ? TimeLimit : Default;
    // The wait ends when the slowest request finishes, or at the limit if any cannot finish by
    // itself; streaming advances by exactly that much.
    double UntilDone = 0.0;
    for (const FRequest& R : Requests)
    {
        // Requests of 2 and 5 seconds under a limit of 10 wait 5 and leave none; under a limit of
        // 3 they wait 3 and leave one.
        UntilDone = R.Remaining < 0.0 ? Limit : std::max(UntilDone, R.Remaining);
        if (R.Remaining < 0.0)
        {
            break;
        }
    }
    LastWaitSeconds = std::min(Limit, UntilDone);
    Advance(LastWaitSeconds);
    return GetNumPendingRequests();
}

int32 FStreamingManager::GetNumPendingRequests() const
{
    return static_cast<int32>(Requests.size());
}

bool FStreamingManager::IsPending(uint64 Id) const
{
    // True from the moment of the request, even before an update sets bPending.
    return std::any_of(Requests.begin(), Requests.end(), [Id](const FRequest& R) { return R.Id == Id; });
}

void FStreamingManager::Reset()
{
    *this = FStreamingManager();
}
