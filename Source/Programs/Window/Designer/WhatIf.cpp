/*
 * Plays one fight from its start as often as needed. StopAt keeps one session held for inspection
 * and for edits, which are gathered in Changed; Play runs separate sessions to their end, with or
 * without those edits. Class defaults are shared by all of these sessions, so each run first puts
 * back the values the constructor saved, and Play afterwards applies the edits again for the held
 * fight.
 */
#include "Window/Designer/WhatIf.h"

#include "LevelLoader/TuningWriter.h"
#include "World/World.h"

#include <sstream>

FWhatIf::FWhatIf(FLevel InLevel, FMatchOptions InOptions, std::vector<FRecordedKey> InInputs)
    : Level(std::move(InLevel)), Options(std::move(InOptions)), Inputs(std::move(InInputs))
{
    // Keys are handed to Step frame by frame here, so the options carry no inputs of their own.
    // Snapshots must be on because Play collects one after each step.
    Options.Inputs = nullptr;
    Options.bSnapshots = true;
    for (UClass* C : FClassRegistry::All())
    {
        if (!C->TunedValues.empty())
        {
            Saved.emplace_back(C, C->TunedValues);
        }
    }
}

FWhatIf::~FWhatIf()
{
    Held.reset();
    RestoreDefaults();
}

// Clearing comes first because a class tuned since the constructor ran may have no entry in Saved;
// setting the saved values alone would leave its new ones standing.
void FWhatIf::RestoreDefaults()
{
    for (UClass* C : FClassRegistry::All())
    {
        if (!C->TunedValues.empty())
        {
            C->ClearTunedValues();
        }
    }
    for (auto& [Class, Values] : Saved)
    {
        for (auto& [Path, Value] : Values)
        {
            Class->SetTunedValue(Path, Value);
        }
    }
}

std::string FWhatIf::StopAt(uint64 Frame)
{
    if (std::string Why = CheckBranchFrame(Frame, Options); !Why.empty())
    {
        return Why;
    }
    Held.reset();
    RestoreDefaults();
    Changed = FTuning{};
    Changed.Description = "What if, from frame " + std::to_string(Frame) + " of " + Level.File + " (seed " +
                          std::to_string(Options.Seed) + ")";
    BranchFrame = Frame;
    NextInput = 0;
    try
    {
        Held = std::make_unique<FMatchSession>(Level, Options);
        Held->Start();
        while (!Held->Ended() && Held->NextFrameNumber() < Frame)
        {
            std::vector<FRecordedKey> Keys;
            // Takes keys up to and including the frame about to run, so one recorded for an
            // earlier frame still arrives. The index only moves forwards, so Inputs must be in
            // frame order.
            while (NextInput < Inputs.size() && Inputs[NextInput].Frame <= Held->NextFrameNumber())
            {
                Keys.push_back(Inputs[NextInput++]);
            }
            Held->Step(Keys);
        }
    }
    catch (const FLevelStartError& E)
    {
        Held.reset();
        return E.what();
    }
    if (Held->NextFrameNumber() < Frame)
    {
        return "the fight ended at frame " + std::to_string(Held->NextFrameNumber() - 1) + ", before frame " +
               std::to_string(Frame);
    }
    return {};
}

UWorld* FWhatIf::World()
{
    return Held ? &Held->World() : nullptr;
}

std::optional<FDetailsModel> FWhatIf::Details(const std::string& ActorName)
{
    if (!Held)
    {
        return std::nullopt;
    }
    AActor* Actor = Held->World().FindActorByName(ActorName);
    if (!Actor)
    {
        return std::nullopt;
    }
    return FDetailsModel::ForInstance(Actor, Changed);
}

FDetailsModel FWhatIf::Defaults(UClass* Class)
{
    return FDetailsModel::ForDefaults(Class, Changed);
}

FPlayedFight FWhatIf::Play(const FBranchChange* Change)
{
    RestoreDefaults();
    FPlayedFight Out;
    std::ostringstream Replay;
    FMatchOptions Played = Options;
    {
        // Declared before the session so that it is destroyed after it: the changes stay in force
        // for as long as the session lives.
        std::optional<FBranchScope> Scope;
        if (Change)
        {
            Scope.emplace(*Change, Played);
        }
        FMatchSession Session(Level, Played, &Replay);
        Session.Start();
        // Frames[0] is the start, before any step, so the list is one longer than the number of
        // steps.
        Out.Frames.push_back(Session.Snapshot());
        size_t Next = 0;
        while (!Session.Ended())
        {
            std::vector<FRecordedKey> Keys;
            while (Next < Inputs.size() && Inputs[Next].Frame <= Session.NextFrameNumber())
            {
                Keys.push_back(Inputs[Next++]);
            }
            Session.Step(Keys);
            Out.Frames.push_back(Session.Snapshot());
        }
        Out.Summary = Session.Summary();
    }
    Out.Replay = Replay.str();
    // The held fight keeps the changes made to class defaults.
    RestoreDefaults();
    ApplyTuning(Changed);
    return Out;
}

FPlayedFight FWhatIf::PlayOriginal()
{
    return Play(nullptr);
}

FPlayedFight FWhatIf::PlayBranch()
{
    const FBranchChange Change = Branch();
    return Play(&Change);
}

std::string FWhatIf::SaveTuning(const std::string& Path) const
{
    // Changes to single actors are dropped from a copy, so Changed still has them for the next
    // branch.
    FTuning Defaults = Changed;
    Defaults.Instances.clear();
    return WriteFileWhole(Path, TuningFileText(Defaults));
}

std::string FWhatIf::SaveReplay(const FPlayedFight& Fight, const std::string& Path)
{
    return WriteFileWhole(Path, Fight.Replay);
}

std::vector<std::string> SummaryDifference(const FMatchSummary& Original, const FMatchSummary& Branch)
{
    std::ostringstream A, B;
    PrintSummary(Original, 0.0, A);
    PrintSummary(Branch, 0.0, B);
    std::vector<std::string> LinesA, LinesB, Out;
    std::istringstream InA(A.str()), InB(B.str());
    for (std::string L; std::getline(InA, L);)
    {
        LinesA.push_back(L);
    }
    for (std::string L; std::getline(InB, L);)
    {
        LinesB.push_back(L);
    }
    // The last line is the wall time, which says nothing of the fight.
    const size_t N = std::min(LinesA.size(), LinesB.size());
    for (size_t I = 0; I + 1 < N; ++I)
    {
        if (LinesA[I] != LinesB[I])
        {
            // For a blank line find_first_not_of gives npos, which min cuts to the line's length,
            // so substr gets a valid start.
            const auto Trimmed = [](const std::string& L)
            { return L.substr(std::min(L.find_first_not_of(' '), L.size())); };
            Out.push_back(Trimmed(LinesA[I]) + "  ->  " + Trimmed(LinesB[I]));
        }
    }
    return Out;
}
