// UWorld: the running level. It owns the actors, steps time and keeps the world's services:
// timers, gravity, spawning, destruction, the game mode and player controllers, the console, and
// the logs of effects played and events raised.
//
// One frame, UWorld::Tick(DeltaSeconds), always runs in this order:
//   1. Time: TimeSeconds += DeltaSeconds; DeltaSeconds is the frame time for everything below.
//   2. Input: each player controller processes the key events received since the last frame
//      (action bindings fire in the order of the events), then calls every axis binding of its
//      pawn with the axis's current value (also 0).
//   3. Actor ticks, then movement. The actors are walked in spawn order: the actor's Tick, then
//      each of its ticking components in creation order, then (for simulating primitives) one
//      physics step. Actors spawned during the frame first tick (and move) in the next. Actors that
//      have not begun play do not tick. Only the world's list of ticking actors is walked (see
//      GetTickingActors). A tick that changes what ticks takes effect where a walk of every actor
//      would see it: an actor enabled, or a body started, later in spawn order ticks this frame,
//      an earlier one from the next; one disabled or destroyed before its turn does not tick.
//   3a. Actor ticks as above, except character movement.
//   3b. Movement: every ticking character movement component moves its character, one after
//      another in the same order (spawn order, then component order). Each move collides with
//      the others where the moves before it in this phase left them, so no character is moved
//      into another. Landing, and whatever a move raises, runs in the mover's turn. An actor
//      destroyed before its turn does not move.
//      So every tick of 3a sees every character where the previous frame's movement left it
//      (or where a tick before it this frame put it directly), whatever their places in the spawn
//      order: a controller sees its pawn, and a doctor the player, as they stood at the phase's
//      start, and the input a tick gives is moved on in the same frame.
//      The broad phase is re-binned once as the phase begins and once as it ends; queries during
//      it widen their walk by the farthest any shape has left its cells and answer as an
//      up-to-date grid would.
//      The older interleaved order stays selectable for comparison (SetMovementPhase(false),
//      console "MovementPhase 0"): there a character moves in its movement component's turn in
//      step 3, after its actor's Tick, so actors later in spawn order see it where it has moved to
//      this frame and earlier ones where it stood; each moved shape is re-binned in the broad
//      phase once, by the next query after it.
//   4. Timers: every timer due at or before TimeSeconds fires, in order of due time (ties in the
//      order they were armed). A timer armed by one of these callbacks fires in a later frame.
//   5. Destruction: actors destroyed during the frame (or whose life span ended) leave the world
//      and are freed, newest first. From the moment Destroy is called they no longer tick, are
//      left out of look-ups and overlap queries, and weak references to them read null.
#pragma once
#include "Collision/BroadPhase.h"
#include "Collision/StaticGeometry.h"
#include "Object/Object.h"
#include "World/Actor.h"
#include "World/TimerManager.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class AGameModeBase;
class APlayerController;
class FNavigationSystem;
class APawn;
class UPrimitiveComponent;

enum class ESpawnActorCollisionHandlingMethod : uint8
{
    Default,     // refuse the spawn when the root is blocked where it would stand
    AlwaysSpawn, // spawn whatever the collision
    DontSpawnIfColliding,
};

struct FActorSpawnParameters
{
    AActor* Owner = nullptr;
    APawn* Instigator = nullptr;
    FName Name;
    ESpawnActorCollisionHandlingMethod SpawnCollisionHandlingOverride =
        ESpawnActorCollisionHandlingMethod::Default;
    FVector Scale{1.f, 1.f, 1.f};
    // Runs after construction, before components register and play begins (level loading sets
    // placed properties here).
    std::function<void(AActor*)> CustomPreSpawnInitalization;
};

struct FEffectRecord
{
    enum class EKind : uint8
    {
        Particle,
        Sound,
    };
    EKind Kind = EKind::Particle;
    std::string Asset;
    FVector Location;
    FRotator Rotation;
    double Time = 0.0;
    std::string AttachedTo; // "Actor.Component" for attached particles
    float Volume = 1.f;     // for sounds: the multiplier times the sound class's volume when played
    float Pitch = 1.f;
    float VolumeMultiplier = 1.f; // for sounds: as the caller passed it, before the class's volume
};

struct FEventRecord
{
    double Time = 0.0;
    std::string ObjectName;
    std::string ClassName;
    std::string EventName;
};

