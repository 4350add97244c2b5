/*
 * Works out a loading card from nothing but the time and progress passed in, so equal arguments
 * give equal frames.
 */
#include "Movies/LoadingScreenMovie.h"

#include "Palecrest/Framework/LevelLoadingUtility.h"

#include <cmath>

namespace PalecrestContent
{
bool IsContentMovie(const std::string& Name)
{
    return Name == ULevelLoadingUtility::LoadingMovieName;
}

FLoadingCardFrame LoadingCardFrame(double Seconds, float Progress)
{
    constexpr double TurnsPerSecond = 2.0;
    FLoadingCardFrame F;
    const double Turns = std::isfinite(Seconds) && Seconds > 0.0 ? Seconds * TurnsPerSecond : 0.0;
    // At 1.3 s Turns is 2.6: its fraction 0.6 times 8 is 4.8, which lights dot 4, and its whole
    // part 2 gives three full stops.
    const double Dot = std::fmod(Turns, 1.0) * FLoadingCardFrame::NumDots;
    F.LitDot = static_cast<int32>(Dot) % FLoadingCardFrame::NumDots;
    const int32 Ellipsis = static_cast<int32>(std::fmod(Turns, 3.0));
    F.Caption += std::string(static_cast<size_t>(Ellipsis + 1), '.');
    F.Progress = std::isfinite(Progress) ? FMath::Clamp(Progress, 0.f, 1.f) : 0.f;
    return F;
}
} // namespace PalecrestContent
