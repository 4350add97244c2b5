// BP_Doctor: the enemy as placed and spawned in levels. It carries the enemy tag component, a
// melee hitbox in front of its capsule, the enemy animation instance and an AI controller that
// runs the doctor's behaviour tree; it takes damage through the shared damage step. On death its
// body leaves the fight at once (nothing strikes it, it blocks no one, it strikes no one) and is
// removed a few seconds later.
#include "AI/DoctorBehaviorTree.h"
#include "Characters/CombatText.h"
#include "Characters/Hitboxes.h"
#include "Characters/ScriptClasses.h"
#include "Collision/PrimitiveComponent.h"
#include "GameFramework/GameplayStatics.h"
#include "GameFramework/SkeletalMeshComponent.h"
#include "Object/ScriptClass.h"
#include "Palecrest/AI/CoordinatedControllerAI.h"
#include "Palecrest/Combat/BaseEnemyAnimInstance.h"
#include "Palecrest/Combat/CharacterDoctor.h"
#include "Palecrest/Combat/EnemyTypeComponent.h"
#include "Palecrest/Combat/HealthComponent.h"

#include <algorithm>

namespace PalecrestContent
{
namespace
{
constexpr float CorpseLifeSpan = 3.f;
constexpr int32 DoctorHealth = 60;
constexpr float DoctorAttackDamage = 12.f;
// The blow is wound up for longer than a player takes to see it coming (about a quarter of a
// second), so that it can be dodged or struck first; it then follows through for half a second.
constexpr float DoctorAttackStart = 0.35f;
constexpr float DoctorAttackEnd = 0.45f;
constexpr float DoctorAttackFullRecovery = 0.95f;
// A blow that lands holds the player a little longer than the attacks' usual 0.1 s (8 frames at
// 60 fps, not 6), so that the doctors, who see the player where the last frame's movement left
// it, keep the pressure of a pack on the one they struck.
constexpr float DoctorAttackHitStun = 0.12f;

UClass* MakeDoctorController()
{
    return FScriptClassBuilder("BP_DoctorController", ACoordinatedControllerAI::StaticClass())
        .On("ReceivePossess",
            [](UObject* Self, const FEventArgs&, const std::function<void()>& Parent)
            {
                Parent();
                if (auto* AI = Cast<ACoordinatedControllerAI>(Self))
                {
                    AI->RunBehaviorTree(DoctorAI::GetDoctorBehaviorTree());
                }
            })
        .Register();
}

// The corpse only lies on the level: no "Enemy" tag for strikes to look for, a capsule that
// neither blocks pawns nor meets attack boxes, and an attack box that can no longer land.
void TakeBodyOutOfFight(ACharacterDoctor& D)
{
    D.Tags.erase(std::remove(D.Tags.begin(), D.Tags.end(), FName("Enemy")), D.Tags.end());
    if (UCapsuleComponent* Body = D.GetCapsuleComponent())
    {
        Body->SetCollisionResponseToAllChannels(ECR_Ignore);
        Body->SetCollisionResponseToChannel(ECC_WorldStatic, ECR_Block);
    }
    if (D.AttackHitbox)
    {
        D.AttackHitbox->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    }
}

UClass* MakeDoctor()
{
    // Doctors come in numbers: each one falls to two short combos.
    return FScriptClassBuilder("BP_Doctor", ACharacterDoctor::StaticClass())
        .Default("HealthComponent.MaxHealthAllowed", int64{DoctorHealth})
        .Default("AttackStats.AttackDamage", double{DoctorAttackDamage})
        .Default("AttackStats.AttackStart", double{DoctorAttackStart})
        .Default("AttackStats.AttackEnd", double{DoctorAttackEnd})
        .Default("AttackStats.AttackFullRecovery", double{DoctorAttackFullRecovery})
        .Default("AttackStats.HitStunDuration", double{DoctorAttackHitStun})
        .Construct(ForClass<ACharacterDoctor>(
            [](ACharacterDoctor& D)
            {
                D.CreateDefaultSubobject<UEnemyTypeComponent>("EnemyType");
                // A box in front of the capsule, reaching a little past arm's length.
                D.AttackHitbox->SetRelativeLocation(FVector(80.f, 0.f, 0.f));
                D.AttackHitbox->SetBoxExtent(FVector(60.f, 45.f, 60.f));
                StrikeBodiesOnly(*D.AttackHitbox);
                D.GetMesh()->SetAnimInstanceClass(UBaseEnemyAnimInstance::StaticClass());
                D.AIControllerClass = DoctorControllerClass();
                UCharacterMovementComponent* Move = D.GetCharacterMovement();
                Move->MaxWalkSpeed = 400.f;
                Move->bOrientRotationToMovement = true;
                Move->RotationRate = FRotator(0.f, 540.f, 0.f);
            }))
        .On("ReceiveAnyDamage",
            [](UObject* Self, const FEventArgs& Args, const std::function<void()>&)
            {
                if (auto* D = Cast<ACharacterDoctor>(Self))
                {
                    ApplyDamageStep(*D, DamageArgument(Args), TextType::T_DamageEnemy);
                }
            })
        .On("ActivateAttackHitboxNotify",
            [](UObject* Self, const FEventArgs&, const std::function<void()>& Parent)
            {
                Parent();
                if (auto* D = Cast<ACharacterDoctor>(Self))
                {
                    // The blow's own sound, whether it lands or not, so a strike is heard coming.
                    UGameplayStatics::PlaySoundAtLocation(
                        D, FAssets::Get<USoundCue>("/Game/Audio/S_DoctorBlow"), D->GetActorLocation());
                }
            })
        .On("DeathNotify",
            [](UObject* Self, const FEventArgs&, const std::function<void()>& Parent)
            {
                Parent();
                if (auto* D = Cast<ACharacterDoctor>(Self))
                {
                    TakeBodyOutOfFight(*D);
                    D->SetLifeSpan(CorpseLifeSpan);
                }
            })
        .Register();
}
} // namespace

UClass* DoctorControllerClass()
{
    static UClass* Class = MakeDoctorController();
    return Class;
}

UClass* DoctorClass()
{
    static UClass* Class = MakeDoctor();
    return Class;
}

namespace
{
const bool bDoctorRegistered = (DoctorClass(), DoctorControllerClass(), true);
}
} // namespace PalecrestContent
