// One-shot timers on member handles. Arming a pending handle replaces its timer; a duration of
// zero or less (or not a number) only clears the handle. Timers fire in order of their due time
// (ties in the order they were armed); a timer whose object has been destroyed never fires.
#pragma once
#include "Core/TimerHandle.h"
#include "Object/Object.h"

#include <functional>
#include <map>

class FTimerManager
{
public:
    template <class T> void SetTimer(FTimerHandle& Handle, T* Obj, void (T::*Method)(), float Duration)
    {
        TWeakObjectPtr<UObject> Weak(Obj);
        SetTimer(Handle, Weak, [Weak, Method] {
            if (T* Live = static_cast<T*>(Weak.Get()))
            {
                (Live->*Method)();
            }
        }, Duration);
    }
    // A timer bound to Owner: it never fires once Owner is gone.
    void SetTimer(FTimerHandle& Handle, const TWeakObjectPtr<UObject>& Owner, std::function<void()> Callback,
                  float Duration);
    void ClearTimer(FTimerHandle& Handle);
    bool IsTimerActive(const FTimerHandle& Handle) const;
    // Seconds until the timer fires, or -1 when it is not pending.
    float GetTimerRemaining(const FTimerHandle& Handle) const;
    void ClearAllTimersForObject(const UObject* Obj);
    size_t NumPending() const { return Timers.size(); }

    // Fires every timer due at or before Now, in order of due time. Timers armed by those
    // callbacks fire on a later call, however short their delay.
    void FireDue(double Now);
    void SetCurrentTime(double Now) { CurrentTime = Now; }
    double GetCurrentTime() const { return CurrentTime; }

private:
    struct FTimer
    {
        double Due = 0.0;
        uint64 Sequence = 0;
        TWeakObjectPtr<UObject> Owner;
        std::function<void()> Callback;
    };
    std::map<uint64, FTimer> Timers; // by handle id
    uint64 NextId = 1;
    uint64 NextSequence = 1;
    double CurrentTime = 0.0;
};
