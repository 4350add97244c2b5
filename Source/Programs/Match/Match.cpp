/*
 * Plays one fight from a loaded level and sums it up. FMatch holds all the state: Start builds the
 * world and takes frame 0, Step runs one frame, and Finish makes the summary. Start has to come
 * first, because the others use the world and the counting it creates. In a frame, keys are
 * delivered, the world ticks, fallen actors are dealt with, and then the counts and the picture
 * are taken before the ending is tested. PlayMatch runs this loop to its end, while FMatchSession
 * lets a caller step through it.
 */
#include "Match/Match.h"

#include "Match/BotView.h"
#include "Match/GameProbes.h"
#include "Match/KillHeight.h"
#include "Match/ReplayFile.h"
#include "Match/SummaryFields.h"
#include "Palecrest/Observation/DifficultyNames.h"
#include "Palecrest/Observation/GameCounters.h"
#include "Palecrest/Observation/Observation.h"

#include "Collision/PrimitiveComponent.h"
#include "GameFramework/Controller.h"
#include "GameFramework/GameMode.h"
#include "GameFramework/Pawn.h"
#include "World/World.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
using Json = nlohmann::ordered_json;

const char* const AutoDriverClass = "ASelvaneControllerAutoRandom";
const char* const IdleDriverClass = "ASelvaneController";

// Null for an option that names no difficulty; CheckMatchOptions refuses the option on that null,
// and ApplyDifficulty then makes no call.
const char* DifficultyValue(const std::string& Option)
{
    const FDifficultyName* D = FindDifficulty(Option);
    return D ? D->ValueName : nullptr;
}

// Null either because the driver leaves the choice to the level or because the named class was not
// found. ChooseDriver treats both alike, so CheckMatchOptions is the one to tell them apart.
UClass* DriverClass(EPlayerDriver Driver)
{
    const char* Name = PlayerControllerClassName(Driver);
    return Name ? GameProbes::ClassNamed(Name) : nullptr;
}

using JsonLines::Dump;
using JsonLines::Rounded;
using JsonLines::VectorJson;

Json ValueJson(const FValue& V)
{
    struct FVisitor
    {
        Json operator()(std::monostate) const { return nullptr; }
        Json operator()(bool B) const { return B; }
        Json operator()(int64 I) const { return I; }
        // JSON has no infinity or NaN, so those become null. Other numbers keep four decimals:
        // 0.123456 is written as 0.1235.
        Json operator()(double D) const { return std::isfinite(D) ? Json(Rounded(D, 1e4)) : Json(nullptr); }
        Json operator()(const FVector& Vec) const { return VectorJson(Vec); }
        Json operator()(const FRotator& R) const
        {
            return Json::array({Rounded(R.Pitch), Rounded(R.Yaw), Rounded(R.Roll)});
        }
        Json operator()(const FColor& C) const { return Json::array({C.R, C.G, C.B, C.A}); }
        Json operator()(const std::string& S) const { return S; }
        // Objects and classes are written by name, since a pointer means nothing once the run is
        // over.
        Json operator()(UObject* O) const { return O ? Json(O->GetName()) : Json(nullptr); }
        Json operator()(UClass* C) const { return C ? Json(C->GetName()) : Json(nullptr); }
    };
    return std::visit(FVisitor{}, V);
}

} // namespace

// One match with everything it owns. The level and the options are held by reference and the
// replay stream by plain pointer, so all three must outlive it.
class FMatch
{
public:
    FMatch(const FLevel& InLevel, const FMatchOptions& InOptions, std::ostream* InReplay)
        : Level(InLevel), Options(InOptions), Replay(InReplay)
    {
    }

    ~FMatch()
    {
        // Tearing the world down may raise events; nothing is counted from then on.
        bClosing = true;
        // Counting is declared after World and would be destroyed before it. Resetting the world
        // here, with bClosing set, means that late events find the match alive and are turned
        // away.
        World.reset();
    }

