/*
 * Turns a live world into the plain values that the replay and the drawing read. Level takes the
 * parts that stay put, and Frame takes the other actors with a root component, so the two share
 * one test for static geometry. Frame works in two passes: it first builds the actor list and
 * notes each actor's index, then ties the passive slots to those indices. What the engine cannot
 * tell, such as who is the player or a doctor, comes from GameObservation.
 */
#include "Match/GameProbes.h"

#include "AI/AIController.h"

#include "Collision/PrimitiveComponent.h"
#include "GameFramework/Character.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "World/World.h"

// What only the game knows of its actors it tells through its observation.
#include "Palecrest/Observation/Observation.h"

#include <cmath>
#include <map>

namespace
{
// Null both for an actor without a root and for one whose root has no collision shape; the IsA
// test is what makes the static_cast valid.
const UPrimitiveComponent* RootPrimitive(const AActor* Actor)
{
    const USceneComponent* Root = Actor->GetRootComponent();
    return Root && Root->IsA<UPrimitiveComponent>() ? static_cast<const UPrimitiveComponent*>(Root) : nullptr;
}

// Level keeps the actors that pass this and Frame skips them, so a change here moves actors
// between the replay's header and its frames.
bool IsStaticGeometry(const AActor* Actor)
{
    const UPrimitiveComponent* Prim = RootPrimitive(Actor);
    return Prim && Prim->GetCollisionObjectType() == ECC_WorldStatic;
}

FSnapShape RootShape(const AActor* Actor)
{
    const UPrimitiveComponent* Prim = RootPrimitive(Actor);
    return Prim ? SnapShapeOf(Prim->GetWorldShape()) : FSnapShape{};
}

} // namespace

// The result points into Actors, so it is good only while that vector is unchanged. Null when the
// frame holds no player.
const FSnapActor* FFrameSnapshot::PlayerActor() const
{
    for (const FSnapActor& A : Actors)
    {
        if (A.Player)
        {
            return &A;
        }
    }
    return nullptr;
}

