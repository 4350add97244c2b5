/*
 * Runs a level: it spawns and destroys actors, steps each frame, and answers spatial, name and
 * console look-ups. The world owns actors through Actors; LiveActors, TickingActors and
 * PlayerControllers hold raw pointers into it, so an actor leaves those lists before its memory is
 * freed. SpawnActor fills the lists, DestroyActor marks an actor dead, and the end of Tick sweeps
 * the ticking list and then frees the dead. SpawnOrder is the shared sort key: it lets the tick
 * walks find their place again when a callback changes the list under them. BeginPlay has to run
 * before actors tick, because the walks skip those that have not begun play.
 */
#include "World/World.h"

#include "Collision/PrimitiveComponent.h"
#include "Collision/StaticBox.h"
#include "GameFramework/Controller.h"
#include "GameFramework/GameMode.h"
#include "GameFramework/Pawn.h"
#include "Navigation/NavigationSystem.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace
{
// Objects that belong to no world raise their events without a record or an observer call here.
void ForwardEventToWorld(UObject* Obj, const FName& EventName, const FEventArgs& Args)
{
    if (UWorld* World = Obj->GetWorld())
    {
        World->NotifyEventRaised(Obj, EventName, Args);
    }
}
// The comma expression installs the hook during static initialisation and yields true, so it is
// set up once per program rather than once per world.
const bool bEventHookInstalled = (SetEventRaisedHook(&ForwardEventToWorld), true);

// A console word: a whole number that fits in 64 bits, a finite number, true or false, or else
// the word itself. The typed parameter converts (or refuses) it on arrival.
FValue ParseConsoleWord(const std::string& Word)
{
    const char* Begin = Word.c_str();
    char* End = nullptr;
    // strtoll reports overflow only through errno and does not reset it on success, so an old
    // ERANGE would otherwise spoil a good number.
    errno = 0;
    const long long I = std::strtoll(Begin, &End, 10);
    // The whole word has to be consumed. "12" becomes an integer; "12.5" stops at the point and
    // goes on to strtod; "99999999999999999999" sets ERANGE and also ends up as a double.
    if (End != Begin && *End == '\0' && errno != ERANGE)
    {
        return static_cast<int64>(I);
    }
    End = nullptr;
    const double D = std::strtod(Begin, &End);
    // "nan" and "inf" parse completely but are not finite, so they stay words.
    if (End != Begin && *End == '\0' && std::isfinite(D))
    {
        return D;
    }
    if (Word == "true" || Word == "false")
    {
        return Word == "true";
    }
    return Word;
}
} // namespace

UWorld::UWorld()
{
    (void)bEventHookInstalled;
}

UWorld::~UWorld()
{
    // Set before any EndPlay runs: SpawnActor then refuses, so Actors cannot grow under the loop
    // below, and ticking reviews and navigation updates return at once.
    bTearingDown = true;
    for (auto& Actor : Actors)
    {
        if (!Actor->IsPendingKill())
        {
            Actor->EndPlay();
            Actor->MarkPendingKill();
        }
    }
    // These raw pointers go before the actors do, so destructors find no list entry pointing at
    // freed memory.
    LiveActors.clear();
    TickingActors.clear();
    // Newest first, so that nothing outlives what it was spawned after.
    while (!Actors.empty())
    {
        Actors.pop_back();
    }
}

uint32 UWorld::TakeActorNameNumber(UClass* Class)
{
    for (auto& [C, Count] : NameCounters)
    {
        if (C == Class)
        {
            // The stored count is the next number to hand out: the first actor of a class stores 1
            // and gets 0, the second gets 1 and leaves 2.
            return static_cast<uint32>(Count++);
        }
    }
    NameCounters.emplace_back(Class, 1);
    return 0;
}

