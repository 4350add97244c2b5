#include "World/TimerManager.h"

#include <cmath>

namespace
{
// Frame times add up in floating point; a timer due within this margin of now is due now.
constexpr double DueTolerance = 1e-7;
} // namespace

void FTimerManager::SetTimer(FTimerHandle& Handle, const TWeakObjectPtr<UObject>& Owner,
                             std::function<void()> Callback, float Duration)
{
    ClearTimer(Handle);
    if (!(Duration > 0.f))
    {
        return;
    }
    const uint64 Id = NextId++;
    Timers[Id] = FTimer{CurrentTime + static_cast<double>(Duration), NextSequence++, Owner, std::move(Callback)};
    Handle.Id = Id;
}

void FTimerManager::ClearTimer(FTimerHandle& Handle)
{
    if (Handle.IsValid())
    {
        Timers.erase(Handle.Id);
        Handle.Invalidate();
    }
}

bool FTimerManager::IsTimerActive(const FTimerHandle& Handle) const
{
    return Handle.IsValid() && Timers.count(Handle.Id) != 0;
}

float FTimerManager::GetTimerRemaining(const FTimerHandle& Handle) const
{
    auto It = Handle.IsValid() ? Timers.find(Handle.Id) : Timers.end();
    return It == Timers.end() ? -1.f : static_cast<float>(It->second.Due - CurrentTime);
}

void FTimerManager::ClearAllTimersForObject(const UObject* Obj)
{
    for (auto It = Timers.begin(); It != Timers.end();)
    {
        const UObject* Owner = It->second.Owner.Get();
        if (Owner == Obj || (Owner == nullptr && It->second.Owner.IsSet()))
        {
            It = Timers.erase(It);
        }
        else
        {
            ++It;
        }
    }
}

void FTimerManager::FireDue(double Now)
{
    CurrentTime = Now;
    // Timers armed by the callbacks below wait for the next call: with a tiny delay they would
    // otherwise be due again at once (the tolerance, or rounding at large times) and a timer that
    // re-arms itself would never let the frame end.
    const uint64 FirstArmedDuringThisCall = NextSequence;
    for (;;)
    {
        auto Next = Timers.end();
        for (auto It = Timers.begin(); It != Timers.end(); ++It)
        {
            if (It->second.Sequence < FirstArmedDuringThisCall && It->second.Due <= Now + DueTolerance &&
                (Next == Timers.end() || It->second.Due < Next->second.Due ||
                 (It->second.Due == Next->second.Due && It->second.Sequence < Next->second.Sequence)))
            {
                Next = It;
            }
        }
        if (Next == Timers.end())
        {
            return;
        }
        FTimer Timer = std::move(Next->second);
        Timers.erase(Next);
        // The handle that armed it may be re-armed by the callback; an erased id simply reads
        // as not pending.
        if (!Timer.Owner.IsSet() || Timer.Owner.Get())
        {
            Timer.Callback();
        }
    }
}
