/*
 * Damage events reach the fighters as doubles in an argument list and pass through here on their
 * way to the health component. The script classes read the amount with DamageArgument and give it
 * to ApplyDamageStep, which rounds it, lowers the health and then floats the number through
 * SpawnCombatText. Heals use SpawnCombatText alone.
 */
#include "Characters/CombatText.h"

#include "GameFramework/GameplayStatics.h"
#include "GameFramework/TextRenderComponent.h"
#include "Palecrest/Combat/CharacterBase.h"
#include "Palecrest/Combat/HealthComponent.h"
#include "Palecrest/World/PhysicsText.h"
#include "World/World.h"

#include <limits>
#include <string>

namespace PalecrestContent
{
int32 DamageToHealth(double Damage) { return FMath::RoundToInt32Saturating(Damage); }

double DamageArgument(const FEventArgs& Args)
{
    if (!Args.empty())
    {
        // get_if gives null when the first argument holds another type, so an integer also reads
        // as 0.
        if (const double* D = std::get_if<double>(&Args[0]))
        {
            return *D;
        }
    }
    return 0.0;
}

int32 ApplyDamageStep(ACharacterBase& Victim, double Damage, TextType Kind)
{
    UHealthComponent* Health = Victim.HealthComponent;
    if (!Health)
    {
        // Without a health component nothing is taken and no text appears.
        return 0;
    }
    const int32 Amount = DamageToHealth(Damage);
    const int32 Before = Health->GetHealth();
    // Negating INT32_MIN would overflow: go through 64 bits and saturate.
    const int64 Negated = -static_cast<int64>(Amount);
    Health->AddHealth(static_cast<int32>(FMath::Clamp<int64>(Negated, std::numeric_limits<int32>::min(),
                                                              std::numeric_limits<int32>::max())));
    SpawnCombatText(Victim, Amount, Kind);
    // Measured from the health before and after, not from Amount: 60 falling to 48 returns 12. The
    // text shows Amount regardless.
    return FMath::AddSaturating(Before, -static_cast<int64>(Health->GetHealth()));
}

void SpawnCombatText(AActor& Over, int32 Amount, TextType Kind)
{
    UWorld* World = Over.GetWorld();
    if (!World)
    {
        return;
    }
    FActorSpawnParameters Params;
    Params.Owner = &Over;
    // Bodies crowding the spot must not stop the text from spawning.
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    APhysicsText* Text = World->SpawnActor<APhysicsText>(Over.GetActorLocation() + FVector(0.f, 0.f, 120.f), {}, Params);
    if (!Text)
    {
        return;
    }
    // The same look the text is built with: the emissive text material and the distance-field font.
    Text->InitializePhysicsText(std::to_string(Amount), FAssets::Get<UMaterial>(APhysicsText::TextMaterialPath),
                                FAssets::Get<UFont>(APhysicsText::TextFontPath), Kind);
    Text->LaunchPhysicsText();
}
} // namespace PalecrestContent
