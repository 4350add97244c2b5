// Construction, start-up, the per-frame tick, damage intake, cameras, collision forms and the
// hitbox window with its debug display. Movement, combat and specials live in their own files.
#include "Palecrest/Player/CharacterSelvane.h"

#include "Collision/PrimitiveComponent.h"
#include "GameFramework/Camera.h"
#include "GameFramework/GameplayStatics.h"
#include "GameFramework/SkeletalMeshComponent.h"
#include "Palecrest/Combat/SelvaneAnimInstance.h"
#include "Palecrest/Palecrest.h"
#include "World/World.h"

namespace
{
// The eleven hitboxes: sub-object names, members and creation order in one table.
struct FHitboxSlot
{
    // Serves twice: as the component's sub-object name and as the property name the class
    // registers, so changing it changes both.
    const char* Name;
    // A pointer to member, so one loop can read or assign a different field of the character for
    // each row.
    UBoxComponent* ACharacterSelvane::*Member;
    FVector RelativeLocation;
};
using S = ACharacterSelvane;
// Forty units ahead of the root along its X axis. The capsule radius is 42, so a box centred here
// starts just inside the capsule's front and reaches outwards.
const FVector InFront(40.f, 0.f, 0.f);
// The array length is fixed by NumHitboxes, so a new row needs that constant raised too. With
// fewer rows than the constant, the remainder would hold null names and null member pointers,
// which the loops below would then use. The row order is also the order GetAllHitboxes returns.
// The last two boxes have a zero offset and sit centred on the character.
const FHitboxSlot HitboxSlots[ACharacterSelvane::NumHitboxes] = {
    {"LightGroundAttackOneHitbox", &S::LightGroundAttackOneHitbox, InFront},
    {"LightGroundAttackTwoHitbox", &S::LightGroundAttackTwoHitbox, InFront},
    {"LightGroundAttackThreeHitbox", &S::LightGroundAttackThreeHitbox, InFront},
    {"LightAirAttackOneHitbox", &S::LightAirAttackOneHitbox, InFront},
    {"LightAirAttackTwoHitbox", &S::LightAirAttackTwoHitbox, InFront},
    {"LightAirAttackThreeHitbox", &S::LightAirAttackThreeHitbox, InFront},
    {"HeavyGroundAttackOneHitbox", &S::HeavyGroundAttackOneHitbox, InFront},
    {"HeavyGroundAttackTwoHitbox", &S::HeavyGroundAttackTwoHitbox, InFront},
    {"HeavyGroundAttackThreeHitbox", &S::HeavyGroundAttackThreeHitbox, InFront},
    {"HeavyAirSlamAttackHitbox", &S::HeavyAirSlamAttackHitbox, FVector()},
    {"SpecialOffensiveHitbox", &S::SpecialOffensiveHitbox, FVector()},
};

// Every effect the character spawns on its body is turned a quarter round about the vertical,
// to face along the mesh.
const FRotator BodyEffectRotation(0.f, 90.f, 0.f);
} // namespace