AActor* UWorld::SpawnActor(UClass* Class, const FVector& Location, const FRotator& Rotation,
                           const FActorSpawnParameters& Params)
{
    if (!Class || !Class->IsChildOf(AActor::StaticClass()) || !Class->GetNativeClass()->CanCreate() ||
        bTearingDown)
    {
        return nullptr;
    }
    // A number is taken only when the caller gives no name. A spawn refused further down has
    // already used its number, so numbering can have gaps.
    std::unique_ptr<UObject> Obj(
        Params.Name.IsNone()
            ? Class->CreateNumberedObject(FName(Class->GetName()), TakeActorNameNumber(Class))
            : Class->CreateObject(Params.Name));
    // Obj keeps ownership until the actor enters Actors, so each early return below frees the new
    // object.
    AActor* Actor = dynamic_cast<AActor*>(Obj.get());
    if (!Actor)
    {
        return nullptr;
    }
    Actor->World = this;
    Actor->Owner = Params.Owner;
    Actor->Instigator = Params.Instigator;
    if (USceneComponent* Root = Actor->GetRootComponent())
    {
        // Multiplies the scale the class already gave its root, so the default of ones leaves that
        // scale as it was.
        Root->SetRelativeScale3D(Root->GetRelativeScale3D() * Params.Scale);
        Root->SetWorldLocation(Location);
        Root->SetWorldRotation(Rotation);
    }
    // Runs after the transform is set and before the collision test, so a root moved by the
    // callback is tested where it finally stands.
    if (Params.CustomPreSpawnInitalization)
    {
        Params.CustomPreSpawnInitalization(Actor);
    }
    // Default and DontSpawnIfColliding behave alike here. An actor whose root is not a primitive
    // is not tested.
    if (Params.SpawnCollisionHandlingOverride != ESpawnActorCollisionHandlingMethod::AlwaysSpawn)
    {
        if (const UPrimitiveComponent* Root = Cast<UPrimitiveComponent>(Actor->GetRootComponent()))
        {
            if (IsBlocked(*Root))
            {
                Actor->MarkPendingKill();
                return nullptr;
            }
        }
    }
    Actors.emplace_back(static_cast<AActor*>(Obj.release()));
    // Given only to accepted spawns and always rising, so appending keeps Actors and LiveActors
    // sorted by it.
    Actor->SpawnOrder = NextSpawnOrder++;
    LiveActors.push_back(Actor);
    Actor->RegisterAllComponents();
    Actor->PostInitializeComponents();
    // The world follows the actor's tick state from here: once, with every component registered,
    // rather than again at each registration.
    Actor->bJoinedWorld = true;
    ReviewTicking(*Actor);
    // PostInitializeComponents may already have destroyed the actor. Before play starts nothing is
    // done here, because UWorld::BeginPlay walks the whole list later.
    if (bBegunPlay && !Actor->IsPendingKill())
    {
        NotifyStaticGeometryChanged(*Actor);
        BeginPlayFor(Actor);
    }
    // An actor destroyed during its own BeginPlay is reported as null, although its memory stays
    // until the next flush.
    return Actor->IsPendingKill() ? nullptr : Actor;
}

void UWorld::BeginPlayFor(AActor* Actor)
{
    // Makes a second call harmless: an actor spawned while UWorld::BeginPlay is looping begins
    // play in SpawnActor and is then met again by the loop.
    if (!Actor->HasActorBegunPlay() && !Actor->IsPendingKill())
    {
        Actor->BeginPlay();
    }
}

void UWorld::DestroyActor(AActor* Actor)
{
    if (!Actor || Actor->IsPendingKill() || Actor->GetWorld() != this)
    {
        return;
    }
    // EndPlay runs before the mark, so the actor still counts as live while it cleans up.
    Actor->EndPlay();
    Actor->MarkPendingKill();
    for (UActorComponent* Comp : Actor->GetComponents())
    {
        Comp->MarkPendingKill();
    }
    NotifyStaticGeometryChanged(*Actor);
    // Comes after MarkPendingKill, which is what makes the review find nothing left to tick and
    // mark the actor as leaving.
    ReviewTicking(*Actor);
    // Newest actors are destroyed most (texts, effects): search from the back.
    const auto Live = std::find(LiveActors.rbegin(), LiveActors.rend(), Actor);
    if (Live != LiveActors.rend())
    {
        // A reverse iterator's base() is one past its element, so step once more first. In [A, B,
        // C] with B found, next(Live) refers to A and its base() is B.
        LiveActors.erase(std::next(Live).base());
    }
    Timers.ClearAllTimersForObject(Actor);
    // The object stays allocated until FlushDestroyed, so callers further up the stack can still
    // ask it IsPendingKill this frame.
    PendingDestroy.push_back(Actor);
    PlayerControllers.erase(std::remove(PlayerControllers.begin(), PlayerControllers.end(), Actor),
                            PlayerControllers.end());
}

