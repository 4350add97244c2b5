/*
 * Reduces a frame snapshot to what a playtesting player may know, and a level's geometry to its
 * boxes. Each actor is sorted as player, doctor or active pickup, in that order, and one that is
 * none of these leaves no trace. Doctor states are folded into visible poses, with the actor's
 * flags refining the result. Nothing is kept between calls, so each view stands on its frame
 * alone.
 */
#include "Match/BotView.h"

#include <algorithm>

namespace
{
bool HasFlag(const FSnapActor& A, const char* Flag)
{
    return A.Flags && std::find(A.Flags->begin(), A.Flags->end(), Flag) != A.Flags->end();
}

FBotDoctor::EPose PoseOf(EDoctorState State)
{
    switch (State)
    {
    case EDoctorState::Dead:
        return FBotDoctor::EPose::Dead;
    case EDoctorState::Striking:
        return FBotDoctor::EPose::Striking;
    case EDoctorState::WindingUp:
        return FBotDoctor::EPose::WindingUp;
    case EDoctorState::AirFrozen:
    case EDoctorState::KnockedUp:
        return FBotDoctor::EPose::Airborne;
    case EDoctorState::HitStunned:
        return FBotDoctor::EPose::Stunned;
    default:
        // Whether a doctor is pressing or waiting shows only in how it walks.
        return FBotDoctor::EPose::Standing;
    }
}
} // namespace

FBotView SeeFrame(const FFrameSnapshot& Frame)
{
    FBotView V;
    V.Time = Frame.Time;
    if (Frame.Camera)
    {
        V.CameraYaw = Frame.Camera->Rotation.Yaw;
        V.FieldOfView = Frame.Camera->FieldOfView;
    }
    for (const FSnapActor& A : Frame.Actors)
    {
        if (A.Player)
        {
            V.bHasPlayer = true;
            V.PlayerLocation = A.Location;
            V.PlayerYaw = A.Yaw;
            V.Health = A.Health.value_or(0);
            // At least 1 even when the snapshot gives no maximum or 0, so health can be divided by
            // it.
            V.MaxHealth = std::max(1, A.MaxHealth.value_or(1));
            V.Energy = A.Player->Energy;
            V.MaxEnergy = A.Player->MaxEnergy;
            V.bInAir = HasFlag(A, "bIsJumping") || HasFlag(A, "bIsFalling") || HasFlag(A, "bIsJumpStarting");
            // Missing health shows as 0 in Health but does not count as dead; only a known value
            // of 0 or less does.
            V.bDead = A.Health && *A.Health <= 0;
            if (!Frame.Camera)
            {
                V.CameraYaw = A.Player->ControlYaw;
            }
        }
        else if (A.Doctor)
        {
            FBotDoctor::EPose Pose = PoseOf(A.Doctor->State);
            // Only a standing pose can turn into Recovering: a doctor winding up or striking keeps
            // that pose even with the flag set.
            if (Pose == FBotDoctor::EPose::Standing && HasFlag(A, "bIsAttacking"))
            {
                Pose = FBotDoctor::EPose::Recovering;
            }
            V.Doctors.push_back({A.Name, A.Location, A.Yaw, Pose, A.Health.value_or(0)});
        }
        else if (A.Pickup && A.Pickup->bActive)
        {
            V.Pickups.push_back({A.Location, A.Pickup->bEnergy});
        }
    }
    return V;
}

FBotLevel SeeLevel(const FSnapLevel& Level)
{
    FBotLevel L;
    for (const FSnapLevel::FPiece& Piece : Level.Geometry)
    {
        // Pieces of other shapes are dropped, so a player does not learn of them from here.
        if (Piece.Shape.Kind == FSnapShape::EKind::Box)
        {
            L.Boxes.push_back({Piece.Shape.Center, Piece.Shape.Extent, Piece.Shape.Yaw});
        }
    }
    return L;
}
