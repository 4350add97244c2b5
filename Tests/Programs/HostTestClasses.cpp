/*
 * Implements the small actor classes that host tests drive through reflection, and registers the
 * native ones under one script package. One class offers properties and functions of many kinds
 * and logs some of the calls made on it, so a test can see which arguments arrived. The fighter
 * and enemy trade fixed blows on a timer, both passing damage through the same rounding helper
 * into their health components. The wanderer gives random movement, events and sounds, while the
 * reaper acts on doctors through the game mode. A game mode class built at run time makes the
 * fighter its default pawn.
 */
#include "HostTestClasses.h"

#include "GameFramework/GameMode.h"
#include "Object/ScriptClass.h"
#include "Palecrest/Combat/CharacterDoctor.h"
#include "Palecrest/Combat/HealthComponent.h"
#include "Palecrest/Framework/PalecrestGameMode.h"
#include "World/World.h"

namespace
{
constexpr const char* TestPackage = "/Script/HostTests";
}

IMPLEMENT_CLASS(ALevelProbe, TestPackage)
{
    C.Property("Count", &ALevelProbe::Count, EEditAccess::Anywhere, EScriptAccess::ReadWrite);
    C.Property("Small", &ALevelProbe::Small, EEditAccess::Anywhere, EScriptAccess::ReadWrite);
    C.Property("Speed", &ALevelProbe::Speed, EEditAccess::Anywhere, EScriptAccess::ReadWrite);
    C.Property("bArmed", &ALevelProbe::bArmed, EEditAccess::Anywhere, EScriptAccess::ReadWrite);
    C.Property("Offset", &ALevelProbe::Offset, EEditAccess::Anywhere, EScriptAccess::ReadWrite);
    C.Property("Facing", &ALevelProbe::Facing, EEditAccess::Anywhere, EScriptAccess::ReadWrite);
    C.Property("Tint", &ALevelProbe::Tint, EEditAccess::Anywhere, EScriptAccess::ReadWrite);
    C.Property("Label", &ALevelProbe::Label, EEditAccess::Anywhere, EScriptAccess::ReadWrite);
    C.Property("Marker", &ALevelProbe::Marker, EEditAccess::Anywhere, EScriptAccess::ReadWrite);
    C.Property("Difficulty", &ALevelProbe::Difficulty, EEditAccess::Anywhere, EScriptAccess::ReadWrite);
    C.Property("Target", &ALevelProbe::Target, EEditAccess::Anywhere, EScriptAccess::ReadWrite);
    C.Property("WhatToMake", &ALevelProbe::WhatToMake, EEditAccess::Anywhere, EScriptAccess::ReadWrite);
    C.Property("Particle", &ALevelProbe::Particle, EEditAccess::Anywhere, EScriptAccess::ReadWrite);
    // These three differ from the read-write properties above: Shown can be seen but not edited,
    // Tuning is editable only on class defaults and hidden from scripts, and Stats is editable but
    // read-only to scripts.
    C.Property("Shown", &ALevelProbe::Shown, EEditAccess::Visible, EScriptAccess::ReadOnly);
    C.Property("Tuning", &ALevelProbe::Tuning, EEditAccess::DefaultsOnly, EScriptAccess::None);
    C.Property("Stats", &ALevelProbe::Stats, EEditAccess::Anywhere, EScriptAccess::ReadOnly);
    C.Function("SetDifficulty", &ALevelProbe::SetDifficulty, FUNC_ScriptCallable, {"Setting"});
    C.Function("AimAt", &ALevelProbe::AimAt, FUNC_ScriptCallable, {"At"});
    C.Function("SetSmall", &ALevelProbe::SetSmall, FUNC_ScriptCallable, {"Value"});
    C.Function("MakeOne", &ALevelProbe::MakeOne, FUNC_ScriptCallable, {"What"});
    C.Function("ReadCount", &ALevelProbe::ReadCount, FUNC_ScriptCallable, {"Out"});
    // Registered without the script-callable flag, so reflection knows the function but it is not
    // marked for script calls.
    C.Function("NotForScripts", &ALevelProbe::NotForScripts, FUNC_None, {});
}

ALevelProbe::ALevelProbe()
{
    SetRootComponent(CreateDefaultSubobject<USceneComponent>("Root"));
}

void ALevelProbe::SetDifficulty(DifficultySettings D)
{
    // Logs the enumerator's name rather than its number, so an expected entry reads as the setting
    // does in text.
    Calls.push_back("SetDifficulty " + TEnumInfo<DifficultySettings>::Get()->NameOf(static_cast<int64>(D)));
}

void ALevelProbe::AimAt(ABlockingBox* At)
{
    // A null target is accepted and logged as "AimAt none".
    Calls.push_back("AimAt " + (At ? At->GetName() : std::string("none")));
}

void ALevelProbe::ReadCount(int32& Out) const
{
    // The result goes back through the reference parameter, and nothing is added to Calls.
    Out = Count;
}

namespace
{
// The damage step of the probes: the amount rounded to nearest, never below 0.
void Lose(UHealthComponent& Health, float Damage)
{
    // lround takes halves away from zero: 7.4 costs 7 health and 2.5 costs 3.
    Health.AddHealth(-static_cast<int32>(std::lround(Damage)));
}
} // namespace

IMPLEMENT_CLASS(AProbeEnemy, TestPackage)
{
    C.Property("HealthComponent", &AProbeEnemy::HealthComponent, EEditAccess::Visible,
               EScriptAccess::ReadOnly);
}

