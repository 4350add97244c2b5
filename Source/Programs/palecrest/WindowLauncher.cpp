/*
 * Hands the window commands over by swapping the running process for the palecrest-window
 * executable in the same directory, which then receives the original arguments.
 */
#include "palecrest/WindowLauncher.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace PalecrestHost
{
bool IsWindowCommand(const std::string& Command)
{
    return Command == "play" || Command == "view" || Command == "edit";
}

int LaunchWindowProgram(int Argc, const char* const* Argv, std::ostream& Err)
{
    namespace fs = std::filesystem;
    std::error_code Ignored;
    const fs::path Self = fs::read_symlink("/proc/self/exe", Ignored);
    const fs::path Program = Self.parent_path() / "palecrest-window";
    // The entries point into Name and Argv without copying, so both must outlive the execv call,
    // which also needs the closing null.
    std::vector<char*> Args;
    const std::string Name = Program.string();
    Args.push_back(const_cast<char*>(Name.c_str()));
    for (int I = 1; I < Argc; ++I)
    {
        Args.push_back(const_cast<char*>(Argv[I]));
    }
    Args.push_back(nullptr);
    execv(Name.c_str(), Args.data());
    // Reached only when execv failed, since success never returns.
    Err << "palecrest: " << Argv[1] << " needs the window program " << Name << " (" << std::strerror(errno)
        << "); build it with scripts/play\n";
    return 2;
}
} // namespace PalecrestHost