class UWorld
{
public:
    UWorld();
    ~UWorld();
    UWorld(const UWorld&) = delete;
    UWorld& operator=(const UWorld&) = delete;

    // ----- time -----
    void Tick(float DeltaSeconds);
    double GetTimeSeconds() const { return TimeSeconds; }
    float GetDeltaSeconds() const { return DeltaSeconds; }
    uint64 GetFrameNumber() const { return FrameNumber; }
    FTimerManager& GetTimerManager() { return Timers; }
    float GetGravityZ() const { return GravityZ; }
    float GravityZ = -980.f;

    // ----- actors -----
    AActor* SpawnActor(UClass* Class, const FVector& Location = {}, const FRotator& Rotation = {},
                       const FActorSpawnParameters& Params = {});
    template <class T>
    T* SpawnActor(UClass* Class, const FVector& Location = {}, const FRotator& Rotation = {},
                  const FActorSpawnParameters& Params = {})
    {
        return Cast<T>(SpawnActor(Class ? Class : T::StaticClass(), Location, Rotation, Params));
    }
    template <class T>
    T* SpawnActor(const FVector& Location = {}, const FRotator& Rotation = {},
                  const FActorSpawnParameters& Params = {})
    {
        return SpawnActor<T>(T::StaticClass(), Location, Rotation, Params);
    }
    void DestroyActor(AActor* Actor);
    // Live actors in spawn order (destroyed ones are left out). The list is the world's own:
    // copy it before spawning or destroying while walking it.
    const std::vector<AActor*>& GetActors() const { return LiveActors; }
    template <class T> std::vector<T*> GetActorsOfClass() const
    {
        std::vector<T*> Out;
        for (AActor* A : LiveActors)
        {
            if (T* Typed = Cast<T>(A))
            {
                Out.push_back(Typed);
            }
        }
        return Out;
    }
    AActor* FindActorByName(const std::string& Name) const;
    // The actors whose turn in the actor ticks has something to do, in spawn order: live actors
    // whose own tick is enabled or that have a registered component that ticks or simulates.
    std::vector<const AActor*> GetTickingActors() const;
    // Registered primitives on the WorldStatic channel with query collision on: the level's floors
    // and walls, in actor order. Kept as they come and go, never searched for.
    const std::vector<const UPrimitiveComponent*>& GetStaticGeometry() const
    {
        return StaticGeometry.GetComponents();
    }
    // The same shapes with their world-space forms, axes and bounds.
    const FStaticGeometry& GetStaticShapes() const { return StaticGeometry; }
    // Would a root component standing here be blocked by something it blocks?
    bool IsBlocked(const UPrimitiveComponent& Root);
    // The navigation of the level: made when play starts (its grid built from the static geometry
    // on its first query), built again where static geometry is spawned or destroyed during play.
    // Null before play.
    FNavigationSystem* GetNavigationSystem() const { return NavigationSystem.get(); }
    // Registered primitives (of the kind given, or any) whose bounds may meet the box [Min, Max]
    // (a superset for the caller's exact test), in actor and component order, written into Out.
    // Queries bring the broad phase up to date with what moved, so they are not const.
    void QueryPrimitives(const FVector& Min, const FVector& Max, std::vector<UPrimitiveComponent*>& Out,
                         FWorldShape::EKind OnlyKind = FWorldShape::EKind::None);
    // The live actors owning such primitives (of the kind given, or any), in actor order, each
    // once, written into Out.
    void QueryActors(const FVector& Min, const FVector& Max, std::vector<AActor*>& Out,
                     FWorldShape::EKind OnlyKind = FWorldShape::EKind::None);

    // ----- play -----
    // Spawns the game mode of this class (the authority game mode).
    AGameModeBase* SetGameMode(UClass* GameModeClass);
    AGameModeBase* GetAuthGameMode() const;
    // Starts play: the game mode logs in player 0 (controller and default pawn), then every actor
    // begins play. Actors spawned afterwards begin play as they spawn.
    void BeginPlay();
    bool HasBegunPlay() const { return bBegunPlay; }
    void AddPlayerController(APlayerController* PC);
    APlayerController* GetFirstPlayerController() const;

    // ----- console -----
    // Runs "Name [args]" as the console command of that name on the player's pawn, the player
    // controller or the game mode (the first that has it). False when no such command exists.
    // The world's own command "MovementPhase 1|0" switches the frame order (SetMovementPhase).
    bool Exec(const std::string& Command, std::string* OutError = nullptr);

