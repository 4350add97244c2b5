/*
 * Plays one level for a long stretch of game time without a person at the controls, and reports
 * how many actors came and went and how much memory the process held. Soak prepares the match and
 * hands level and options to PlaySoak, which runs them through one FSoak. Its Play sets the world
 * up in a fixed order, then repeats a frame: keys in, tick, look, count, hold the spawners back or
 * let them go. The counts gathered on the way end in the FSoakReport that PrintSoakReport writes
 * out.
 */
#include "palecrest/Soak.h"

#include "CommandLine/HostSupport.h"
#include "Match/BotView.h"
#include "Match/GameProbes.h"
#include "Match/Match.h"
#include "Match/Playtester.h"
#include "palecrest/CommandHelpers.h"
#include "palecrest/Designer.h"

#include "GameFramework/Controller.h"
#include "GameFramework/GameMode.h"
#include "GameFramework/Pawn.h"
#include "World/World.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
// Resident memory now, from the kernel's page counts (0 where it cannot be read).
uint64 ResidentBytes()
{
    // The first two fields are the total and the resident size, both in pages, so the second is
    // multiplied by the page size: 2560 pages of 4096 bytes are 10 MB.
    std::ifstream Statm("/proc/self/statm");
    uint64 Pages = 0, Resident = 0;
    if (!(Statm >> Pages >> Resident))
    {
        return 0;
    }
    return Resident * static_cast<uint64>(sysconf(_SC_PAGESIZE));
}

// The highest resident size of the whole process so far, which includes what was loaded before the
// soak began.
uint64 PeakResidentBytes()
{
    rusage Usage{};
    getrusage(RUSAGE_SELF, &Usage);
    return static_cast<uint64>(Usage.ru_maxrss) * 1024u; // kilobytes on Linux
}

// One object plays one soak: the report and the counters start from their initial values here and
// Play does not reset them.
class FSoak
{
public:
    FSoak(const FLevel& InLevel, const FSoakOptions& InOptions) : Level(InLevel), Options(InOptions) {}

    FSoakReport Play(const std::function<void(double, double)>& Progress)
    {
        Report.Level = Level.File;
        Report.Seed = Options.Seed;
        Report.Fps = Options.Fps;
        Report.Player = Options.Player == EPlayerDriver::Bot    ? Options.Bot.Name()
                        : Options.Player == EPlayerDriver::Idle ? "idle"
                                                                : "auto";

        // Spawners draw their first delay when they are made, so the seed comes first.
        // Given to the C runtime's stream as a run gives it, so that a soak and a run of one seed start
        // alike.
        std::srand(StreamSeed(Options.Seed));
        World = std::make_unique<UWorld>();
        // Nobody reads the event log here; the effects log is drained every frame.
        World->bRecordEvents = false;
        const FSpawnedLevel Spawned = SpawnLevel(Level, *World);
        const char* DriverName = PlayerControllerClassName(Options.Player);
        UClass* Driver = DriverName ? GameProbes::ClassNamed(DriverName) : nullptr;
        // A missing controller class ends the soak here, before play begins, instead of running it
        // with some other player.
        if (!Driver)
        {
            throw FLevelStartError(std::string("this build has no player controller class ") +
                                   (DriverName ? DriverName : "for the soak's player"));
        }
        // Set before BeginPlay, so that the game mode already names the soak's driver when play
        // begins.
        Spawned.GameMode->PlayerControllerClass = Driver;
        World->BeginPlay();
        // The level's own calls run before MakeSpawnersEndless, which therefore sees the active
        // state they leave behind and has the last word on the spawn count.
        RunLevelStartCalls(Level, Spawned);
        KeepPlayerAlive();
        MakeSpawnersEndless(Spawned);
        const float Frame = static_cast<float>(1.0 / Options.Fps);
        if (Options.Player == EPlayerDriver::Bot)
        {
            Bot.emplace(Options.Bot, Options.Seed, SeeLevel(GameProbes::Level(*World)), Frame);
        }

        const double TotalSeconds = Options.Minutes * 60.0;
        // Time is turned into whole frames once: 60 minutes at 60 fps are 216000 frames. The lower
        // bound makes even a tiny duration play one frame.
        const uint64 Frames =
            std::max<uint64>(1, static_cast<uint64>(std::llround(TotalSeconds * Options.Fps)));
        const uint64 FirstMinute = static_cast<uint64>(std::llround(60.0 * Options.Fps));
        // Taken before the first tick, so what the level itself placed counts as present at the
        // start and not as spawned.
        CountActors(true);
        LetBotSee();
        for (uint64 I = 1; I <= Frames; ++I)
        {
            // The bot acts on the picture of the previous frame, which is why one is taken before
            // the loop. The order at the end matters too: PauseSpawnersWhileCrowded uses the
            // number CountActors has just worked out.
            LetBotPlay();
            World->Tick(Frame);
            LetBotSee();
            World->EffectsLog.clear();
            CountActors(false);
            PauseSpawnersWhileCrowded();
            // Gives the later reading something to be compared with, once the start-up growth is
            // over. A soak with fewer frames than this does not take the reading.
            if (I == FirstMinute)
            {
                Report.ResidentAfterFirstMinute = ResidentBytes();
            }
            if (Progress)
            {
                Progress(World->GetTimeSeconds(), TotalSeconds);
            }
        }
        Finish();
        return Report;
    }

private:
    // Both are references, so the caller's level and options must outlive this object.
    const FLevel& Level;
    const FSoakOptions& Options;
    std::unique_ptr<UWorld> World;
    FSoakReport Report;
    // Actors are made in spawn order, so anything newer than the newest actor seen is new.
    uint64 NewestSeen = 0;
    // Weak, because a spawner may be destroyed during a long soak while this list still names it.
    std::vector<TWeakObjectPtr<AActor>> Spawners;
    std::vector<UClass*> SpawnedClasses; // what the endless spawners make
    // Worked out afresh by each CountActors.
    int64 LiveSpawned = 0;
    // The state last sent to the spawners. It starts as true because MakeSpawnersEndless collects
    // active ones only.
    bool bSpawnersActive = true;
    // A bot plays through the player controller's keys, from the picture of the frame that has
    // just run, as in a match.
    std::optional<FPlaytester> Bot;
    FBotView BotSaw;

