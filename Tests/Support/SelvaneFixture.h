// A world with the player character: a script class of ACharacterSelvane set up the way the game's
// content sets it (animation instance, both collision forms, hitbox extents, assets, "Player" tag),
// possessed by a player controller whose mappings give the twelve input names keys, plus enemy
// script classes whose damage handling records every hit.
#pragma once
#include "Collision/PrimitiveComponent.h"
#include "GameFramework/Camera.h"
#include "GameFramework/GameplayStatics.h"
#include "GameFramework/SkeletalMeshComponent.h"
#include "Input/PlayerInput.h"
#include "Object/ScriptClass.h"
#include "Palecrest/Combat/BaseEnemyAnimInstance.h"
#include "Palecrest/Combat/CharacterDoctor.h"
#include "Palecrest/Combat/EnemyTypeComponent.h"
#include "Palecrest/Combat/EnergyComponent.h"
#include "Palecrest/Combat/HealthComponent.h"
#include "Palecrest/Combat/SelvaneAnimInstance.h"
#include "Palecrest/Control/SelvaneController.h"
#include "Palecrest/Player/CharacterSelvane.h"
#include "Support/WorldFixture.h"

#include <string>
#include <vector>

namespace SelvaneTest
{
// Keys the test mappings use.
inline constexpr const char* JumpKey = "SpaceBar";
inline constexpr const char* DashKey = "LeftShift";
inline constexpr const char* LightKey = "LeftMouseButton";
inline constexpr const char* HeavyKey = "RightMouseButton";
inline constexpr const char* OffensiveKey = "F";
inline constexpr const char* HealKey = "R";

inline FInputMappings TestMappings()
{
    FInputMappings M;
    M.Action("Jump", JumpKey)
        .Action("Dash", DashKey)
        .Action("Light Attack", LightKey)
        .Action("Heavy Attack", HeavyKey)
        .Action("Special Offensive", OffensiveKey)
        .Action("Special Heal", HealKey);
    M.Axis("MoveForward", "W", 1.f)
        .Axis("MoveForward", "S", -1.f)
        .Axis("MoveRight", "D", 1.f)
        .Axis("MoveRight", "A", -1.f)
        .Axis("Turn", "MouseX", 1.f)
        .Axis("LookUp", "MouseY", -1.f)
        .Axis("TurnRate", "Gamepad_RightX", 1.f)
        .Axis("LookUpRate", "Gamepad_RightY", 1.f);
    return M;
}

// One damage call received by a test enemy, seen from inside its damage handling.
struct FHitRecord
{
    std::string Victim;
    float Damage = 0.f;
    double Time = 0.0;
    float VictimVelocityZ = 0.f;
    bool bVictimCouldJump = true;
};
inline std::vector<FHitRecord>& Hits()
{
    static std::vector<FHitRecord> Records;
    return Records;
}

inline void RecordDamage(UObject* Self, const FEventArgs& Args, const std::function<void()>&)
{
    auto* Actor = static_cast<AActor*>(Self);
    FHitRecord R;
    R.Victim = Actor->GetName();
    R.Damage = Args.empty() ? 0.f : static_cast<float>(std::get<double>(Args[0]));
    R.Time = Actor->GetWorld() ? Actor->GetWorld()->GetTimeSeconds() : 0.0;
    if (auto* Character = dynamic_cast<ACharacterBase*>(Actor))
    {
        R.VictimVelocityZ = Character->GetCharacterMovement()->Velocity.Z;
        R.bVictimCouldJump = Character->bCanJumpFromGround;
    }
    Hits().push_back(R);
}

inline UParticleSystem* Particle(const char* Name)
{
    return FAssets::Get<UParticleSystem>(Name);
}
inline USoundCue* Sound(const char* Name)
{
    return FAssets::Get<USoundCue>(Name);
}

// The player's script class, as content would make it.
inline UClass* PlayerClass()
{
    static UClass* Class = FScriptClassBuilder("BP_TestSelvane", ACharacterSelvane::StaticClass())
                               .Construct(ForClass<ACharacterSelvane>(
                                   [](ACharacterSelvane& C)
                                   {
                                       C.GetMesh()->SetAnimInstanceClass(USelvaneAnimInstance::StaticClass());
                                       C.Tags.emplace_back("Player");
                                       // Both forms stand on the level; the light form passes through pawns.
                                       C.HumanFormCollision.SetAllChannels(ECR_Block);
                                       C.LightFormCollision.SetAllChannels(ECR_Ignore);
                                       C.LightFormCollision.SetResponse(ECC_WorldStatic, ECR_Block);
                                       for (UBoxComponent* Box : C.GetAllHitboxes())
                                       {
                                           Box->SetBoxExtent(FVector(50.f, 50.f, 50.f));
                                       }
                                       C.HeavyAirSlamAttackHitbox->SetBoxExtent(FVector(200.f, 200.f, 120.f));
                                       C.SpecialOffensiveHitbox->SetBoxExtent(FVector(300.f, 300.f, 150.f));
                                       C.DashParticle = Particle("/Game/FX/P_Dash");
                                       C.DashSFX = Sound("/Game/Audio/S_Dash");
                                       C.DoubleJumpParticle = Particle("/Game/FX/P_DoubleJump");
                                       C.AirSlamParticle = Particle("/Game/FX/P_AirSlam");
                                       C.AirSlamSFX = Sound("/Game/Audio/S_AirSlam");
                                       const char* Light[] = {"/Game/Audio/S_Light1", "/Game/Audio/S_Light2",
                                                              "/Game/Audio/S_Light3"};
                                       const char* Heavy[] = {"/Game/Audio/S_Heavy1", "/Game/Audio/S_Heavy2",
                                                              "/Game/Audio/S_Heavy3"};
                                       for (int I = 0; I < ACharacterSelvane::NumComboSteps; ++I)
                                       {
                                           C.LightGroundAttackImpactSFX[I] = Sound(Light[I]);
                                           C.HeavyGroundAttackImpactSFX[I] = Sound(Heavy[I]);
                                       }
                                       // Energy moves only by the rules under test.
                                       C.EnergyComponent->EnergyRegenPerSecond = 0.f;
                                   }))
                               .Register();
    return Class;
}

// The same character without an animation instance.
inline UClass* PlayerClassWithoutAnim()
{
    static UClass* Class = FScriptClassBuilder("BP_TestSelvaneNoAnim", PlayerClass())
                               .Construct(ForClass<ACharacterSelvane>(
                                   [](ACharacterSelvane& C) { C.GetMesh()->SetAnimInstanceClass(nullptr); }))
                               .Register();
    return Class;
}

inline void SetUpEnemyBody(ACharacterDoctor& E)
{
    E.GetMesh()->SetAnimInstanceClass(UBaseEnemyAnimInstance::StaticClass());
    E.EnergyComponent->EnergyRegenPerSecond = 0.f;
}

// An enemy fighter: tagged "Enemy" by its enemy-type component.
inline UClass* EnemyClass()
{
    static UClass* Class = FScriptClassBuilder("BP_TestEnemy", ACharacterDoctor::StaticClass())
                               .Construct(ForClass<ACharacterDoctor>(
                                   [](ACharacterDoctor& E)
                                   {
                                       SetUpEnemyBody(E);
                                       E.CreateDefaultSubobject<UEnemyTypeComponent>("EnemyType");
                                   }))
                               .On("ReceiveAnyDamage", &RecordDamage)
                               .Register();
    return Class;
}

// The same fighter without the enemy tag.
inline UClass* UntaggedClass()
{
    static UClass* Class =
        FScriptClassBuilder("BP_TestUntagged", ACharacterDoctor::StaticClass())
            .Construct(ForClass<ACharacterDoctor>([](ACharacterDoctor& E) { SetUpEnemyBody(E); }))
            .On("ReceiveAnyDamage", &RecordDamage)
            .Register();
    return Class;
}

// A tagged enemy that is no fighting character: a plain actor with a box.
inline UClass* EnemyPropClass()
{
    static UClass* Class =
        FScriptClassBuilder("BP_TestEnemyProp", AActor::StaticClass())
            .Construct(
                [](UObject* Obj)
                {
                    auto* A = static_cast<AActor*>(Obj);
                    A->CreateDefaultSubobject<UBoxComponent>("Body")->SetBoxExtent(FVector(40.f, 40.f, 90.f));
                    A->CreateDefaultSubobject<UEnemyTypeComponent>("EnemyType");
                })
            .On("ReceiveAnyDamage", &RecordDamage)
            .Register();
    return Class;
}
} // namespace SelvaneTest

