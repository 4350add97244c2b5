// The game's pickups: BP_Pickup restores health, BP_LightPickup restores energy. Each carries the
// collection component, and shows the amount it grants as a property of its own, so class
// defaults and placed instances tune it like any other.
#include "World/PickupCollection.h"

#include "Characters/CombatText.h"
#include "Characters/ScriptClasses.h"
#include "GameFramework/GameplayStatics.h"
#include "Object/Reflection.h"
#include "Object/ScriptClass.h"
#include "Palecrest/Combat/CharacterBase.h"
#include "Palecrest/Combat/EnergyComponent.h"
#include "Palecrest/Combat/HealthComponent.h"
#include "Palecrest/World/LightPickup.h"
#include "Palecrest/World/Pickup.h"

#include <stdexcept>
#include <vector>

// Declared before the script classes below, which read its properties when they are made.
IMPLEMENT_CLASS(UPickupCollection, "/Game/Scripts")
{
    // MakePickup finds these properties by name through FPickupKind::Granted, so renaming one here
    // without changing that string makes class creation throw.
    C.Property("HealthRestored", &UPickupCollection::HealthRestored, EEditAccess::Anywhere,
               EScriptAccess::ReadWrite);
    C.Property("EnergyRestored", &UPickupCollection::EnergyRestored, EEditAccess::Anywhere,
               EScriptAccess::ReadWrite);
}

UPickupCollection::UPickupCollection()
{
    // Collection starts only from TickComponent, so the component has to tick.
    PrimaryComponentTick.bCanEverTick = true;
}

// Polls the pickup's collision component for overlaps instead of waiting for an event. An owner
// that is not a pickup, is inactive or has no collision component is skipped.
void UPickupCollection::TickComponent(float /*DeltaTime*/)
{
    auto* Pickup = Cast<APickup>(GetOwner());
    if (!Pickup || !Pickup->bIsActive || !Pickup->BaseCollisionComponent)
    {
        return;
    }
    std::vector<AActor*> Overlapping;
    Pickup->BaseCollisionComponent->GetOverlappingActors(Overlapping);
    for (AActor* Actor : Overlapping)
    {
        if (Actor->ActorHasTag("Player"))
        {
            Collect(*Pickup, *Actor);
            // Stopping at the first match means one tick collects at most once, even if several
            // overlapping actors carry the tag.
            return;
        }
    }
}

// OnPickedUp runs before anything is granted. Nothing in this class writes bIsActive, and
// TickComponent collects again on any tick that still finds it true.
void UPickupCollection::Collect(APickup& Pickup, AActor& Collector)
{
    Pickup.OnPickedUp();
    // A tagged actor that is not an ACharacterBase gets no health or energy, yet the pickup is
    // still hidden and its effects still play.
    if (auto* Character = Cast<ACharacterBase>(&Collector))
    {
        Grant(*Character);
    }
    if (Pickup.PickupMesh)
    {
        Pickup.PickupMesh->SetHiddenInGame(true);
    }
    const FVector Where = Pickup.GetActorLocation();
    if (Sound)
    {
        UGameplayStatics::PlaySoundAtLocation(&Pickup, Sound, Where);
    }
    if (Particle)
    {
        UGameplayStatics::SpawnEmitterAtLocation(Pickup.GetWorld(), Particle, Where);
    }
}

void UPickupCollection::Grant(ACharacterBase& Collector) const
{
    // Zero means this pickup does not give health, so no combat text appears for it. The text
    // shows HealthRestored itself, not the amount AddHealth applied.
    if (HealthRestored != 0 && Collector.HealthComponent)
    {
        Collector.HealthComponent->AddHealth(HealthRestored);
        PalecrestContent::SpawnCombatText(Collector, HealthRestored, TextType::T_HealPlayer);
    }
    if (EnergyRestored != 0.f && Collector.EnergyComponent)
    {
        Collector.EnergyComponent->AddEnergy(EnergyRestored);
    }
}

