// The combat enumerations and value structs shared by the gameplay classes. Each belongs to one
// class (noted per type) and reaches the rest of the game through that class's header.
#pragma once
#include "Core/Math.h"
#include "Object/Reflection.h"
#include "World/DamageEvent.h"

// Owned by UHealthComponent: the coarse state of a health pool.
enum class HealthStatus : uint8
{
    S_FullHealth,
    S_HighHealth,
    S_MidHealth,
    S_LowHealth,
    S_NoHealth,
    S_MAX,
};

// Owned by ACharacterSelvane: the step reached in each of the player's three attack chains.
enum class LightGroundAttackCombo : uint8
{
    LGA_AttackOne,
    LGA_AttackTwo,
    LGA_AttackThree,
    LGA_AttackEnd,
    LGA_MAX,
};

enum class LightAirAttackCombo : uint8
{
    LAA_AttackOne,
    LAA_AttackTwo,
    LAA_AttackThree,
    LAA_AttackEnd,
    LAA_MAX,
};

enum class HeavyGroundAttackCombo : uint8
{
    HGA_AttackOne,
    HGA_AttackTwo,
    HGA_AttackThree,
    HGA_AttackEnd,
    HGA_MAX,
};

// Owned by APalecrestGameMode: the difficulty chosen by menus and level scripts.
enum class DifficultySettings : uint8
{
    DS_EASY,
    DS_NORMAL,
    DS_HARD,
    DS_MAX,
};

// Owned by APhysicsText: which kind of floating combat text to show.
enum class TextType : uint8
{
    T_HealPlayer,
    T_DamagePlayer,
    T_HealEnemy,
    T_DamageEnemy,
    T_MAX,
};

// Owned by ACharacterBase: the tuning of one attack; times from the moment the attack starts.
struct FAttackStatsStruct
{
    float AttackStart = 0.1f;
    float AttackEnd = 0.2f;
    float AttackComboRecovery = 0.3f;
    float AttackFullRecovery = 0.7f;
    float AttackDamage = 5.f;
    float AttackEnergyIncrease = 5.f;
    float HitStunDuration = 0.1f;
    float AirHitStunDuration = 0.5f;
};

// Owned by ACharacterSelvane: the phase timings of the dash, each from the start of the dash.
struct FDashTimingStruct
{
    float StartupTime = 0.1f;
    float EffectDuration = 0.4f;
    float EndTime = 0.5f;
    float Cooldown = 0.5f;
};

// Owned by ACharacterSelvane: the tuning of the heavy air slam.
struct FHeavyAirSlamStatsStruct
{
    float Damage = 25.f;
    float JumpDelay = 0.2f;
    float RecoveryTime = 1.f;
    float EnergyIncrease = 5.f;
    float HitStunDuration = 0.1f;
    float AirHitStunDuration = 0.5f;
    float KnockUpStrength = 600.f;
};

// Owned by ACharacterSelvane: the tuning of the two energy-powered specials.
struct FSpecialAbilitiesStruct
{
    float OffensiveEnergyCost = 100.f;
    float OffensiveDamageAmount = 50.f;
    float OffensiveDamageStart = 0.5f;
    float OffensiveDamageInterval = 0.1f;
    float OffensiveDamageEnd = 0.8f;
    float OffensiveRecoveryTime = 1.f;
    float OffensiveHitStunDurationPerHit = 0.1f;
    float OffensiveAirHitStunDurationPerHit = 0.5f;
    float HealEnergyCost = 100.f;
    float HealAmount = 50.f;
    float HealDelay = 0.5f;
    float HealRecoveryTime = 1.f;
};

// Owned by ACharacterBase: the damage event every attacker passes to its victims. It keeps the
// plain damage-event type; the stun values travel for anything that listens to damage.
struct FCustomDamageEvent : public FDamageEvent
{
    float HitStunDuration = 0.1f;
    float AirHitStunDuration = 0.5f;
};

// Owned by APhysicsText: the presentation and physics preset of one floating text.
struct FPhysicsTextInfo
{
    bool ShouldFaceCamera = true;
    float GravityScalar = 1.f;
    float TextWorldSize = 75.f;
    float LifeSpan = 0.f;
    float SphereRadius = 100.f;
    FVector LaunchVelocityMin;
    FVector LaunchVelocityMax;
    FColor TextColor = FColor::White();
};

