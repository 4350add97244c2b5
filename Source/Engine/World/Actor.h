// AActor: a thing in the world. It owns its components, has a root component that gives its
// transform, carries tags, may tick every frame, takes damage through TakeDamage (which raises
// the script event ReceiveAnyDamage) and can be destroyed now or after a life span.
#pragma once
#include "Core/TimerHandle.h"
#include "World/DamageEvent.h"
#include "World/SceneComponent.h"

#include <vector>

class AController;
class APawn;

class AActor : public UObject
{
    DECLARE_CLASS(AActor, UObject)

    AActor();

    UWorld* GetWorld() const override { return World; }

    // ----- components -----
    USceneComponent* GetRootComponent() const { return RootComponent; }
    void SetRootComponent(USceneComponent* NewRoot) { RootComponent = NewRoot; }
    const std::vector<UActorComponent*>& GetComponents() const { return Components; }
    // The components the world's tick walks, in creation order, each with its place among all the
    // components: those that can ever tick and primitives that simulate physics. Worked out again
    // after a component is added, registered or unregistered or starts or stops simulating
    // (MarkTickWalkChanged); TickWalkVersion counts those changes.
    struct FTickWalkEntry
    {
        UActorComponent* Component;
        uint32 Index;
        bool bPrimitive; // the component is a primitive (it may simulate)
        bool bMovement;  // it ticks in the movement phase, not with its actor
    };
    const std::vector<FTickWalkEntry>& GetTickWalk()
    {
        if (bTickWalkStale)
        {
            RebuildTickWalk();
        }
        return TickWalk;
    }
    uint32 GetTickWalkVersion() const { return TickWalkVersion; }
    // Also tells the world, which keeps its list of ticking actors by what ticks here.
    void MarkTickWalkChanged();
    // A component's tick was switched on or off: the walk (which holds every component that can
    // tick) stays as it is, and only the world is told.
    void ComponentTickSwitched();
    template <class T> T* FindComponentByClass() const
    {
        for (UActorComponent* C : Components)
        {
            if (T* Typed = Cast<T>(C))
            {
                return Typed;
            }
        }
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponentsByClass() const
    {
        std::vector<T*> Out;
        for (UActorComponent* C : Components)
        {
            if (T* Typed = Cast<T>(C))
            {
                Out.push_back(Typed);
            }
        }
        return Out;
    }
    // Makes and registers a component at run time (registered at once when the actor is in play).
    template <class T> T* AddComponent(FName CompName, UClass* CompClass = nullptr)
    {
        T* Comp = CreateDefaultSubobject<T>(CompName, CompClass);
        if (Comp && bComponentsRegistered)
        {
            Comp->RegisterComponent();
            if (bHasBegunPlay)
            {
                Comp->BeginPlay();
            }
        }
        return Comp;
    }
    void RegisterAllComponents();

    // ----- transform -----
    FVector GetActorLocation() const
    {
        return RootComponent ? RootComponent->GetComponentLocation() : FVector();
    }
    FRotator GetActorRotation() const
    {
        return RootComponent ? RootComponent->GetComponentRotation() : FRotator();
    }
    FVector GetActorScale3D() const
    {
        return RootComponent ? RootComponent->GetComponentScale() : FVector(1.f, 1.f, 1.f);
    }
    FTransform GetActorTransform() const
    {
        return RootComponent ? RootComponent->GetComponentTransform() : FTransform();
    }
    FVector GetActorForwardVector() const { return GetActorRotation().GetForwardVector(); }
    FVector GetActorRightVector() const { return GetActorRotation().GetRightVector(); }
    bool SetActorLocation(const FVector& NewLocation);
    bool SetActorRotation(const FRotator& NewRotation);
    void SetActorScale3D(const FVector& NewScale);
    // As SetActorLocation then SetActorRotation, with one notification of the change.
    void SetActorLocationAndRotation(const FVector& L, const FRotator& R)
    {
        if (RootComponent)
        {
            RootComponent->SetWorldLocationAndRotation(L, R);
        }
    }
    // Straight-line distance between the two actors' locations; 0 without another actor.
    float GetDistanceTo(const AActor* Other) const;

    // ----- identity and ownership -----
    std::vector<FName> Tags;
    bool ActorHasTag(const FName& Tag) const;
    AActor* GetOwner() const { return Owner.Get(); }
    void SetOwner(AActor* NewOwner) { Owner = NewOwner; }
    APawn* GetInstigator() const;
    void SetInstigator(APawn* NewInstigator);
    AController* GetInstigatorController() const;

    // ----- life cycle -----
    virtual void PostInitializeComponents() {}
    virtual void BeginPlay();
    virtual void EndPlay();
    virtual void Tick(float /*DeltaSeconds*/) {}
    bool HasActorBegunPlay() const { return bHasBegunPlay; }
    FTickFunction PrimaryActorTick;
    // Once the actor is in a world, its tick is switched here (not through the field), so that the
    // world's list of ticking actors follows.
    void SetActorTickEnabled(bool bEnabled);
    bool IsActorTickEnabled() const { return PrimaryActorTick.bCanEverTick && PrimaryActorTick.bTickEnabled; }

    // Destroyed at the end of the frame; from now on weak references read null.
    void Destroy();
    // Destroys the actor after the given seconds; 0 (or less) means never and cancels a pending one.
    void SetLifeSpan(float InLifespan);
    float GetLifeSpan() const;
    float InitialLifeSpan = 0.f;

    // ----- damage -----
    // Raises ReceiveAnyDamage(Damage, DamageType, InstigatedBy, DamageCauser) for a non-zero
    // amount and returns the damage taken.
    virtual float TakeDamage(float DamageAmount, const FDamageEvent& DamageEvent,
                             AController* EventInstigator, AActor* DamageCauser);

    bool bHidden = false;

protected:
    void OnSubobjectAdopted(UObject* Sub) override;

private:
    friend class UWorld;
    UWorld* World = nullptr;
    USceneComponent* RootComponent = nullptr;
    std::vector<UActorComponent*> Components;
    void RebuildTickWalk();
    // Whether the actor's turn in the world's tick has anything to do: its own tick is enabled,
    // or a registered component ticks or simulates.
    bool HasSomethingToTick();
    std::vector<FTickWalkEntry> TickWalk;
    uint32 TickWalkVersion = 0;
    bool bTickWalkStale = true;
    TWeakObjectPtr<AActor> Owner;
    TWeakObjectPtr<UObject> Instigator;
    FTimerHandle LifeSpanTimer;
    uint64 SpawnOrder = 0;        // set by the world as the actor joins it
    bool bJoinedWorld = false;    // from then on the world follows its tick state
    bool bInTickingList = false;  // has an entry in the world's list of ticking actors
    bool bTickingLeaving = false; // that entry is skipped and dropped at the frame's end
    bool bHasBegunPlay = false;
    bool bComponentsRegistered = false;
};

inline AActor* UActorComponent::GetOwner() const
{
    return bOwnedByActor ? static_cast<AActor*>(GetOuter()) : nullptr;
}