    // Builds the world, plays the level's start and takes frame 0.
    void Start()
    {
        Summary.Level = Level.File;
        Summary.Seed = Options.Seed;
        Summary.Fps = Options.Fps;
        Summary.TimeLimit = Options.Seconds;

        // Spawners draw their first delay when they are made, so the seed comes first.
        std::srand(StreamSeed(Options.Seed));
        World = std::make_unique<UWorld>();
        // The match reads events as they are raised; the world's own log would only grow.
        World->bRecordEvents = false;
        // Counting has to exist before the observer is added, because OnEvent uses it and spawning
        // the level may already raise events.
        Counting.emplace(*World);
        World->AddEventArgsObserver([this](UObject* Obj, const FName& Event, const FEventArgs& Args)
                                    { OnEvent(Obj, Event, Args); });

        const FSpawnedLevel Spawned = SpawnLevel(Level, *World);
        // The controller class is set on the game mode before BeginPlay, so the choice is in place
        // when play begins.
        ChooseDriver(Spawned.GameMode);
        World->BeginPlay();
        RunLevelStartCalls(Level, Spawned);
        // The chosen difficulty is applied after the level's own start calls, so it wins over what
        // they set. ReadDifficulty then reports the outcome of both.
        ApplyDifficulty(Spawned.GameMode);
        ReadDifficulty();
        // Measured only now, since without a height of its own the level's spawned geometry
        // decides.
        Summary.KillZ = KillHeight::For(Level, *World);

        FrameTime = static_cast<float>(1.0 / Options.Fps);
        // 90 seconds at 60 fps give 5400 frames. Rounding absorbs small errors in the product, and
        // the lower bound of 1 lets a limit of 0.001 seconds still run one frame.
        FrameLimit = std::max<uint64>(1, static_cast<uint64>(std::llround(Options.Seconds * Options.Fps)));
        // The reason that stands unless Step or Interrupt puts another in its place, which is why
        // reaching the frame limit sets only bEnded.
        Summary.EndReason = MatchEnd::TimeLimit;
        LevelInfo = GameProbes::Level(*World);
        LevelInfo.Level = Level.File;
        LevelInfo.Seed = Options.Seed;
        LevelInfo.Fps = Options.Fps;
        LevelInfo.BranchFrame = Options.BranchFrame;
        LevelInfo.BranchTuningJson = Options.BranchTuningJson;
        // LevelInfo has to be complete by here: the bot is made from it and the replay header is
        // written from it just below.
        LevelInfo.Player = Summary.Player;
        if (Options.Player == EPlayerDriver::Bot)
        {
            Bot.emplace(Options.Bot, Options.Seed, SeeLevel(LevelInfo), FrameTime);
        }
        if (Replay)
        {
            ReplayWriter.emplace(*Replay);
            ReplayWriter->WriteHeader(LevelInfo);
        }
        // Frame 0 is the world before its first tick. Events raised while the level started have
        // been gathered since the observer was added, and go out with this frame.
        Counting->AfterFrame();
        Counting->CountLevelsDoctors();
        TakeFrame();
    }

    // One frame: the keys received for it reach the player controller, then the world runs.
    void Step(const std::vector<FRecordedKey>& Keys)
    {
        // Steps after the ending do nothing, so the summary keeps the state the match ended in.
        if (bEnded)
        {
            return;
        }
        // The hook sees the world before any key of the coming frame is delivered, and gets that
        // frame's number.
        if (Options.BeforeFrame)
        {
            Options.BeforeFrame(*World, NextFrameNumber());
        }
        if (Bot)
        {
            // The bot answers the picture of the frame that has just run, as a person would.
            DeliverKeys(Bot->Keys(SeeFrame(Snapshot), NextFrameNumber()));
        }
        DeliverKeys(Keys);
        World->Tick(FrameTime);
        // Comes after the tick and before the counts and the picture, so a fall is part of the
        // frame in which it happened.
        ApplyKillHeight();
        Counting->AfterFrame();
        TakeFrame();
        ++FramesRun;
        // Tested before the frame limit, so a fight cleared on its very last frame counts as
        // cleared and not as out of time.
        if (const char* Ending = EndingNow())
        {
            Summary.EndReason = Ending;
            bEnded = true;
            // This compares pointers, not text, which is enough because EndingNow returns the
            // constant itself.
            if (Ending == MatchEnd::Cleared)
            {
                Summary.HealthAtClear = GameObservation::Health(PlayerPawn());
            }
        }
        else if (FramesRun >= FrameLimit)
        {
            bEnded = true;
        }
    }