// Describes the class to the engine's reflection. The strings are the names scripts and the editor
// see; they are separate from the C++ identifiers, so renaming a member leaves its string
// unchanged until it is edited too.
IMPLEMENT_CLASS(ACharacterSelvane, PalecrestPackage)
{
    constexpr EEditAccess Defaults = EEditAccess::DefaultsOnly;
    constexpr EEditAccess Visible = EEditAccess::Visible;
    constexpr EScriptAccess RO = EScriptAccess::ReadOnly;
    constexpr EScriptAccess NoScript = EScriptAccess::None;
    C.Property("bIsGhost", &S::bIsGhost, Defaults, RO);
    C.Property("CameraBoom", &S::CameraBoom, Visible, RO);
    C.Property("AttachedCamera", &S::AttachedCamera, Visible, RO);
    C.Property("CurrentActiveCamera", &S::CurrentActiveCamera, Visible, RO);
    C.Property("DashParticle", &S::DashParticle, Defaults, NoScript);
    C.Property("DashSFX", &S::DashSFX, Defaults, NoScript);
    C.Property("DashStrength", &S::DashStrength, EEditAccess::Anywhere, NoScript);
    C.Property("DashTiming", &S::DashTiming, Defaults, NoScript);
    C.Property("DoubleJumpParticle", &S::DoubleJumpParticle, Defaults, NoScript);
    C.Property("DoubleJumpSFX", &S::DoubleJumpSFX, Defaults, NoScript);
    C.Property("BaseTurnRate", &S::BaseTurnRate, Visible, RO);
    C.Property("BaseLookUpRate", &S::BaseLookUpRate, Visible, RO);
    C.Property("LightFormCollision", &S::LightFormCollision, Defaults, RO);
    C.Property("HumanFormCollision", &S::HumanFormCollision, Defaults, RO);
    C.Property("DefaultGravityScale", &S::DefaultGravityScale, Defaults, RO);
    C.Property("RotationCompletionInterpSpeed", &S::RotationCompletionInterpSpeed, Defaults, RO);
    C.Property("LightGroundAttackStats", &S::LightGroundAttackStats, Defaults, NoScript);
    C.Property("LightAirAttackStats", &S::LightAirAttackStats, Defaults, NoScript);
    C.Property("HeavyGroundAttackStats", &S::HeavyGroundAttackStats, Defaults, NoScript);
    C.Property("HeavyAirSlamStats", &S::HeavyAirSlamStats, Defaults, NoScript);
    C.Property("SpecialAbilityStats", &S::SpecialAbilityStats, Defaults, NoScript);
    C.Property("AirSlamParticle", &S::AirSlamParticle, Defaults, NoScript);
    C.Property("AirSlamSFX", &S::AirSlamSFX, Defaults, NoScript);
    C.Property("LightGroundAttackImpactSFX", &S::LightGroundAttackImpactSFX, Defaults, NoScript);
    C.Property("HeavyGroundAttackImpactSFX", &S::HeavyGroundAttackImpactSFX, Defaults, NoScript);
    C.Property("bShouldFinishRotation", &S::bShouldFinishRotation, Defaults, RO);
    // No edit access: these are run-time states that scripts may read but the editor does not
    // offer. EnableActions raises the three flags.
    C.Property("bCanUseSpecialAbilities", &S::bCanUseSpecialAbilities, EEditAccess::None, RO);
    C.Property("bCanGroundAttack", &S::bCanGroundAttack, EEditAccess::None, RO);
    C.Property("bCanLightAirAttack", &S::bCanLightAirAttack, EEditAccess::None, RO);
    C.Property("BonusDamageScalar", &S::BonusDamageScalar, EEditAccess::None, RO);
    // Registers the hitboxes from the table, so a new row needs no line of its own here.
    for (const FHitboxSlot& Slot : HitboxSlots)
    {
        C.Property(Slot.Name, Slot.Member, Visible, RO);
    }

    C.Function("SetActiveCamera", &S::SetActiveCamera, FUNC_ScriptCallable, {"Camera"});
    // FUNC_Exec makes this a console command instead of a call offered to scripts.
    C.Function("CharDebug_ToggleShowHitboxes", &S::CharDebug_ToggleShowHitboxes, FUNC_Exec, {});
    C.Function("DelayedJump", &S::DelayedJump, FUNC_ScriptCallable, {});
    C.Function("StartDash", &S::StartDash, FUNC_ScriptCallable, {});
    C.Function("GetCanMove", &S::GetCanMove, FUNC_ScriptCallable, {});
    C.Function("GetIsDashing", &S::GetIsDashing, FUNC_ScriptCallable, {"isDashing"});
    C.Function("GetMovementDirection", &S::GetMovementDirection, FUNC_ScriptCallable, {});
    // The trailing list names the parameters in declaration order, since a function pointer
    // carries their types but not their names.
    C.Function("GetFacingVariables", &S::GetFacingVariables, FUNC_ScriptCallable,
               {"TargFacing", "PreviousFacing"});
    C.Function("GetCanAttack", &S::GetCanAttack, FUNC_ScriptCallable, {});
    C.Function("SetCanAttack", &S::SetCanAttack, FUNC_ScriptCallable, {"CanAttack"});
    C.Function("GetCurrentLightGroundAttackCombo", &S::GetCurrentLightGroundAttackCombo, FUNC_ScriptCallable,
               {});
    C.Function("GetCurrentLightAirAttackCombo", &S::GetCurrentLightAirAttackCombo, FUNC_ScriptCallable, {});
    C.Function("GetCurrentHeavyGroundAttackCombo", &S::GetCurrentHeavyGroundAttackCombo, FUNC_ScriptCallable,
               {});
    C.Function("GetLightGroundAttackStats", &S::GetLightGroundAttackStats, FUNC_ScriptCallable,
               {"AttackOne", "AttackTwo", "AttackThree"});
    C.Function("GetHeavyGroundAttackStats", &S::GetHeavyGroundAttackStats, FUNC_ScriptCallable,
               {"AttackOne", "AttackTwo", "AttackThree"});
    C.Function("CancelAllNonSpecialAttacks", &S::CancelAllNonSpecialAttacks, FUNC_ScriptCallable, {});

    // These names must match the ones given to SELVANE_SCRIPT_EVENT below letter for letter: the
    // macro raises each event by its stringised name. A new event needs an entry in both lists.
    for (const char* Event :
         {"LandedNotify", "EndDashNotify", "BeginDashNotify", "SpecialFailedNotify",
          "SpecialHealSuccessNotify", "SpecialOffensiveSuccessNotify", "ActivateSpecialHealNotify",
          "ActivateSpecialOffensiveNotify", "ActivateSpecialNotify", "CancelAllAttacksNotify",
          "HeavyAirSlamAttackLandNotify", "HeavyAirSlamAttackStartNotify", "HeavyGroundAttackNotify",
          "HeavyAttackNotify", "LightAirAttackNotify", "LightGroundAttackNotify", "LightAttackNotify"})
    {
        C.Event(Event);
    }
}

