// Collision channels, responses and the per-channel response container.
#pragma once
#include "Core/CoreTypes.h"

#include <array>

// The values double as indices into the response array and into the name table behind ChannelName,
// so a new channel goes before ECC_MAX and needs its name at the same position in that table.
enum ECollisionChannel : uint8
{
    ECC_WorldStatic,
    ECC_WorldDynamic,
    ECC_Pawn,
    ECC_Visibility,
    ECC_Camera,
    ECC_PhysicsBody,
    ECC_Vehicle,
    ECC_Destructible,
    ECC_MAX,
};

// Ordered from weakest to strongest. MutualResponse picks the smaller of two values, so reordering
// these changes which response wins.
enum ECollisionResponse : uint8
{
    ECR_Ignore,
    ECR_Overlap,
    ECR_Block,
    ECR_MAX,
};

namespace ECollisionEnabled
{
enum Type : uint8
{
    NoCollision,
    QueryOnly,
    PhysicsOnly,
    QueryAndPhysics,
};
}

const char* ChannelName(ECollisionChannel Channel);

struct FCollisionResponseContainer
{
    std::array<ECollisionResponse, ECC_MAX> EnumArray{};

    FCollisionResponseContainer() { SetAllChannels(ECR_Block); }
    explicit FCollisionResponseContainer(ECollisionResponse All) { SetAllChannels(All); }

    void SetAllChannels(ECollisionResponse R) { EnumArray.fill(R); }
    void SetResponse(ECollisionChannel C, ECollisionResponse R)
    {
        if (C < ECC_MAX)
        {
            EnumArray[C] = R;
        }
    }
    // A channel outside the array reads as ignore; SetResponse drops a write to one, so neither
    // touches memory past the end.
    ECollisionResponse GetResponse(ECollisionChannel C) const { return C < ECC_MAX ? EnumArray[C] : ECR_Ignore; }
    bool operator==(const FCollisionResponseContainer& O) const { return EnumArray == O.EnumArray; }
};
using CollisionResponseContainer = FCollisionResponseContainer;