class SelvaneFixture : public WorldFixture
{
protected:
    static constexpr float StandZ = 96.f; // capsule half-height above the floor

    void SetUp() override
    {
        WorldFixture::SetUp();
        SelvaneTest::Hits().clear();
    }

    // Spawns the player (of Class), possesses it with a controller of PCClass and starts play.
    ACharacterSelvane* SpawnPlayer(UClass* Class = nullptr, UClass* PCClass = nullptr,
                                   const FVector& Location = FVector(0.f, 0.f, StandZ))
    {
        Player = Spawn<ACharacterSelvane>(Class ? Class : SelvaneTest::PlayerClass(), Location);
        PossessWithPlayer(Player, PCClass ? PCClass : ASelvaneController::StaticClass());
        Controller->PlayerInput->Mappings = SelvaneTest::TestMappings();
        BeginPlay();
        return Player;
    }
    // As SpawnPlayer, then waits out the start-up lock.
    ACharacterSelvane* SpawnReadyPlayer(UClass* Class = nullptr)
    {
        SpawnPlayer(Class);
        StepSeconds(3.0);
        StepFrames(1);
        return Player;
    }

    ACharacterDoctor* SpawnEnemy(const FVector& Location, UClass* Class = nullptr)
    {
        return Spawn<ACharacterDoctor>(Class ? Class : SelvaneTest::EnemyClass(), Location);
    }
    // An enemy standing just in front of the player (inside the ground hitboxes).
    ACharacterDoctor* SpawnEnemyInFront(UClass* Class = nullptr)
    {
        return SpawnEnemy(Player->GetActorLocation() + Player->GetActorForwardVector() * 100.f, Class);
    }