    void LetBotSee()
    {
        if (Bot)
        {
            BotSaw = SeeFrame(GameProbes::Frame(*World));
            // The soak's player cannot die: with its bar empty it still stands on the screen, and
            // the bot fights on as a person would.
            BotSaw.bDead = false;
        }
    }

    void LetBotPlay()
    {
        if (!Bot)
        {
            return;
        }
        // The keys are for the frame about to run, hence the number after the current one. They
        // are asked for even if no controller is there to receive them, so the bot is consulted on
        // each frame.
        const std::vector<FRecordedKey> Keys = Bot->Keys(BotSaw, World->GetFrameNumber() + 1);
        if (APlayerController* PC = Keys.empty() ? nullptr : World->GetFirstPlayerController())
        {
            for (const FRecordedKey& K : Keys)
            {
                PC->InputKey(FKey(K.Key.c_str()), K.Event, K.Amount, K.bGamepad);
            }
        }
    }

    void KeepPlayerAlive()
    {
        APlayerController* PC = World->GetFirstPlayerController();
        APawn* Player = PC ? PC->GetPawn() : nullptr;
        if (!Player)
        {
            throw FLevelStartError(Level.File + ": the level has no player to keep alive");
        }
        // SetPropertyValue answers with an error text that is empty on success. A player that
        // could die would make the long run meaningless, so a failure ends the soak.
        const std::string Failure = Player->SetPropertyValue("bIsInvulnerable", true);
        if (!Failure.empty())
        {
            throw FLevelStartError(Level.File + ": the player " + Player->GetClass()->GetName() +
                                   " cannot be kept alive: bIsInvulnerable: " + Failure);
        }
    }

    // Every active spawner is told to spawn without limit; one the level left inactive stays so.
    void MakeSpawnersEndless(const FSpawnedLevel& Spawned)
    {
        for (AActor* Actor : Spawned.Actors)
        {
            // Spawners are recognised by what they answer: an actor without this getter gives a
            // default value, which does not hold true, and is passed over. SetNumToSpawn is tried
            // only after that test, so an inactive spawner keeps its count.
            const FValue Active = Call(Actor, "GetIsActive", {});
            if (std::get_if<bool>(&Active) && std::get<bool>(Active) &&
                Succeeds(Actor, "SetNumToSpawn", {int64{-1}}))
            {
                // Remembers the class so that CountActors can tell what the spawners made from
                // other actors. A spawner with no class set still counts as endless.
                const FValue What = Actor->GetPropertyValue("WhatToSpawn");
                if (UClass* const* Class = std::get_if<UClass*>(&What); Class && *Class)
                {
                    SpawnedClasses.push_back(*Class);
                }
                Spawners.emplace_back(Actor);
            }
        }
        Report.EndlessSpawners = static_cast<int64>(Spawners.size());
    }

