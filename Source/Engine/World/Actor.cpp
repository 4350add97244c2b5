/*
 * Runs an actor's life from taking in its components to its destruction, and answers whether
 * anything in it needs a turn in the world's tick. Components enter through adoption, are
 * registered, then begin play, and EndPlay takes them down again. Adoption and registration mark
 * the tick walk stale and tell the world, if there is one; the walk itself is rebuilt when next
 * asked for. The transform is that of the root component, and the life span is a timer that calls
 * Destroy.
 */
#include "World/Actor.h"

#include "Collision/PrimitiveComponent.h"
#include "GameFramework/Controller.h"
#include "GameFramework/Pawn.h"
#include "World/World.h"

#include <algorithm>

IMPLEMENT_CLASS(AActor, EnginePackage)
{
    C.Property("InitialLifeSpan", &AActor::InitialLifeSpan, EEditAccess::DefaultsOnly,
               EScriptAccess::ReadOnly);
    C.Property("bHidden", &AActor::bHidden, EEditAccess::Anywhere, EScriptAccess::ReadOnly);
    C.Function("SetLifeSpan", &AActor::SetLifeSpan, FUNC_ScriptCallable, {"InLifespan"});
    C.Function("GetLifeSpan", &AActor::GetLifeSpan, FUNC_ScriptCallable | FUNC_Pure, {});
    C.Function("Destroy", &AActor::Destroy, FUNC_ScriptCallable, {});
    C.Function("GetActorLocation", &AActor::GetActorLocation, FUNC_ScriptCallable | FUNC_Pure, {});
    C.Function("SetActorLocation", &AActor::SetActorLocation, FUNC_ScriptCallable, {"NewLocation"});
    C.Function("SetActorRotation", &AActor::SetActorRotation, FUNC_ScriptCallable, {"NewRotation"});
    C.Event("ReceiveAnyDamage", {{"Damage", "float"},
                                 {"DamageType", "UDamageType*"},
                                 {"InstigatedBy", "AController*"},
                                 {"DamageCauser", "AActor*"}});
}

AActor::AActor() = default;

void AActor::OnSubobjectAdopted(UObject* Sub)
{
    if (UActorComponent* Comp = dynamic_cast<UActorComponent*>(Sub))
    {
        // GetOwner returns null until this flag is set, so it goes up before the component is
        // listed and the world hears of the change.
        Comp->bOwnedByActor = true;
        Components.push_back(Comp);
        MarkTickWalkChanged();
        // The first scene component adopted becomes the root and later ones leave it alone, so
        // creation order decides unless SetRootComponent is called.
        if (!RootComponent)
        {
            if (USceneComponent* Scene = dynamic_cast<USceneComponent*>(Comp))
            {
                RootComponent = Scene;
            }
        }
    }
}

void AActor::RebuildTickWalk()
{
    bTickWalkStale = false;
    TickWalk.clear();
    for (size_t I = 0; I < Components.size(); ++I)
    {
        UActorComponent* Comp = Components[I];
        UPrimitiveComponent* Prim = Comp->AsPrimitive();
        // A simulating primitive is listed even when it can never tick. Registration and the
        // enabled switch are not looked at here; that test is left to readers such as
        // HasSomethingToTick.
        if (Comp->PrimaryComponentTick.bCanEverTick || (Prim && Prim->IsSimulatingPhysics()))
        {
            TickWalk.push_back({Comp, static_cast<uint32>(I), Prim != nullptr,
                                Comp->PrimaryComponentTick.TickPhase == ETickPhase::Movement});
        }
    }
}

void AActor::MarkTickWalkChanged()
{
    // Raised before the world is told, so that a walk requested during ReviewTicking is rebuilt
    // and not read out of date.
    bTickWalkStale = true;
    ++TickWalkVersion;
    if (World)
    {
        World->ReviewTicking(*this);
    }
}

void AActor::ComponentTickSwitched()
{
    if (World)
    {
        World->ReviewTicking(*this);
    }
}

void AActor::SetActorTickEnabled(bool bEnabled)
{
    PrimaryActorTick.bTickEnabled = bEnabled;
    if (World)
    {
        World->ReviewTicking(*this);
    }
}