namespace PalecrestContent
{
namespace
{
constexpr int32 HealthPickupAmount = 50;
constexpr float EnergyPickupAmount = 50.f;
// A little wider than the engine's default sphere, so walking past the item collects it.
constexpr float PickupRadius = 60.f;

// Gives null for a null object, for one that is not an actor and for an actor without the
// component; both accessors below rely on that.
UPickupCollection* CollectionOf(const UObject* Obj)
{
    const auto* Actor = Cast<AActor>(Obj);
    return Actor ? Actor->FindComponentByClass<UPickupCollection>() : nullptr;
}

// The collection component's property, reached through the pickup under the same name.
void ExposeCollectionProperty(UClass* Class, const char* Name)
{
    const FProperty* Source = UPickupCollection::StaticClass()->FindProperty(Name);
    if (!Source)
    {
        throw std::logic_error(Class->GetName() + ": the pickup collection has no property " + Name);
    }
    // The copy keeps everything about the property except its accessors. Those are replaced
    // because the originals expect a UPickupCollection, while here they are handed the pickup;
    // each new one finds the component first and then calls the original, captured by value.
    FProperty P = *Source;
    P.Get = [Get = Source->Get](const UObject* Obj) -> FValue
    {
        const UPickupCollection* Collection = CollectionOf(Obj);
        return Collection ? Get(Collection) : FValue{};
    };
    P.Set = [Set = Source->Set](UObject* Obj, const FValue& V) -> std::string
    {
        UPickupCollection* Collection = CollectionOf(Obj);
        // Without a collection nothing is written, and this text is returned in place of Set's own
        // result.
        return Collection ? Set(Collection, V) : "a pickup with its collection component";
    };
    Class->Properties.push_back(std::move(P));
}

struct FPickupKind
{
    const char* ClassName;
    UClass* Parent;
    const char* Granted; // the collection property this kind shows
    int32 Health;
    float Energy;
    const char* Sound;
    const char* Particle;
};

// Registers the script class, then adds the granted amount to it as a property. The collection and
// its values are set in the construct function, so each pickup built by it gets its own component.
UClass* MakePickup(const FPickupKind& Kind)
{
    UClass* Class = FScriptClassBuilder(Kind.ClassName, Kind.Parent)
                        .Construct(ForClass<APickup>(
                            [Kind](APickup& P)
                            {
                                P.BaseCollisionComponent->SetSphereRadius(PickupRadius);
                                auto* Collection =
                                    P.CreateDefaultSubobject<UPickupCollection>("PickupCollection");
                                Collection->HealthRestored = Kind.Health;
                                Collection->EnergyRestored = Kind.Energy;
                                Collection->Sound = FAssets::Get<USoundCue>(Kind.Sound);
                                Collection->Particle = FAssets::Get<UParticleSystem>(Kind.Particle);
                            }))
                        .Register();
    ExposeCollectionProperty(Class, Kind.Granted);
    return Class;
}
} // namespace

UClass* HealthPickupClass()
{
    // The static makes the class on the first call and returns the same pointer afterwards, so it
    // is registered once. Its energy is 0, so Grant adds 50 health and skips the energy branch by
    // default.
    static UClass* Class =
        MakePickup({"BP_Pickup", APickup::StaticClass(), "HealthRestored", HealthPickupAmount, 0.f,
                    "/Game/Audio/S_PickupHealth", "/Game/FX/P_PickupHealth"});
    return Class;
}

UClass* EnergyPickupClass()
{
    static UClass* Class =
        MakePickup({"BP_LightPickup", ALightPickup::StaticClass(), "EnergyRestored", 0, EnergyPickupAmount,
                    "/Game/Audio/S_PickupLight", "/Game/FX/P_PickupLight"});
    return Class;
}

namespace
{
// Initialising this constant calls both functions for their side effect of registering the
// classes; the comma operator drops the pointers and leaves true.
const bool bPickupsRegistered = (HealthPickupClass(), EnergyPickupClass(), true);
}
} // namespace PalecrestContent