DECLARE_ENUM_NAMES(HealthStatus, "S_FullHealth", "S_HighHealth", "S_MidHealth", "S_LowHealth", "S_NoHealth", "S_MAX")
DECLARE_ENUM_NAMES(LightGroundAttackCombo, "LGA_AttackOne", "LGA_AttackTwo", "LGA_AttackThree", "LGA_AttackEnd",
                   "LGA_MAX")
DECLARE_ENUM_NAMES(LightAirAttackCombo, "LAA_AttackOne", "LAA_AttackTwo", "LAA_AttackThree", "LAA_AttackEnd",
                   "LAA_MAX")
DECLARE_ENUM_NAMES(HeavyGroundAttackCombo, "HGA_AttackOne", "HGA_AttackTwo", "HGA_AttackThree", "HGA_AttackEnd",
                   "HGA_MAX")
DECLARE_ENUM_NAMES(DifficultySettings, "DS_EASY", "DS_NORMAL", "DS_HARD", "DS_MAX")
DECLARE_ENUM_NAMES(TextType, "T_HealPlayer", "T_DamagePlayer", "T_HealEnemy", "T_DamageEnemy", "T_MAX")

// Reflected names of the structs (without the F of the code).
template <> struct TStructName<FAttackStatsStruct>
{
    static constexpr const char* Value = "AttackStatsStruct";
};
template <> struct TStructName<FDashTimingStruct>
{
    static constexpr const char* Value = "DashTimingStruct";
};
template <> struct TStructName<FHeavyAirSlamStatsStruct>
{
    static constexpr const char* Value = "HeavyAirSlamStatsStruct";
};
template <> struct TStructName<FSpecialAbilitiesStruct>
{
    static constexpr const char* Value = "SpecialAbilitiesStruct";
};
template <> struct TStructName<FCustomDamageEvent>
{
    static constexpr const char* Value = "CustomDamageEvent";
};
template <> struct TStructName<FPhysicsTextInfo>
{
    static constexpr const char* Value = "PhysicsTextInfo";
};