// ----- script events -----

#define SELVANE_SCRIPT_EVENT(EventName)                                                                      \
    void ACharacterSelvane::EventName()                                                                      \
    {                                                                                                        \
        RaiseEvent(#EventName, [this] { EventName##_Implementation(); });                                    \
    }
// Each line defines the public method of that name. It passes RaiseEvent the event's name and a
// callable wrapping the native _Implementation, so the native body runs only through RaiseEvent
// and not directly from here.
SELVANE_SCRIPT_EVENT(LandedNotify)
SELVANE_SCRIPT_EVENT(EndDashNotify)
SELVANE_SCRIPT_EVENT(BeginDashNotify)
SELVANE_SCRIPT_EVENT(SpecialFailedNotify)
SELVANE_SCRIPT_EVENT(SpecialHealSuccessNotify)
SELVANE_SCRIPT_EVENT(SpecialOffensiveSuccessNotify)
SELVANE_SCRIPT_EVENT(ActivateSpecialHealNotify)
SELVANE_SCRIPT_EVENT(ActivateSpecialOffensiveNotify)
SELVANE_SCRIPT_EVENT(ActivateSpecialNotify)
SELVANE_SCRIPT_EVENT(CancelAllAttacksNotify)
SELVANE_SCRIPT_EVENT(HeavyAirSlamAttackLandNotify)
SELVANE_SCRIPT_EVENT(HeavyAirSlamAttackStartNotify)
SELVANE_SCRIPT_EVENT(HeavyGroundAttackNotify)
SELVANE_SCRIPT_EVENT(HeavyAttackNotify)
SELVANE_SCRIPT_EVENT(LightAirAttackNotify)
SELVANE_SCRIPT_EVENT(LightGroundAttackNotify)
SELVANE_SCRIPT_EVENT(LightAttackNotify)
#undef SELVANE_SCRIPT_EVENT

// ----- construction -----

ACharacterSelvane::ACharacterSelvane()
{
    if (UCapsuleComponent* Capsule = GetCapsuleComponent())
    {
        // Radius, then half height: the capsule is 84 units wide and 192 tall.
        Capsule->InitCapsuleSize(42.f, 96.f);
    }
    if (UCharacterMovementComponent* Move = GetCharacterMovement())
    {
        // At 6000 units per second squared, the walk speed of 600 is reached in about a tenth of a
        // second.
        Move->MaxAcceleration = 6000.f;
        Move->MaxWalkSpeed = 600.f;
        Move->MaxFlySpeed = 600.f;
        Move->bOrientRotationToMovement = true;
        // Only yaw turns, at 540 degrees a second, so a full about-face takes a third of a second.
        Move->RotationRate = FRotator(0.f, 540.f, 0.f);
        // Jump speed and gravity scale have to be tuned together. With a world gravity of 980, the
        // scale of 5 gives 4900, so a jump at 1500 peaks after about 0.31 seconds, near 230 units
        // up.
        Move->JumpZVelocity = 1500.f;
        Move->AirControl = 0.9f;
        Move->BrakingDecelerationFlying = 2048.f;
        Move->GravityScale = 5.f;
    }
    // SetGravityScale overwrites the component's own value, so the normal scale is kept here as
    // well. It must equal the GravityScale set above.
    DefaultGravityScale = 5.f;

    CameraBoom = CreateDefaultSubobject<USpringArmComponent>("CameraBoom");
    CameraBoom->SetupAttachment(GetRootComponent());
    CameraBoom->TargetArmLength = 300.f;
    // The boom swings with the controller's rotation, and the camera at its end follows. The
    // camera's own flag is therefore off below, as it has no need to apply that rotation itself.
    CameraBoom->bUsePawnControlRotation = true;

    // The component keeps this sub-object name; CurrentActiveCamera is a different thing, the
    // camera actor chosen by SetActiveCamera.
    AttachedCamera = CreateDefaultSubobject<UCameraComponent>("CurrentActiveCamera");
    // The socket is the far end of the arm, so the camera moves with it when the arm's length
    // changes.
    AttachedCamera->SetupAttachment(CameraBoom, USpringArmComponent::SocketName);
    AttachedCamera->bUsePawnControlRotation = false;

    for (const FHitboxSlot& Slot : HitboxSlots)
    {
        // Default sub-objects can be created only while the constructor runs, so the boxes exist
        // before any other method needs them.
        UBoxComponent* Box = CreateDefaultSubobject<UBoxComponent>(Slot.Name);
        Box->SetupAttachment(GetRootComponent());
        // Hitboxes are query volumes; only the debug display draws one.
        Box->SetHiddenInGame(true);
        this->*Slot.Member = Box;
    }
    // The boxes answer overlap queries from construction on and take no part in physics. Their
    // collision state therefore does not mark an attack's open window; Tick goes by
    // bIsHitboxScanActive instead.
    for (const FHitboxSlot& Slot : HitboxSlots)
    {
        (this->*Slot.Member)->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
    }
    for (const FHitboxSlot& Slot : HitboxSlots)
    {
        (this->*Slot.Member)->SetRelativeLocation(Slot.RelativeLocation);
    }

    // The controller's rotation turns only the camera boom.
    bUseControllerRotationPitch = false;
    // Yaw must stay off for bOrientRotationToMovement to turn the body towards its movement;
    // otherwise the controller's yaw would be forced on it each frame.
    bUseControllerRotationYaw = false;
    bUseControllerRotationRoll = false;

    JumpDelay = 0.4f;
}

// Builds a new list on each call, in table order. The pointers are the components' own and the
// caller must not delete them.
std::vector<UBoxComponent*> ACharacterSelvane::GetAllHitboxes() const
{
    std::vector<UBoxComponent*> Out;
    Out.reserve(NumHitboxes);
    for (const FHitboxSlot& Slot : HitboxSlots)
    {
        Out.push_back(this->*Slot.Member);
    }
    return Out;
}

// ----- start-up and frame -----

void ACharacterSelvane::BeginPlay()
{
    Super::BeginPlay();
    // Holds back the actions EnableActions unlocks until three seconds after play begins.
    ArmTimer(EnableActionsTimerHandle, &ACharacterSelvane::EnableActions, 3.f);
    USelvaneAnimInstance* Anim = nullptr;
    if (USkeletalMeshComponent* Body = GetMesh())
    {
        // The cast yields null when the mesh runs an animation instance of another class. The
        // character then still ticks, but TakeDamage refuses all damage, ActivateAttackHitbox
        // opens nothing, and Tick skips the dash and turn steps.
        Anim = Cast<USelvaneAnimInstance>(Body->GetAnimInstance());
    }
    SelvaneAnimInstance = Anim;
    AnimInstance = Anim;
}

// Timer callback armed in BeginPlay. It raises all six flags without looking at what the character
// is doing, so calling it in the middle of an action would lift any lock that action had placed on
// them.
void ACharacterSelvane::EnableActions()
{
    bCanUseSpecialAbilities = true;
    bCanGroundAttack = true;
    bCanLightAirAttack = true;
    bCanHeavyAttack = true;
    bCanJumpFromGround = true;
    bCanAttack = true;
}

// May return null, so callers test the result each time.
USelvaneAnimInstance* ACharacterSelvane::GetSelvaneAnimInstance() const
{
    return SelvaneAnimInstance.Get();
}

void ACharacterSelvane::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    if (USelvaneAnimInstance* Anim = GetSelvaneAnimInstance())
    {
        if (Anim->bIsDashing)
        {
            DashTick();
        }
        // A fresh test and not an else: if DashTick has just ended the dash, the unfinished turn
        // can start in this same frame.
        if (!Anim->bIsDashing && !Anim->bIsDoingSpecial && bShouldFinishRotation)
        {
            FinishRotationStep();
        }
        const UCharacterMovementComponent* Move = GetCharacterMovement();
        // Refreshed each frame for the animation to read; without a movement component the
        // character counts as not falling.
        Anim->bIsFalling = Move && Move->IsFalling();
    }
    // Kept outside the animation test, so a window that is already open goes on being scanned even
    // if the instance has gone.
    if (bIsHitboxScanActive)
    {
        ScanAttackHitbox();
    }
}

