// Game modules: a module registers under its name at start-up; the default implementation does
// no work of its own when it starts, stops or reloads.
#pragma once
#include <string>
#include <vector>

class IModuleInterface
{
public:
    virtual ~IModuleInterface() = default;
    virtual void StartupModule() {}
    virtual void ShutdownModule() {}
};

class FDefaultGameModuleImpl : public IModuleInterface
{
};

namespace FModuleManager
{
void RegisterModule(const std::string& Name, IModuleInterface* Module);
bool IsModuleLoaded(const std::string& Name);
IModuleInterface* GetModule(const std::string& Name);
std::vector<std::string> GetModuleNames();
} // namespace FModuleManager

#define IMPLEMENT_PRIMARY_GAME_MODULE(ModuleClass, ModuleName, ModuleNameString)                                    \
    namespace                                                                                                       \
    {                                                                                                               \
    ModuleClass ModuleName##_ModuleInstance;                                                                        \
    const bool ModuleName##_ModuleRegistered =                                                                      \
        (FModuleManager::RegisterModule(ModuleNameString, &ModuleName##_ModuleInstance), true);                    \
    }
