// One description line for each reflected property, function and event of the game's classes,
// kept beside the reflection that lists them. A line for a name a class no longer declares stops
// the program at start-up, so a rename cannot leave its documentation behind.
#include "Palecrest/AI/CoordinatedControllerAI.h"
#include "Palecrest/Combat/BaseEnemyAnimInstance.h"
#include "Palecrest/Combat/CharacterBase.h"
#include "Palecrest/Combat/CharacterDoctor.h"
#include "Palecrest/Combat/CustomCharAnimInstance.h"
#include "Palecrest/Combat/EnergyComponent.h"
#include "Palecrest/Combat/HealthComponent.h"
#include "Palecrest/Combat/SelvaneAnimInstance.h"
#include "Palecrest/Control/MenuController.h"
#include "Palecrest/Control/SelvaneControllerAutoRandom.h"
#include "Palecrest/Framework/GameOptionsFunctionLibrary.h"
#include "Palecrest/Framework/LevelLoadingUtility.h"
#include "Palecrest/Framework/PalecrestGameMode.h"
#include "Palecrest/Player/CharacterSelvane.h"
#include "Palecrest/World/PhysicsText.h"
#include "Palecrest/World/Pickup.h"
#include "Palecrest/World/SpawnLocation.h"
#include "Palecrest/World/Spawner.h"
#include "Palecrest/World/SpecialEffect.h"

#include <stdexcept>

