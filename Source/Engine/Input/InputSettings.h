// The project's input mappings: action names and axis names to keys (with a scale per axis key).
#pragma once
#include "Input/InputTypes.h"

#include <vector>

struct FInputActionKeyMapping
{
    FName ActionName;
    FKey Key;
};

struct FInputAxisKeyMapping
{
    FName AxisName;
    FKey Key;
    float Scale = 1.f;
};

struct FInputMappings
{
    std::vector<FInputActionKeyMapping> ActionMappings;
    std::vector<FInputAxisKeyMapping> AxisMappings;

    FInputMappings& Action(FName Name, FKey Key)
    {
        ActionMappings.push_back({std::move(Name), std::move(Key)});
        return *this;
    }
    FInputMappings& Axis(FName Name, FKey Key, float Scale)
    {
        AxisMappings.push_back({std::move(Name), std::move(Key), Scale});
        return *this;
    }
};

// The mappings new player inputs start with (content sets them at start-up).
FInputMappings& DefaultInputMappings();
