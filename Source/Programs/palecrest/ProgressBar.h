// The progress bar of long runs: drawn on the terminal's standard error, only once a run has
// lasted a second of wall time, and cleared when it is done.
#pragma once
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ostream>
#include <string>

namespace PalecrestHost
{
// A bar on the terminal, only once the run has lasted a second of wall time.
class FProgressBar
{
public:
    FProgressBar(std::ostream& InErr, bool bInEnabled) : Err(InErr), bEnabled(bInEnabled), Start(Clock::now())
    {
    }
    ~FProgressBar() { Clear(); }

    void Update(double Done, double Total)
    {
        if (!bEnabled)
        {
            return;
        }
        const auto Now = Clock::now();
        if (Now - Start < std::chrono::seconds(1) ||
            (bShown && Now - LastDrawn < std::chrono::milliseconds(100)))
        {
            return;
        }
        const double Fraction = std::clamp(Total > 0.0 ? Done / Total : 1.0, 0.0, 1.0);
        const int Width = 30;
        const int Filled = static_cast<int>(Fraction * Width);
        char Line[128];
        std::snprintf(Line, sizeof(Line), "\r[%.*s%*s] %3.0f%%  %.1f / %.1f s of game time", Filled,
                      "##############################", Width - Filled, "", Fraction * 100.0, Done, Total);
        Err << Line << std::flush;
        bShown = true;
        LastDrawn = Now;
    }

    void Clear()
    {
        if (bShown)
        {
            Err << "\r" << std::string(72, ' ') << "\r" << std::flush;
            bShown = false;
        }
    }

private:
    using Clock = std::chrono::steady_clock;
    std::ostream& Err;
    bool bEnabled;
    bool bShown = false;
    Clock::time_point Start;
    Clock::time_point LastDrawn;
};
} // namespace PalecrestHost
