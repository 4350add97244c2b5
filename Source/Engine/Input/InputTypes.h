// Keys and input events. A key is known by its name ("SpaceBar", "W", "LeftMouseButton",
// "MouseX", "Gamepad_LeftX", ...).
#pragma once
#include "Core/CoreTypes.h"
#include "Core/Name.h"

enum EInputEvent : uint8
{
    IE_Pressed,
    IE_Released,
    IE_Repeat,
    IE_DoubleClick,
    IE_Axis,
    IE_MAX,
};

struct FKey
{
    FName KeyName;

    FKey() = default;
    FKey(FName Name) : KeyName(std::move(Name)) {}
    FKey(const char* Name) : KeyName(Name) {}
    bool IsValid() const { return !KeyName.IsNone(); }
    const FName& GetFName() const { return KeyName; }
    bool operator==(const FKey& O) const { return KeyName == O.KeyName; }
};

namespace EKeys
{
inline const FKey Invalid{};
} // namespace EKeys
