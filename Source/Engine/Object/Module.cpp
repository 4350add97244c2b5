/*
 * Keeps one process-wide map from name to module; registering stores the caller's pointer and
 * starts the module at once.
 */
#include "Object/Module.h"

#include <map>

namespace
{
std::map<std::string, IModuleInterface*>& Modules()
{
    // Built on first use, so modules registered by static initialisers find the map whatever order
    // those run in.
    static auto* M = new std::map<std::string, IModuleInterface*>();
    return *M;
}
} // namespace

namespace FModuleManager
{
void RegisterModule(const std::string& Name, IModuleInterface* Module)
{
    Modules()[Name] = Module;
    Module->StartupModule();
}
bool IsModuleLoaded(const std::string& Name) { return Modules().count(Name) != 0; }
IModuleInterface* GetModule(const std::string& Name)
{
    auto It = Modules().find(Name);
    return It == Modules().end() ? nullptr : It->second;
}
std::vector<std::string> GetModuleNames()
{
    std::vector<std::string> Out;
    for (const auto& [Name, M] : Modules())
    {
        Out.push_back(Name);
    }
    return Out;
}
} // namespace FModuleManager
