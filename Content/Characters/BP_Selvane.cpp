// BP_Selvane: the player as the game spawns it. It carries the "Player" tag the enemies strike,
// both collision forms (the human form blocks the level and pawns and is touched by the enemies'
// hitboxes; the light form only stands on the level, so a dash passes through enemies and their
// strikes), melee-sized hitboxes that strike bodies only, the player animation instance, its
// effect assets, the damage step and heal text.
#include "Characters/CombatText.h"
#include "Characters/Hitboxes.h"
#include "Characters/ScriptClasses.h"
#include "Collision/PrimitiveComponent.h"
#include "GameFramework/GameplayStatics.h"
#include "GameFramework/SkeletalMeshComponent.h"
#include "Object/ScriptClass.h"
#include "Palecrest/Combat/HealthComponent.h"
#include "Palecrest/Combat/SelvaneAnimInstance.h"
#include "Palecrest/Player/CharacterSelvane.h"

namespace PalecrestContent
{
namespace
{
constexpr int32 PlayerHealth = 250;
// A dash can be had again only after a second and a half: a way out of one blow, not a shield that
// is always up against a crowd.
constexpr float PlayerDashCooldown = 1.5f;

FCollisionResponseContainer HumanForm()
{
    FCollisionResponseContainer R(ECR_Ignore);
    R.SetResponse(ECC_WorldStatic, ECR_Block);
    R.SetResponse(ECC_Pawn, ECR_Block);
    R.SetResponse(ECC_PhysicsBody, ECR_Block);
    R.SetResponse(ECC_WorldDynamic, ECR_Overlap);
    return R;
}

FCollisionResponseContainer LightForm()
{
    FCollisionResponseContainer R(ECR_Ignore);
    R.SetResponse(ECC_WorldStatic, ECR_Block);
    return R;
}

void SizeHitboxes(ACharacterSelvane& S)
{
    // Melee size for all; the longer reaches below.
    for (UBoxComponent* Box : S.GetAllHitboxes())
    {
        StrikeBodiesOnly(*Box);
        Box->SetBoxExtent(FVector(60.f, 55.f, 70.f));
    }
    // The third step of each chain reaches a little further.
    S.LightGroundAttackThreeHitbox->SetBoxExtent(FVector(80.f, 70.f, 70.f));
    S.HeavyGroundAttackThreeHitbox->SetBoxExtent(FVector(90.f, 80.f, 80.f));
    S.HeavyAirSlamAttackHitbox->SetBoxExtent(FVector(220.f, 220.f, 110.f));
    // Wide enough to catch the nearest ring of waiting enemies (250 units out).
    S.SpecialOffensiveHitbox->SetBoxExtent(FVector(320.f, 320.f, 120.f));
}

// Heavier steps hit harder and the third step of each chain hardest.
FScriptClassBuilder& TuneAttacks(FScriptClassBuilder& Builder)
{
    const double Light[3] = {8.0, 8.0, 12.0};
    const double Heavy[3] = {12.0, 12.0, 20.0};
    for (int I = 0; I < 3; ++I)
    {
        const std::string Step = "[" + std::to_string(I) + "].AttackDamage";
        Builder.Default("LightGroundAttackStats" + Step, Light[I]);
        Builder.Default("LightAirAttackStats" + Step, Light[I]);
        Builder.Default("HeavyGroundAttackStats" + Step, Heavy[I]);
    }
    return Builder;
}

// Every sound is a cue, as the engine's asset table holds one class per path.
void AssignAssets(ACharacterSelvane& S)
{
    S.DashParticle = FAssets::Get<UParticleSystem>("/Game/FX/P_LightDash");
    S.DashSFX = FAssets::Get<USoundCue>("/Game/Audio/S_Dash");
    S.DoubleJumpParticle = FAssets::Get<UParticleSystem>("/Game/FX/P_DoubleJump");
    S.DoubleJumpSFX = FAssets::Get<USoundCue>("/Game/Audio/S_DoubleJump");
    S.AirSlamParticle = FAssets::Get<UParticleSystem>("/Game/FX/P_AirSlam");
    S.AirSlamSFX = FAssets::Get<USoundCue>("/Game/Audio/S_AirSlam");
    const char* Light[3] = {"/Game/Audio/S_LightImpact1", "/Game/Audio/S_LightImpact2",
                            "/Game/Audio/S_LightImpact3"};
    const char* Heavy[3] = {"/Game/Audio/S_HeavyImpact1", "/Game/Audio/S_HeavyImpact2",
                            "/Game/Audio/S_HeavyImpact3"};
    for (int I = 0; I < 3; ++I)
    {
        S.LightGroundAttackImpactSFX[I] = FAssets::Get<USoundCue>(Light[I]);
        S.HeavyGroundAttackImpactSFX[I] = FAssets::Get<USoundCue>(Heavy[I]);
    }
}

UClass* MakePlayer()
{
    FScriptClassBuilder Builder("BP_Selvane", ACharacterSelvane::StaticClass());
    Builder.Default("HealthComponent.MaxHealthAllowed", int64{PlayerHealth})
        .Default("bShouldFinishRotation", true)
        .Default("DashTiming.Cooldown", double{PlayerDashCooldown});
    return TuneAttacks(Builder)
        .Construct(ForClass<ACharacterSelvane>(
            [](ACharacterSelvane& S)
            {
                S.Tags.push_back("Player");
                S.HumanFormCollision = HumanForm();
                S.LightFormCollision = LightForm();
                SizeHitboxes(S);
                AssignAssets(S);
                S.GetMesh()->SetAnimInstanceClass(USelvaneAnimInstance::StaticClass());
            }))
        .On("ReceiveAnyDamage",
            [](UObject* Self, const FEventArgs& Args, const std::function<void()>&)
            {
                if (auto* S = Cast<ACharacterSelvane>(Self))
                {
                    if (ApplyDamageStep(*S, DamageArgument(Args), TextType::T_DamagePlayer) > 0)
                    {
                        UGameplayStatics::PlaySoundAtLocation(
                            S, FAssets::Get<USoundCue>("/Game/Audio/S_PlayerStruck"), S->GetActorLocation());
                    }
                }
            })
        .On("ActivateSpecialHealNotify",
            [](UObject* Self, const FEventArgs&, const std::function<void()>& Parent)
            {
                Parent();
                if (auto* S = Cast<ACharacterSelvane>(Self))
                {
                    SpawnCombatText(*S, FMath::TruncToInt32Saturating(S->SpecialAbilityStats.HealAmount),
                                    TextType::T_HealPlayer);
                }
            })
        .Register();
}
} // namespace

UClass* PlayerCharacterClass()
{
    static UClass* Class = MakePlayer();
    return Class;
}

namespace
{
const bool bPlayerRegistered = (PlayerCharacterClass(), true);
}
} // namespace PalecrestContent
