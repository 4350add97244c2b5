// Small classes for the host's tests: one actor with a property of every kind a level file can
// set, and the pieces of a scripted fight whose counters a match summary must add up.
#pragma once
#include "Collision/BlockingBox.h"
#include "GameFramework/GameplayStatics.h"
#include "GameFramework/Pawn.h"
#include "Palecrest/Combat/CombatTypes.h"
#include "Palecrest/Combat/HealthComponent.h"
#include <algorithm>
#include <cmath>

#include <string>
#include <vector>

class ALevelProbe : public AActor
{
    DECLARE_CLASS(ALevelProbe, AActor)
    ALevelProbe();

    int32 Count = 0;
    uint8 Small = 0;
    float Speed = 0.f;
    bool bArmed = false;
    FVector Offset;
    FRotator Facing;
    FColor Tint;
    std::string Label;
    FName Marker;
    DifficultySettings Difficulty = DifficultySettings::DS_EASY;
    TWeakObjectPtr<ABlockingBox> Target;
    TSubclassOf<AActor> WhatToMake;
    UParticleSystem* Particle = nullptr;
    int32 Shown = 0;  // visible, not editable
    int32 Tuning = 0; // editable on class defaults only
    FAttackStatsStruct Stats;

    void SetDifficulty(DifficultySettings D);
    void AimAt(ABlockingBox* At);
    void SetSmall(uint8 Value) { Small = Value; }
    void MakeOne(TSubclassOf<AActor> What) { WhatToMake = What; }
    void ReadCount(int32& Out) const;
    void NotForScripts() {}

    // What the level's calls did, in order.
    std::vector<std::string> Calls;
};

// Tagged "Enemy", so that damage the player deals it counts; starts at 100 health. The probes carry
// the game's health component, which the game's count of the fight reads; their damage step rounds
// the amount to nearest.
class AProbeEnemy : public AActor
{
    DECLARE_CLASS(AProbeEnemy, AActor)
    AProbeEnemy();
    float TakeDamage(float DamageAmount, const FDamageEvent& DamageEvent, AController* EventInstigator,
                     AActor* DamageCauser) override;
    UHealthComponent* HealthComponent = nullptr;
};

// A player pawn with a scripted fight: every 0.5 s it strikes every enemy for 7.4, takes 2.5
// from the first one and dashes; after the sixth round it dies.
class AProbeFighter : public APawn
{
    DECLARE_CLASS(AProbeFighter, APawn)
    AProbeFighter();
    float TakeDamage(float DamageAmount, const FDamageEvent& DamageEvent, AController* EventInstigator,
                     AActor* DamageCauser) override;
    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;

    UHealthComponent* HealthComponent = nullptr;
    float Elapsed = 0.f;
    int32 Rounds = 0;
};

// Wanders by random steps and now and then raises an event, so that a replay depends on the seed.
class AProbeWanderer : public AActor
{
    DECLARE_CLASS(AProbeWanderer, AActor)
    AProbeWanderer();
    void Tick(float DeltaSeconds) override;
};

// Plays the enemies' AI for a test: every frame it posts each living doctor to the game mode's
// record, and after 1 s it drops the first doctor's health to nothing.
class AProbeReaper : public AActor
{
    DECLARE_CLASS(AProbeReaper, AActor)
    AProbeReaper();
    void Tick(float DeltaSeconds) override;

    float Elapsed = 0.f;
    bool bStruck = false;
};

// "BP_ProbeGameMode": a game mode whose player pawn is the fighter.
UClass* ProbeGameModeClass();