    // A stop asked for from outside ends the match before the next frame.
    void Interrupt()
    {
        // An ending already reached keeps its reason when a stop is asked for later.
        if (!bEnded)
        {
            Summary.EndReason = MatchEnd::Interrupted;
            bEnded = true;
        }
    }

    FMatchSummary Play(const std::function<void(double, double)>& Progress)
    {
        Start();
        size_t NextKey = 0;
        std::vector<FRecordedKey> Keys;
        while (!bEnded)
        {
            Keys.clear();
            const uint64 Frame = World->GetFrameNumber() + 1;
            // Relies on the inputs being sorted by frame, as a key for a later frame holds back
            // those behind it. With keys for frames 0, 1, 1 and 4, the first step gets three keys,
            // the next two get none and the fourth gets the last. Testing for "at most" lets the
            // key of frame 0 through, where a test for equality would block the queue.
            while (Options.Inputs && NextKey < Options.Inputs->size() &&
                   (*Options.Inputs)[NextKey].Frame <= Frame)
            {
                Keys.push_back((*Options.Inputs)[NextKey++]);
            }
            // Asked before the step, so the keys just gathered are dropped along with the frame
            // they were meant for.
            if (Options.ShouldStop && Options.ShouldStop())
            {
                Interrupt();
                break;
            }
            Step(Keys);
            if (Progress)
            {
                Progress(World->GetTimeSeconds(), Options.Seconds);
            }
        }
        return Finish();
    }

    bool Ended() const { return bEnded; }
    // Needs the world, so it may be called only after Start.
    uint64 NextFrameNumber() const { return World->GetFrameNumber() + 1; }
    const FSnapLevel& GetLevelInfo() const { return LevelInfo; }
    const FFrameSnapshot& GetSnapshot() const { return Snapshot; }
    UWorld& GetWorld() { return *World; }

    FMatchSummary Finish()
    {
        // Works on a copy and leaves Summary alone, so it can be called in the middle of a match
        // and again later.
        FMatchSummary Out = Summary;
        // Copies the counters in one go through the base class. It comes first because
        // TextsSpawned is read from the result below.
        static_cast<FGameCounters&>(Out) = Counting->Counts();
        Out.GameSeconds = World->GetTimeSeconds();
        Out.Frames = World->GetFrameNumber();
        // Without a pawn the player's fields keep their defaults, and PrintSummary writes "player:
        // none".
        if (const APawn* Player = PlayerPawn())
        {
            Out.bHasPlayer = true;
            Out.PlayerClass = Player->GetClass()->GetName();
            Out.Health = GameObservation::Health(Player);
            Out.MaxHealth = GameObservation::MaxHealth(Player);
            Out.Energy = GameObservation::Energy(Player);
            Out.MaxEnergy = GameObservation::MaxEnergy(Player);
        }
        Out.DoctorsAlive = Counting->DoctorsAliveNow();
        // Not counted as it happens but worked out: 12 texts spawned with 3 still alive make 9
        // expired.
        Out.TextsExpired = Out.TextsSpawned - Counting->TextsAliveNow();
        return Out;
    }

private:
    const FLevel& Level;
    const FMatchOptions& Options;
    std::ostream* Replay;
    std::unique_ptr<UWorld> World;
    // Start fills in the settings and Step or Interrupt the ending; the counters join them only in
    // the copy that Finish returns.
    FMatchSummary Summary;
    // The game's own count of the fight.
    std::optional<FGameCounting> Counting;
    // Empty when there is no replay stream.
    std::optional<FReplayWriter> ReplayWriter;
    std::optional<FPlaytester> Bot;
    FSnapLevel LevelInfo;
    FFrameSnapshot Snapshot;
    float FrameTime = 1.f / 60.f;
    uint64 FrameLimit = 1;
    // Counts finished steps, so frame 0 does not use up any of FrameLimit.
    uint64 FramesRun = 0;
    // Once set it is not cleared again; a match cannot be resumed.
    bool bEnded = false;

