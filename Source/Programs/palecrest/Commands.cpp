/*
 * Turns one command line into one command's run and its exit code. RunCommandLine registers the
 * commands with CLI11, binds their options to local argument structs, hands window commands to
 * another program before parsing, and then dispatches on the command that was parsed. Refused
 * input ends in ExitUsage, while failed writes and exceptions end in ExitFailure. Text printed by
 * the dispatched commands goes to the streams of FConsole, and CheckedOutput has the last word on
 * the exit code once the command has returned.
 */
#include "palecrest/Commands.h"

#include "CommandLine/HostSupport.h"
#include "CommandLine/MatchArgs.h"
#include "LevelLoader/LevelFile.h"
#include "Match/Branch.h"
#include "Match/InputRecording.h"
#include "Match/Match.h"
#include "palecrest/CommandHelpers.h"
#include "palecrest/Designer.h"
#include "palecrest/StopSignals.h"
#include "palecrest/WindowLauncher.h"

#include "GameFramework/GameMode.h"
#include "Object/Reflection.h"
#include "Serialization/WholeFile.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>

namespace PalecrestHost
{
// Everything a command printed reaches standard output, or the command fails: a summary lost to a
// full disk or a closed pipe is not a success.
int CheckedOutput(int Exit, const FConsole& Console)
{
    // Text may still sit in the stream's buffer, so its state tells the whole story only after a
    // flush.
    Console.Out.flush();
    if (!Console.Out)
    {
        // This replaces whatever code the command had, including ExitUsage or the code of a
        // signal.
        Console.Err << "palecrest: writing to standard output failed\n";
        return ExitFailure;
    }
    return Exit;
}

namespace
{
// ---------------------------------------------------------------------------------------------
// run

struct FRunArgs
{
    FMatchArgs Match;
    // Empty for no replay, "-" for standard output, otherwise the path of a file.
    std::string ReplayPath;
    std::string InputsPath;
    bool bJson = false;
    std::string Debug;
    std::optional<uint64> BranchAt; // the tuning applies from this frame on ("what if")
};

// Shared by the option's setup in AddRunCommand and by Run, which works on a copy when it adds a
// player kind.
const FMatchOptionChoice RunOptions{};

// A recording says what was played; what the command line gives explicitly still wins. False
// (after saying why) when the recording cannot be read or a player is given against it.
bool TakeRecording(FMatchArgs& Args, const FInputRecording& Recording, const CLI::App& Command,
                   const FConsole& Console)
{
    // Counts appearances on the command line and does not compare values, so an option typed with
    // its default value still wins over the recording.
    const auto Given = [&Command](const char* Name) { return Command.count(Name) > 0; };
    Args.Level = Given("LEVEL") ? Args.Level : Recording.Level;
    Args.Seed = Given("--seed") ? Args.Seed : std::to_string(Recording.Seed);
    Args.Difficulty = Given("--difficulty") ? Args.Difficulty : Recording.Difficulty;
    Args.Fps = Given("--fps") ? Args.Fps : Recording.Fps;
    Args.Seconds = Given("--seconds") ? Args.Seconds : Recording.Seconds;
    // Only an empty player or "human" passes; any other kind would contradict the recorded keys.
    if (!Args.Player.empty() && Args.Player != "human")
    {
        Console.Err << "palecrest: --inputs plays the recorded person's keys; --player " << Args.Player
                    << " cannot be given with it\n";
        return false;
    }
    Args.Player = "human";
    return true;
}

// The recording --inputs names, with its match taken into the arguments; ExitSuccess, or the
// exit code of a refusal already said.
int ReadRecording(FRunArgs& Args, const CLI::App& Command, const FConsole& Console,
                  std::optional<FInputRecording>& Recording)
{
    // Without --inputs the arguments stay as they are and Recording stays empty, which Run later
    // reads as "no recorded keys".
    if (Args.InputsPath.empty())
    {
        return ExitSuccess;
    }
    FInputRecordingReadResult Read = ReadInputRecording(Args.InputsPath);
    if (!Read.Recording)
    {
        Console.Err << "palecrest: --inputs " << Read.Error << "\n";
        return ExitUsage;
    }
    // Moved into the caller's optional first, because the match will point into its keys after
    // this function has returned.
    Recording = std::move(Read.Recording);
    return TakeRecording(Args.Match, *Recording, Command, Console) ? ExitSuccess : ExitUsage;
}

// The match played with a bar of the game time gone.
FMatchSummary PlayWithProgress(const FLevel& Level, const FMatchOptions& Options, std::ostream* Replay,
                               const FConsole& Console)
{
    // The callback below holds a reference to this bar, so it may be called only while PlayMatch
    // runs.
    FProgressBar Bar(Console.Err, Console.bProgress);
    return PlayMatch(Level, Options, Replay,
                     [&Bar](double Done, double Total)
                     {
                         // Skips the formatting between two updates of the bar, as the callback
                         // may come far more often than the bar is redrawn.
                         if (!Bar.IsDue())
                         {
                             return;
                         }
                         char Text[64];
                         std::snprintf(Text, sizeof(Text), "%.1f / %.1f s of game time", Done, Total);
                         // 30 s done of 120 s gives 0.25; a total of zero counts as full, which
                         // avoids a division by zero.
                         Bar.Update(Total > 0.0 ? Done / Total : 1.0, Text);
                     });
}

// Takes its arguments by value because a recording rewrites them. The order matters: the recording
// fills in the match before PrepareMatch reads it, and the branch and the replay file are settled
// before the fight starts, so that a refusal costs no playing time.
int Run(FRunArgs Args, const FConsole& Console, const CLI::App& Command)
{
    std::optional<FInputRecording> Recording;
    if (const int Exit = ReadRecording(Args, Command, Console, Recording); Exit != ExitSuccess)
    {
        return Exit;
    }
    if (Args.Debug == "paths" && Args.ReplayPath.empty())
    {
        Console.Err
            << "palecrest: --debug paths adds the doctors' paths to the replay: give --replay FILE too\n";
        return ExitUsage;
    }
    // A recording is played by the person's keys, whatever kinds the option offers.
    FMatchOptionChoice Choice = RunOptions;
    Choice.Players.push_back("human");
    // Has to be set before PrepareMatch, which takes these arguments; the tuning it hands back is
    // given to the branch below.
    Args.Match.bTuningAtBranch = Args.BranchAt.has_value();
    FPrepareResult Prepared = PrepareMatch(Args.Match, Choice, Console);
    if (!Prepared.Match)
    {
        return Prepared.Exit;
    }
    // Level and Options are references into Prepared, which therefore has to live until the match
    // is over.
    const FLevel& Level = Prepared.Match->Level;
    FMatchOptions& Options = Prepared.Match->Options;
    // Points into the local Recording, so that object must outlive the play; null means there are
    // no recorded keys.
    Options.Inputs = Recording ? &Recording->Keys : nullptr;
    Options.bDebugPaths = Args.Debug == "paths";
    // Declared outside the if so that the branch scope lasts through the play; declared inside, it
    // would end before the first frame.
    std::optional<FBranchScope> Branch;
    if (Args.BranchAt)
    {
        // Checked against the finished options, since whether a frame is acceptable depends on
        // them; an empty text means it is.
        if (const std::string Problem = CheckBranchFrame(*Args.BranchAt, Options); !Problem.empty())
        {
            Console.Err << "palecrest: --branch-at: " << Problem << "\n";
            return ExitUsage;
        }
        Branch.emplace(FBranchChange{*Args.BranchAt, Prepared.Match->Tuning}, Options);
    }
    // "--replay -" sends the replay to standard output and the summary to standard error.
    const bool bReplayToOut = Args.ReplayPath == "-";
    // Keeps the two outputs apart, so that a program reading the replay from a pipe gets no
    // summary lines among the frames.
    std::ostream& SummaryOut = bReplayToOut ? Console.Err : Console.Out;
    FWholeFileWriter ReplayFile;
    if (!Args.ReplayPath.empty() && !bReplayToOut)
    {
        std::string Error;
        // Opened before the fight, so that a path that cannot be written is refused at once and
        // not after a long match.
        if (!ReplayFile.Open(Args.ReplayPath, Error))
        {
            Console.Err << "palecrest: --replay " << Error << "\n";
            return ExitUsage;
        }
    }

    // A steady clock never jumps when the system time is changed, so the difference cannot come
    // out negative.
    const auto WallStart = std::chrono::steady_clock::now();
    FStopSignals Signals;
    // A stop signal does not skip the steps after the play: the replay is still committed and the
    // summary printed, and only then does the exit code tell of the signal. An interrupt, signal
    // 2, gives 130.
    Options.ShouldStop = [] { return FStopSignals::Received() != 0; };
    // The replay goes to standard output for "-", to the file when one was opened, and nowhere
    // (null) otherwise.
    const FMatchSummary Summary = PlayWithProgress(
        Level, Options, bReplayToOut ? &Console.Out : (ReplayFile.IsOpen() ? &ReplayFile.Stream() : nullptr),
        Console);
    // Taken before the replay is committed, so that the time covers the play and not the final
    // file work.
    const double WallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - WallStart).count();
    // A failed commit ends the command before any summary is printed. It is a failure and not a
    // usage error, because the path had already been opened successfully.
    if (std::string Error; ReplayFile.IsOpen() && !ReplayFile.Commit(Error))
    {
        Console.Err << "palecrest: --replay " << Error << "\n";
        return ExitFailure;
    }
    if (bReplayToOut)
    {
        // Pushes the last frames out before the summary goes to the other stream, which keeps the
        // order right where both end up in the same place.
        Console.Out.flush();
    }
    if (Args.bJson)
    {
        PrintSummaryJson(Summary, WallSeconds, SummaryOut);
    }
    else
    {
        PrintSummary(Summary, WallSeconds, SummaryOut);
    }
    // Stopped by a signal: the shell's convention, 128 and the signal's number.
    return FStopSignals::Received() ? 128 + FStopSignals::Received() : ExitSuccess;
}

// ---------------------------------------------------------------------------------------------
// check

std::string ValueText(const FLevelValue& V)
{
    // A reference to another actor is shown by that actor's name, as in "-> Door"; other values go
    // through ValueToString.
    return V.IsActorReference() ? "-> " + V.ActorName : ValueToString(V.Value);
}

// Used for the game mode and for each actor alike: first the properties the level sets, then the
// calls it makes with their arguments.
void PrintObjectValues(const FLevelObject& Obj, std::ostream& Out)
{
    for (const FLevelProperty& P : Obj.Properties)
    {
        Out << "      " << P.Name << " = " << ValueText(P.Value) << "\n";
    }
    for (const FLevelCall& Call : Obj.Calls)
    {
        Out << "      call " << Call.Function << "(";
        for (size_t I = 0; I < Call.Args.size(); ++I)
        {
            Out << (I ? ", " : "") << ValueText(Call.Args[I]);
        }
        Out << ")\n";
    }
}

// Prints the level in file terms: the number in brackets is the actor's index in Level.Actors,
// counted from 0, which still tells unnamed actors apart.
void DescribeLevel(const FLevel& Level, std::ostream& Out)
{
    Out << Level.File << ": a valid level of " << Level.Actors.size() << " actor(s)\n";
    if (!Level.Description.empty())
    {
        Out << "  " << Level.Description << "\n";
    }
    if (Level.KillZ)
    {
        Out << "  kill height: Z " << ValueToString(*Level.KillZ) << "\n";
    }
    Out << "  game mode: " << Level.GameMode.Class->GetName() << "\n";
    PrintObjectValues(Level.GameMode, Out);
    for (size_t I = 0; I < Level.Actors.size(); ++I)
    {
        const FLevelObject& A = Level.Actors[I];
        Out << "  [" << I << "] " << (A.Name.empty() ? "(unnamed)" : A.Name) << ": " << A.Class->GetName()
            << " at " << ValueToString(A.Location);
        // Rotation and scale are printed only where they differ from no rotation and a scale of 1
        // on each axis, so a plain actor stays on a short line.
        if (A.Rotation != FRotator())
        {
            Out << ", rotated " << ValueToString(A.Rotation);
        }
        if (A.Scale != FVector(1.f, 1.f, 1.f))
        {
            Out << ", scaled " << ValueToString(A.Scale);
        }
        Out << "\n";
        PrintObjectValues(A, Out);
    }
}

// Either path may be empty, but Check refuses the command when both are.
struct FCheckArgs
{
    std::string Level;
    std::string Tuning;
    bool bStrict = false;
};

// Loads and describes what it was given, then collects the warnings. A file that cannot be used
// ends the check at once, while a refusal over warnings still lets the remaining checks run.
int Check(const FCheckArgs& Args, const FConsole& Console)
{
    if (Args.Level.empty() && Args.Tuning.empty())
    {
        Console.Err << "palecrest: check: expected a LEVEL, a --tuning FILE, or both\n";
        return ExitUsage;
    }
    // With no --tuning this holds an empty tuning, so a missing value below can only mean that the
    // file was refused.
    const std::optional<FTuning> Tuning =
        Args.Tuning.empty() ? FTuning{} : CheckTuningFile(Args.Tuning, Console);
    if (!Tuning)
    {
        return ExitUsage;
    }
    std::optional<FLevel> Level;
    if (!Args.Level.empty())
    {
        Level = LoadOrReport(Args.Level, Console);
        if (!Level)
        {
            return ExitUsage;
        }
        DescribeLevel(*Level, Console.Out);
    }
    // With no level there is nothing to warn about, which counts as accepted.
    bool bAccepted = !Level || ReportLevelWarnings(*Level, Args.bStrict, Console);
    if (!Args.Tuning.empty())
    {
        // A tuning file checked alone is applied to this empty level, so that the same reporting
        // runs with or without a LEVEL.
        FLevel Unused;
        // The call stands left of && on purpose: the other way round, a level already refused
        // would hide the tuning's problems.
        bAccepted =
            ApplyTuningAndReport(*Tuning, Level ? *Level : Unused, Args.bStrict, Console) && bAccepted;
    }
    return bAccepted ? ExitSuccess : ExitUsage;
}

// ---------------------------------------------------------------------------------------------
// classes

const char* EditText(EEditAccess A)
{
    switch (A)
    {
    case EEditAccess::Anywhere:
        return "edit anywhere";
    case EEditAccess::DefaultsOnly:
        return "edit on defaults";
    case EEditAccess::Visible:
        return "visible";
    // Any access not named above reads as hidden.
    default:
        return "hidden";
    }
}

const char* ScriptText(EScriptAccess A)
{
    switch (A)
    {
    case EScriptAccess::ReadWrite:
        return "script read/write";
    case EScriptAccess::ReadOnly:
        return "script read-only";
    default:
        return "not in scripts";
    }
}

std::string FlagsText(const FFunction& F)
{
    // The order of this table is the order of the words: a function that is both pure and
    // script-callable reads "script-callable, pure".
    static const std::pair<EFunctionFlags, const char*> Names[] = {
        {FUNC_ScriptCallable, "script-callable"}, {FUNC_Pure, "pure"},     {FUNC_Const, "const"},
        {FUNC_Exec, "console command"},           {FUNC_Static, "static"}, {FUNC_Virtual, "virtual"},
    };
    std::string Out;
    for (const auto& [Flag, Name] : Names)
    {
        if (F.Has(Flag))
        {
            Out += (Out.empty() ? "" : ", ") + std::string(Name);
        }
    }
    // Reached with an empty text when none of the flags in the table is set.
    return Out.empty() ? "native only" : Out;
}

std::string ParamsText(const std::vector<FParamInfo>& Params)
{
    std::string Out = "(";
    for (size_t I = 0; I < Params.size(); ++I)
    {
        // Two parameters come out as "(float Amount, out bool bHit)". The std::string in the
        // middle is needed because two plain character pointers cannot be added.
        Out += (I ? ", " : "") + std::string(Params[I].bOut ? "out " : "") + Params[I].TypeName + " " +
               Params[I].Name;
    }
    return Out + ")";
}

// Sorts a local list by name, so that the listing does not depend on the order of the registry.
std::vector<UClass*> SortedClasses()
{
    std::vector<UClass*> Classes = FClassRegistry::All();
    std::sort(Classes.begin(), Classes.end(),
              [](const UClass* A, const UClass* B) { return A->GetName() < B->GetName(); });
    return Classes;
}

// Declared ahead because ListClasses uses it before its definition.
bool IsPlaceable(const UClass* C);

void ListClasses(std::ostream& Out)
{
    Out << "classes:\n";
    for (const UClass* C : SortedClasses())
    {
        Out << "  " << C->GetName();
        if (const UClass* Super = C->GetSuperClass())
        {
            Out << " : " << Super->GetName();
        }
        // Whether a class can be made is asked of its native class, so a script class takes the
        // answer of the native one it rests on. The cast is there because GetNativeClass is called
        // on a class that is not const.
        const bool bCreatable = const_cast<UClass*>(C)->GetNativeClass()->CanCreate();
        // "abstract" and "placeable" exclude each other, since the second also needs a class that
        // can be created.
        Out << "  (" << C->GetPackage() << (C->IsScriptClass() ? ", script" : "")
            << (bCreatable ? "" : ", abstract") << (bCreatable && IsPlaceable(C) ? ", placeable" : "")
            << ")\n";
    }
    std::vector<const FEnum*> Enums = FClassRegistry::AllEnums();
    std::sort(Enums.begin(), Enums.end(), [](const FEnum* A, const FEnum* B) { return A->Name < B->Name; });
    Out << "enumerations:\n";
    for (const FEnum* E : Enums)
    {
        Out << "  " << E->Name << "\n";
    }
    std::vector<const FStruct*> Structs = FClassRegistry::AllStructs();
    std::sort(Structs.begin(), Structs.end(),
              [](const FStruct* A, const FStruct* B) { return A->Name < B->Name; });
    Out << "structs:\n";
    for (const FStruct* S : Structs)
    {
        Out << "  " << S->Name << "\n";
    }
}

// What a level file may place: actors that can be made, other than game modes.
bool IsPlaceable(const UClass* C)
{
    // Looks at ancestry only; whether the class can be created is tested by the caller, so a new
    // caller has to test that as well.
    return C->IsChildOf(AActor::StaticClass()) && !C->IsChildOf(AGameModeBase::StaticClass());
}

void DescribeStruct(const FStruct& S, std::ostream& Out)
{
    Out << S.Name << " (struct)" << (S.Description.empty() ? "" : ": " + S.Description) << "\n";
    if (S.Fields.empty())
    {
        Out << "  no reflected fields\n";
    }
    for (const FStructField& F : S.Fields)
    {
        Out << "  " << F.Name << ": " << F.TypeName << "  [" << EditText(F.Edit) << ", "
            << ScriptText(F.Script) << "]" << (F.Description.empty() ? "" : "  " + F.Description) << "\n";
    }
}

void DescribeEnum(const FEnum& E, std::ostream& Out)
{
    Out << E.Name << " (enumeration)\n";
    for (size_t I = 0; I < E.Values.size(); ++I)
    {
        // The number is the position in the list. With three values they are numbered 0 to 2, and
        // the last one, 2, is marked as the end marker.
        Out << "  " << E.Values[I] << " = " << I << (I + 1 == E.Values.size() ? "  (end marker)" : "")
            << "\n";
    }
}

// Walks the inheritance chain three times, for properties, functions and events, so that inherited
// members are listed too and marked with the class they come from.
void DescribeClass(UClass* Class, std::ostream& Out)
{
    Out << Class->GetName();
    if (const UClass* Super = Class->GetSuperClass())
    {
        Out << " : " << Super->GetName();
    }
    Out << "  (" << Class->GetPathName() << (Class->IsScriptClass() ? ", script class" : "") << ")\n";
    // Default values are read from the class's default object, which is asked for only where the
    // class can be created; otherwise this is null and each value prints as "-".
    const UObject* Defaults = Class->GetNativeClass()->CanCreate() ? Class->GetDefaultObject() : nullptr;

    std::vector<const UClass*> Chain;
    for (const UClass* C = Class; C; C = C->GetSuperClass())
    {
        // Inserting at the front turns the walk from derived to base around: for C : B : A the
        // chain is A, B, C, and the base members come first.
        Chain.insert(Chain.begin(), C);
    }
    Out << "properties:\n";
    for (const UClass* C : Chain)
    {
        for (const FProperty& P : C->Properties)
        {
            Out << "  " << P.Name << ": " << P.TypeName << " = "
                << (Defaults ? PropertyValueText(Defaults, P) : std::string("-")) << "  [" << EditText(P.Edit)
                << ", " << ScriptText(P.Script) << "]";
            if (C != Class)
            {
                Out << "  from " << C->GetName();
            }
            Out << "\n";
            if (!P.Description.empty())
            {
                Out << "      " << P.Description << "\n";
            }
        }
    }
    Out << "functions:\n";
    for (const UClass* C : Chain)
    {
        for (const FFunction& F : C->Functions)
        {
            // A return type of void is left out; any other follows the parameters after an arrow.
            Out << "  " << F.Name << ParamsText(F.Params)
                << (F.ReturnType == "void" ? "" : " -> " + F.ReturnType) << "  [" << FlagsText(F) << "]"
                << (C != Class ? "  from " + C->GetName() : "") << "\n";
            if (!F.Description.empty())
            {
                Out << "      " << F.Description << "\n";
            }
        }
    }
    Out << "events:\n";
    for (const UClass* C : Chain)
    {
        for (const FEventInfo& E : C->Events)
        {
            Out << "  " << E.Name << ParamsText(E.Params) << (C != Class ? "  from " + C->GetName() : "")
                << "\n";
            if (!E.Description.empty())
            {
                Out << "      " << E.Description << "\n";
            }
        }
    }
}

// An empty name lists everything. Otherwise classes are tried first, then enumerations, then
// structs, so a name used by more than one kind shows the first match.
int Classes(const std::string& Name, const FConsole& Console)
{
    if (Name.empty())
    {
        ListClasses(Console.Out);
        return ExitSuccess;
    }
    if (UClass* Class = FClassRegistry::Find(Name))
    {
        DescribeClass(Class, Console.Out);
        return ExitSuccess;
    }
    if (const FEnum* E = FClassRegistry::FindEnum(Name))
    {
        DescribeEnum(*E, Console.Out);
        return ExitSuccess;
    }
    if (const FStruct* S = FClassRegistry::FindStruct(Name))
    {
        DescribeStruct(*S, Console.Out);
        return ExitSuccess;
    }
    // Gathers the names of all three kinds, so that the suggestion for a mistyped name can come
    // from any of them.
    std::vector<std::string> Known;
    for (const UClass* C : FClassRegistry::All())
    {
        Known.push_back(C->GetName());
    }
    for (const FEnum* E : FClassRegistry::AllEnums())
    {
        Known.push_back(E->Name);
    }
    for (const FStruct* S : FClassRegistry::AllStructs())
    {
        Known.push_back(S->Name);
    }
    const auto Near = NearestName(Name, Known);
    Console.Err << "palecrest: classes: no class, enumeration or struct named \"" << Name << "\""
                << (Near ? " (did you mean \"" + *Near + "\"?)" : std::string()) << "\n";
    return ExitUsage;
}
} // namespace