    // The spawners never run out, but the player cannot always keep up with them: they wait while
    // MaxLiveSpawned of what they make are in the world, so that the soak measures hours of
    // arrivals and deaths rather than a crowd that grows for ever.
    void PauseSpawnersWhileCrowded()
    {
        const bool bActive = LiveSpawned < FSoakReport::MaxLiveSpawned;
        // Spawners are called only when the state changes, not on each frame. They stop when the
        // count reaches MaxLiveSpawned and start again as soon as it is one below.
        if (bActive == bSpawnersActive)
        {
            return;
        }
        bSpawnersActive = bActive;
        for (const TWeakObjectPtr<AActor>& Spawner : Spawners)
        {
            if (AActor* Live = Spawner.Get())
            {
                Succeeds(Live, "SetIsActive", {bActive});
            }
        }
    }

    // Finds new actors by their ids. With 12 as the newest seen and actors 5, 14 and 13 in the
    // world, two are new, three are live and 14 becomes the newest seen. An actor that has come
    // and gone between two counts enters no total.
    void CountActors(bool bAtStart)
    {
        // The new maximum is kept apart until the loop ends. Raising NewestSeen at once would miss
        // actor 13 when 14 stands before it in the list.
        uint64 Newest = NewestSeen;
        int64 Live = 0;
        LiveSpawned = 0;
        for (const AActor* Actor : World->GetActors())
        {
            if (Actor->GetUniqueID() > NewestSeen)
            {
                ++(bAtStart ? Report.ActorsAtStart : Report.ActorsSpawned);
                if (!bAtStart)
                {
                    ++Report.SpawnedByClass[Actor->GetClass()->GetName()];
                }
            }
            Newest = std::max(Newest, Actor->GetUniqueID());
            ++Live;
            // Subclasses of a spawned class count as well. An actor adds one at most, even if
            // several spawners make its class.
            LiveSpawned += std::any_of(SpawnedClasses.begin(), SpawnedClasses.end(),
                                       [Actor](const UClass* C) { return Actor->IsA(C); })
                               ? 1
                               : 0;
        }
        NewestSeen = Newest;
        Report.PeakLiveActors = std::max(Report.PeakLiveActors, Live);
    }

    // Returns the function's result, or a default value when the object is not valid, the function
    // is missing or the call fails; callers must check the type they get.
    static FValue Call(UObject* Obj, const char* Function, const std::vector<FValue>& Args)
    {
        const FFunction* F = IsValid(Obj) ? Obj->GetClass()->FindFunction(Function) : nullptr;
        if (!F || !F->Invoke)
        {
            return {};
        }
        const FInvokeResult R = F->Invoke(Obj, Args);
        return R.bOk ? R.Result : FValue{};
    }
    // Tells whether the call went through, not what it returned.
    static bool Succeeds(UObject* Obj, const char* Function, const std::vector<FValue>& Args)
    {
        const FFunction* F = IsValid(Obj) ? Obj->GetClass()->FindFunction(Function) : nullptr;
        return F && F->Invoke && F->Invoke(Obj, Args).bOk;
    }

    void Finish()
    {
        Report.Frames = World->GetFrameNumber();
        Report.GameSeconds = World->GetTimeSeconds();
        int64 Live = 0;
        for (const AActor* Actor : World->GetActors())
        {
            ++Report.LiveByClass[Actor->GetClass()->GetName()];
            ++Live;
        }
        // Destruction is not observed but worked out: 20 at the start and 500 spawned with 45
        // still live mean 475 destroyed.
        Report.ActorsDestroyed = Report.ActorsAtStart + Report.ActorsSpawned - Live;
        Report.ResidentAtEnd = ResidentBytes();
        // The kernel's peak and the page counts are read differently; the peak is the larger.
        Report.PeakResident =
            std::max({PeakResidentBytes(), Report.ResidentAfterFirstMinute, Report.ResidentAtEnd});
    }
};

// The map is ordered by class name, so two reports list their classes in the same order and can be
// compared line by line.
void PrintCounts(const char* Title, const std::map<std::string, int64>& ByClass, std::ostream& Out)
{
    Out << Title << ":";
    const char* Separator = " ";
    for (const auto& [Class, Count] : ByClass)
    {
        Out << Separator << Class << " " << Count;
        Separator = ", ";
    }
    Out << (ByClass.empty() ? " none\n" : "\n");
}

// A megabyte is 1024 times 1024 bytes here: 1572864 bytes give "1.5 MB".
std::string Megabytes(uint64 Bytes)
{
    char Buffer[32];
    std::snprintf(Buffer, sizeof(Buffer), "%.1f MB", static_cast<double>(Bytes) / (1024.0 * 1024.0));
    return Buffer;
}
} // namespace

// The world belongs to the FSoak, so it is gone when this returns; the report is a copy that
// stands on its own.
FSoakReport PlaySoak(const FLevel& Level, const FSoakOptions& Options,
                     const std::function<void(double, double)>& Progress)
{
    FSoak Soak(Level, Options);
    return Soak.Play(Progress);
}

