/*
 * Builds a script class step by step, then hands it to the class registry. The constructor makes
 * the UClass at once, so each later call checks against the parent given there and records its
 * result straight in that object. Default and On throw before recording anything when a name does
 * not resolve, while Construct takes its step unchecked. Calls can be chained in any order, but
 * Register comes last.
 */
#include "Object/ScriptClass.h"

#include "Core/NameSuggest.h"
#include "Object/PropertyPath.h"

FScriptClassBuilder::FScriptClassBuilder(std::string Name, UClass* Parent, std::string Package)
    : Class(std::make_unique<UClass>(std::move(Name), Parent, std::move(Package), nullptr, true))
{
}

FScriptClassBuilder& FScriptClassBuilder::Default(const std::string& Path, FValue Value)
{
    const FPathTarget Target = ResolvePropertyPath(Class.get(), Path);
    if (!Target.Ok())
    {
        throw std::logic_error(Class->GetName() + ": " + Target.Error);
    }
    if (const std::string Refused = CheckWriteAccess(Target, Path, EPropertyWriter::Defaults); !Refused.empty())
    {
        throw std::logic_error(Class->GetName() + ": " + Refused);
    }
    if (!Target.bSettable)
    {
        throw std::logic_error(Class->GetName() + ": " + Path + " (" + Target.TypeName + ") cannot be set by name");
    }
    // Only the path is checked here, not the kind of Value. A second default for the same path is
    // appended after the first.
    Class->DefaultValues.emplace_back(Path, std::move(Value));
    return *this;
}

FScriptClassBuilder& FScriptClassBuilder::Construct(std::function<void(UObject*)> Step)
{
    Class->Constructors.push_back(std::move(Step));
    return *this;
}

FScriptClassBuilder& FScriptClassBuilder::On(const std::string& EventName, FScriptEventHandler Handler)
{
    // An override of an event the class does not declare would never run: a rename of the event
    // must fail here, at start-up, not go quiet.
    if (!Class->FindEvent(EventName))
    {
        std::vector<std::string> Known;
        // Parents are walked too, so an inherited event can also be suggested.
        for (const UClass* C = Class.get(); C; C = C->GetSuperClass())
        {
            for (const FEventInfo& E : C->Events)
            {
                Known.push_back(E.Name);
            }
        }
        const auto Near = NearestName(EventName, Known);
        throw std::logic_error(Class->GetName() + ": no event named " + EventName + " to override" +
                               (Near ? " (did you mean \"" + *Near + "\"?)" : std::string()));
    }
    Class->EventHandlers[EventName] = std::move(Handler);
    return *this;
}

// Gives up ownership of Class, which the other methods dereference, so the builder must not be
// used afterwards.
UClass* FScriptClassBuilder::Register() { return FClassRegistry::Adopt(std::move(Class)); }