namespace
{
// One row of the table. Rows are filled by position, so the order of these fields is part of the
// table's format. Member and Text have the same type, and the compiler accepts a row with the two
// swapped; the mistake shows only at start-up, when the sentence is looked up as a member name and
// not found. Both pointers refer to string literals, which live as long as the program, so a row
// owns nothing and the pointers stay valid even if they are kept after the loop has ended.
struct FDescription
{
    // Holds the address of a class's static StaticClass function, not the UClass itself. Filling
    // the table therefore calls nothing and creates no class object; that waits until the loop
    // below makes the call. A row must name the class that declares the member: bIsIdling, for
    // example, is listed once under UCustomCharAnimInstance and not again under
    // USelvaneAnimInstance, which inherits it. The header of each class named in a row has to be
    // included above.
    UClass* (*Class)();
    const char* Member;
    const char* Text;
};

// clang-format off
const FDescription Descriptions[] = {
    {&ACharacterBase::StaticClass, "bIsInvulnerable", "takes no death while set (and no damage while the player also dashes)"},
    {&ACharacterBase::StaticClass, "HitstunRecoveryTime", "seconds of the hit stun in progress"},
    {&ACharacterBase::StaticClass, "bCanMove", "movement input is taken"},
    {&ACharacterBase::StaticClass, "bCanJumpFromGround", "a jump from the ground is allowed"},
    {&ACharacterBase::StaticClass, "JumpDelay", "seconds from the jump input to the take-off"},
    {&ACharacterBase::StaticClass, "bIsHitboxScanActive", "the attack's hitbox window is open and strikes each victim once"},
    {&ACharacterBase::StaticClass, "HealthComponent", "the character's health pool"},
    {&ACharacterBase::StaticClass, "EnergyComponent", "the character's energy, earned by hits and regained over time"},
    {&ACharacterBase::StaticClass, "ApplyHitStun", "stuns the character on the ground for StunDuration seconds"},
    {&ACharacterBase::StaticClass, "ApplyHitStunAirFreeze", "stuns the character in the air for StunDuration seconds"},
    {&ACharacterBase::StaticClass, "ApplyKnockUp", "launches the character straight up at KnockUpStrength"},
    {&ACharacterBase::StaticClass, "GetIsAlive", "whether the character is alive"},
    {&ACharacterBase::StaticClass, "OnAIDeath", "stops the enemy's behaviour tree and removes it from the enemies' shared record"},
    {&ACharacterBase::StaticClass, "ActivateAttackHitboxNotify", "the attack's hitbox window opens"},
    {&ACharacterBase::StaticClass, "DeactivateAttackHitboxNotify", "the attack's hitbox window closes"},
    {&ACharacterBase::StaticClass, "RecoveredFromHitStunNotify", "a hit stun ends"},
    {&ACharacterBase::StaticClass, "DeathNotify", "the character dies (health at or below zero while vulnerable)"},
    {&ACharacterDoctor::StaticClass, "AttackStats", "the tuning of the doctor's one attack"},
    {&ACharacterDoctor::StaticClass, "AttackHitbox", "the box the doctor's attack strikes with"},
    {&ACharacterDoctor::StaticClass, "DoAttack", "starts one attack: wind-up, hitbox window, recovery"},
    {&ACharacterSelvane::StaticClass, "bIsGhost", "marks the character as a ghost"},
    {&ACharacterSelvane::StaticClass, "CameraBoom", "the spring arm that holds the follow camera"},
    {&ACharacterSelvane::StaticClass, "AttachedCamera", "the follow camera"},
    {&ACharacterSelvane::StaticClass, "CurrentActiveCamera", "a camera actor whose view movement follows instead of the follow camera"},
    {&ACharacterSelvane::StaticClass, "DashParticle", "particle played when a dash starts"},
    {&ACharacterSelvane::StaticClass, "DashSFX", "sound played when a dash starts"},
    {&ACharacterSelvane::StaticClass, "DashStrength", "speed of the dash (cm/s)"},
    {&ACharacterSelvane::StaticClass, "DashTiming", "the phase timings of the dash"},
    {&ACharacterSelvane::StaticClass, "DoubleJumpParticle", "particle played by the air jump"},
    {&ACharacterSelvane::StaticClass, "DoubleJumpSFX", "sound played by the air jump"},
    {&ACharacterSelvane::StaticClass, "BaseTurnRate", "degrees a second of the turn-rate axis at full tilt"},
    {&ACharacterSelvane::StaticClass, "BaseLookUpRate", "degrees a second of the look-up-rate axis at full tilt"},
    {&ACharacterSelvane::StaticClass, "LightFormCollision", "the capsule's collision responses while a dash or air slam runs"},
    {&ACharacterSelvane::StaticClass, "HumanFormCollision", "the capsule's collision responses otherwise"},
    {&ACharacterSelvane::StaticClass, "DefaultGravityScale", "gravity scale of the character's movement outside a freeze"},
    {&ACharacterSelvane::StaticClass, "RotationCompletionInterpSpeed", "how fast the character finishes turning to its target facing"},
    {&ACharacterSelvane::StaticClass, "LightGroundAttackStats", "the tuning of the three light ground steps"},
    {&ACharacterSelvane::StaticClass, "LightAirAttackStats", "the tuning of the three light air steps"},
    {&ACharacterSelvane::StaticClass, "HeavyGroundAttackStats", "the tuning of the three heavy ground steps"},
    {&ACharacterSelvane::StaticClass, "HeavyAirSlamStats", "the tuning of the heavy air slam"},
    {&ACharacterSelvane::StaticClass, "SpecialAbilityStats", "the tuning of the offensive and heal specials"},
    {&ACharacterSelvane::StaticClass, "AirSlamParticle", "particle played where the air slam lands"},
    {&ACharacterSelvane::StaticClass, "AirSlamSFX", "sound played where the air slam lands"},
    {&ACharacterSelvane::StaticClass, "LightGroundAttackImpactSFX", "impact sound of each light ground step"},
    {&ACharacterSelvane::StaticClass, "HeavyGroundAttackImpactSFX", "impact sound of each heavy ground step"},
    {&ACharacterSelvane::StaticClass, "bShouldFinishRotation", "the character keeps turning to its target facing after the input stops"},
    {&ACharacterSelvane::StaticClass, "bCanUseSpecialAbilities", "specials are allowed (from 3 s after play begins)"},
    {&ACharacterSelvane::StaticClass, "bCanGroundAttack", "ground attacks are allowed (from 3 s after play begins)"},
    {&ACharacterSelvane::StaticClass, "bCanLightAirAttack", "a light air step is allowed"},
    {&ACharacterSelvane::StaticClass, "BonusDamageScalar", "extra damage factor; nothing native applies it"},
    {&ACharacterSelvane::StaticClass, "LightGroundAttackOneHitbox", "hitbox of the first light ground step"},
    {&ACharacterSelvane::StaticClass, "LightGroundAttackTwoHitbox", "hitbox of the second light ground step"},
    {&ACharacterSelvane::StaticClass, "LightGroundAttackThreeHitbox", "hitbox of the third light ground step"},
    {&ACharacterSelvane::StaticClass, "LightAirAttackOneHitbox", "hitbox of the first light air step"},
    {&ACharacterSelvane::StaticClass, "LightAirAttackTwoHitbox", "hitbox of the second light air step"},
    {&ACharacterSelvane::StaticClass, "LightAirAttackThreeHitbox", "hitbox of the third light air step"},
    {&ACharacterSelvane::StaticClass, "HeavyGroundAttackOneHitbox", "hitbox of the first heavy ground step"},
    {&ACharacterSelvane::StaticClass, "HeavyGroundAttackTwoHitbox", "hitbox of the second heavy ground step"},
    {&ACharacterSelvane::StaticClass, "HeavyGroundAttackThreeHitbox", "hitbox of the third heavy ground step"},
    {&ACharacterSelvane::StaticClass, "HeavyAirSlamAttackHitbox", "hitbox of the air slam's landing"},
    {&ACharacterSelvane::StaticClass, "SpecialOffensiveHitbox", "hitbox of the offensive special's pulses"},
    {&ACharacterSelvane::StaticClass, "SetActiveCamera", "makes movement follow Camera's view (none: the follow camera)"},
    {&ACharacterSelvane::StaticClass, "CharDebug_ToggleShowHitboxes", "shows or hides the active hitbox (console command)"},
    {&ACharacterSelvane::StaticClass, "DelayedJump", "the jump input: a ground jump after JumpDelay, or an air jump"},
    {&ACharacterSelvane::StaticClass, "StartDash", "the dash input"},
    {&ACharacterSelvane::StaticClass, "GetCanMove", "whether movement input is taken"},
    {&ACharacterSelvane::StaticClass, "GetIsDashing", "whether a dash is running"},
    {&ACharacterSelvane::StaticClass, "GetMovementDirection", "world direction of the current stick input"},
    {&ACharacterSelvane::StaticClass, "GetFacingVariables", "the target facing and the facing before it"},
    {&ACharacterSelvane::StaticClass, "GetCanAttack", "whether attacks are allowed"},
    {&ACharacterSelvane::StaticClass, "SetCanAttack", "allows or forbids attacks"},
    {&ACharacterSelvane::StaticClass, "GetCurrentLightGroundAttackCombo", "the light ground chain's current step"},
    {&ACharacterSelvane::StaticClass, "GetCurrentLightAirAttackCombo", "the light air chain's current step"},
    {&ACharacterSelvane::StaticClass, "GetCurrentHeavyGroundAttackCombo", "the heavy ground chain's current step"},
    {&ACharacterSelvane::StaticClass, "GetLightGroundAttackStats", "copies of the three light ground steps' tuning"},
    {&ACharacterSelvane::StaticClass, "GetHeavyGroundAttackStats", "copies of the three heavy ground steps' tuning"},
    {&ACharacterSelvane::StaticClass, "CancelAllNonSpecialAttacks", "ends every light and heavy attack in progress"},
    {&ACharacterSelvane::StaticClass, "LandedNotify", "the character lands"},
    {&ACharacterSelvane::StaticClass, "EndDashNotify", "the dash's effect ends"},
    {&ACharacterSelvane::StaticClass, "BeginDashNotify", "a dash starts"},
    {&ACharacterSelvane::StaticClass, "SpecialFailedNotify", "a special is refused for lack of energy"},
    {&ACharacterSelvane::StaticClass, "SpecialHealSuccessNotify", "the heal special is accepted"},
    {&ACharacterSelvane::StaticClass, "SpecialOffensiveSuccessNotify", "the offensive special is accepted"},
    {&ACharacterSelvane::StaticClass, "ActivateSpecialHealNotify", "the heal takes effect"},
    {&ACharacterSelvane::StaticClass, "ActivateSpecialOffensiveNotify", "a pulse of the offensive special strikes"},
    {&ACharacterSelvane::StaticClass, "ActivateSpecialNotify", "either special begins"},
    {&ACharacterSelvane::StaticClass, "CancelAllAttacksNotify", "CancelAllNonSpecialAttacks runs"},
    {&ACharacterSelvane::StaticClass, "HeavyAirSlamAttackLandNotify", "the air slam lands"},
    {&ACharacterSelvane::StaticClass, "HeavyAirSlamAttackStartNotify", "the air slam starts"},
    {&ACharacterSelvane::StaticClass, "HeavyGroundAttackNotify", "a heavy ground step starts"},
    {&ACharacterSelvane::StaticClass, "HeavyAttackNotify", "a press of the heavy attack is taken"},
    {&ACharacterSelvane::StaticClass, "LightAirAttackNotify", "a light air step starts"},
    {&ACharacterSelvane::StaticClass, "LightGroundAttackNotify", "a light ground step starts"},
    {&ACharacterSelvane::StaticClass, "LightAttackNotify", "a press of the light attack is taken"},
    {&ACoordinatedControllerAI::StaticClass, "StopBehaviorTree", "stops the behaviour tree the controller runs"},
    {&AMenuController::StaticClass, "SetMousePosition", "places the mouse cursor at a viewport position"},
    {&APalecrestGameMode::StaticClass, "SetDifficultyLevel", "records the level and pushes one stored pair into the enemies' record"},
    {&APalecrestGameMode::StaticClass, "SetEasyModeValues", "stores the pair DS_EASY pushes"},
    {&APalecrestGameMode::StaticClass, "SetNormalModeValues", "stores the pair written as the normal pair"},
    {&APalecrestGameMode::StaticClass, "SetHardModeValues", "stores the pair written as the hard pair"},
    {&APhysicsText::StaticClass, "ShouldFaceCamera", "the text turns to face the player's camera every frame"},
    {&APhysicsText::StaticClass, "GravityScalar", "strength of the extra downward force, in multiples of gravity"},
    {&APhysicsText::StaticClass, "LaunchVelocityMin", "lower corner of the random launch velocity"},
    {&APhysicsText::StaticClass, "LaunchVelocityMax", "upper corner of the random launch velocity"},
    {&APhysicsText::StaticClass, "RootSphere", "the text's root collision sphere"},
    {&APhysicsText::StaticClass, "Text", "the rendered text"},
    {&APhysicsText::StaticClass, "InitializePhysicsText", "sets the text, its material, font and preset"},
    {&APhysicsText::StaticClass, "LaunchPhysicsText", "launches the text at a random velocity of its range"},
    {&APickup::StaticClass, "bIsActive", "the pickup can be picked up"},
    {&APickup::StaticClass, "BaseCollisionComponent", "the sphere the player touches"},
    {&APickup::StaticClass, "PickupMesh", "the pickup's mesh"},
    {&APickup::StaticClass, "OnPickedUp", "the player picks the pickup up"},
    {&ASelvaneControllerAutoRandom::StaticClass, "SecondsBetweenDirectionChange", "seconds between changes of the held movement keys"},
    {&ASelvaneControllerAutoRandom::StaticClass, "SecondsBetweenActionTrigger", "seconds between random action presses"},
    {&ASelvaneControllerAutoRandom::StaticClass, "SecondsBetweenReset", "seconds between releases of every key"},
    {&ASpawnLocation::StaticClass, "SpawnShape", "the shape whose random points new actors appear at"},
    {&ASpawnLocation::StaticClass, "GetSpawnLocation", "a random point of the shape"},
    {&ASpawnLocation::StaticClass, "GetLaunchDirection", "the direction new actors are launched in"},
    {&ASpawner::StaticClass, "WhereToSpawn", "region in which new actors appear; without one they appear at the spawner"},
    {&ASpawner::StaticClass, "SpecialEffect", "effect played at each new actor"},
    {&ASpawner::StaticClass, "WhatToSpawn", "class of the actors spawned"},
    {&ASpawner::StaticClass, "LaunchStrength", "launch speed for scripts that launch new actors"},
    {&ASpawner::StaticClass, "GetIsActive", "whether the spawner spawns"},
    {&ASpawner::StaticClass, "SetIsActive", "starts or stops spawning"},
    {&ASpawner::StaticClass, "GetMinSpawnDelay", "shortest wait between spawns (s)"},
    {&ASpawner::StaticClass, "SetMinSpawnDelay", "sets the shortest wait, raising the longest with it"},
    {&ASpawner::StaticClass, "GetMaxSpawnDelay", "longest wait between spawns (s)"},
    {&ASpawner::StaticClass, "SetMaxSpawnDelay", "sets the longest wait, lowering the shortest with it"},
    {&ASpawner::StaticClass, "GetNumToSpawn", "spawn requests left; -1 without limit"},
    {&ASpawner::StaticClass, "SetNumToSpawn", "sets the spawn requests left; -1 (or less) without limit"},
    {&ASpawner::StaticClass, "SetWhereToSpawn", "sets the region new actors appear in"},
    {&ASpawner::StaticClass, "OnSpawn", "after each spawn request, with the new actor (none when refused)"},
    {&ASpecialEffect::StaticClass, "Particle", "particle played by each play"},
    {&ASpecialEffect::StaticClass, "Sound", "sound played by each play"},
    {&UBaseEnemyAnimInstance::StaticClass, "bIsWindingUpAttack", "the enemy winds up an attack"},
    {&UCustomCharAnimInstance::StaticClass, "bIsIdling", "the character idles"},
    {&UCustomCharAnimInstance::StaticClass, "bIsJumping", "the character has taken off"},
    {&UCustomCharAnimInstance::StaticClass, "bIsAttacking", "an attack runs"},
    {&UCustomCharAnimInstance::StaticClass, "bIsHitStunned", "a hit stun runs"},
    {&UCustomCharAnimInstance::StaticClass, "bIsAirStunned", "an air freeze runs"},
    {&UCustomCharAnimInstance::StaticClass, "GlobalAnimScaleRate", "playback rate of the character's animations"},
    {&UEnergyComponent::StaticClass, "CurrentEnergy", "energy now"},
    {&UEnergyComponent::StaticClass, "EnergyRegenPerSecond", "energy regained each second"},
    {&UEnergyComponent::StaticClass, "MaxEnergy", "the most energy held"},
    {&UEnergyComponent::StaticClass, "AddEnergy", "adds energy, clamped to 0 and MaxEnergy"},
    {&UGameOptionsFunctionLibrary::StaticClass, "ModifySoundClassVolume", "changes the volume of a sound class"},
    {&UHealthComponent::StaticClass, "CurrentHealth", "health now"},
    {&UHealthComponent::StaticClass, "MinHealthAllowed", "the lowest health"},
    {&UHealthComponent::StaticClass, "MaxHealthAllowed", "the highest health, and the health at the start"},
    {&UHealthComponent::StaticClass, "AddHealth", "adds health (negative to damage), clamps and returns the status"},
    {&UHealthComponent::StaticClass, "GetHealth", "health now"},
    {&UHealthComponent::StaticClass, "GetHealthStatus", "the coarse state of the pool"},
    {&UHealthComponent::StaticClass, "GetMaxHealthAllowed", "the highest health"},
    {&UHealthComponent::StaticClass, "GetMinHealthAllowed", "the lowest health"},
    {&UHealthComponent::StaticClass, "SetHealth", "sets health within the bounds"},
    {&UHealthComponent::StaticClass, "SetMaxHealthAllowed", "sets the highest health"},
    {&UHealthComponent::StaticClass, "SetMinHealthAllowed", "sets the lowest health"},
    {&ULevelLoadingUtility::StaticClass, "InitializeLevelLoadSplash", "shows the loading movie and waits for streaming"},
    {&ULevelLoadingUtility::StaticClass, "ReleaseSplashScreen", "lets the loading movie end"},
    {&USelvaneAnimInstance::StaticClass, "bIsDoubleJumping", "the air jump runs"},
    {&USelvaneAnimInstance::StaticClass, "bLanded", "the character has just landed"},
    {&USelvaneAnimInstance::StaticClass, "bIsInConduit", "the character is in a conduit"},
    {&USelvaneAnimInstance::StaticClass, "bIsJumpStarting", "the jump's wind-up runs"},
    {&USelvaneAnimInstance::StaticClass, "bIsDashing", "a dash runs"},
    {&USelvaneAnimInstance::StaticClass, "bIsDashStarting", "the dash's start-up runs"},
    {&USelvaneAnimInstance::StaticClass, "bIsDashEnding", "the dash's end runs"},
    {&USelvaneAnimInstance::StaticClass, "bIsFalling", "the character falls"},
    {&USelvaneAnimInstance::StaticClass, "idleRecoverDuration", "seconds to return to idle"},
    {&USelvaneAnimInstance::StaticClass, "bIsGroundAttacking", "a ground attack runs"},
    {&USelvaneAnimInstance::StaticClass, "bIsAirAttacking", "an air attack runs"},
    {&USelvaneAnimInstance::StaticClass, "bLightGroundAttacking", "the ground attack is light"},
    {&USelvaneAnimInstance::StaticClass, "bHeavyGroundAttacking", "the ground attack is heavy"},
    {&USelvaneAnimInstance::StaticClass, "bLightAirAttacking", "the air attack is light"},
    {&USelvaneAnimInstance::StaticClass, "bHeavyAirSlamming", "the air slam runs"},
    {&USelvaneAnimInstance::StaticClass, "bIsDoingSpecial", "a special runs"},
    {&USelvaneAnimInstance::StaticClass, "bIsDoingSpecialWindup", "a special winds up"},
    {&USelvaneAnimInstance::StaticClass, "bIsDoingSpecialOffensive", "the offensive special runs"},
    {&USelvaneAnimInstance::StaticClass, "bIsDoingSpecialHeal", "the heal special runs"},
    {&USelvaneAnimInstance::StaticClass, "CurrLightGroundAttack", "the light ground chain's step, as a byte"},
    {&USelvaneAnimInstance::StaticClass, "CurrLightAirAttack", "the light air chain's step, as a byte"},
    {&USelvaneAnimInstance::StaticClass, "CurrHeavyGroundAttack", "the heavy ground chain's step, as a byte"},
    {&USelvaneAnimInstance::StaticClass, "bRecoveredFromGroundAttack", "the ground attack's recovery is over"},
    {&USelvaneAnimInstance::StaticClass, "bRecoveredFromLightAirAttack", "the light air attack's recovery is over"},
    {&USelvaneAnimInstance::StaticClass, "bRecoveredFromAirSlamAttack", "the air slam's recovery is over"},
    {&USelvaneAnimInstance::StaticClass, "bRecoveredFromSpecialAbility", "the special's recovery is over"},
};
// clang-format on

const bool bDescribed = []
{
    // The check runs in one direction, from the table to the classes. A row without a matching
    // member is caught, but a member registered without a row passes unnoticed, so a new property,
    // function or event needs its line added by hand. Rows are handled from top to bottom and the
    // first failure ends the loop, so only one bad name is reported per run; after a rename that
    // touches several rows, expect to correct and restart more than once. The order of the rows
    // does not affect the result, and grouping them by class only helps the reader.
    for (const FDescription& D : Descriptions)
    {
        // Called once per row, not once per class: the eleven UHealthComponent rows make eleven
        // calls. This happens during static initialisation, and C++ does not fix the order of that
        // between source files. StaticClass must therefore be able to return a usable class, with
        // its members already registered, even when the initialisers of the file that implements
        // the class have not run yet. The result is used at once, so it must not be null.
        UClass* Class = D.Class();
        // Describe both attaches the text and reports whether the name was found, so the call must
        // stay even if the error handling changes. The name is the string given at registration,
        // not the C++ identifier. For the AMenuController row, the class is fetched and
        // "SetMousePosition" is matched with the string passed to C.Function in
        // MenuController.cpp. If that string became "PlaceMouse" and the row stayed as it is,
        // Describe would return false. Renaming only the C++ method and its pointer would leave
        // the string, and so this row, valid.
        if (!Class->Describe(D.Member, D.Text))
        {
            // Nothing in the lambda catches this, and an exception that leaves the initialiser of
            // a namespace-scope variable ends in std::terminate. A try block in main cannot
            // intercept it. Whether the message is displayed depends on the runtime's terminate
            // handling, so a debugger may be needed to read it. The message names both the class
            // and the member because the same kind of name can occur in several classes. The
            // concatenation has to begin with the string object from GetName: it makes each +
            // append text, whereas two character pointers cannot be added.
            throw std::logic_error(Class->GetName() + " declares no property, function or event named " +
                                   D.Member + " to describe");
        }
    }
    // The value carries no information. It gives the lambda something to return, so that
    // initialising bDescribed runs the loop once, without any start-up function having to call it.
    // bDescribed must stay below Descriptions, since variables in one source file are initialised
    // from top to bottom and the loop reads the finished table. Nothing refers to this variable by
    // name and it is local to the file, so the descriptions depend on the object file being linked
    // into the program; a linker may leave an unreferenced object out when it comes from a static
    // library.
    return true;
}();
} // namespace
