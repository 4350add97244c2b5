#include "Object/ScriptClass.h"

FScriptClassBuilder::FScriptClassBuilder(std::string Name, UClass* Parent, std::string Package)
    : Class(std::make_unique<UClass>(std::move(Name), Parent, std::move(Package), nullptr, true))
{
}

FScriptClassBuilder& FScriptClassBuilder::Default(const std::string& Property, FValue Value)
{
    const FProperty* P = Class->FindProperty(Property);
    if (!P)
    {
        throw std::logic_error(Class->GetName() + ": no property named " + Property);
    }
    if (!P->IsEditableOnDefaults())
    {
        throw std::logic_error(Class->GetName() + ": " + Property + " is not editable on class defaults");
    }
    Class->DefaultValues.emplace_back(Property, std::move(Value));
    return *this;
}

FScriptClassBuilder& FScriptClassBuilder::Construct(std::function<void(UObject*)> Step)
{
    Class->Constructors.push_back(std::move(Step));
    return *this;
}

FScriptClassBuilder& FScriptClassBuilder::On(const std::string& EventName, FScriptEventHandler Handler)
{
    Class->EventHandlers[EventName] = std::move(Handler);
    return *this;
}

UClass* FScriptClassBuilder::Register() { return FClassRegistry::Adopt(std::move(Class)); }