float ACharacterSelvane::TakeDamage(float DamageAmount, const FDamageEvent& DamageEvent,
                                    AController* EventInstigator, AActor* DamageCauser)
{
    const USelvaneAnimInstance* Anim = GetSelvaneAnimInstance();
    // Invulnerability counts only during a dash: with bIsInvulnerable set but bIsDashing clear,
    // the hit goes through to the base class. Returning zero tells the caller that no damage was
    // taken.
    if (!Anim || (bIsInvulnerable && Anim->bIsDashing))
    {
        return 0.f;
    }
    return Super::TakeDamage(DamageAmount, DamageEvent, EventInstigator, DamageCauser);
}

// ----- cameras and forms -----

void ACharacterSelvane::SetActiveCamera(ACameraActor* Camera)
{
    // Passing null is valid and returns the control frame to the attached follow camera.
    CurrentActiveCamera = Camera;
}

// Gives the rotation of the view in use: the chosen camera actor's if one is set, else the follow
// camera's.
FRotator ACharacterSelvane::GetControlFrameRotation() const
{
    if (const ACameraActor* Camera = CurrentActiveCamera.Get())
    {
        const USceneComponent* Root = Camera->GetRootComponent();
        // A chosen camera without a root component gives a zero rotation; it does not fall back to
        // the follow camera.
        return Root ? Root->GetComponentRotation() : FRotator();
    }
    return AttachedCamera ? AttachedCamera->GetComponentRotation() : FRotator();
}