AProbeEnemy::AProbeEnemy()
{
    SetRootComponent(CreateDefaultSubobject<USceneComponent>("Root"));
    HealthComponent = CreateDefaultSubobject<UHealthComponent>("HealthComponent");
    Tags.push_back("Enemy");
}

float AProbeEnemy::TakeDamage(float DamageAmount, const FDamageEvent& DamageEvent,
                              AController* EventInstigator, AActor* DamageCauser)
{
    const float Taken = Super::TakeDamage(DamageAmount, DamageEvent, EventInstigator, DamageCauser);
    Lose(*HealthComponent, Taken);
    // The caller gets the unrounded amount, so the returned value can differ from the health lost:
    // 7.4 against 7.
    return Taken;
}

float AProbeFighter::TakeDamage(float DamageAmount, const FDamageEvent& DamageEvent,
                                AController* EventInstigator, AActor* DamageCauser)
{
    const float Taken = Super::TakeDamage(DamageAmount, DamageEvent, EventInstigator, DamageCauser);
    Lose(*HealthComponent, Taken);
    return Taken;
}

IMPLEMENT_CLASS(AProbeFighter, TestPackage)
{
    C.Property("HealthComponent", &AProbeFighter::HealthComponent, EEditAccess::Visible,
               EScriptAccess::ReadOnly);
}

AProbeFighter::AProbeFighter()
{
    SetRootComponent(CreateDefaultSubobject<USceneComponent>("Root"));
    HealthComponent = CreateDefaultSubobject<UHealthComponent>("HealthComponent");
}

void AProbeFighter::BeginPlay()
{
    Super::BeginPlay();
    // Set when play begins, so it replaces any health the component held before then.
    HealthComponent->SetHealth(80);
}

void AProbeFighter::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    Elapsed += DeltaSeconds;
    // At most one round runs per tick, and none after the sixth.
    if (Elapsed < 0.5f || Rounds >= 6)
    {
        return;
    }
    // Subtracting keeps the remainder, so rounds hold their average pace: with 0.3 s ticks the
    // second tick reaches 0.6, plays a round and carries 0.1 over.
    Elapsed -= 0.5f;
    ++Rounds;
    const std::vector<AProbeEnemy*> Enemies = GetWorld()->GetActorsOfClass<AProbeEnemy>();
    for (AProbeEnemy* Enemy : Enemies)
    {
        Enemy->TakeDamage(7.4f, FDamageEvent(), GetController(), this);
    }
    // The fighter hurts itself only when an enemy exists to be named as the causer; without
    // enemies the round still counts and its events are still raised.
    if (!Enemies.empty())
    {
        TakeDamage(2.5f, FDamageEvent(), nullptr, Enemies.front());
    }
    RaiseEvent("BeginDashNotify", nullptr);
    if (Rounds == 6)
    {
        // Raised by the round count alone, whatever health is left, and after that round's
        // BeginDashNotify.
        RaiseEvent("DeathNotify", nullptr);
    }
}

IMPLEMENT_CLASS(AProbeWanderer, TestPackage) {}

AProbeWanderer::AProbeWanderer()
{
    SetRootComponent(CreateDefaultSubobject<USceneComponent>("Root"));
    PrimaryActorTick.bCanEverTick = true;
}

void AProbeWanderer::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    SetActorLocation(GetActorLocation() +
                     FVector(FMath::FRandRange(-10.f, 10.f), FMath::FRandRange(-10.f, 10.f), 0.f));
    // The draw is made per tick, not per second, so the step rate follows the frame rate: about 3
    // a second at 60 ticks a second. The event and the sound share one draw and occur together,
    // after the move.
    if (FMath::FRand() < 0.05f)
    {
        RaiseEvent("StepNotify", nullptr);
        UGameplayStatics::PlaySoundAtLocation(this, FAssets::Get<USoundCue>("/Game/Tests/S_Step"),
                                              GetActorLocation());
    }
}

IMPLEMENT_CLASS(AProbeReaper, TestPackage) {}

AProbeReaper::AProbeReaper()
{
    PrimaryActorTick.bCanEverTick = true;
}

void AProbeReaper::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    // Time is counted before the early return, so it also runs while there are no doctors; if the
    // first one appears after 1 s, the strike falls on that same tick.
    Elapsed += DeltaSeconds;
    auto* GameMode = dynamic_cast<APalecrestGameMode*>(GetWorld()->GetAuthGameMode());
    const std::vector<ACharacterDoctor*> Doctors = GetWorld()->GetActorsOfClass<ACharacterDoctor>();
    if (!GameMode || Doctors.empty())
    {
        return;
    }
    for (ACharacterDoctor* Doctor : Doctors)
    {
        if (Doctor->IsAlive())
        {
            // Repeated every tick for each living doctor, and done before the strike below.
            GameMode->CommonKnowledge.PostEnemy(Doctor);
        }
    }
    if (Elapsed >= 1.f && !bStruck)
    {
        // Set so that only one doctor is struck in the actor's life, the first in the list.
        bStruck = true;
        Doctors.front()->HealthComponent->AddHealth(-1000);
    }
}

// Later calls return the same class, so the name is registered only once.
UClass* ProbeGameModeClass()
{
    // Made on first use: the game mode's reflection must exist before a default can name it.
    static UClass* const Class =
        FScriptClassBuilder("BP_ProbeGameMode", AGameMode::StaticClass(), "/Game/Tests")
            .Default("DefaultPawnClass", AProbeFighter::StaticClass())
            .Register();
    return Class;
}
