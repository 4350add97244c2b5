#include "palecrest/Designer.h"
#include "palecrest/BatchStudies.h"
#include "palecrest/CommandHelpers.h"

#include "Collision/BlockingBox.h"
#include "GameFramework/Character.h"
#include "GameFramework/GameplayStatics.h"
#include "GameFramework/PlayerStart.h"
#include "Match/GameProbes.h"
#include "Object/PropertyPath.h"
#include "Object/Reflection.h"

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
    const FLevelObject& A = Level.Actors[Index];
    return "actors[" + std::to_string(Index) + "]" + (A.Name.empty() ? "" : " \"" + A.Name + "\"");
}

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
    for (const FLevelObject& A : Level.Actors)
    {
        if (!A.Class->IsChildOf(ABlockingBox::StaticClass()))
        {
            continue;
        }
        const FLevelValue* Given = PropertyGiven(A, "BoxExtent");
        const FVector* GivenExtent = Given ? std::get_if<FVector>(&Given->Value) : nullptr;
        const FVector Extent = (GivenExtent ? *GivenExtent : ABlockingBox::DefaultBoxExtent) * A.Scale;
        const FVector Local = FRotator(0.f, A.Rotation.Yaw, 0.f).UnrotateVector(Point - A.Location);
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
            if (const auto V = NumberOf(PropertyGiven(Level.Actors[I], Grant)); V && *V < 0)
            {
                Out.push_back(PlaceOf(Level, I) + ": properties." + Grant + ": " + ValueToString(*V) +
                              " is negative: collecting the pickup takes it away");
            }
        }
    }
}