    // Gathered while the frame runs, written with it.
    Json FrameEvents = Json::array();
    // Set only by the destructor, to make OnEvent ignore what the dying world raises.
    bool bClosing = false;

    void ChooseDriver(AGameModeBase* GameMode)
    {
        // Stands when no driver class is found, as the game mode then keeps its own controller
        // class.
        Summary.Player = PlayerDriverName(EPlayerDriver::Level);
        if (UClass* Driver = DriverClass(Options.Player))
        {
            GameMode->PlayerControllerClass = Driver;
            // A bot is reported under the name of its kind, so that summaries of different bots
            // can be told apart.
            Summary.Player = Options.Player == EPlayerDriver::Bot
                                 ? Options.Bot.Name()
                                 : std::string(PlayerDriverName(Options.Player));
        }
    }

    void ApplyDifficulty(AGameModeBase* GameMode)
    {
        if (!Options.Difficulty)
        {
            return;
        }
        // Looked up by name because the level decides the class of its game mode, and not every
        // class has this function.
        const FFunction* F = GameMode->GetClass()->FindFunction("SetDifficultyLevel");
        const char* Value = DifficultyValue(*Options.Difficulty);
        const FInvokeResult R =
            F && F->Invoke && Value ? F->Invoke(GameMode, {std::string(Value)}) : FInvokeResult{};
        // A difficulty that was asked for but not set stops the start, so the fight is not played
        // and reported under the wrong conditions.
        if (!R.bOk)
        {
            throw FLevelStartError("the difficulty " + *Options.Difficulty + " could not be set: " + R.Error);
        }
    }

    // The ending reached at this frame boundary, if any.
    const char* EndingNow()
    {
        // Tested first, so when the player and the last doctor die in the same frame the match
        // counts as a defeat.
        if (Counting->PlayerDied())
        {
            return MatchEnd::Defeated;
        }
        return IsCleared() ? MatchEnd::Cleared : nullptr;
    }

    // Nothing left to fight: doctors came, every spawner is spent and none is alive. A level that
    // never had a doctor has nothing to clear.
    bool IsCleared()
    {
        // All three are needed. Between two waves there may be no doctor alive while a spawner
        // still has some to send, and before the first wave none has come yet.
        return Counting->Counts().DoctorsSpawned > 0 && Counting->SpawnersSpent() &&
               Counting->LiveDoctors() == 0;
    }

    // What the game mode plays at once the level's calls and the command line's choice ran.
    void ReadDifficulty()
    {
        // With no difficulty in effect the two numbers stay unset, and PrintSummary leaves out
        // their brackets.
        const auto InEffect = GameObservation::DifficultyInEffect(*World);
        Summary.Difficulty = InEffect ? InEffect->Level : "none";
        if (InEffect)
        {
            Summary.NumAggressive = InEffect->NumAggressive;
            Summary.NumAttacking = InEffect->NumAttacking;
        }
    }

    APawn* PlayerPawn() const
    {
        APlayerController* PC = World->GetFirstPlayerController();
        return PC ? PC->GetPawn() : nullptr;
    }

