// The doctor's script classes: BP_Doctor, the enemy as placed in levels and spawned by spawners,
// and BP_DoctorController, its AI controller, which runs the doctor's behaviour tree as soon as it
// possesses its pawn.
#include "AI/DoctorBehaviorTree.h"
#include "Collision/PrimitiveComponent.h"
#include "GameFramework/SkeletalMeshComponent.h"
#include "Object/ScriptClass.h"
#include "Palecrest/AI/CoordinatedControllerAI.h"
#include "Palecrest/Combat/BaseEnemyAnimInstance.h"
#include "Palecrest/Combat/CharacterDoctor.h"
#include "Palecrest/Combat/EnemyTypeComponent.h"
#include "Palecrest/Combat/HealthComponent.h"

#include <cmath>
#include <limits>

namespace
{
// Damage arrives as a float; health is whole points, and an absurd amount must not overflow.
int32 HealthLossFor(double Damage)
{
    if (!std::isfinite(Damage) || Damage <= 0.0)
    {
        return 0;
    }
    const double Rounded = std::round(Damage);
    return Rounded >= static_cast<double>(std::numeric_limits<int32>::max())
               ? std::numeric_limits<int32>::max()
               : static_cast<int32>(Rounded);
}

UClass* RegisterDoctorController()
{
    return FScriptClassBuilder("BP_DoctorController", ACoordinatedControllerAI::StaticClass())
        .On("ReceivePossess",
            [](UObject* Self, const FEventArgs&, const std::function<void()>& CallParent)
            {
                CallParent();
                if (auto* AI = dynamic_cast<ACoordinatedControllerAI*>(Self))
                {
                    AI->RunBehaviorTree(DoctorAI::GetDoctorBehaviorTree());
                }
            })
        .Register();
}

UClass* RegisterDoctor(UClass* ControllerClass)
{
    return FScriptClassBuilder("BP_Doctor", ACharacterDoctor::StaticClass())
        .Construct(ForClass<ACharacterDoctor>(
            [ControllerClass](ACharacterDoctor& Doctor)
            {
                Doctor.AIControllerClass = ControllerClass;
                Doctor.CreateDefaultSubobject<UEnemyTypeComponent>("EnemyType");
                if (USkeletalMeshComponent* Mesh = Doctor.GetMesh())
                {
                    Mesh->SetAnimInstanceClass(UBaseEnemyAnimInstance::StaticClass());
                }
                // A box in front of the capsule, reaching a little past arm's length.
                if (UBoxComponent* Hitbox = Doctor.AttackHitbox)
                {
                    Hitbox->SetBoxExtent(FVector(60.f, 45.f, 60.f));
                    Hitbox->SetRelativeLocation(FVector(80.f, 0.f, 0.f));
                }
                if (UCharacterMovementComponent* Move = Doctor.GetCharacterMovement())
                {
                    Move->MaxWalkSpeed = 400.f;
                    Move->bOrientRotationToMovement = true;
                    Move->RotationRate = FRotator(0.f, 540.f, 0.f);
                }
            }))
        .On("ReceiveAnyDamage",
            [](UObject* Self, const FEventArgs& Args, const std::function<void()>& CallParent)
            {
                CallParent();
                auto* Doctor = dynamic_cast<ACharacterDoctor*>(Self);
                const double* Damage = Args.empty() ? nullptr : std::get_if<double>(&Args[0]);
                if (Doctor && Doctor->HealthComponent && Damage)
                {
                    Doctor->HealthComponent->AddHealth(-HealthLossFor(*Damage));
                }
            })
        .Register();
}

const UClass* const DoctorClass = RegisterDoctor(RegisterDoctorController());
} // namespace
