// The window's colours: what each state of each actor is drawn in. Tests read them to find things
// on screenshots.
#pragma once
#include "Match/FrameSnapshot.h"

struct FRgb
{
    uint8 R = 0, G = 0, B = 0;
    bool operator==(const FRgb&) const = default;
};

namespace Palette
{
inline constexpr FRgb Background{18, 20, 26};
inline constexpr FRgb PlayerHuman{60, 150, 255};
inline constexpr FRgb PlayerLight{255, 250, 190};
inline constexpr FRgb Facing{255, 255, 255};
inline constexpr FRgb Gate{40, 200, 170};
inline constexpr FRgb Slot{90, 110, 140};
inline constexpr FRgb Path{240, 190, 60}; // a doctor's way ahead, when the replay carries it
inline constexpr FRgb HealthPickup{80, 220, 90};
inline constexpr FRgb EnergyPickup{120, 200, 255};
// The player struck: the figure and the edges of the screen.
inline constexpr FRgb StruckFlash{255, 60, 50};

inline constexpr FRgb DoctorColour(EDoctorState State)
{
    switch (State)
    {
    case EDoctorState::Dead:
        return {110, 50, 50};
    case EDoctorState::Striking:
        return {255, 40, 40};
    case EDoctorState::WindingUp:
        return {255, 215, 0};
    case EDoctorState::AirFrozen:
        return {90, 230, 255};
    case EDoctorState::HitStunned:
        return {190, 70, 255};
    case EDoctorState::KnockedUp:
        return {255, 120, 200};
    case EDoctorState::Aggressive:
        return {240, 130, 30};
    default:
        return {150, 150, 150};
    }
}

inline constexpr FRgb AttackColour(EAttackKind Kind)
{
    switch (Kind)
    {
    case EAttackKind::LightGround:
        return {120, 255, 120};
    case EAttackKind::LightAir:
        return {120, 255, 255};
    case EAttackKind::HeavyGround:
        return {255, 160, 60};
    case EAttackKind::AirSlam:
        return {255, 80, 255};
    case EAttackKind::SpecialOffensive:
        return {255, 255, 80};
    default:
        return {255, 255, 255};
    }
}

// Static geometry is shaded by the height of its top, so a platform stands out from the floor.
inline FRgb GeometryShade(float TopZ)
{
    const float T = TopZ < 0.f ? 0.f : (TopZ > 400.f ? 400.f : TopZ);
    const auto V = static_cast<uint8>(62.f + T * 0.36f);
    return {V, static_cast<uint8>(V + 4), static_cast<uint8>(V + 12)};
}
} // namespace Palette
