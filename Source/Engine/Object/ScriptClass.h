// Script classes: the game's content layer derives them from native classes in code. A script
// class may override events by name, set property defaults by name (with the defaults access rule),
// run a construction step (add components, tags, tune sub-objects) and is registered by its name.
#pragma once
#include "Object/Object.h"

#include <stdexcept>

class FScriptClassBuilder
{
public:
    FScriptClassBuilder(std::string Name, UClass* Parent, std::string Package = "/Game/Scripts");

    // A default by property path (a property, a struct field, an array element or a property of a
    // default sub-object); refused (std::logic_error) when the path names nothing or is not
    // editable on defaults, so a content mistake shows at start-up.
    FScriptClassBuilder& Default(const std::string& Path, FValue Value);
    FScriptClassBuilder& Construct(std::function<void(UObject*)> Step);
    // Overrides an event the class declares; refused (std::logic_error) for any other name.
    FScriptClassBuilder& On(const std::string& EventName, FScriptEventHandler Handler);
    UClass* Register();

private:
    std::unique_ptr<UClass> Class;
};

// Typed convenience for construction steps and handlers.
template <class T> std::function<void(UObject*)> ForClass(std::function<void(T&)> Step)
{
    return [Step = std::move(Step)](UObject* Obj) {
        if (T* Typed = dynamic_cast<T*>(Obj))
        {
            Step(*Typed);
        }
    };
}