// Replaces the capsule's whole set of channel responses, so LightFormCollision must state every
// channel it cares about. The hitboxes keep their own responses. EnterHumanForm is the way back.
void ACharacterSelvane::EnterLightForm()
{
    if (UCapsuleComponent* Capsule = GetCapsuleComponent())
    {
        Capsule->SetCollisionResponseToChannels(LightFormCollision);
    }
}

void ACharacterSelvane::EnterHumanForm()
{
    if (UCapsuleComponent* Capsule = GetCapsuleComponent())
    {
        Capsule->SetCollisionResponseToChannels(HumanFormCollision);
    }
}

// ----- hitbox window and its debug display -----

void ACharacterSelvane::ActivateAttackHitbox()
{
    // Checked before the base class opens the window, so without an animation instance neither the
    // window nor its opening event happens.
    if (!GetSelvaneAnimInstance())
    {
        return;
    }
    Super::ActivateAttackHitbox();
    // Looked up again: the opening event's script may have changed the state.
    const USelvaneAnimInstance* Anim = GetSelvaneAnimInstance();
    if (Anim && Anim->bIsDoingSpecialOffensive)
    {
        // The pulse armed here comes one OffensiveDamageInterval after the window opens, not at
        // the moment of opening.
        ArmTimer(OffensivePulseTimerHandle, &ACharacterSelvane::PulseSpecialOffensive,
                 SpecialAbilityStats.OffensiveDamageInterval);
    }
    // Comes after the base call, so GetHitboxInUse judges by the state the opening event left
    // behind.
    if (bShowHitboxes)
    {
        ShowActiveHitbox();
    }
}

