/*
 * Finds settings in a loaded level that are valid but probably unintended, and prints them as
 * warnings or, in strict mode, as errors that refuse the run. LevelWarnings hands one list to a
 * series of checks, each appending lines that begin with the place in the level. The checks look
 * at the properties the level gives and at the last call of a setter, falling back to a class
 * default object for a spawner's active state. DifficultyPairWarnings stands apart so that it can
 * judge any game mode object under a place name the caller supplies. ApplyTuningAndReport changes
 * class defaults before it reports on the tuning.
 */
#include "CommandLine/LevelWarnings.h"

#include "Collision/BlockingBox.h"
#include "GameFramework/Character.h"
#include "GameFramework/GameplayStatics.h"
#include "GameFramework/PlayerStart.h"
#include "Match/GameProbes.h"
#include "Object/Reflection.h"
#include "Palecrest/Observation/GameCounters.h"

#include <algorithm>
#include <cmath>

namespace PalecrestHost
{
namespace
{
// ---------------------------------------------------------------------------------------------
// Level warnings. They read the checked level as data: nothing is made or spawned, so a run that
// warns plays exactly as one that does not.

std::string PlaceOf(const FLevel& Level, size_t Index)
{
    // Index counts in the whole Actors array, so a check that skips actors must still pass the
    // original index. A third actor named door reads actors[2] "door".
    const FLevelObject& A = Level.Actors[Index];
    return "actors[" + std::to_string(Index) + "]" + (A.Name.empty() ? "" : " \"" + A.Name + "\"");
}

// Null means that the level does not give the property, not that the actor lacks a value: its
// class default may still set one. The pointer refers into Obj and lives only as long as it.
const FLevelValue* PropertyGiven(const FLevelObject& Obj, const std::string& Name)
{
    for (const FLevelProperty& P : Obj.Properties)
    {
        if (P.Name == Name)
        {
            return &P.Value;
        }
    }
    return nullptr;
}

// The last argument the level's calls pass to Function, if any call does.
const FLevelValue* LastCallArgument(const FLevelObject& Obj, const std::string& Function)
{
    // A later call of a setter replaces what an earlier one stored, so the last match is kept.
    // Calls with any other number of arguments are passed over.
    const FLevelValue* Out = nullptr;
    for (const FLevelCall& Call : Obj.Calls)
    {
        if (Call.Function == Function && Call.Args.size() == 1)
        {
            Out = &Call.Args[0];
        }
    }
    return Out;
}

// A bool getter of a defaults object; false when it has none.
bool CallsGetter(const UObject* Defaults, const char* Getter)
{
    // Goes through reflection, so no header of the class is needed. A missing getter, one with
    // parameters, a failed call or a result that is not a bool all read as false.
    const FFunction* F = Defaults ? Defaults->GetClass()->FindFunction(Getter) : nullptr;
    if (!F || !F->Invoke || !F->Params.empty())
    {
        return false;
    }
    const FInvokeResult R = F->Invoke(const_cast<UObject*>(Defaults), {});
    const bool* B = R.bOk ? std::get_if<bool>(&R.Result) : nullptr;
    return B && *B;
}

bool IsSetValue(const FLevelValue* V)
{
    if (!V)
    {
        return false;
    }
    // Tested before the variant, because a reference to another actor counts as set whatever Value
    // holds. Below, a null class or object is unset, while a plain value such as a number counts
    // as set.
    if (V->IsActorReference())
    {
        return true;
    }
    if (const auto* C = std::get_if<UClass*>(&V->Value))
    {
        return *C != nullptr;
    }
    if (const auto* O = std::get_if<UObject*>(&V->Value))
    {
        return *O != nullptr;
    }
    return !std::holds_alternative<std::monostate>(V->Value);
}

// Level numbers may be held as int64 or double; both are compared as double. Any other kind gives
// no number, so the callers' range checks stay silent about it.
std::optional<double> NumberOf(const FLevelValue* V)
{
    if (!V)
    {
        return std::nullopt;
    }
    if (const auto* D = std::get_if<double>(&V->Value))
    {
        return *D;
    }
    if (const auto* I = std::get_if<int64>(&V->Value))
    {
        return static_cast<double>(*I);
    }
    return std::nullopt;
}

// A blocking box whose top lies below Point and whose footprint (turned by its yaw) holds it.
bool HasFloorUnder(const FLevel& Level, const FVector& Point)
{
    // Distance does not matter: a floor far below the point counts as much as one right under it.
    for (const FLevelObject& A : Level.Actors)
    {
        if (!A.Class->IsChildOf(ABlockingBox::StaticClass()))
        {
            continue;
        }
        const FLevelValue* Given = PropertyGiven(A, "BoxExtent");
        const FVector* GivenExtent = Given ? std::get_if<FVector>(&Given->Value) : nullptr;
        // The extent is a half size, taken from the level if given there and otherwise from the
        // class. Scale may be negative, hence the fabs in the comparisons below.
        const FVector Extent = (GivenExtent ? *GivenExtent : ABlockingBox::DefaultBoxExtent) * A.Scale;
        // Moves the point into the box's own axes so that the footprint becomes a plain range
        // test. Pitch and roll are left out, so a tilted box is treated as level.
        const FVector Local = FRotator(0.f, A.Rotation.Yaw, 0.f).UnrotateVector(Point - A.Location);
        // A box at height 0 with a Z extent of 50 and a Z scale of 2 has its top at 100: a point
        // at 100 has a floor, one at 99 does not.
        const float Top = A.Location.Z + std::fabs(Extent.Z);
        if (std::fabs(Local.X) <= std::fabs(Extent.X) && std::fabs(Local.Y) <= std::fabs(Extent.Y) &&
            Top <= Point.Z)
        {
            return true;
        }
    }
    return false;
}

void WarnGameMode(const FLevel& Level, std::vector<std::string>& Out)
{
    UClass* GameMode = GameProbes::ClassNamed("APalecrestGameMode");
    // If the class is not registered the lookup gives null and this check is skipped; the
    // difficulty pairs are checked either way.
    if (GameMode && !Level.GameMode.Class->IsChildOf(GameMode))
    {
        Out.push_back("gameMode: " + Level.GameMode.Class->GetName() +
                      " is not an APalecrestGameMode: the doctors have no shared record and there are no "
                      "difficulty levels (name a game mode such as BP_PalecrestGameMode)");
    }
    for (std::string& W : DifficultyPairWarnings(Level.GameMode, "gameMode"))
    {
        Out.push_back(std::move(W));
    }
}

// Pickups take away what a negative grant names.
void WarnPickups(const FLevel& Level, std::vector<std::string>& Out)
{
    for (size_t I = 0; I < Level.Actors.size(); ++I)
    {
        for (const char* Grant : {"HealthRestored", "EnergyRestored"})
        {
            // The actor's class is not looked at: any actor that gives a property of this name is
            // judged.
            if (const auto V = NumberOf(PropertyGiven(Level.Actors[I], Grant)); V && *V < 0)
            {
                Out.push_back(PlaceOf(Level, I) + ": properties." + Grant + ": " + ValueToString(*V) +
                              " is negative: collecting the pickup takes it away");
            }
        }
    }
}

void WarnPlayerStarts(const FLevel& Level, std::vector<std::string>& Out)
{
    bool bAny = false;
    for (size_t I = 0; I < Level.Actors.size(); ++I)
    {
        const FLevelObject& A = Level.Actors[I];
        const bool bStart = A.Class->IsChildOf(APlayerStart::StaticClass());
        const UClass* Location = GameProbes::ClassNamed("ASpawnLocation");
        const bool bSpawnLocation = Location && A.Class->IsChildOf(Location);
        bAny = bAny || bStart;
        // Spawn locations need a floor as player starts do, but only a player start sets bAny, so
        // a level with spawn locations alone still gets the warning after the loop.
        if ((bStart || bSpawnLocation) && !HasFloorUnder(Level, A.Location))
        {
            Out.push_back(PlaceOf(Level, I) + ": no floor under " + ValueToString(A.Location) + ": what " +
                          (bStart ? "starts" : "is spawned") + " here falls");
        }
    }
    if (!bAny)
    {
        Out.push_back("actors: no APlayerStart: the player starts at the world's origin");
    }
}

// A spawner starts inactive unless its class says otherwise; only its own calls switch it on.
void WarnNeverActive(const FLevelObject& Spawner, const std::string& Place, std::vector<std::string>& Out)
{
    const FLevelValue* Last = LastCallArgument(Spawner, "SetIsActive");
    const bool* Active = Last ? std::get_if<bool>(&Last->Value) : nullptr;
    // An explicit last call outranks the class default, even when it is false. The default is
    // asked only when there is no such call or its argument is not a bool.
    if (Active ? *Active : CallsGetter(Spawner.Class->GetDefaultObject(), "GetIsActive"))
    {
        return;
    }
    Out.push_back(Place + (Active ? ": its last SetIsActive is false" : ": no call of SetIsActive(true)") +
                  ": the spawner is never active and spawns nothing");
}

// What a spawner brings in must be a character to fight, or to count towards a cleared level.
void WarnSpawnsNoCharacter(const FLevelObject& Spawner, const std::string& Place,
                           std::vector<std::string>& Out)
{
    const FLevelValue* What = PropertyGiven(Spawner, "WhatToSpawn");
    UClass* const* Class = What ? std::get_if<UClass*>(&What->Value) : nullptr;
    // A missing or null class is passed over here because WarnSpawners already reports it.
    if (Class && *Class && !(*Class)->IsChildOf(ACharacter::StaticClass()))
    {
        Out.push_back(Place + ": properties.WhatToSpawn: " + (*Class)->GetName() +
                      " is not a character (ACharacter): what it spawns never fights and is not counted "
                      "among the doctors to clear");
    }
}

void WarnSpawners(const FLevel& Level, std::vector<std::string>& Out)
{
    const UClass* Spawner = GameProbes::ClassNamed("ASpawner");
    // Without a registered ASpawner the loop does not run at all.
    for (size_t I = 0; Spawner && I < Level.Actors.size(); ++I)
    {
        const FLevelObject& A = Level.Actors[I];
        if (!A.Class->IsChildOf(Spawner))
        {
            continue;
        }
        const std::string Place = PlaceOf(Level, I);
        if (!IsSetValue(PropertyGiven(A, "WhatToSpawn")))
        {
            Out.push_back(Place + ": no WhatToSpawn: the spawner spawns nothing");
        }
        // The location can come from the property or from the setter call; either one is enough to
        // stay silent.
        if (!IsSetValue(PropertyGiven(A, "WhereToSpawn")) &&
            !IsSetValue(LastCallArgument(A, "SetWhereToSpawn")))
        {
            Out.push_back(Place + ": no WhereToSpawn: actors appear at the spawner itself");
        }
        const auto Min = NumberOf(LastCallArgument(A, "SetMinSpawnDelay"));
        const auto Max = NumberOf(LastCallArgument(A, "SetMaxSpawnDelay"));
        // Compared only when the level sets both, since class defaults are not read here. With a
        // minimum of 5 and a maximum of 2 the spawner cannot keep both, and the order of the calls
        // decides which survives.
        if (Min && Max && *Min > *Max)
        {
            Out.push_back(Place + ": the minimum spawn delay " + ValueToString(*Min) +
                          " is above the maximum " + ValueToString(*Max) +
                          ": the later call moves the other bound");
        }
        // Zero and values below -1 are reported with different effects; -1 itself is the regular
        // way to ask for no limit and passes.
        if (const auto Count = NumberOf(LastCallArgument(A, "SetNumToSpawn")); Count && *Count == 0)
        {
            Out.push_back(Place + ": SetNumToSpawn(0): the spawner spawns nothing");
        }
        else if (Count && *Count < -1)
        {
            Out.push_back(Place + ": SetNumToSpawn(" + ValueToString(*Count) +
                          "): a count below -1 is stored as -1, which spawns without limit");
        }
        WarnNeverActive(A, Place, Out);
        WarnSpawnsNoCharacter(A, Place, Out);
    }
}

// Asset paths are made into assets as the level is read; the catalogue says which the game ships.
void WarnAssets(const FLevel& Level, std::vector<std::string>& Out)
{
    const auto Check = [&](const FLevelObject& Obj, const std::string& Place)
    {
        // Only properties are checked; assets passed as call arguments are not.
        for (const FLevelProperty& P : Obj.Properties)
        {
            const auto* Asset = std::get_if<UObject*>(&P.Value.Value);
            const FProperty* Property = Obj.Class->FindProperty(P.Name);
            // Leaves out values that are not objects, null objects, and properties that the class
            // does not declare or that have no object class to compare with.
            if (!Asset || !*Asset || !Property || !Property->ObjectClass)
            {
                continue;
            }
            // An asset's name is its path, which is the key of the catalogue. The catalogue gives
            // a class name, and the registry turns that into a class to compare.
            const std::string& Path = (*Asset)->GetName();
            const std::string* Declared = FAssets::DeclaredClass(Path);
            const UClass* DeclaredClass = Declared ? FClassRegistry::Find(*Declared) : nullptr;
            if (!Declared)
            {
                const auto Near = NearestName(Path, FAssets::DeclaredPaths());
                Out.push_back(Place + ": properties." + P.Name + ": \"" + Path +
                              "\" names no asset of the game" +
                              (Near ? " (did you mean \"" + *Near + "\"?)" : std::string()));
            }
            else if (!DeclaredClass || !DeclaredClass->IsChildOf(Property->ObjectClass))
            {
                // Also reached when the catalogue's class name is not in the registry, as its type
                // then cannot be confirmed.
                Out.push_back(Place + ": properties." + P.Name + ": \"" + Path + "\" is a " + *Declared +
                              "; expected a " + Property->ObjectClass->GetName());
            }
        }
    };
    Check(Level.GameMode, "gameMode");
    for (size_t I = 0; I < Level.Actors.size(); ++I)
    {
        Check(Level.Actors[I], PlaceOf(Level, I));
    }
}
} // namespace

std::vector<std::string> LevelWarnings(const FLevel& Level)
{
    std::vector<std::string> Out;
    // The output is grouped by check, not by actor, so one actor's warnings can be apart.
    WarnGameMode(Level, Out);
    WarnPlayerStarts(Level, Out);
    WarnSpawners(Level, Out);
    WarnPickups(Level, Out);
    WarnAssets(Level, Out);
    return Out;
}

namespace
{
// The enemy record holds its aggressive limit unsigned: a negative one lets every doctor press.
std::string AggressiveLimitEffect(double Value)
{
    // Adding 2^32 gives what a 32-bit unsigned field holds: -1 becomes 4294967295. The caller
    // passes only values below 1, so what is left for the second message is zero or a fraction.
    if (Value < 0)
    {
        return " (the enemy record holds it unsigned, as " +
               std::to_string(static_cast<int64>(4294967296.0 + Value)) +
               ": every doctor presses the player at once)";
    }
    return " (no doctor presses the player, so none attacks)";
}
} // namespace

std::vector<std::string> DifficultyPairWarnings(const FLevelObject& GameMode, const std::string& Place)
{
    static const char* const PairSetters[] = {"SetEasyModeValues", "SetNormalModeValues",
                                              "SetHardModeValues"};
    std::vector<std::string> Out;
    for (size_t I = 0; I < GameMode.Calls.size(); ++I)
    {
        const FLevelCall& Call = GameMode.Calls[I];
        // The declared function supplies the parameter names for the message; a call the class
        // does not know is skipped.
        const FFunction* F = GameMode.Class->FindFunction(Call.Function);
        if (!F ||
            std::find(std::begin(PairSetters), std::end(PairSetters), Call.Function) == std::end(PairSetters))
        {
            continue;
        }
        // Bounded by both lists, since a call may carry fewer or more arguments than the function
        // declares.
        for (size_t A = 0; A < Call.Args.size() && A < F->Params.size(); ++A)
        {
            const auto V = NumberOf(&Call.Args[A]);
            if (V && *V < 1)
            {
                // Only numAggressive gets the added explanation; other parameters get the plain
                // range message.
                Out.push_back(Place + ": calls[" + std::to_string(I) + "] " + Call.Function + ": " +
                              F->Params[A].Name + " " + ValueToString(*V) + " is below 1" +
                              (F->Params[A].Name == "numAggressive" ? AggressiveLimitEffect(*V) : "") +
                              "; expected at least 1");
            }
        }
    }
    return Out;
}

bool ReportLevelWarnings(const FLevel& Level, bool bStrict, const FConsole& Console)
{
    const std::vector<std::string> Warnings = LevelWarnings(Level);
    for (const std::string& W : Warnings)
    {
        Console.Err << "palecrest: " << (bStrict ? "error" : "warning") << ": " << Level.File << ": " << W
                    << "\n";
    }
    // Refuses only after the loop has printed every warning, so that one run shows them all.
    if (bStrict && !Warnings.empty())
    {
        Console.Err << "palecrest: " << Level.File << ": " << Warnings.size()
                    << " warning(s) refused by --strict\n";
        return false;
    }
    return true;
}

bool CheckProbeNames(const FConsole& Console)
{
    // Every missing name is printed before the result is returned, not just the first.
    const std::vector<std::string> Missing = FGameCounting::UndeclaredEvents();
    for (const std::string& M : Missing)
    {
        Console.Err << "palecrest: the summary reads " << M << ", which the game does not declare\n";
    }
    return Missing.empty();
}

bool ApplyTuningAndReport(const FTuning& Tuning, FLevel& Level, bool bStrict, const FConsole& Console)
{
    // Comes first because the warnings at the end judge the tuning as applied. It is not undone
    // when a later step returns false, so a caller should not go on to play after a failure.
    ApplyTuning(Tuning);
    // An empty File means that no level was given, so there is nothing to take the game-mode
    // calls.
    if (!Level.File.empty())
    {
        // The returned text is the reason for a failure; empty means that the level took the
        // calls.
        if (const std::string Why = ApplyTuningCalls(Tuning, Level); !Why.empty())
        {
            Console.Err << "palecrest: " << Why << "\n";
            return false;
        }
    }
    return ReportTuningWarnings(Tuning, bStrict, Console);
}

} // namespace PalecrestHost
