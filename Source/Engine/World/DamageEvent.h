// FDamageEvent: what travels with a damage call. The plain event is neither point nor radial
// damage; its type identifier says so.
#pragma once
#include "Core/CoreTypes.h"

class UClass;

struct FDamageEvent
{
    static constexpr int32 ClassID = 0;

    FDamageEvent() = default;
    explicit FDamageEvent(UClass* InDamageTypeClass) : DamageTypeClass(InDamageTypeClass) {}
    virtual ~FDamageEvent() = default;
    FDamageEvent(const FDamageEvent&) = default;
    FDamageEvent& operator=(const FDamageEvent&) = default;

    virtual int32 GetTypeID() const { return ClassID; }
    bool IsOfType(int32 InID) const { return GetTypeID() == InID; }

    UClass* DamageTypeClass = nullptr;
};
