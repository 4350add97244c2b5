/*
 * Checks that the component puts the "Enemy" tag on its owner as it registers, and that it
 * registers without harm when it has no owner.
 */
#include "Palecrest/Combat/EnemyTypeComponent.h"

#include "Object/ScriptClass.h"
#include "Support/WorldFixture.h"

#include <algorithm>

namespace
{
class EnemyTypeComponentTest : public WorldFixture
{
};

TEST_F(EnemyTypeComponentTest, TagsItsOwnerOnEveryRegistration)
{
    static UClass* Tagged =
        FScriptClassBuilder("EnemyTypeTest_Tagged", AActor::StaticClass())
            .Construct([](UObject* Obj) { Obj->CreateDefaultSubobject<UEnemyTypeComponent>("EnemyType"); })
            .Register();
    AActor* Enemy = Spawn<AActor>(Tagged);
    AActor* Plain = Spawn<AActor>();
    // Tagged at spawn, before any frame.
    EXPECT_TRUE(Enemy->ActorHasTag("Enemy"));
    EXPECT_FALSE(Plain->ActorHasTag("Enemy"));

    UEnemyTypeComponent* Comp = Enemy->FindComponentByClass<UEnemyTypeComponent>();
    ASSERT_NE(Comp, nullptr);
    Comp->UnregisterComponent();
    EXPECT_TRUE(Enemy->ActorHasTag("Enemy"));
    Comp->RegisterComponent();
    // Unregistering leaves the tag in place and registering adds one without looking for it, so
    // the count goes 1, 1, 2. Code that counts or removes tags must expect duplicates.
    EXPECT_EQ(std::count(Enemy->Tags.begin(), Enemy->Tags.end(), FName("Enemy")), 2);
}

TEST(EnemyTypeComponent, WithoutAnOwnerDoesNothing)
{
    UEnemyTypeComponent Comp;
    Comp.RegisterComponent();
    EXPECT_TRUE(Comp.IsRegistered());
}
} // namespace
