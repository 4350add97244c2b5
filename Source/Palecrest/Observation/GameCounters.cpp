#include "Palecrest/Observation/GameCounters.h"

#include "Palecrest/Combat/CharacterBase.h"
#include "Palecrest/Combat/SelvaneAnimInstance.h"
#include "Palecrest/Player/CharacterSelvane.h"
#include "Palecrest/World/Pickup.h"
#include "Palecrest/World/Spawner.h"

#include "GameFramework/Controller.h"
#include "GameFramework/Pawn.h"
#include "World/World.h"

#include <algorithm>

namespace
{
// The player's events that are counted: the attacks they start, and the count they add one to.
struct FPlayerEvent
{
    const char* Event;
    std::optional<EAttackKind> Starts;
    int64 FGameCounters::*Count;
};
const FPlayerEvent PlayerEvents[] = {
    {"LightGroundAttackNotify", EAttackKind::LightGround, nullptr},
    {"LightAirAttackNotify", EAttackKind::LightAir, nullptr},
    {"HeavyGroundAttackNotify", EAttackKind::HeavyGround, nullptr},
    {"HeavyAirSlamAttackStartNotify", EAttackKind::AirSlam, nullptr},
    {"SpecialOffensiveSuccessNotify", EAttackKind::SpecialOffensive, &FGameCounters::SpecialOffensives},
    {"BeginDashNotify", std::nullopt, &FGameCounters::Dashes},
    {"SpecialHealSuccessNotify", std::nullopt, &FGameCounters::SpecialHeals},
    {"SpecialFailedNotify", std::nullopt, &FGameCounters::SpecialsRefused},
};

// The other events the counts are kept by, with the class that declares each.
struct FCountedEvent
{
    UClass* (*Class)();
    const char* Event;
};
const FCountedEvent OtherEvents[] = {
    {&AActor::StaticClass, "ReceiveAnyDamage"},
    {&ACharacterBase::StaticClass, "DeathNotify"},
    {&ASpawner::StaticClass, "OnSpawn"},
    {&APickup::StaticClass, "OnPickedUp"},
};

size_t IndexOf(EAttackKind Kind)
{
    return static_cast<size_t>(Kind);
}

} // namespace

void FGameCounting::OnEvent(UObject* Obj, const std::string& Event, const FEventArgs& Args)
{
    SettleHit();
    APawn* Player = PlayerPawn();
    const AActor* Actor = Cast<AActor>(Obj);
    if (Event == "ReceiveAnyDamage")
    {
        CountDamage(Actor, Player, Args);
    }
    else if (Event == "DeathNotify")
    {
        CountDeath(Obj, Player);
    }
    else if (Event == "OnSpawn" && GameObservation::SpawnsLeft(Actor))
    {
        CountSpawnRequest(*Actor, Args);
    }
    else if (Event == "OnPickedUp" && GameObservation::IsPickup(Actor))
    {
        ++(GameObservation::IsLightPickup(Actor) ? Counters.EnergyPickupsCollected
                                                 : Counters.HealthPickupsCollected);
    }
    else if (Player && Obj == Player)
    {
        CountPlayerEvent(Event);
    }
}

void FGameCounting::CountPlayerEvent(const std::string& Event)
{
    for (const FPlayerEvent& E : PlayerEvents)
    {
        if (Event == E.Event)
        {
            if (E.Starts)
            {
                ++Counters.AttacksByKind[IndexOf(*E.Starts)];
            }
            if (E.Count)
            {
                ++(Counters.*E.Count);
            }
            return;
        }
    }
}

void FGameCounting::CountDeath(UObject* Obj, APawn* Player)
{
    if (Player && Obj == Player)
    {
        bPlayerDied = true;
    }
    else if (GameObservation::IsDoctor(Cast<AActor>(Obj)) && DeadDoctors.insert(Obj->GetUniqueID()).second)
    {
        CountDoctorDeath(Obj->GetUniqueID());
    }
}

// A doctor's death, by its cause: a fall below the kill height comes first (it may have been
// struck on its way down); then a doctor that arrived with no health to lose (seen so, or dead
// before it was first seen, unstruck); every other death is a kill.
void FGameCounting::CountDoctorDeath(uint64 Doctor)
{
    const bool bUnseen = Doctor > NewestSeen;
    ++(FallenDoctors.count(Doctor) ? Counters.DoctorsFell
       : ArrivedDead.count(Doctor) || (bUnseen && !StruckDoctors.count(Doctor))
           ? Counters.DoctorsDeadOnArrival
           : Counters.DoctorsKilled);
}