    void OnEvent(UObject* Obj, const FName& Event, const FEventArgs& Args)
    {
        if (bClosing)
        {
            return;
        }
        // The JSON is built only for a replay, as nothing else reads FrameEvents. The counting
        // below gets the event either way.
        if (Replay)
        {
            Json E = {{"object", Obj->GetName()},
                      {"class", Obj->GetClass()->GetName()},
                      {"event", Event.ToString()}};
            // An event without arguments has no "args" key at all, rather than an empty array.
            if (!Args.empty())
            {
                Json A = Json::array();
                for (const FValue& V : Args)
                {
                    A.push_back(ValueJson(V));
                }
                E["args"] = std::move(A);
            }
            FrameEvents.push_back(std::move(E));
        }
        Counting->OnEvent(Obj, Event.ToString(), Args);
    }

    void ApplyKillHeight()
    {
        // A copy: what fell is destroyed, which takes it out of the world's own list.
        const std::vector<AActor*> Actors = World->GetActors();
        for (AActor* Actor : Actors)
        {
            // The copied list can hold actors that were marked for removal before their turn came;
            // they are not counted as falls.
            if (Actor->IsPendingKill())
            {
                continue;
            }
            if (const KillHeight::EFell Fell = KillHeight::Apply(*Actor, Summary.KillZ);
                Fell != KillHeight::EFell::No)
            {
                Counting->CountFall(*Actor, Fell == KillHeight::EFell::Character);
            }
        }
    }

    void DeliverKeys(const std::vector<FRecordedKey>& Keys)
    {
        // Without a player controller the keys are dropped silently.
        APlayerController* PC = Keys.empty() ? nullptr : World->GetFirstPlayerController();
        for (const FRecordedKey& K : Keys)
        {
            if (PC)
            {
                PC->InputKey(FKey(K.Key.c_str()), K.Event, K.Amount, K.bGamepad);
            }
        }
    }

    // The picture of the frame, for the replay and whoever watches; skipped when nobody does.
    void TakeFrame()
    {
        if (Replay || Options.bSnapshots || Bot)
        {
            Snapshot = GameProbes::Frame(*World, Options.bDebugPaths);
            const FGameCounters& Counts = Counting->Counts();
            Snapshot.Counts.DamageDealt = Counts.DamageDealt;
            Snapshot.Counts.DamageTaken = Counts.DamageTaken;
            // The bot has chosen its keys for this frame by now, so the intent shown belongs to
            // what the picture shows. In frame 0 it has not been asked for any keys yet.
            Snapshot.Intent = Bot ? Bot->Intent() : std::string();
        }
        // Cleared even when no picture is taken, or the log would grow through the whole match.
        World->EffectsLog.clear();
        if (ReplayWriter)
        {
            ReplayWriter->WriteFrame(Snapshot, std::move(FrameEvents));
        }
        // The old array was moved from when a replay is written, so the next frame needs a fresh
        // one to append to.
        FrameEvents = Json::array();
    }
};

namespace
{
std::string Format(const char* Pattern, double Value)
{
    char Buffer[64];
    // The pattern must take exactly one double. Text longer than 63 characters is cut off instead
    // of running past the buffer.
    std::snprintf(Buffer, sizeof(Buffer), Pattern, Value);
    return Buffer;
}

template <class T> std::string OrNA(const std::optional<T>& V, const char* Pattern)
{
    // Whole numbers are converted to double too, so the pattern must be one for floating point,
    // such as "%.0f".
    return V ? Format(Pattern, static_cast<double>(*V)) : std::string("n/a");
}
} // namespace