void UWorld::FlushDestroyed()
{
    // PendingDestroy only signals that there is work; which actors leave is decided by
    // IsPendingKill below.
    if (PendingDestroy.empty())
    {
        return;
    }
    PendingDestroy.clear();
    // Take the destroyed actors out first and free them once the list is whole again, so that
    // nothing freed here can see the list half rearranged.
    std::vector<std::unique_ptr<AActor>> Leaving;
    std::vector<std::unique_ptr<AActor>> Staying;
    Staying.reserve(Actors.size());
    // Splitting in one pass keeps the relative order of both halves, so Actors stays in spawn
    // order.
    for (auto& A : Actors)
    {
        (A->IsPendingKill() ? Leaving : Staying).push_back(std::move(A));
    }
    Actors = std::move(Staying);
    // Newest first, as at the end of play.
    while (!Leaving.empty())
    {
        Leaving.pop_back();
    }
}

void UWorld::ReviewTicking(AActor& Actor)
{
    if (bTearingDown || !Actor.bJoinedWorld)
    {
        return;
    }
    const bool bTicks = !Actor.IsPendingKill() && Actor.HasSomethingToTick();
    // An actor already listed only has its mark changed. Erasing it here would shift the indices
    // of a walk in progress, and one switched off and on again within a frame keeps its place.
    if (Actor.bInTickingList)
    {
        Actor.bTickingLeaving = !bTicks;
        bSomeTickingActorsLeaving = bSomeTickingActorsLeaving || !bTicks;
        return;
    }
    if (!bTicks)
    {
        return;
    }
    const auto Place = std::lower_bound(TickingActors.begin(), TickingActors.end(), Actor.SpawnOrder,
                                        [](const AActor* A, uint64 Order) { return A->SpawnOrder < Order; });
    // With orders 2, 5, 9 listed, an actor of order 7 goes before 9 and is counted, which tells a
    // running walk to find its place again. Order 12 goes at the end, moves nothing and is not
    // counted.
    if (Place != TickingActors.end())
    {
        ++TickingActorsInserted;
    }
    TickingActors.insert(Place, &Actor);
    Actor.bInTickingList = true;
    Actor.bTickingLeaving = false;
}

void UWorld::DropActorsThatStoppedTicking()
{
    if (!bSomeTickingActorsLeaving)
    {
        return;
    }
    bSomeTickingActorsLeaving = false;
    // The predicate also brings bInTickingList up to date, so an actor dropped here can join again
    // through ReviewTicking.
    std::erase_if(TickingActors,
                  [](AActor* A)
                  {
                      A->bInTickingList = !A->bTickingLeaving;
                      return A->bTickingLeaving;
                  });
}

std::vector<const AActor*> UWorld::GetTickingActors() const
{
    std::vector<const AActor*> Out;
    for (const AActor* A : TickingActors)
    {
        if (!A->bTickingLeaving)
        {
            Out.push_back(A);
        }
    }
    return Out;
}

uint64 UWorld::ComponentOrder(const UActorComponent& Component) const
{
    const AActor* Owner = Component.GetOwner();
    if (!Owner)
    {
        return 0;
    }
    const auto& Comps = Owner->GetComponents();
    // The index fills the low 20 bits and the spawn order the bits above: order 3, index 2 gives 3
    // * 1048576 + 2 = 3145730. Keys therefore sort by actor first, then by component.
    const auto Index = static_cast<uint64>(std::find(Comps.begin(), Comps.end(), &Component) - Comps.begin());
    // An actor has far fewer than a million components.
    return (Owner->SpawnOrder << 20) | Index;
}

AActor* UWorld::FindActorByName(const std::string& Name) const
{
    for (const auto& A : Actors)
    {
        // Actors still holds destroyed ones until the flush, hence the check. If names repeat, the
        // earliest spawned live actor wins.
        if (!A->IsPendingKill() && A->GetName() == Name)
        {
            return A.get();
        }
    }
    return nullptr;
}

void UWorld::NotifyStaticGeometryChanged(const AActor& Actor)
{
    // Before play there is no navigation system to tell; BeginPlay builds it from what exists by
    // then.
    if (!NavigationSystem || bTearingDown)
    {
        return;
    }
    for (UActorComponent* C : Actor.GetComponents())
    {
        const UPrimitiveComponent* P = C->AsPrimitive();
        if (P && P->GetCollisionObjectType() == ECC_WorldStatic &&
            P->GetWorldShape().Kind == FWorldShape::EKind::Box)
        {
            const FStaticBox Bounds = MakeStaticBox(P->GetWorldShape(), nullptr);
            NavigationSystem->OnStaticGeometryChanged(Bounds.BoundsMin, Bounds.BoundsMax);
        }
    }
}

