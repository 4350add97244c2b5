// The front end's colours, so that tests find its menus and loading card on screenshots.
#pragma once
#include "Window/Canvas.h"

namespace MenuPalette
{
inline constexpr FRgba Background{18, 20, 34, 255};
inline constexpr FRgba Entry{50, 60, 96, 255};
inline constexpr FRgba Selected{235, 225, 160, 255};
inline constexpr FRgba SliderFill{120, 200, 255, 255};
inline constexpr FRgba PausePanel{24, 26, 40, 255};
inline constexpr FRgba Text{235, 238, 245, 255};
inline constexpr FRgba SelectedText{20, 20, 30, 255};
} // namespace MenuPalette