// OnSpawn(NewSpawn): an empty result is a refused request.
void FGameCounting::CountSpawnRequest(const AActor& Spawner, const FEventArgs& Args)
{
    UObject* const* NewSpawn = Args.empty() ? nullptr : std::get_if<UObject*>(&Args[0]);
    if (NewSpawn && *NewSpawn)
    {
        return;
    }
    const std::string Reason = GameObservation::SpawnRefusalReason(&Spawner);
    auto& Refused = Counters.RefusedSpawns;
    auto It = std::find_if(Refused.begin(), Refused.end(),
                           [&](const FGameCounters::FRefusedSpawns& R)
                           { return R.Spawner == Spawner.GetName() && R.Reason == Reason; });
    if (It == Refused.end())
    {
        It = Refused.insert(Refused.end(), {Spawner.GetName(), Reason, 0});
    }
    ++It->Count;
}

// ReceiveAnyDamage(Damage, DamageType, InstigatedBy, DamageCauser): damage reaches health through
// this engine event and the content's handler of it, so its arguments are read by place. Damage
// dealt and taken count the health the victim actually lost through its damage step, so that the
// damage the player dealt adds up to the health the doctors lost.
void FGameCounting::CountDamage(const AActor* Victim, APawn* Player, const FEventArgs& Args)
{
    const double* Amount = Args.empty() ? nullptr : std::get_if<double>(&Args[0]);
    if (!Victim || !Amount || !Player)
    {
        return;
    }
    UObject* const* Causer = Args.size() > 3 ? std::get_if<UObject*>(&Args[3]) : nullptr;
    const bool bOnPlayer = Victim == Player;
    const bool bByPlayer = Victim->ActorHasTag("Enemy") && Causer && *Causer == Player;
    if (!bOnPlayer && !bByPlayer)
    {
        return;
    }
    if (bByPlayer)
    {
        ++Counters.HitsByAttack[IndexOf(GameObservation::StrikingAttack(Player))];
        StruckDoctors.insert(Victim->GetUniqueID());
    }
    if (const auto Before = GameObservation::Health(Victim))
    {
        PendingHit = FPendingHit{Victim, *Before, bOnPlayer};
    }
}

void FGameCounting::SettleHit()
{
    if (!PendingHit)
    {
        return;
    }
    const FPendingHit Hit = *PendingHit;
    PendingHit.reset();
    const auto After = GameObservation::Health(Hit.Victim.Get());
    if (!After)
    {
        return;
    }
    const int64 Lost = std::max<int64>(0, static_cast<int64>(Hit.HealthBefore) - *After);
    (Hit.bOnPlayer ? Counters.DamageTaken : Counters.DamageDealt) += Lost;
}

void FGameCounting::CountLevelsDoctors()
{
    int64 Total = 0;
    for (const AActor* Actor : World.GetActors())
    {
        if (GameObservation::IsDoctor(Actor))
        {
            ++Total;
        }
        else if (const auto Left = GameObservation::SpawnsLeft(Actor))
        {
            if (*Left < 0)
            {
                return;
            }
            Total += GameObservation::SpawnsDoctors(Actor) ? *Left : 0;
        }
    }
    Counters.DoctorsInLevel = Total;
}

void FGameCounting::AfterFrame()
{
    SettleHit();
    MeetNewActors();
    bSpawnersSpent = AreSpawnersSpent();
    LiveDoctorCount = static_cast<int64>(KeepLiveDoctors().size());
    if (const auto Aggressive = GameObservation::AggressiveDoctors(World, LiveDoctorsNow))
    {
        Counters.MostAggressiveAtOnce =
            std::max<int64>(Counters.MostAggressiveAtOnce.value_or(0), *Aggressive);
    }
    CountJumps(PlayerPawn());
}

// The world keeps its actors in the order they joined it, so the ones that joined since the last
// frame, all newer than any seen before, are the list's tail: only they are looked at.
void FGameCounting::MeetNewActors()
{
    const std::vector<AActor*>& Actors = World.GetActors();
    size_t First = Actors.size();
    while (First > 0 && Actors[First - 1]->GetUniqueID() > NewestSeen)
    {
        --First;
    }
    for (size_t I = First; I < Actors.size(); ++I)
    {
        MeetActor(*Actors[I]);
    }
}