void PrintSoakReport(const FSoakReport& R, double WallSeconds, std::ostream& Out)
{
    char Line[160];
    std::snprintf(Line, sizeof(Line), "%.2f s of game time (%llu frames at %g fps)", R.GameSeconds,
                  static_cast<unsigned long long>(R.Frames), R.Fps);
    Out << "soak: " << R.Level << " (seed " << R.Seed << ", player " << R.Player << " and invulnerable, "
        << R.EndlessSpawners << " spawner(s) endless, waiting while " << FSoakReport::MaxLiveSpawned
        << " of what they spawn live)\n";
    Out << "played: " << Line << "\n";
    // Reverses the sum made in Finish, which gives back the number of live actors counted there.
    const int64 Live = R.ActorsAtStart + R.ActorsSpawned - R.ActorsDestroyed;
    Out << "actors: " << R.ActorsAtStart << " at the start, " << R.ActorsSpawned << " spawned, "
        << R.ActorsDestroyed << " destroyed, " << Live << " live at the end, at most " << R.PeakLiveActors
        << " live at once\n";
    PrintCounts("spawned", R.SpawnedByClass, Out);
    PrintCounts("live at the end", R.LiveByClass, Out);
    // Zero stands for no reading after the first minute, as in a shorter soak, and is shown as
    // "n/a".
    Out << "memory: peak resident " << Megabytes(R.PeakResident) << ", resident "
        << (R.ResidentAfterFirstMinute ? Megabytes(R.ResidentAfterFirstMinute) : std::string("n/a"))
        << " after the first minute and " << Megabytes(R.ResidentAtEnd) << " at the end\n";
    // The factor is game time over wall time: 3600 s played in 120 s gives 30.0x. A wall time of
    // zero prints 0.0 instead of dividing by it.
    std::snprintf(Line, sizeof(Line), "wall time: %.2f s (%.1fx real time)", WallSeconds,
                  WallSeconds > 0.0 ? R.GameSeconds / WallSeconds : 0.0);
    Out << Line << "\n";
}

namespace PalecrestHost
{
// The soak plays its own time: of a match, the level, the seed and the player.
const FMatchOptionChoice SoakOptions{
    .bSeconds = false, .bFps = false, .bDifficulty = false, .bTuning = false, .bStrict = false};

// The options are bound to the fields of Args, which must therefore still exist when the command
// line is parsed.
CLI::App* AddSoakCommand(CLI::App& App, FSoakArgs& Args)
{
    CLI::App* Command = App.add_subcommand(
        "soak", "Play a level for a long time with the player kept alive and endless spawners; report "
                "actors and memory.");
    AddMatchOptions(*Command, Args.Match, SoakOptions);
    // The upper bound of 1440 minutes is one day of game time.
    Command->add_option("--minutes", Args.Minutes, "Game time to play, in minutes (default 60)")
        ->check(BoundedNumber("a number of minutes", 1440.0));
    return Command;
}

int Soak(const FSoakArgs& Args, const FConsole& Console)
{
    // Takes the same SoakOptions as AddSoakCommand, so that what is prepared agrees with the
    // options the command offers. Without a match, the exit code chosen there is passed on.
    const FPrepareResult Prepared = PrepareMatch(Args.Match, SoakOptions, Console);
    if (!Prepared.Match)
    {
        return Prepared.Exit;
    }
    const FLevel& Level = Prepared.Match->Level;
    // Fps is not set here and keeps the default of FSoakOptions, as the command offers no option
    // for it.
    FSoakOptions Options;
    Options.Minutes = Args.Minutes;
    Options.Seed = Prepared.Match->Options.Seed;
    Options.Player = Prepared.Match->Player.Driver;
    Options.Bot = Prepared.Match->Player.Bot;
    // Started after the match is prepared, so the wall time covers playing and not the loading of
    // the level.
    const auto WallStart = std::chrono::steady_clock::now();
    // Declared outside the inner block, whose end destroys the bar and clears its line before the
    // report is printed.
    FSoakReport Report;
    {
        FProgressBar Bar(Console.Err, Console.bProgress);
        Report = PlaySoak(Level, Options,
                          [&Bar](double Done, double Total)
                          {
                              if (!Bar.IsDue())
                              {
                                  return;
                              }
                              char Text[64];
                              std::snprintf(Text, sizeof(Text), "%.1f / %.1f min of game time", Done / 60.0,
                                            Total / 60.0);
                              Bar.Update(Total > 0.0 ? Done / Total : 1.0, Text);
                          });
    }
    PrintSoakReport(Report,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - WallStart).count(),
                    Console.Out);
    return ExitSuccess;
}

} // namespace PalecrestHost