// Reflected fields. Attack and air-slam statistics are editable and readable, not writable, by
// scripts; the dash and special tunings are editable only; the damage event and the text preset
// are registered by name with no reflected fields.
template <> struct TStructFields<FAttackStatsStruct>
{
    static void Reflect(FStructBuilder<FAttackStatsStruct>& S)
    {
        using F = FAttackStatsStruct;
        constexpr EEditAccess E = EEditAccess::Anywhere;
        constexpr EScriptAccess RO = EScriptAccess::ReadOnly;
        S.Describe("the tuning of one attack; times count from the attack's start");
        S.Field("AttackStart", &F::AttackStart, E, RO, "time at which the hitbox window opens (s)");
        S.Field("AttackEnd", &F::AttackEnd, E, RO, "time at which the hitbox window closes (s)");
        S.Field("AttackComboRecovery", &F::AttackComboRecovery, E, RO, "time from which the next step may follow (s)");
        S.Field("AttackFullRecovery", &F::AttackFullRecovery, E, RO, "time at which the recovery is complete (s)");
        S.Field("AttackDamage", &F::AttackDamage, E, RO, "damage dealt to each victim");
        S.Field("AttackEnergyIncrease", &F::AttackEnergyIncrease, E, RO, "energy the attacker gains per victim hit");
        S.Field("HitStunDuration", &F::HitStunDuration, E, RO, "hit stun given to a victim on the ground (s)");
        S.Field("AirHitStunDuration", &F::AirHitStunDuration, E, RO, "hit stun given to a victim in the air (s)");
    }
};
template <> struct TStructFields<FDashTimingStruct>
{
    static void Reflect(FStructBuilder<FDashTimingStruct>& S)
    {
        using F = FDashTimingStruct;
        constexpr EEditAccess E = EEditAccess::Anywhere;
        constexpr EScriptAccess No = EScriptAccess::None;
        S.Describe("the phase timings of the dash; times count from the dash's start");
        S.Field("StartupTime", &F::StartupTime, E, No, "time until the effect phase starts (s)");
        S.Field("EffectDuration", &F::EffectDuration, E, No, "time until the effect phase ends (s)");
        S.Field("EndTime", &F::EndTime, E, No, "time until the dash ends (s)");
        S.Field("Cooldown", &F::Cooldown, E, No, "time from the dash's end until another dash is allowed (s)");
    }
};
template <> struct TStructFields<FHeavyAirSlamStatsStruct>
{
    static void Reflect(FStructBuilder<FHeavyAirSlamStatsStruct>& S)
    {
        using F = FHeavyAirSlamStatsStruct;
        constexpr EEditAccess E = EEditAccess::Anywhere;
        constexpr EScriptAccess RO = EScriptAccess::ReadOnly;
        S.Describe("the tuning of the heavy air slam");
        S.Field("Damage", &F::Damage, E, RO, "damage dealt to each victim");
        S.Field("JumpDelay", &F::JumpDelay, E, RO, "delay counted from each jump before a slam may start (s)");
        S.Field("RecoveryTime", &F::RecoveryTime, E, RO, "time from the landing until the player recovers (s)");
        S.Field("EnergyIncrease", &F::EnergyIncrease, E, RO, "energy the player gains per victim hit");
        S.Field("HitStunDuration", &F::HitStunDuration, E, RO, "hit stun given to each victim (s)");
        S.Field("AirHitStunDuration", &F::AirHitStunDuration, E, RO, "air hit stun given to each victim (s)");
        S.Field("KnockUpStrength", &F::KnockUpStrength, E, RO, "upward launch speed given to each victim (cm/s)");
    }
};
template <> struct TStructFields<FSpecialAbilitiesStruct>
{
    static void Reflect(FStructBuilder<FSpecialAbilitiesStruct>& S)
    {
        using F = FSpecialAbilitiesStruct;
        constexpr EEditAccess E = EEditAccess::Anywhere;
        constexpr EScriptAccess No = EScriptAccess::None;
        S.Describe("the tuning of the two energy-powered specials");
        S.Field("OffensiveEnergyCost", &F::OffensiveEnergyCost, E, No, "energy spent by the offensive special");
        S.Field("OffensiveDamageAmount", &F::OffensiveDamageAmount, E, No, "damage of each offensive pulse");
        S.Field("OffensiveDamageStart", &F::OffensiveDamageStart, E, No, "time of the first pulse (s)");
        S.Field("OffensiveDamageInterval", &F::OffensiveDamageInterval, E, No, "time between pulses (s)");
        S.Field("OffensiveDamageEnd", &F::OffensiveDamageEnd, E, No, "time after which no pulse occurs (s)");
        S.Field("OffensiveRecoveryTime", &F::OffensiveRecoveryTime, E, No,
                "time until the player recovers from the offensive (s)");
        S.Field("OffensiveHitStunDurationPerHit", &F::OffensiveHitStunDurationPerHit, E, No,
                "hit stun of each pulse on a grounded victim (s)");
        S.Field("OffensiveAirHitStunDurationPerHit", &F::OffensiveAirHitStunDurationPerHit, E, No,
                "hit stun of each pulse on an airborne victim (s)");
        S.Field("HealEnergyCost", &F::HealEnergyCost, E, No, "energy spent by the heal special");
        S.Field("HealAmount", &F::HealAmount, E, No, "health restored (whole points)");
        S.Field("HealDelay", &F::HealDelay, E, No, "time from the heal's start until the health is restored (s)");
        S.Field("HealRecoveryTime", &F::HealRecoveryTime, E, No, "time until the player recovers from the heal (s)");
    }
};
template <> struct TStructFields<FCustomDamageEvent>
{
    static void Reflect(FStructBuilder<FCustomDamageEvent>& S)
    {
        S.Describe("the damage event every attacker passes to its victims");
    }
};
template <> struct TStructFields<FPhysicsTextInfo>
{
    static void Reflect(FStructBuilder<FPhysicsTextInfo>& S)
    {
        S.Describe("the presentation and physics preset of one floating text");
    }
};