// Builds on a directory fixed by a macro when the program is compiled.
std::string DefaultLevelPath()
{
    return std::string(PALECREST_CONTENT_DIR) + "/Levels/Arena.json";
}

namespace
{
// The options write into RunArgs while the line is parsed, so the struct must stay alive and in
// place until then.
CLI::App* AddRunCommand(CLI::App& App, FRunArgs& RunArgs)
{
    CLI::App* RunCommand = App.add_subcommand("run", "Play a level and print a summary of the fight.");
    AddMatchOptions(*RunCommand, RunArgs.Match, RunOptions);
    RunCommand->add_option("--replay", RunArgs.ReplayPath,
                           "Write one JSON line per frame to this file (- for standard output; the summary "
                           "then goes to standard error)");
    RunCommand->add_option("--inputs", RunArgs.InputsPath,
                           "Play the key events recorded by `play --record` (the recorded level, seed, "
                           "difficulty, fps and seconds unless given)");
    RunCommand->add_flag("--json", RunArgs.bJson, "Print the summary as one JSON object");
    // The check lets only "paths" through, so Run sees either that word or an empty text.
    RunCommand->add_option("--debug", RunArgs.Debug, "paths: each moving doctor's path in the replay")
        ->check(CLI::IsMember({"paths"}));
    RunCommand->add_option("--branch-at", RunArgs.BranchAt,
                           "Play the fight unchanged to this frame and apply --tuning/--set from it on (a "
                           "\"what if\" branch; the tuning may also change actors by name)");
    return RunCommand;
}

CLI::App* AddCheckCommand(CLI::App& App, FCheckArgs& CheckArgs)
{
    CLI::App* CheckCommand =
        App.add_subcommand("check", "Validate a level file (or a tuning file) and print what it holds.");
    // Not marked as required, because a tuning file may be checked alone; Check itself refuses the
    // call with neither.
    CheckCommand->add_option("LEVEL", CheckArgs.Level,
                             "Level file to check, or the name of one of the game's levels");
    CheckCommand->add_option("--tuning", CheckArgs.Tuning, "Tuning file to validate");
    CheckCommand->add_flag("--strict", CheckArgs.bStrict, "Treat warnings as errors (exit 2)");
    return CheckCommand;
}

// A mistyped command reads better as such than as a missing one: ExitUsage for a first word that
// names no command, said with the nearest name; empty otherwise.
std::optional<int> RefuseUnknownCommand(int Argc, const char* const* Argv, const FConsole& Console)
{
    // Has to name each command that RunCommandLine registers: one left out here would be refused
    // before the parser ever saw it.
    std::vector<std::string> Commands = {"run", "check", "classes", "soak", "play", "view", "edit"};
    Commands.insert(Commands.end(), DesignerCommandNames().begin(), DesignerCommandNames().end());
    // A first word starting with "-" is left to the parser, so that --help still works. An empty
    // first word does not start with "-" and is refused as unknown.
    if (Argc > 1 && Argv[1][0] != '-' &&
        std::find(Commands.begin(), Commands.end(), Argv[1]) == Commands.end())
    {
        const std::string Given = Argv[1];
        const auto Near = NearestName(Given, Commands);
        Console.Err << "palecrest: unknown command " << QuotedForMessage(Given)
                    << (Near ? " (did you mean \"" + *Near + "\"?)" : std::string()) << "; expected one of "
                    << JoinedNames(Commands) << "\n";
        return ExitUsage;
    }
    return std::nullopt;
}
} // namespace