void FGameCounting::MeetActor(AActor& Actor)
{
    NewestSeen = std::max(NewestSeen, Actor.GetUniqueID());
    if (GameObservation::SpawnsLeft(&Actor))
    {
        KnownSpawners.emplace_back(&Actor);
    }
    if (GameObservation::IsDoctor(&Actor))
    {
        ++Counters.DoctorsSpawned;
        if (const auto Health = GameObservation::Health(&Actor); Health && *Health <= 0)
        {
            ArrivedDead.insert(Actor.GetUniqueID());
        }
        KnownDoctors.emplace_back(&Actor);
    }
    else if (GameObservation::IsFloatingText(&Actor))
    {
        ++Counters.TextsSpawned;
    }
    else if (GameObservation::IsPickup(&Actor))
    {
        ++Counters.PickupsPlaced;
    }
}

bool FGameCounting::AreSpawnersSpent()
{
    std::erase_if(KnownSpawners, [](const TWeakObjectPtr<AActor>& Spawner) { return !Spawner.Get(); });
    return std::all_of(KnownSpawners.begin(), KnownSpawners.end(),
                       [](const TWeakObjectPtr<AActor>& Spawner)
                       { return GameObservation::SpawnsLeft(Spawner.Get()) == 0; });
}

// A doctor leaves the list when it dies or leaves the world, for good.
const std::vector<AActor*>& FGameCounting::KeepLiveDoctors()
{
    std::erase_if(KnownDoctors, [this](const TWeakObjectPtr<AActor>& Doctor)
                  { return !Doctor.Get() || DeadDoctors.count(Doctor.Get()->GetUniqueID()) != 0; });
    LiveDoctorsNow.clear();
    for (const TWeakObjectPtr<AActor>& Doctor : KnownDoctors)
    {
        LiveDoctorsNow.push_back(Doctor.Get());
    }
    return LiveDoctorsNow;
}

// A take-off sets the jumping flag; an air jump sets the double-jump flag (and the jumping flag
// too when the character walked off a ledge): each rising edge is one jump.
void FGameCounting::CountJumps(const AActor* Player)
{
    const UObject* Anim = GameObservation::AnimInstanceOf(Player);
    const auto* Character = Cast<UCustomCharAnimInstance>(Anim);
    const auto* Selvane = Cast<USelvaneAnimInstance>(Anim);
    const bool bJumping = Character && Character->bIsJumping;
    const bool bAirJumping = Selvane && Selvane->bIsDoubleJumping;
    if (bAirJumping && !bWasAirJumping)
    {
        ++Counters.Jumps;
        ++Counters.AirJumps;
    }
    else if (bJumping && !bWasJumping)
    {
        ++Counters.Jumps;
    }
    bWasJumping = bJumping;
    bWasAirJumping = bAirJumping;
}

void FGameCounting::CountFall(const AActor& Actor, bool bCharacter)
{
    if (!bCharacter)
    {
        ++Counters.FellOther;
        return;
    }
    const bool bDoctor = GameObservation::IsDoctor(&Actor);
    if (bDoctor)
    {
        FallenDoctors.insert(Actor.GetUniqueID());
    }
    ++(&Actor == PlayerPawn() ? Counters.FellPlayer : bDoctor ? Counters.FellDoctors : Counters.FellOther);
}

const FGameCounters& FGameCounting::Counts()
{
    SettleHit();
    return Counters;
}

int64 FGameCounting::DoctorsAliveNow() const
{
    return std::count_if(KnownDoctors.begin(), KnownDoctors.end(),
                         [this](const TWeakObjectPtr<AActor>& Doctor)
                         { return Doctor.Get() && !DeadDoctors.count(Doctor.Get()->GetUniqueID()); });
}

int64 FGameCounting::TextsAliveNow() const
{
    int64 Alive = 0;
    for (const AActor* Actor : World.GetActors())
    {
        Alive += GameObservation::IsFloatingText(Actor) ? 1 : 0;
    }
    return Alive;
}

APawn* FGameCounting::PlayerPawn() const
{
    APlayerController* PC = World.GetFirstPlayerController();
    return PC ? PC->GetPawn() : nullptr;
}

std::vector<std::string> FGameCounting::UndeclaredEvents()
{
    std::vector<std::string> Missing;
    const auto Check = [&Missing](const UClass* Class, const char* Event)
    {
        if (!Class->FindEvent(Event))
        {
            Missing.push_back(Class->GetName() + "." + Event + " (event)");
        }
    };
    for (const FCountedEvent& E : OtherEvents)
    {
        Check(E.Class(), E.Event);
    }
    for (const FPlayerEvent& E : PlayerEvents)
    {
        Check(ACharacterSelvane::StaticClass(), E.Event);
    }
    return Missing;
}
