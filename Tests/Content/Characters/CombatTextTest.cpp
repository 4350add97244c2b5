// The content's damage step: whole points of health, no overflow at the ends of the int range,
// and one floating text of the victim's kind with the text look the game uses.
#include "Characters/CombatText.h"
#include "GameFramework/GameplayStatics.h"
#include "GameFramework/TextRenderComponent.h"
#include "Palecrest/Combat/CharacterDoctor.h"
#include "Palecrest/Combat/HealthComponent.h"
#include "Palecrest/World/PhysicsText.h"
#include "Support/WorldFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
class CombatTextTest : public WorldFixture
{
protected:
    ACharacterDoctor* SpawnDoctor()
    {
        return Spawn<ACharacterDoctor>(FClassRegistry::Find("BP_Doctor"), FVector(0.f, 0.f, 100.f));
    }
};

TEST(DamageToHealth, RoundsToNearestAndSaturates)
{
    struct FCase
    {
        double Damage;
        int32 Expected;
    };
    const FCase Cases[] = {
        {4.4, 4},
        {4.5, 5},
        {-2.5, -3},
        {std::nan(""), 0},
        {1e20, std::numeric_limits<int32>::max()},
        {-1e20, std::numeric_limits<int32>::min()},
    };
    for (const FCase& C : Cases)
    {
        EXPECT_EQ(PalecrestContent::DamageToHealth(C.Damage), C.Expected) << C.Damage;
    }
}

TEST_F(CombatTextTest, DamageLowersHealthAndShowsOneEnemyText)
{
    BeginPlay();
    ACharacterDoctor* Doctor = SpawnDoctor();
    ASSERT_NE(Doctor, nullptr);
    const int32 Full = Doctor->HealthComponent->GetHealth();

    EXPECT_EQ(PalecrestContent::ApplyDamageStep(*Doctor, 5.4, TextType::T_DamageEnemy), 5);
    EXPECT_EQ(Doctor->HealthComponent->GetHealth(), Full - 5);

    const auto Texts = World->GetActorsOfClass<APhysicsText>();
    ASSERT_EQ(Texts.size(), 1u);
    const UTextRenderComponent* Text = Texts.front()->Text;
    EXPECT_EQ(Text->GetText(), "5");
    EXPECT_EQ(Text->GetTextRenderColor(), FColor::Yellow());
    EXPECT_EQ(Text->GetMaterial(0), FAssets::Find(APhysicsText::TextMaterialPath));
    EXPECT_EQ(Text->GetFont(), FAssets::Find(APhysicsText::TextFontPath));

    // The text goes after its second.
    StepSeconds(1.1);
    EXPECT_TRUE(World->GetActorsOfClass<APhysicsText>().empty());
}

TEST_F(CombatTextTest, DamageAtTheEndsOfTheRangeStaysInRange)
{
    BeginPlay();
    ACharacterDoctor* Doctor = SpawnDoctor();
    ASSERT_NE(Doctor, nullptr);
    const int32 Full = Doctor->HealthComponent->GetHealth();
    // A "damage" of the most negative int heals: negating it must not overflow.
    PalecrestContent::ApplyDamageStep(*Doctor, -1e20, TextType::T_DamageEnemy);
    EXPECT_EQ(Doctor->HealthComponent->GetHealth(), Full);
    PalecrestContent::ApplyDamageStep(*Doctor, 1e20, TextType::T_DamageEnemy);
    EXPECT_EQ(Doctor->HealthComponent->GetHealth(), Doctor->HealthComponent->GetMinHealthAllowed());
}
} // namespace