int RunCommandLine(int Argc, const char* const* Argv, const FConsole& Console)
{
    CLI::App App{"Plays a level of Palecrest headless and reports how the fight went.", "palecrest"};
    // Exactly one command must be given, which the last step of the dispatch below relies on.
    App.require_subcommand(1);

    // This struct and the other argument variables live in this function because the parser writes
    // into them and the commands read them afterwards.
    FRunArgs RunArgs;
    CLI::App* RunCommand = AddRunCommand(App, RunArgs);
    FCheckArgs CheckArgs;
    CLI::App* CheckCommand = AddCheckCommand(App, CheckArgs);
    FDesignerCommands Designer(App);

    // Stays empty when NAME is left out, which makes Classes list everything.
    std::string ClassName;
    CLI::App* ClassesCommand = App.add_subcommand(
        "classes", "List the registered classes, or one class's properties, functions and events.");
    ClassesCommand->add_option("NAME", ClassName, "Class (or enumeration) to describe");

    // The window's commands live in a program of their own, so that the headless host never
    // loads a window system.
    if (Argc > 1 && IsWindowCommand(Argv[1]))
    {
        return LaunchWindowProgram(Argc, Argv, Console.Err);
    }

    // Listed for --help; IsWindowCommand hands them to the window program before parsing.
    App.add_subcommand("play", "Play a level in a window (palecrest play --help)");
    App.add_subcommand("view", "Watch a replay in a window (palecrest view --help)");
    App.add_subcommand("edit", "Edit a level in the top-down view of a window (palecrest edit --help)");

    FSoakArgs SoakArgs;
    CLI::App* SoakCommand = AddSoakCommand(App, SoakArgs);

    // Comes before the parse, as the parser would otherwise report the wrong word in its own terms
    // first.
    if (const std::optional<int> Exit = RefuseUnknownCommand(Argc, Argv, Console))
    {
        return *Exit;
    }
    try
    {
        App.parse(Argc, Argv);
    }
    catch (const CLI::ParseError& E)
    {
        // The parser prints its help or its error here. Help returns 0 and counts as success,
        // while its various error codes are all folded into ExitUsage.
        return CheckedOutput(App.exit(E, Console.Out, Console.Err) == 0 ? ExitSuccess : ExitUsage, Console);
    }

    try
    {
        if (RunCommand->parsed())
        {
            // The command object goes along so that Run can tell options that were typed from
            // those left at their defaults.
            return CheckedOutput(Run(RunArgs, Console, *RunCommand), Console);
        }
        if (CheckCommand->parsed())
        {
            return CheckedOutput(Check(CheckArgs, Console), Console);
        }
        // Empty when none of the designer commands was parsed, and the search goes on.
        if (const std::optional<int> Exit = Designer.RunParsed(Console))
        {
            return CheckedOutput(*Exit, Console);
        }
        if (SoakCommand->parsed())
        {
            return CheckedOutput(Soak(SoakArgs, Console), Console);
        }
        // One command is required and the others have been ruled out, so only "classes" can be
        // left.
        return CheckedOutput(Classes(ClassName, Console), Console);
    }
    catch (const std::exception& E)
    {
        // An exception that escapes a command becomes a message and ExitFailure instead of ending
        // the program abruptly.
        Console.Err << "palecrest: " << E.what() << "\n";
        return ExitFailure;
    }
}
} // namespace PalecrestHost
