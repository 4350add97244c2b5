// Ctrl-C (SIGINT) and SIGTERM while a match plays: the first one asks the match to stop at the
// next frame boundary, so that what was played is summed up and the files written stay whole; a
// second one ends the program at once, as the signal normally would.
#pragma once

class FStopSignals
{
public:
    // Catches both signals for the object's lifetime (one object at a time).
    FStopSignals();
    ~FStopSignals();
    FStopSignals(const FStopSignals&) = delete;
    FStopSignals& operator=(const FStopSignals&) = delete;

    // The signal that asked to stop, or 0.
    static int Received();
};