bool AActor::HasSomethingToTick()
{
    if (IsActorTickEnabled())
    {
        return true;
    }
    for (const FTickWalkEntry& Entry : GetTickWalk())
    {
        const UActorComponent* Comp = Entry.Component;
        const UPrimitiveComponent* Prim =
            Entry.bPrimitive ? static_cast<const UPrimitiveComponent*>(Comp) : nullptr;
        // The walk also holds unregistered and switched-off components, so both are tested here. A
        // registered primitive with its tick off still counts while it simulates.
        if (Comp->IsRegistered() && (Comp->IsComponentTickEnabled() || (Prim && Prim->IsSimulatingPhysics())))
        {
            return true;
        }
    }
    return false;
}

void AActor::RegisterAllComponents()
{
    bComponentsRegistered = true;
    // Registration may add components (script steps); walk by index.
    for (size_t I = 0; I < Components.size(); ++I)
    {
        Components[I]->RegisterComponent();
    }
}

bool AActor::SetActorLocation(const FVector& NewLocation)
{
    if (!RootComponent)
    {
        return false;
    }
    RootComponent->SetWorldLocation(NewLocation);
    return true;
}

bool AActor::SetActorRotation(const FRotator& NewRotation)
{
    if (!RootComponent)
    {
        return false;
    }
    RootComponent->SetWorldRotation(NewRotation);
    return true;
}

void AActor::SetActorScale3D(const FVector& NewScale)
{
    if (RootComponent)
    {
        RootComponent->SetRelativeScale3D(NewScale);
    }
}

float AActor::GetDistanceTo(const AActor* Other) const
{
    return Other ? FVector::Dist(GetActorLocation(), Other->GetActorLocation()) : 0.f;
}

bool AActor::ActorHasTag(const FName& Tag) const
{
    return !Tag.IsNone() && std::find(Tags.begin(), Tags.end(), Tag) != Tags.end();
}

APawn* AActor::GetInstigator() const
{
    return Cast<APawn>(Instigator.Get());
}
void AActor::SetInstigator(APawn* NewInstigator)
{
    Instigator = NewInstigator;
}
AController* AActor::GetInstigatorController() const
{
    APawn* P = GetInstigator();
    return P ? P->GetController() : nullptr;
}

void AActor::BeginPlay()
{
    // Set before the loop because a component's BeginPlay may call AddComponent, which starts the
    // new component itself only when this flag is up. The loop goes by index as the vector can
    // then grow, and HasBegunPlay skips components already started.
    bHasBegunPlay = true;
    for (size_t I = 0; I < Components.size(); ++I)
    {
        if (Components[I]->IsRegistered() && !Components[I]->HasBegunPlay())
        {
            Components[I]->BeginPlay();
        }
    }
    if (InitialLifeSpan > 0.f)
    {
        SetLifeSpan(InitialLifeSpan);
    }
}

void AActor::EndPlay()
{
    for (UActorComponent* Comp : Components)
    {
        Comp->EndPlay();
        Comp->UnregisterComponent();
    }
}

void AActor::Destroy()
{
    if (World)
    {
        World->DestroyActor(this);
    }
    else
    {
        MarkPendingKill();
    }
}

void AActor::SetLifeSpan(float InLifespan)
{
    if (!World)
    {
        InitialLifeSpan = InLifespan;
        return;
    }
    // One handle is reused, so the newest call wins: a span of 10 set at time 3 and replaced by 2
    // at time 4 ends at time 6, not 13.
    World->GetTimerManager().SetTimer(LifeSpanTimer, this, &AActor::Destroy, InLifespan);
}

float AActor::GetLifeSpan() const
{
    if (!World)
    {
        return InitialLifeSpan;
    }
    // The timer manager answers -1 when no such timer is pending; this becomes 0, so 0 also means
    // that no end is set.
    const float Remaining = World->GetTimerManager().GetTimerRemaining(LifeSpanTimer);
    return Remaining < 0.f ? 0.f : Remaining;
}

float AActor::TakeDamage(float DamageAmount, const FDamageEvent& DamageEvent, AController* EventInstigator,
                         AActor* DamageCauser)
{
    // Only exactly zero is silent; a negative amount still raises the event.
    if (DamageAmount != 0.f)
    {
        RaiseEvent("ReceiveAnyDamage", nullptr,
                   {static_cast<double>(DamageAmount), static_cast<UClass*>(DamageEvent.DamageTypeClass),
                    static_cast<UObject*>(EventInstigator), static_cast<UObject*>(DamageCauser)});
    }
    return DamageAmount;
}