    // Press and release between two frames: the action fires once in the next frame.
    void Tap(const char* Key)
    {
        Press(Key);
        Release(Key);
    }
    // Taps and runs the frame that handles it; returns that frame's time.
    double TapAndStep(const char* Key)
    {
        Tap(Key);
        StepFrames(1);
        return Now();
    }
    // Runs every frame that ends no later than Time. Timings are checked half a frame either side
    // of the moment they are due.
    void StepTo(double Time)
    {
        while (Now() + Frame <= Time)
        {
            StepFrames(1);
        }
    }
    // Runs until Pred holds (at most MaxSeconds); true when it did.
    template <class F> bool StepUntil(F Pred, double MaxSeconds = 5.0)
    {
        const double End = Now() + MaxSeconds;
        while (!Pred() && Now() < End)
        {
            StepFrames(1);
        }
        return Pred();
    }
    bool OnGround() const { return Player->GetCharacterMovement()->IsMovingOnGround(); }

    USelvaneAnimInstance* Anim() const { return Player->GetSelvaneAnimInstance(); }
    float Energy() const { return Player->EnergyComponent->CurrentEnergy; }
    // Times, from T0, at which the player raised the event.
    std::vector<double> EventTimes(const std::string& EventName, double T0) const
    {
        std::vector<double> Out;
        for (const FEventRecord& E : World->EventLog)
        {
            if (E.EventName == EventName && E.ObjectName == Player->GetName())
            {
                Out.push_back(E.Time - T0);
            }
        }
        return Out;
    }
    std::vector<float> DamageTo(const AActor* Victim) const
    {
        std::vector<float> Out;
        for (const auto& H : SelvaneTest::Hits())
        {
            if (H.Victim == Victim->GetName())
            {
                Out.push_back(H.Damage);
            }
        }
        return Out;
    }
    int CountSounds(const std::string& Asset) const
    {
        return CountEffects(FEffectRecord::EKind::Sound, Asset);
    }

    ACharacterSelvane* Player = nullptr;
};
