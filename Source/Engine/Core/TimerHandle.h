// A member handle for one pending one-shot timer of the world's timer manager.
#pragma once
#include "Core/CoreTypes.h"

struct FTimerHandle
{
    uint64 Id = 0;

    bool IsValid() const { return Id != 0; }
    void Invalidate() { Id = 0; }
    bool operator==(const FTimerHandle& O) const { return Id == O.Id; }
};
