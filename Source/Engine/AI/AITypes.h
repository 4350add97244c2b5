// Values shared by the AI controller's movement and the behaviour-tree runtime.
#pragma once
#include "Core/CoreTypes.h"

// Countdowns (service intervals, waits) end when this close to zero, so that float frame times
// adding up to the whole interval do not leave a sliver that costs an extra frame.
inline constexpr float BTTimeTolerance = 1e-4f;

// What a behaviour-tree node reports when it is run or when it ends.
enum class EBTNodeResult : uint8
{
    Succeeded,
    Failed,
    Aborted,
    InProgress,
};

// The answer to a move request.
enum class EPathFollowingRequestResult : uint8
{
    Failed,        // no pawn that can move, or no goal
    AlreadyAtGoal, // within the acceptance radius already: nothing to do
    RequestSuccessful,
};

// How a move that was under way ended.
enum class EPathFollowingResult : uint8
{
    Success, // reached the acceptance radius
    Aborted, // stopped, or replaced by a newer request
    Invalid, // the pawn or the goal actor went away
};

enum class EPathFollowingStatus : uint8
{
    Idle,
    Moving,
};