unsigned StreamSeed(uint64 Seed)
{
    constexpr uint64 StreamSeeds = uint64{1} << 32;
    // Seeds from 1 to 4294967295 are used as they are, so 42 starts the stream with 42. A plain
    // cast of larger ones would make 4294967297 the same as 1, so they are mixed below.
    if (Seed != 0 && Seed < StreamSeeds)
    {
        return static_cast<unsigned>(Seed);
    }
    // splitmix64's finaliser, folded to 32 bits; 0 would start the stream as 1 does, so draw again.
    uint64 Z = Seed;
    for (;;)
    {
        // Added before mixing because the finaliser turns 0 into 0. It also gives each further
        // pass a new value to mix.
        Z += 0x9E3779B97F4A7C15ull;
        uint64 M = Z;
        M = (M ^ (M >> 30)) * 0xBF58476D1CE4E5B9ull;
        M = (M ^ (M >> 27)) * 0x94D049BB133111EBull;
        M ^= M >> 31;
        // The upper half is folded into the lower, so that all 64 bits have a say in the result.
        const auto Folded = static_cast<unsigned>(M ^ (M >> 32));
        if (Folded != 0)
        {
            return Folded;
        }
    }
}

const std::vector<std::string>& AttackKinds()
{
    // Built on the first call and kept, so the returned reference stays valid. The names follow
    // the enum's order, which makes a kind's number its index here and in the count arrays.
    static const std::vector<std::string> Kinds = []
    {
        std::vector<std::string> Names;
        for (size_t Kind = 0; Kind < AttackKindCount; ++Kind)
        {
            Names.emplace_back(AttackKindName(static_cast<EAttackKind>(Kind)));
        }
        return Names;
    }();
    return Kinds;
}

const char* PlayerDriverName(EPlayerDriver Driver)
{
    for (const FPlayerDriverName& D : PlayerDriverNames)
    {
        if (D.Driver == Driver)
        {
            return D.Name;
        }
    }
    // A driver that the table does not list is reported as "level".
    return "level";
}

const char* PlayerControllerClassName(EPlayerDriver Driver)
{
    switch (Driver)
    {
    case EPlayerDriver::Auto:
        return AutoDriverClass;
    // These three share the plain controller, because what tells them apart is where the keys come
    // from and not the class that receives them.
    case EPlayerDriver::Idle:
    case EPlayerDriver::Human:
    case EPlayerDriver::Bot:
        return IdleDriverClass;
    default:
        // Null means that the level's own controller class is kept.
        return nullptr;
    }
}

EPlayerDriver PlayerDriverNamed(const std::string& Name, FPlaytesterKind* Bot)
{
    // Bot names are tried first, so a name that stood in both tables would mean the bot.
    if (const auto Kind = PlaytesterNamed(Name))
    {
        // The kind is handed back only to callers that passed a place for it.
        if (Bot)
        {
            *Bot = *Kind;
        }
        return EPlayerDriver::Bot;
    }
    for (const FPlayerDriverName& D : PlayerDriverNames)
    {
        if (Name == D.Name)
        {
            return D.Driver;
        }
    }
    // An unknown name gives Auto with no sign that it was unknown, so a caller that wants to
    // refuse it has to check separately.
    return EPlayerDriver::Auto;
}

std::string CheckMatchOptions(const FLevel& Level, const FMatchOptions& Options)
{
    // The test for finite numbers is needed because NaN is neither below nor equal to 0 and would
    // pass the second test.
    if (!std::isfinite(Options.Seconds) || Options.Seconds <= 0.0)
    {
        return "--seconds must be a positive number of seconds";
    }
    if (!std::isfinite(Options.Fps) || Options.Fps < MinFps || Options.Fps > MaxFps)
    {
        return "--fps must be a number of frames per second from 1 to 1000";
    }
    if (Options.Difficulty)
    {
        if (!DifficultyValue(*Options.Difficulty))
        {
            return "--difficulty must be " + DifficultyChoicesText();
        }
        // Found out here, before a world is built, and not halfway through Start by
        // ApplyDifficulty's exception.
        if (!Level.GameMode.Class->FindFunction("SetDifficultyLevel"))
        {
            return "--difficulty: the level's game mode " + Level.GameMode.Class->GetName() +
                   " has no SetDifficultyLevel; expected a game mode with difficulty levels";
        }
    }
    // A missing class matters only when the player was chosen explicitly. Otherwise ChooseDriver
    // quietly leaves the game mode's own controller in place.
    if (Options.bPlayerChosen && Options.Player != EPlayerDriver::Level && !DriverClass(Options.Player))
    {
        return std::string("--player ") + PlayerDriverName(Options.Player) +
               ": this build has no player controller class " +
               (Options.Player == EPlayerDriver::Auto ? AutoDriverClass : IdleDriverClass);
    }
    return {};
}