bool UWorld::IsBlocked(const UPrimitiveComponent& Root)
{
    const AActor* Self = Root.GetOwner();
    const FWorldShape Shape = Root.GetWorldShape();
    if (Shape.Kind == FWorldShape::EKind::None)
    {
        return false;
    }
    thread_local std::vector<UPrimitiveComponent*> Near;
    // Uses the half size of the rotated shape's bounds, so the query box covers the shape at any
    // angle. The exact overlap test follows below.
    const FVector Half = ShapeMath::BoundsHalfSize(Shape, FRotationAxes(Shape.Rotation));
    QueryPrimitives(Shape.Center - Half, Shape.Center + Half, Near);
    for (const UPrimitiveComponent* P : Near)
    {
        const AActor* Owner = P->GetOwner();
        if (Owner == Self || !Owner || Owner->IsPendingKill())
        {
            continue;
        }
        // Touching is not enough: the two responses together must come out as Block, so shapes
        // that merely overlap or ignore each other do not refuse a spawn.
        if (P->IsRegistered() && UPrimitiveComponent::MutualResponse(Root, *P) == ECR_Block &&
            ShapeMath::Overlaps(Shape, P->GetWorldShape(), 0.5f))
        {
            return true;
        }
    }
    return false;
}

void UWorld::QueryPrimitives(const FVector& Min, const FVector& Max, std::vector<UPrimitiveComponent*>& Out,
                             FWorldShape::EKind OnlyKind)
{
    BroadPhase.Query(Min, Max, Out, OnlyKind);
}

void UWorld::QueryActors(const FVector& Min, const FVector& Max, std::vector<AActor*>& Out,
                         FWorldShape::EKind OnlyKind)
{
    thread_local std::vector<UPrimitiveComponent*> Near;
    BroadPhase.Query(Min, Max, Near, OnlyKind);
    Out.clear();
    for (const UPrimitiveComponent* P : Near)
    {
        // Components come grouped by actor, so an actor repeats only next to itself.
        AActor* Owner = P->GetOwner();
        if (Owner && !Owner->IsPendingKill() && (Out.empty() || Out.back() != Owner))
        {
            Out.push_back(Owner);
        }
    }
}

AGameModeBase* UWorld::SetGameMode(UClass* GameModeClass)
{
    // A null class falls back to AGameModeBase in the template. GameMode is a weak reference, so
    // it reads null after a refused spawn or once the mode is destroyed.
    AGameModeBase* GM = SpawnActor<AGameModeBase>(GameModeClass);
    GameMode = GM;
    return GM;
}

AGameModeBase* UWorld::GetAuthGameMode() const
{
    return GameMode.Get();
}

void UWorld::BeginPlay()
{
    if (bBegunPlay)
    {
        return;
    }
    NavigationSystem = std::make_unique<FNavigationSystem>(*this);
    NavigationSystem->Build();
    if (AGameModeBase* GM = GameMode.Get())
    {
        GM->Login();
    }
    // Set after Login, so actors spawned there wait for the loop below and begin in spawn order
    // with the rest.
    bBegunPlay = true;
    // Walks by index and reads the size again each time, because a BeginPlay may spawn actors and
    // reallocate the vector.
    for (size_t I = 0; I < Actors.size(); ++I)
    {
        BeginPlayFor(Actors[I].get());
    }
}

void UWorld::AddPlayerController(APlayerController* PC)
{
    if (PC && std::find(PlayerControllers.begin(), PlayerControllers.end(), PC) == PlayerControllers.end())
    {
        PlayerControllers.push_back(PC);
    }
}

APlayerController* UWorld::GetFirstPlayerController() const
{
    for (APlayerController* PC : PlayerControllers)
    {
        if (IsValid(PC))
        {
            return PC;
        }
    }
    return nullptr;
}

void UWorld::Tick(float InDeltaSeconds)
{
    // A negative, infinite or NaN step counts as zero: the frame still runs, but time cannot go
    // backwards or become NaN.
    const float Dt = std::isfinite(InDeltaSeconds) && InDeltaSeconds > 0.f ? InDeltaSeconds : 0.f;
    ++FrameNumber;
    TimeSeconds += Dt;
    DeltaSeconds = Dt;
    // The timers' clock moves on before input and ticks, so code running in them reads this
    // frame's time from the manager.
    Timers.SetCurrentTime(TimeSeconds);
    ProcessInput(Dt);
    RunActorTicks(Dt);
    Timers.FireDue(TimeSeconds);
    // Before anything is freed: the list holds no actor that is about to go.
    DropActorsThatStoppedTicking();
    FlushDestroyed();
}