    // ----- frame order -----
    // Whether characters move in a phase of their own after every actor's tick (see the frame
    // order above). On by default; off, each moves in its movement component's turn.
    void SetMovementPhase(bool bInPhase) { bMovesInPhase = bInPhase; }
    bool MovesInPhase() const { return bMovesInPhase; }

    // ----- logs -----
    // Both logs keep the newest records: once one holds MaxLogRecords, its older half is dropped,
    // so a world played for hours holds a bounded log whether or not anyone drains it.
    static constexpr size_t MaxLogRecords = size_t{1} << 16;
    std::vector<FEffectRecord> EffectsLog;
    void RecordEffect(FEffectRecord Record);
    std::vector<FEventRecord> EventLog;
    bool bRecordEvents = true;
    void NotifyEventRaised(UObject* Obj, const FName& EventName, const FEventArgs& Args = {});
    using FEventObserver = std::function<void(UObject*, const FName&)>;
    void AddEventObserver(FEventObserver Observer) { EventObservers.push_back(std::move(Observer)); }
    // For readers that need what travelled with the event (a damage amount, a spawned actor).
    using FEventArgsObserver = std::function<void(UObject*, const FName&, const FEventArgs&)>;
    void AddEventArgsObserver(FEventArgsObserver Observer)
    {
        EventArgsObservers.push_back(std::move(Observer));
    }

    // Spawn counter per class, for unique names.
    // The number the next actor of Class is named with ("BP_Doctor_12"), counted from 0.
    uint32 TakeActorNameNumber(UClass* Class);

private:
    friend class UPrimitiveComponent;
    friend class AActor;
    // Called whenever what an actor ticks may have changed (registration, tick switched, physics
    // started or stopped, destruction). An actor that now has something to tick joins the list
    // at once, in its place; one that has nothing left is marked and leaves at the frame's end.
    void ReviewTicking(AActor& Actor);
    void DropActorsThatStoppedTicking();
    // Where a component comes in the walk of actors (spawn order) and their components.
    uint64 ComponentOrder(const UActorComponent& Component) const;

    // Calls Visit for each actor in the ticking list spawned before SpawnedBefore that is in play,
    // in spawn order, following the list as ticks change it.
    template <class FVisit> void WalkTickingActors(uint64 SpawnedBefore, FVisit&& Visit);
    void RunActorTicks(float Dt);
    void RunMovement(float Dt, uint64 SpawnedBefore);
    // The actor's ticking components of the phase (and, with the actor ticks, its physics steps).
    enum class EComponentsTicked : uint8
    {
        All,        // the interleaved order: every ticking component in its actor's turn
        ActorTicks, // the movement phase's 3a: all but those of the movement phase
        Movement,   // the movement phase's components only
    };
    template <EComponentsTicked Which> void TickComponents(AActor& Actor, float Dt);
    bool ExecMovementPhase(const std::vector<FValue>& Args, std::string* OutError);
    bool bMovesInPhase = true;
    void ProcessInput(float Dt);
    void FlushDestroyed();
    void BeginPlayFor(AActor* Actor);

    // Static geometry spawned or destroyed after play started.
    void NotifyStaticGeometryChanged(const AActor& Actor);

    // Declared before the actors, so that it outlives them.
    std::unique_ptr<FNavigationSystem> NavigationSystem;
    std::vector<std::unique_ptr<AActor>> Actors;
    std::vector<AActor*> LiveActors;
    std::vector<AActor*> TickingActors;
    // Counts entries that joined before others (which moves the later ones along).
    uint64 TickingActorsInserted = 0;
    bool bSomeTickingActorsLeaving = false;
    uint64 NextSpawnOrder = 0;
    FStaticGeometry StaticGeometry;
    FBroadPhase BroadPhase;
    std::vector<AActor*> PendingDestroy;
    std::vector<APlayerController*> PlayerControllers;
    TWeakObjectPtr<AGameModeBase> GameMode;
    FTimerManager Timers;
    double TimeSeconds = 0.0;
    float DeltaSeconds = 0.f;
    uint64 FrameNumber = 0;
    bool bBegunPlay = false;
    bool bTearingDown = false;
    std::vector<FEventObserver> EventObservers;
    std::vector<FEventArgsObserver> EventArgsObservers;
    std::vector<std::pair<UClass*, int>> NameCounters;
};