FMatchSummary PlayMatch(const FLevel& Level, const FMatchOptions& Options, std::ostream* Replay,
                        const std::function<void(double, double)>& Progress)
{
    // The match and its world are gone on return; the summary is handed back by value.
    FMatch Match(Level, Options, Replay);
    return Match.Play(Progress);
}

FMatchSession::FMatchSession(const FLevel& Level, const FMatchOptions& Options, std::ostream* Replay)
    : Match(std::make_unique<FMatch>(Level, Options, Replay))
{
}

// Defined here, where FMatch is a complete type, because unique_ptr needs that to delete it.
FMatchSession::~FMatchSession() = default;

void FMatchSession::Start()
{
    Match->Start();
}

void FMatchSession::Step(const std::vector<FRecordedKey>& Keys)
{
    Match->Step(Keys);
}

bool FMatchSession::Ended() const
{
    return Match->Ended();
}

uint64 FMatchSession::NextFrameNumber() const
{
    return Match->NextFrameNumber();
}

const FSnapLevel& FMatchSession::Level() const
{
    return Match->GetLevelInfo();
}

// Refers to the one snapshot that each further step overwrites, so a caller that wants to keep a
// frame must copy it. It is filled only with a replay, a bot or bSnapshots.
const FFrameSnapshot& FMatchSession::Snapshot() const
{
    return Match->GetSnapshot();
}

// May be asked for at any time after Start. Before the match has ended, the end reason still reads
// as the time limit.
FMatchSummary FMatchSession::Summary()
{
    return Match->Finish();
}

UWorld& FMatchSession::World()
{
    return Match->GetWorld();
}

namespace
{
// "  hits: light ground 3, light air 0, ...": a count for every kind, the kind "other" only when
// asked for.
void PrintCountsByKind(const char* Label, const std::array<int64, AttackKindCount>& Counts, bool bOther,
                       std::ostream& Out)
{
    Out << "  " << Label << ":";
    const char* Separator = " ";
    for (size_t Kind = 0; Kind < AttackKindCount; ++Kind)
    {
        if (!bOther && static_cast<EAttackKind>(Kind) == EAttackKind::Other)
        {
            continue;
        }
        Out << Separator << AttackKindName(static_cast<EAttackKind>(Kind)) << " " << Counts[Kind];
        Separator = ", ";
    }
    Out << "\n";
}

void PrintPlayer(const FMatchSummary& S, std::ostream& Out)
{
    Out << "player " << S.PlayerClass << ": health " << OrNA(S.Health, "%.0f") << "/"
        << OrNA(S.MaxHealth, "%.0f") << ", energy " << OrNA(S.Energy, "%.1f") << "/"
        << OrNA(S.MaxEnergy, "%.1f") << "\n";
    Out << "  damage dealt " << S.DamageDealt << ", taken " << S.DamageTaken << "\n";
    PrintCountsByKind("hits", S.HitsByAttack, true, Out);
    PrintCountsByKind("attacks started", S.AttacksByKind, false, Out);
    Out << "  specials: " << S.SpecialHeals + S.SpecialOffensives << " used (heal " << S.SpecialHeals
        << ", offensive " << S.SpecialOffensives << "), " << S.SpecialsRefused << " refused\n";
    Out << "  dashes " << S.Dashes << ", jumps " << S.Jumps << " (" << S.AirJumps << " in the air)\n";
    Out << "  pickups: " << S.HealthPickupsCollected + S.EnergyPickupsCollected << " of " << S.PickupsPlaced
        << " collected (health " << S.HealthPickupsCollected << ", energy " << S.EnergyPickupsCollected
        << ")\n";
}
} // namespace