void UWorld::ProcessInput(float Dt)
{
    // Works on a copy, since handling input may destroy or add controllers. A destroyed one is
    // still allocated until the flush, so IsValid can turn it away.
    const std::vector<APlayerController*> PCs = PlayerControllers;
    for (APlayerController* PC : PCs)
    {
        if (IsValid(PC))
        {
            PC->ProcessPlayerInput(Dt);
        }
    }
}

template <class FVisit> void UWorld::WalkTickingActors(uint64 SpawnedBefore, FVisit&& Visit)
{
    uint64 Inserted = TickingActorsInserted;
    for (size_t I = 0; I < TickingActors.size(); ++I)
    {
        AActor* Actor = TickingActors[I];
        // Saved before the visit, as it is the key for finding this place again afterwards.
        const uint64 Order = Actor->SpawnOrder;
        // The list is sorted by spawn order, so the first actor at or past the limit ends the
        // walk.
        if (Order >= SpawnedBefore)
        {
            break;
        }
        if (!Actor->bTickingLeaving && !Actor->IsPendingKill() && Actor->HasActorBegunPlay())
        {
            Visit(*Actor);
        }
        // An actor that joined ahead of this one moved it along: go on from just after it.
        if (TickingActorsInserted != Inserted)
        {
            Inserted = TickingActorsInserted;
            I = static_cast<size_t>(std::upper_bound(TickingActors.begin(), TickingActors.end(), Order,
                                                     [](uint64 O, const AActor* A)
                                                     { return O < A->SpawnOrder; }) -
                                    TickingActors.begin()) -
                1;
        }
    }
}

void UWorld::RunActorTicks(float Dt)
{
    // Actors spawned from here on first tick (and move) next frame; they join the list behind
    // these.
    const uint64 SpawnedBefore = NextSpawnOrder;
    if (!bMovesInPhase)
    {
        WalkTickingActors(SpawnedBefore,
                          [&](AActor& Actor)
                          {
                              if (Actor.IsActorTickEnabled())
                              {
                                  Actor.Tick(Dt);
                              }
                              TickComponents<EComponentsTicked::All>(Actor, Dt);
                          });
        return;
    }
    WalkTickingActors(SpawnedBefore,
                      [&](AActor& Actor)
                      {
                          if (Actor.IsActorTickEnabled())
                          {
                              Actor.Tick(Dt);
                          }
                          TickComponents<EComponentsTicked::ActorTicks>(Actor, Dt);
                      });
    // Uses the limit taken before the actor ticks, so an actor spawned by one of them does not
    // move this frame.
    RunMovement(Dt, SpawnedBefore);
}

void UWorld::RunMovement(float Dt, uint64 SpawnedBefore)
{
    BroadPhase.BeginMovementPhase();
    WalkTickingActors(SpawnedBefore,
                      [&](AActor& Actor) { TickComponents<EComponentsTicked::Movement>(Actor, Dt); });
    BroadPhase.EndMovementPhase();
}

template <UWorld::EComponentsTicked Which> void UWorld::TickComponents(AActor& Actor, float Dt)
{
    // Only the components that can tick or simulate are walked, those of this phase. A tick may
    // change which those are (add a component, start one simulating): the walk then goes on from
    // the same place among all the components in the list as it is now.
    constexpr bool bMovement = Which == EComponentsTicked::Movement;
    uint32 Version = Actor.GetTickWalkVersion();
    const std::vector<AActor::FTickWalkEntry>* Walk = &Actor.GetTickWalk();
    for (size_t J = 0; J < Walk->size() && !Actor.IsPendingKill(); ++J)
    {
        // Copied, because the tick below may rebuild the walk while its index is still needed.
        const AActor::FTickWalkEntry Entry = (*Walk)[J];
        if constexpr (Which != EComponentsTicked::All)
        {
            if (Entry.bMovement != bMovement)
            {
                continue;
            }
        }
        UActorComponent* Comp = Entry.Component;
        if (Comp->IsRegistered() && Comp->IsComponentTickEnabled() && !Comp->IsPendingKill())
        {
            Comp->TickComponent(Dt);
        }
        // Physics steps belong to the actor-tick phase or the interleaved order, so a body is not
        // stepped again in the movement phase. It runs even when the component's own tick is
        // disabled.
        if (UPrimitiveComponent* Prim =
                Entry.bPrimitive && !bMovement ? static_cast<UPrimitiveComponent*>(Comp) : nullptr;
            Prim && Prim->IsSimulatingPhysics() && Prim->IsRegistered())
        {
            Prim->StepPhysics(Dt);
        }
        if (Actor.GetTickWalkVersion() != Version)
        {
            Version = Actor.GetTickWalkVersion();
            Walk = &Actor.GetTickWalk();
            // Resumes at the first index above the one just handled: after 2 in [0, 2, 5], a new 3
            // comes next, and if 2 itself has gone, 5 does. When the result is 0, the unsigned
            // subtraction wraps and the loop's ++J brings it back to 0.
            J = static_cast<size_t>(std::upper_bound(Walk->begin(), Walk->end(), Entry.Index,
                                                     [](uint32 Index, const AActor::FTickWalkEntry& E)
                                                     { return Index < E.Index; }) -
                                    Walk->begin()) -
                1;
        }
    }
}