void ACharacterSelvane::DeactivateAttackHitbox()
{
    Super::DeactivateAttackHitbox();
    if (bShowHitboxes)
    {
        // Hides every box, not just the one in use, because the attack state may have changed
        // since opening and GetHitboxInUse could now name another box.
        HideAllHitboxes();
    }
}

void ACharacterSelvane::ShowActiveHitbox()
{
    const UBoxComponent* InUse = GetHitboxInUse();
    for (UBoxComponent* Box : GetAllHitboxes())
    {
        // Shows the box in use and hides the rest; if GetHitboxInUse returns null, all are hidden.
        // The false keeps the change from spreading to child components.
        Box->SetHiddenInGame(Box != InUse, false);
    }
}

void ACharacterSelvane::HideAllHitboxes()
{
    for (UBoxComponent* Box : GetAllHitboxes())
    {
        Box->SetHiddenInGame(true, false);
    }
}

// ----- small services the rules share -----

void ACharacterSelvane::ArmTimer(FTimerHandle& Handle, void (ACharacterSelvane::*Callback)(), float Duration)
{
    // Without a world no timer is set and the callback never comes. Arming a handle that is still
    // pending replaces its earlier timer, so each handle has at most one callback waiting.
    if (UWorld* W = GetWorld())
    {
        W->GetTimerManager().SetTimer(Handle, this, Callback, Duration);
    }
}

void ACharacterSelvane::ClearTimer(FTimerHandle& Handle)
{
    if (UWorld* W = GetWorld())
    {
        W->GetTimerManager().ClearTimer(Handle);
    }
}

// Clears only the current velocity. Gravity, input and the movement mode are untouched, so the
// character can pick up speed again on the next movement update.
void ACharacterSelvane::StopMovement()
{
    if (UCharacterMovementComponent* Move = GetCharacterMovement())
    {
        Move->Velocity = FVector();
    }
}

// Changes the component's scale and leaves DefaultGravityScale alone, so the normal value remains
// available to restore. A scale of zero stops gravity but keeps the present velocity.
void ACharacterSelvane::SetGravityScale(float Scale)
{
    if (UCharacterMovementComponent* Move = GetCharacterMovement())
    {
        Move->GravityScale = Scale;
    }
}

void ACharacterSelvane::SpawnBodyEffect(UParticleSystem* Template, const FVector& RelativeLocation)
{
    // The empty name means no socket: the offset is taken from the mesh component itself, and the
    // effect moves with it. The final true lets the emitter destroy itself when it finishes.
    UGameplayStatics::SpawnEmitterAttached(Template, GetMesh(), FName(), RelativeLocation, BodyEffectRotation,
                                           EAttachLocation::KeepRelativeOffset, true);
}

void ACharacterSelvane::PlaySoundAtOrigin(USoundBase* Sound)
{
    // The zero vector is the world's origin, not the character's position. Volume and pitch are
    // unscaled, playback starts at the beginning, and the null leaves attenuation to the sound's
    // own settings.
    UGameplayStatics::PlaySoundAtLocation(this, Sound, FVector(), 1.f, 1.f, 0.f, nullptr);
}
