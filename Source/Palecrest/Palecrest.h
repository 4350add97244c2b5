// The game module: every gameplay class lives in the script package below.
#pragma once

inline constexpr const char* PalecrestPackage = "/Script/Palecrest";
