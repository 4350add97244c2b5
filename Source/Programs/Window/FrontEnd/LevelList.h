// The levels the title menu offers: every level file of a folder that reads and checks, by name,
// with its description. Files that do not load are left out and told with the reason.
#pragma once
#include "LevelLoader/LevelFile.h"
#include "Menus/FrontEndMenus.h"

#include <string>
#include <vector>

struct FLevelList
{
    std::vector<PalecrestContent::FLevelChoice> Levels; // by name
    std::vector<FLevelError> Refused;
};

FLevelList FindLevels(const std::string& Folder);
