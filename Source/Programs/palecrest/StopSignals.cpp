#include "palecrest/StopSignals.h"

#include <csignal>

namespace
{
volatile std::sig_atomic_t ReceivedSignal = 0;
struct sigaction PreviousInt;
struct sigaction PreviousTerm;

extern "C" void RequestStop(int Signal)
{
    ReceivedSignal = Signal;
}

void Catch(int Signal, struct sigaction& Previous)
{
    struct sigaction Action = {};
    Action.sa_handler = &RequestStop;
    sigemptyset(&Action.sa_mask);
    // The handler goes back to the default after it runs: a second signal is not ignored.
    Action.sa_flags = SA_RESETHAND;
    sigaction(Signal, &Action, &Previous);
}
} // namespace

FStopSignals::FStopSignals()
{
    ReceivedSignal = 0;
    Catch(SIGINT, PreviousInt);
    Catch(SIGTERM, PreviousTerm);
}

FStopSignals::~FStopSignals()
{
    sigaction(SIGINT, &PreviousInt, nullptr);
    sigaction(SIGTERM, &PreviousTerm, nullptr);
}

int FStopSignals::Received()
{
    return ReceivedSignal;
}