namespace GameProbes
{
UClass* ClassNamed(const char* Name)
{
    UClass* C = FClassRegistry::Find(Name);
    // The registry's answer counts only if the class bears exactly the name asked for; a looser
    // match comes back as null.
    return C && C->GetName() == Name ? C : nullptr;
}

// Fills the difficulty, geometry and spawns; the level's name, seed, fps and player keep their
// defaults for the caller to set. Without a difficulty its text stays empty and both numbers stay
// unset.
FSnapLevel Level(UWorld& World)
{
    FSnapLevel L;
    if (const auto Difficulty = GameObservation::LevelDifficulty(World))
    {
        L.Difficulty = Difficulty->Level;
        L.NumAggressive = static_cast<int32>(Difficulty->NumAggressive);
        L.NumAttacking = static_cast<int32>(Difficulty->NumAttacking);
    }
    for (const AActor* Actor : World.GetActors())
    {
        if (IsStaticGeometry(Actor))
        {
            L.Geometry.push_back({Actor->GetName(), RootShape(Actor)});
        }
        else if (GameObservation::IsSpawnLocation(Actor))
        {
            L.Spawns.push_back({Actor->GetName(), Actor->GetActorLocation(), RootShape(Actor)});
        }
    }
    return L;
}

// The points an AI pawn's move still walks through, when it has one under way.
std::vector<FVector> PathOf(const AActor& Actor)
{
    std::vector<FVector> Points;
    const auto* Pawn = Cast<APawn>(&Actor);
    // Only a pawn led by an AI controller has points to give; for any other actor the list stays
    // empty.
    if (const auto* AI = Pawn ? Cast<AAIController>(Pawn->GetController()) : nullptr)
    {
        AI->GetPathPoints(Points);
    }
    return Points;
}

namespace
{
// What any actor shows: its class and name, where it is, how fast it moves and its shape, and what
// the game tells of it.
FSnapActor ActorOf(UWorld& World, const AActor& Actor, const AActor* Player, bool bPaths)
{
    FSnapActor A;
    // Assigns just the observed base part of A; the engine's own fields are filled below.
    static_cast<FObservedActor&>(A) = GameObservation::Observe(World, Actor, Player);
    A.Class = Actor.GetClass()->GetName();
    A.Name = Actor.GetName();
    A.Location = Actor.GetActorLocation();
    A.Yaw = FRotator::NormalizeAxis(Actor.GetActorRotation().Yaw);
    if (Actor.IsA<ACharacter>())
    {
        if (const UCharacterMovementComponent* Move =
                static_cast<const ACharacter&>(Actor).GetCharacterMovement())
        {
            // Height is left out, so a fall does not count as walking: a velocity of (300, 400,
            // -900) gives 500.
            A.Speed = std::hypot(Move->Velocity.X, Move->Velocity.Y);
        }
    }
    A.Shape = RootShape(&Actor);
    if (bPaths)
    {
        A.Path = PathOf(Actor);
    }
    return A;
}

// The doctors alive, and of them those pressing and those waiting.
void CountDoctors(const FSnapActor& A, FSnapCounts& Counts)
{
    // A living doctor adds to exactly one of the two groups, so aggressive plus waiting equals
    // alive.
    if (A.Doctor && A.Doctor->State != EDoctorState::Dead)
    {
        ++Counts.DoctorsAlive;
        ++(A.Doctor->bAggressive ? Counts.DoctorsAggressive : Counts.DoctorsWaiting);
    }
}

// The waiting slots around the player, each with the index of the actor holding it.
void AddPassiveSlots(UWorld& World, const std::map<const AActor*, int32>& IndexOf, FFrameSnapshot& F)
{
    for (const GameObservation::FPassiveSlot& Slot : GameObservation::PassiveSlots(World))
    {
        const auto It = IndexOf.find(Slot.Holder);
        // -1 marks a slot whose holder is not in this frame's list, a free slot included.
        const int32 Holder = It == IndexOf.end() ? -1 : It->second;
        if (Holder >= 0 && F.Actors[Holder].Doctor)
        {
            // The size before the push below is this slot's own index: for the third slot it is 2.
            // PassiveSlots and SlotHolders grow together, so one index serves both.
            F.Actors[Holder].Doctor->PassiveSlot = static_cast<int32>(F.PassiveSlots.size());
        }
        F.PassiveSlots.push_back(Slot.Location);
        F.SlotHolders.push_back(Holder);
    }
}

} // namespace

// Of the counts only the doctors' are set here; the damage totals stay 0 for the match to fill.
FFrameSnapshot Frame(UWorld& World, bool bPaths)
{
    FFrameSnapshot F;
    F.Frame = World.GetFrameNumber();
    F.Time = World.GetTimeSeconds();
    const AActor* Player = GameObservation::PlayerCharacter(World);
    std::map<const AActor*, int32> IndexOf;
    for (const AActor* Actor : World.GetActors())
    {
        if (!Actor->GetRootComponent() || IsStaticGeometry(Actor))
        {
            continue;
        }
        FSnapActor A = ActorOf(World, *Actor, Player, bPaths);
        CountDoctors(A, F.Counts);
        // Taken before the push, so it is the position the actor is about to get.
        IndexOf[Actor] = static_cast<int32>(F.Actors.size());
        F.Actors.push_back(std::move(A));
    }
    // Must follow the loop: it looks holders up in IndexOf and writes into the finished F.Actors.
    AddPassiveSlots(World, IndexOf, F);
    F.Camera = GameObservation::Camera(World);
    for (const FEffectRecord& E : World.EffectsLog)
    {
        F.Effects.push_back({E.Kind == FEffectRecord::EKind::Sound, E.Asset, E.Location, E.AttachedTo});
    }
    return F;
}

} // namespace GameProbes
