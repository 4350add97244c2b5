/*
 * Pins the starting values of the enemy and player animation instances and which of their
 * properties scripts may change. Both tests go through reflection by property name, the way
 * scripts see the instances, and read the numbers directly from the members. No world is needed,
 * because the instances are created on their own.
 */
#include "Palecrest/Combat/BaseEnemyAnimInstance.h"
#include "Palecrest/Combat/SelvaneAnimInstance.h"

#include "Support/NewObject.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{
// Every reflected bool of the instance reads false except the named ones, which read true.
void ExpectFlags(const UObject& Anim, const std::set<std::string>& TrueFlags)
{
    // Walking the reflected properties, rather than a fixed list, means that a new flag which
    // starts out true fails here until its name is added to the expected set.
    for (const FProperty* P : Anim.GetClass()->AllProperties())
    {
        if (P->Type != EPropertyType::Bool)
        {
            continue;
        }
        SCOPED_TRACE(P->Name);
        EXPECT_EQ(std::get<bool>(Anim.GetPropertyValue(P->Name)), TrueFlags.count(P->Name) == 1);
    }
}

TEST(AnimInstances, NewInstancesReadTheirDefaults)
{
    const auto Enemy = NewObject<UBaseEnemyAnimInstance>();
    ExpectFlags(*Enemy, {"bIsIdling"});
    EXPECT_EQ(Enemy->GlobalAnimScaleRate, 0.f);

    const auto Player = NewObject<USelvaneAnimInstance>();
    ExpectFlags(*Player, {"bIsIdling", "bRecoveredFromGroundAttack", "bRecoveredFromLightAirAttack",
                          "bRecoveredFromAirSlamAttack", "bRecoveredFromSpecialAbility"});
    EXPECT_EQ(Player->idleRecoverDuration, 1.f);
    EXPECT_EQ(Player->CurrLightGroundAttack, 0);
    EXPECT_EQ(Player->CurrLightAirAttack, 0);
    EXPECT_EQ(Player->CurrHeavyGroundAttack, 0);
}

TEST(AnimInstances, ScriptsWriteOnlyTheReadWriteFlags)
{
    const auto PlayerObj = NewObject<USelvaneAnimInstance>();
    const auto EnemyObj = NewObject<UBaseEnemyAnimInstance>();
    // The owning pointers above keep both objects alive while the table uses plain ones.
    UObject* Player = PlayerObj.get();
    UObject* Enemy = EnemyObj.get();
    struct FCase
    {
        UObject* Anim;
        const char* Name;
        bool bWritable;
    };
    const FCase Cases[] = {
        {Enemy, "bIsHitStunned", true},
        {Enemy, "GlobalAnimScaleRate", true},
        {Enemy, "bIsWindingUpAttack", false},
        {Player, "bIsDoubleJumping", true},
        {Player, "bLanded", false},
        {Player, "bIsDashing", false},
        {Player, "idleRecoverDuration", true},
        {Player, "CurrLightGroundAttack", false},
        {Player, "bRecoveredFromSpecialAbility", false},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        const FProperty* P = C.Anim->GetClass()->FindProperty(C.Name);
        ASSERT_NE(P, nullptr);
        EXPECT_TRUE(P->IsScriptReadable());
        EXPECT_FALSE(P->IsEditableOnDefaults());
        // The value has to suit the property: true for a flag, the integer 1 for the rest,
        // including the two writable numbers compared with floats above.
        const FValue V = P->Type == EPropertyType::Bool ? FValue(true) : FValue(int64{1});
        // SetPropertyValue gives back an empty result when the write is accepted, so emptiness
        // must match bWritable.
        EXPECT_EQ(C.Anim->SetPropertyValue(C.Name, V, EPropertyWriter::Script).empty(), C.bWritable);
    }
}
} // namespace
