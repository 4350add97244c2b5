// Objects made outside a world still need their reflected class, which only the class's factory
// sets: make them through it.
#pragma once
#include "Object/Object.h"

#include <memory>

template <class T> std::unique_ptr<T> NewObject(UClass* Class = nullptr)
{
    UObject* Obj = (Class ? Class : T::StaticClass())->CreateObject();
    T* Typed = dynamic_cast<T*>(Obj);
    if (!Typed)
    {
        delete Obj;
    }
    return std::unique_ptr<T>(Typed);
}