void WarnDuplicateKeys(const FLevel& Level, std::vector<std::string>& Out)
{
    for (const std::string& Place : Level.DuplicateKeys)
    {
        Out.push_back(Place + ": the key is given twice in its object; the later value is used");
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
        if (!IsSetValue(PropertyGiven(A, "WhereToSpawn")) &&
            !IsSetValue(LastCallArgument(A, "SetWhereToSpawn")))
        {
            Out.push_back(Place + ": no WhereToSpawn: actors appear at the spawner itself");
        }
        const auto Min = NumberOf(LastCallArgument(A, "SetMinSpawnDelay"));
        const auto Max = NumberOf(LastCallArgument(A, "SetMaxSpawnDelay"));
        if (Min && Max && *Min > *Max)
        {
            Out.push_back(Place + ": the minimum spawn delay " + ValueToString(*Min) +
                          " is above the maximum " + ValueToString(*Max) +
                          ": the later call moves the other bound");
        }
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
        for (const FLevelProperty& P : Obj.Properties)
        {
            const auto* Asset = std::get_if<UObject*>(&P.Value.Value);
            const FProperty* Property = Obj.Class->FindProperty(P.Name);
            if (!Asset || !*Asset || !Property || !Property->ObjectClass)
            {
                continue;
            }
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
    WarnGameMode(Level, Out);
    WarnPlayerStarts(Level, Out);
    WarnSpawners(Level, Out);
    WarnPickups(Level, Out);
    WarnAssets(Level, Out);
    WarnDuplicateKeys(Level, Out);
    return Out;
}

namespace
{
// The enemy record holds its aggressive limit unsigned: a negative one lets every doctor press.
std::string AggressiveLimitEffect(double Value)
{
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
        const FFunction* F = GameMode.Class->FindFunction(Call.Function);
        if (!F ||
            std::find(std::begin(PairSetters), std::end(PairSetters), Call.Function) == std::end(PairSetters))
        {
            continue;
        }
        for (size_t A = 0; A < Call.Args.size() && A < F->Params.size(); ++A)
        {
            const auto V = NumberOf(&Call.Args[A]);
            if (V && *V < 1)
            {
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
    const std::vector<std::string> Missing = GameProbes::MissingNames();
    for (const std::string& M : Missing)
    {
        Console.Err << "palecrest: the summary reads " << M << ", which the game does not declare\n";
    }
    return Missing.empty();
}

bool ApplyTuningAndReport(const FTuning& Tuning, FLevel& Level, bool bStrict, const FConsole& Console)
{
    ApplyTuning(Tuning);
    if (!Level.File.empty())
    {
        if (const std::string Why = ApplyTuningCalls(Tuning, Level); !Why.empty())
        {
            Console.Err << "palecrest: " << Why << "\n";
            return false;
        }
    }
    return ReportTuningWarnings(Tuning, bStrict, Console);
}

std::optional<FTuning> CheckTuningFile(const std::string& Path, const FConsole& Console)
{
    FTuningLoadResult Loaded = LoadTuningFile(Path);
    if (!Loaded.Tuning)
    {
        Console.Err << "palecrest: " << Loaded.Error.ToString() << "\n";
        return std::nullopt;
    }
    Console.Out << Path << ": a valid tuning of " << Loaded.Tuning->Entries.size() << " value(s)";
    if (!Loaded.Tuning->Instances.empty())
    {
        Console.Out << " and " << Loaded.Tuning->Instances.size() << " instance value(s)";
    }
    Console.Out << "\n";
    if (!Loaded.Tuning->Description.empty())
    {
        Console.Out << "  " << Loaded.Tuning->Description << "\n";
    }
    for (const FTunedValue& V : Loaded.Tuning->Entries)
    {
        Console.Out << "  " << V.Class->GetName() << "." << V.Path << " = " << ValueToString(V.Value) << "\n";
    }
    for (const FInstanceTunedValue& V : Loaded.Tuning->Instances)
    {
        Console.Out << "  " << V.Actor << " (" << V.Class->GetName() << ")." << V.Path << " = "
                    << ValueToString(V.Value) << "\n";
    }
    if (Loaded.Tuning->GameMode)
    {
        for (size_t I = 0; I < Loaded.Tuning->GameMode->Calls.size(); ++I)
        {
            const FLevelCall& Call = Loaded.Tuning->GameMode->Calls[I];
            std::string Args;
            for (const FLevelValue& A : Call.Args)
            {
                Args += (Args.empty() ? "" : ", ") + ValueToString(A.Value);
            }
            Console.Out << "  gameMode " << Loaded.Tuning->GameMode->Class->GetName() << ": " << Call.Function
                        << "(" << Args << ")\n";
        }
    }
    return std::move(Loaded.Tuning);
}

const std::vector<std::string>& DesignerCommandNames()
{
    static const std::vector<std::string> Names = {"batch", "batch-merge", "rules"};
    return Names;
}

std::string JoinedNames(const std::vector<std::string>& Names)
{
    std::string Out;
    for (size_t I = 0; I < Names.size(); ++I)
    {
        Out += (I == 0 ? "" : (I + 1 == Names.size() ? " or " : ", ")) + Names[I];
    }
    return Out;
}

CLI::Validator SeedValidator()
{
    return CLI::Validator(
        [](std::string& Text) -> std::string
        { return ParseSeed(Text) ? std::string() : "expected " + SeedRangeText() + ", got " + Text; },
        "SEED");
}

FDesignerCommands::FDesignerCommands(CLI::App& App)
{
    BatchCommand = App.add_subcommand(
        "batch", "Play a level over many seeds (and difficulties) on all cores and print the balance table.");
    FBatchArgs& B = BatchArgs;
    BatchCommand->add_option("LEVEL", B.Level,
                             "Level file, or the name of one of the game's levels (default: Arena)");
    BatchCommand->add_option("--seeds", B.Seeds,
                             "Seeds to play: FIRST-LAST, a seed, or a list (default 1-100)");
    BatchCommand->add_option(
        "--difficulty", B.Difficulties,
        "Comma-separated difficulties to play each seed at: easy,normal,hard (default: the "
        "level's)");
    BatchCommand
        ->add_option("--player", B.Player,
                     "auto (plays by itself, the default), idle, bot (a skilled brawler) or "
                     "bot:PERSONA:SKILL")
        ->check(PalecrestHost::PlayerValidator({"auto", "idle"}));
    BatchCommand->add_option("--seconds", B.Seconds, "Game time limit of each fight (default 60)")
        ->check(CLI::Range(0.001, 86400.0));
    BatchCommand->add_option("--fps", B.Fps, "Frames per second of game time (default 60)")
        ->check(CLI::Range(0.001, 1000.0));
    BatchCommand->add_option("--jobs", B.Jobs, "Worker processes (default: one per core)")
        ->check(CLI::Range(1u, 4096u));
    BatchCommand->add_option(
        "--shard", B.Shard,
        "K/N: play the K-th of N disjoint slices of the seeds and write its fights as JSON "
        "lines (to standard output, or to --json FILE)");
    BatchCommand->add_option("--json", B.JsonPath,
                             "Write each fight's summary as one JSON line to this file");
    BatchCommand->add_option("--csv", B.CsvPath, "Write one CSV row per fight to this file");
    BatchCommand->add_option("--merge", B.MergeFiles,
                             "Print the table of these shard files instead of playing (as batch-merge)");
    BatchCommand->add_flag("--strict", B.bStrict, "Refuse a level that has warnings (exit 2)");
    BatchCommand
        ->add_option("--compare", B.Compare,
                     "A B: play two players (auto, bot:PERSONA:SKILL, ...), tuning files or CLASS.PATH=VALUE "
                     "over the same seeds and print each measure's difference with a paired 95% interval")
        ->expected(2);
    BatchCommand->add_option(
        "--sweep", B.Sweep,
        "CLASS.PATH=V1,V2,...: play each value and print one row per value with intervals");
    BatchCommand->add_option("--report", B.ReportDir,
                             "Write DIR/index.html: SVG charts of the clear rate and the fights still going, "
                             "for each player of a comma-separated --player list (and the --sweep)");
    AddTuningOptions(BatchCommand, B.Tuning);

    MergeCommand = App.add_subcommand(
        "batch-merge", "Print the table of the fights of shard files, as one unsharded batch.");
    MergeCommand->add_option("FILES", MergeFiles, "JSON-lines files written by batch --shard")->required();

    RulesCommand = App.add_subcommand(
        "rules", "Print the game's numbers as the content tunes them, read through the reflection.");
    RulesCommand->add_option("CLASS", RulesClass, "A class to show alone (default: the game's rules)");
    AddTuningOptions(RulesCommand, RulesTuning);
}

std::optional<int> FDesignerCommands::RunParsed(const FConsole& Console)
{
    if (BatchCommand->parsed())
    {
        if (!BatchArgs.Compare.empty() || !BatchArgs.Sweep.empty() || !BatchArgs.ReportDir.empty())
        {
            return BatchStudy(BatchArgs, Console);
        }
        return BatchArgs.MergeFiles.empty() ? Batch(BatchArgs, Console)
                                            : BatchMerge(BatchArgs.MergeFiles, Console);
    }
    if (MergeCommand->parsed())
    {
        return BatchMerge(MergeFiles, Console);
    }
    if (RulesCommand->parsed())
    {
        return Rules(RulesClass, RulesTuning, Console);
    }
    return std::nullopt;
}
} // namespace PalecrestHost
