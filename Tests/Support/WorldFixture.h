// A small world for tests: a floor, a fixed frame of 1/120 s, the C runtime's random stream
// seeded, spawning of native or script classes, key events through a player controller, and the
// world's event and effect logs.
#pragma once
#include "Collision/BlockingBox.h"
#include "GameFramework/Controller.h"
#include "GameFramework/GameMode.h"
#include "GameFramework/Pawn.h"
#include "World/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

class WorldFixture : public ::testing::Test
{
protected:
    static constexpr float Frame = 1.f / 120.f;

    void SetUp() override
    {
        // The game draws from the C runtime's stream; each test starts it afresh, so that what it
        // plays does not depend on the tests that ran before it.
        std::srand(1);
        World = std::make_unique<UWorld>();
        // A floor whose top surface is at Z = 0.
        Floor = SpawnBox(FVector(0.f, 0.f, -50.f), FVector(5000.f, 5000.f, 50.f));
    }
    void TearDown() override { World.reset(); }

    ABlockingBox* SpawnBox(const FVector& Center, const FVector& Extent)
    {
        return SpawnTurnedBox(Center, Extent, {});
    }
    // A box turned by Rotation about its centre: a ramp, a slanted wall.
    ABlockingBox* SpawnTurnedBox(const FVector& Center, const FVector& Extent, const FRotator& Rotation)
    {
        FActorSpawnParameters P;
        P.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
        P.CustomPreSpawnInitalization = [Extent](AActor* A)
        { static_cast<ABlockingBox*>(A)->BoxExtent = Extent; };
        return World->SpawnActor<ABlockingBox>(Center, Rotation, P);
    }

    template <class T> T* Spawn(UClass* Class = nullptr, const FVector& Location = {}, const FRotator& Rotation = {})
    {
        FActorSpawnParameters P;
        P.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
        return World->SpawnActor<T>(Class ? Class : T::StaticClass(), Location, Rotation, P);
    }

    // Starts play (once) and, when given, makes a player controller of PCClass possess Pawn.
    APlayerController* PossessWithPlayer(APawn* Pawn, UClass* PCClass = nullptr)
    {
        APlayerController* PC = Spawn<APlayerController>(PCClass ? PCClass : APlayerController::StaticClass());
        PC->Possess(Pawn);
        Controller = PC;
        return PC;
    }
    void BeginPlay() { World->BeginPlay(); }

    void StepFrames(int N)
    {
        for (int I = 0; I < N; ++I)
        {
            World->Tick(Frame);
        }
    }
    // Whole frames covering S seconds (rounded to the nearest frame).
    void StepSeconds(double S) { StepFrames(static_cast<int>(std::lround(S / Frame))); }
    double Now() const { return World->GetTimeSeconds(); }

    bool Press(const char* Key, float Amount = 1.f)
    {
        return Controller ? Controller->InputKey(FKey(Key), IE_Pressed, Amount, false) : false;
    }
    bool Release(const char* Key) { return Controller ? Controller->InputKey(FKey(Key), IE_Released, 0.f, false) : false; }

    int CountEvents(const std::string& EventName, const UObject* On = nullptr) const
    {
        return static_cast<int>(std::count_if(World->EventLog.begin(), World->EventLog.end(), [&](const FEventRecord& E) {
            return E.EventName == EventName && (!On || E.ObjectName == On->GetName());
        }));
    }
    std::vector<std::string> EventNames(const UObject* On = nullptr) const
    {
        std::vector<std::string> Out;
        for (const FEventRecord& E : World->EventLog)
        {
            if (!On || E.ObjectName == On->GetName())
            {
                Out.push_back(E.EventName);
            }
        }
        return Out;
    }
    int CountEffects(FEffectRecord::EKind Kind, const std::string& Asset = {}) const
    {
        return static_cast<int>(std::count_if(World->EffectsLog.begin(), World->EffectsLog.end(), [&](const FEffectRecord& E) {
            return E.Kind == Kind && (Asset.empty() || E.Asset == Asset);
        }));
    }

    std::unique_ptr<UWorld> World;
    ABlockingBox* Floor = nullptr;
    APlayerController* Controller = nullptr;
};
