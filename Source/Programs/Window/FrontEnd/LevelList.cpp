/*
 * Gathers the .json files lying directly in a folder, sorts their paths and loads each in turn. A
 * file ends up in Levels under its name without the extension, or in Refused with the loader's
 * error.
 */
#include "Window/FrontEnd/LevelList.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

FLevelList FindLevels(const std::string& Folder)
{
    namespace fs = std::filesystem;
    FLevelList List;
    std::error_code Ec;
    std::vector<fs::path> Files;
    for (fs::directory_iterator It(Folder, Ec), End; !Ec && It != End; It.increment(Ec))
    {
        if (It->path().extension() == ".json" && It->is_regular_file(Ec))
        {
            Files.push_back(It->path());
        }
    }
    if (Ec)
    {
        // A listing that breaks off part way also ends here: one refusal for the folder, and no
        // levels.
        List.Refused.push_back({Folder, "", "cannot list the folder: " + Ec.message()});
        return List;
    }
    // Directory iteration promises no order, so the sort keeps the list the same from run to run.
    std::sort(Files.begin(), Files.end());
    for (const fs::path& File : Files)
    {
        FLevelLoadResult R = LoadLevelFile(File.string());
        if (!R.Level)
        {
            List.Refused.push_back(std::move(R.Error));
            continue;
        }
        List.Levels.push_back({File.stem().string(), File.string(), R.Level->Description});
    }
    return List;
}
