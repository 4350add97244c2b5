// "Movie_LoadingScreen", the card shown while a level loads: the game's name over "Loading", a
// ring of dots whose bright one goes round twice a second, and a bar of what has been brought in.
// The movie is a recipe, not a file: a frame is worked out for any moment of it.
#pragma once
#include "Core/Math.h"

#include <string>

namespace PalecrestContent
{
struct FLoadingCardFrame
{
    std::string Title = "PALECREST";
    std::string Caption = "Loading";
    static constexpr int32 NumDots = 8;
    int32 LitDot = 0;
    float Progress = 0.f; // 0 to 1
    FColor Background{18, 20, 34, 255};
    FColor Dot{70, 80, 120, 255};
    FColor LitDotColour{235, 225, 160, 255};
};

// True for the movies the content provides.
bool IsContentMovie(const std::string& Name);
// The card Seconds into the movie, with Progress (0 to 1) of the level's assets in.
FLoadingCardFrame LoadingCardFrame(double Seconds, float Progress);
} // namespace PalecrestContent
