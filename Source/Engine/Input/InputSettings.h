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

    // A mapping that is listed already is not added again: a key event fires each binding once,
    // and a held key counts once toward its axis, however often content names the pair.
    FInputMappings& Action(FName Name, FKey Key)
    {
        for (const FInputActionKeyMapping& M : ActionMappings)
        {
            if (M.ActionName == Name && M.Key == Key)
            {
                return *this;
            }
        }
        ActionMappings.push_back({std::move(Name), std::move(Key)});
        return *this;
    }
    FInputMappings& Axis(FName Name, FKey Key, float Scale)
    {
        for (const FInputAxisKeyMapping& M : AxisMappings)
        {
            if (M.AxisName == Name && M.Key == Key && M.Scale == Scale)
            {
                return *this;
            }
        }
        AxisMappings.push_back({std::move(Name), std::move(Key), Scale});
        return *this;
    }
};

// The mappings new player inputs start with (content sets them at start-up).
FInputMappings& DefaultInputMappings();