void PrintSummary(const FMatchSummary& S, double WallSeconds, std::ostream& Out)
{
    Out << "level: " << S.Level << " (seed " << S.Seed << ", difficulty " << S.Difficulty;
    if (S.NumAggressive && S.NumAttacking)
    {
        Out << " (" << *S.NumAggressive << " aggressive, " << *S.NumAttacking << " attacking)";
    }
    Out << ", player " << S.Player << ", " << Format("%g", S.Fps) << " fps)\n";
    Out << "end: " << S.EndReason << " after " << Format("%.2f", S.GameSeconds) << " s of game time ("
        << S.Frames << " frames)\n";
    if (S.bHasPlayer)
    {
        PrintPlayer(S, Out);
    }
    else
    {
        Out << "player: none\n";
    }
    Out << "doctors: " << S.DoctorsSpawned << " spawned, " << S.DoctorsKilled << " killed by the player, "
        << S.DoctorsFell << " fell, " << S.DoctorsDeadOnArrival << " dead on arrival, " << S.DoctorsAlive
        << " alive, at most " << OrNA(S.MostAggressiveAtOnce, "%.0f") << " aggressive at once\n";
    if (S.DoctorsInLevel)
    {
        // 3 killed of 4 give "75%". A level with 0 doctors gives "n/a", which avoids the division
        // by zero.
        Out << "  the level's " << *S.DoctorsInLevel << ": "
            << (*S.DoctorsInLevel > 0 ? Format("%.0f%%", 100.0 * static_cast<double>(S.DoctorsKilled) /
                                                             static_cast<double>(*S.DoctorsInLevel))
                                      : std::string("n/a"))
            << " killed";
        // Set only when the match was cleared. The match ends on that very frame, so its game time
        // is also the time of clearing.
        if (S.HealthAtClear)
        {
            Out << ", cleared at " << Format("%.2f", S.GameSeconds) << " s with health " << *S.HealthAtClear;
        }
        Out << "\n";
    }
    int64 Refused = 0;
    std::string RefusedBy;
    for (const FMatchSummary::FRefusedSpawns& R : S.RefusedSpawns)
    {
        Refused += R.Count;
        // The count is shown only above 1: refusals of 3 and 1 give "A: reason (3), B: reason",
        // with 4 as the total in front.
        RefusedBy += (RefusedBy.empty() ? "" : ", ") + R.Spawner + ": " + R.Reason +
                     (R.Count > 1 ? " (" + std::to_string(R.Count) + ")" : "");
    }
    Out << "spawns refused: " << Refused << (RefusedBy.empty() ? "" : " (" + RefusedBy + ")") << "\n";
    Out << "fell " << S.FellDoctors + S.FellPlayer + S.FellOther << " below the kill height at Z "
        << Format("%g", S.KillZ) << " (doctors " << S.FellDoctors << ", player " << S.FellPlayer << ", other "
        << S.FellOther << ")\n";
    Out << "floating texts: " << S.TextsSpawned << " spawned, " << S.TextsExpired << " expired\n";
    // Game time over wall time: 120 seconds played in 4 give "30.0x". A wall time of 0 gives
    // "n/a".
    Out << "wall time: " << Format("%.2f", WallSeconds) << " s ("
        << (WallSeconds > 0.0 ? Format("%.1f", S.GameSeconds / WallSeconds) + "x" : std::string("n/a"))
        << " real time)\n";
}

void PrintSummaryJson(const FMatchSummary& S, double WallSeconds, std::ostream& Out)
{
    Out << Dump(SummaryJson(S, WallSeconds)) << '\n';
}