bool UWorld::Exec(const std::string& Command, std::string* OutError)
{
    std::istringstream In(Command);
    std::string Name;
    In >> Name;
    std::vector<FValue> Args;
    std::string Word;
    while (In >> Word)
    {
        Args.push_back(ParseConsoleWord(Word));
    }
    // Handled before the targets are searched, so a function of this name on a pawn, controller or
    // game mode is not reached from the console.
    if (Name == "MovementPhase")
    {
        return ExecMovementPhase(Args, OutError);
    }
    APlayerController* PC = GetFirstPlayerController();
    UObject* Targets[] = {PC ? static_cast<UObject*>(PC->GetPawn()) : nullptr, PC, GameMode.Get()};
    for (UObject* Target : Targets)
    {
        if (!IsValid(Target))
        {
            continue;
        }
        const FFunction* F = Target->GetClass()->FindFunction(Name);
        if (F && F->Has(FUNC_Exec) && F->Invoke)
        {
            const FInvokeResult R = F->Invoke(Target, Args);
            // The first target with the command settles the result; a failed call is reported and
            // not tried on the next target.
            if (!R.bOk && OutError)
            {
                *OutError = R.Error;
            }
            return R.bOk;
        }
    }
    if (OutError)
    {
        *OutError = "no console command named " + Name;
    }
    return false;
}

bool UWorld::ExecMovementPhase(const std::vector<FValue>& Args, std::string* OutError)
{
    const int64* On = Args.size() == 1 ? std::get_if<int64>(&Args[0]) : nullptr;
    const bool* OnBool = Args.size() == 1 ? std::get_if<bool>(&Args[0]) : nullptr;
    // Accepts the integers 0 and 1 or a bool. "1.0" arrives as a double and "2" is out of range,
    // so both are refused with the usage text.
    if ((!On || (*On != 0 && *On != 1)) && !OnBool)
    {
        if (OutError)
        {
            *OutError =
                "MovementPhase takes one argument: 1 (or true) to move characters in a phase of their "
                "own, 0 (or false) to move each in its movement component's turn";
        }
        return false;
    }
    // RunActorTicks reads the setting once as it starts, so a switch made during the actor ticks
    // takes effect next frame.
    SetMovementPhase(OnBool ? *OnBool : *On == 1);
    return true;
}

namespace
{
template <class T> void AppendBounded(std::vector<T>& Log, T&& Record)
{
    if (Log.size() >= UWorld::MaxLogRecords)
    {
        // At 65536 records the oldest 32768 go, and the append leaves 32769. Dropping half at a
        // time keeps the cost of shifting the vector rare.
        Log.erase(Log.begin(), Log.begin() + static_cast<std::ptrdiff_t>(Log.size() / 2));
    }
    Log.push_back(std::move(Record));
}
} // namespace

void UWorld::RecordEffect(FEffectRecord Record)
{
    // Overwrites whatever time the caller filled in with the world's own.
    Record.Time = TimeSeconds;
    AppendBounded(EffectsLog, std::move(Record));
}

void UWorld::NotifyEventRaised(UObject* Obj, const FName& EventName, const FEventArgs& Args)
{
    // Switching recording off stops only the log; the observers below are still called, in the
    // order they were added.
    if (bRecordEvents)
    {
        AppendBounded(EventLog, FEventRecord{TimeSeconds, Obj->GetName(), Obj->GetClass()->GetName(),
                                             EventName.ToString()});
    }
    for (const auto& Observer : EventObservers)
    {
        Observer(Obj, EventName);
    }
    for (const auto& Observer : EventArgsObservers)
    {
        Observer(Obj, EventName, Args);
    }
}
