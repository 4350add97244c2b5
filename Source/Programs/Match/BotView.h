// What a playtesting player sees of a frame: the things a person reads off the screen (where the
// characters stand and face, what each visibly does, the health and energy bars, the pickups
// still lying about, the camera) and nothing of the game's insides. It is made from the frame's
// picture in one place, so the players never learn where that picture comes from.
#pragma once
#include "Match/FrameSnapshot.h"

#include <string>
#include <vector>

struct FBotDoctor
{
    std::string Name; // tells one doctor from another between frames
    FVector Location;
    float Yaw = 0.f;
    // What its body shows: winding up, striking, stunned, thrown up, dead, or standing and walking.
    enum class EPose : uint8
    {
        Standing,
        WindingUp,
        Striking,
        Recovering, // the blow's follow-through: it cannot strike again for a moment
        Stunned,
        Airborne,
        Dead,
    };
    EPose Pose = EPose::Standing;
    int32 Health = 0;
};

struct FBotPickup
{
    FVector Location;
    bool bEnergy = false;
};

struct FBotView
{
    double Time = 0.0;
    bool bHasPlayer = false;
    FVector PlayerLocation;
    float PlayerYaw = 0.f;
    int32 Health = 0;
    int32 MaxHealth = 1;
    float Energy = 0.f;
    float MaxEnergy = 100.f;
    bool bInAir = false;
    bool bDead = false;
    // The camera looks along this yaw; the movement keys walk relative to it.
    float CameraYaw = 0.f;
    float FieldOfView = 90.f;
    std::vector<FBotDoctor> Doctors; // the living and the fallen, as drawn
    std::vector<FBotPickup> Pickups; // only those not yet collected
};

// The level's parts that never move, as the screen shows them: boxes to walk on or around.
struct FBotLevel
{
    struct FBox
    {
        FVector Center;
        FVector Extent;
        float Yaw = 0.f;
    };
    std::vector<FBox> Boxes;
};

FBotView SeeFrame(const FFrameSnapshot& Frame);
FBotLevel SeeLevel(const FSnapLevel& Level);
