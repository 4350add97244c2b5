// A playtesting player: plays a match as a person at the keyboard and mouse would, from what the
// screen shows (FBotView) to key and mouse events for the player controller, through the
// project's input mappings like any other input. A persona says what it wants (kill fast, stay
// alive, collect), a skill how well its hands and eyes serve it (how soon it reacts, how often it
// thinks again, how true its camera turns, how often a press slips, how far it notices doctors).
// Everything it does follows from the frames it is shown and a random stream seeded from the
// match's seed: the same match gives the same keys.
#pragma once
#include "Match/BotView.h"
#include "Match/InputRecording.h"

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

enum class EPersona : uint8
{
    Brawler,   // kill fast: close in, chain combos, slam groups, the offensive special on a crowd
    Survivor,  // stay alive: dash out of wind-ups, keep the crowd at a distance, heal, fetch health
    Collector, // pickups and energy first, then the fight
};

enum class ESkill : uint8
{
    Novice,
    Skilled,
    Expert,
};

struct FPlaytesterSkill
{
    const char* Name;
    // From a change seen on the screen to the first key press that answers it (simple reaction).
    float ReactionTime;
    // Added when the answer must be chosen among several (which way to dodge).
    float ChoiceTime;
    // The spread of one reaction around its mean, as a share of it.
    float ReactionSpread;
    // How often the plan (whom to fight, where to go) is thought over again.
    float DecisionInterval;
    // The spread of a camera turn's error, in degrees.
    float AimError;
    // A press that never comes, and one that comes late by up to LateBy seconds.
    float MissChance;
    float LateChance;
    float LateBy;
    // How far away doctors on the screen are noticed, in cm.
    float NoticeDistance;
    // Seconds from one combo press to the next: the pace a player keeps with the combo's rhythm.
    float ComboRhythm;
};

struct FPlaytesterStyle
{
    const char* Name;
    float HealBelow;        // share of health under which a full energy bar goes to a heal
    float FetchHealthBelow; // share of health under which a lying health pickup is fetched
    bool bPickupsFirst;     // goes for any pickup before fighting
    float DodgeBelow;       // dashes out of wind-ups while its health share is at most this (1: always)
    int32 CrowdSize;        // this many doctors close by are too many: it backs away (0: never)
    bool bAirSlam;          // jumps and slams down on two or more doctors close together
    int32 OffensiveCrowd;   // fires the offensive special when this many doctors are in its reach (0: never)
    bool bHeavyCombo;       // chains the heavy steps (harder hits) rather than light, light, heavy
};

struct FPlaytesterKind
{
    EPersona Persona = EPersona::Brawler;
    ESkill Skill = ESkill::Skilled;

    // "bot:brawler:skilled"
    std::string Name() const;
    bool operator==(const FPlaytesterKind&) const = default;
};

const FPlaytesterSkill& SkillOf(ESkill Skill);
const FPlaytesterStyle& StyleOf(EPersona Persona);
// "bot" (a skilled brawler) or "bot:PERSONA:SKILL"; empty for anything else, with Error saying why
// when the text starts with "bot".
std::optional<FPlaytesterKind> PlaytesterNamed(const std::string& Text, std::string* Error = nullptr);
std::vector<std::string> PersonaNames();
std::vector<std::string> SkillNames();

class FPlaytester
{
public:
    FPlaytester(FPlaytesterKind Kind, uint64 MatchSeed, const FBotLevel& Level, double FrameSeconds);

    // The keys for the frame about to run, given the picture of the frame that has just run.
    std::vector<FRecordedKey> Keys(const FBotView& Latest, uint64 NextFrame);

    // What it means to do now, in words: "attacking BP_Doctor_3", "dodging", "fetching health".
    const std::string& Intent() const { return IntentText; }
    const FPlaytesterKind& Kind() const { return Which; }

private:
    enum class EGoal : uint8
    {
        LookAround,
        CloseIn,
        Attack,
        KeepDistance,
        FetchHealth,
        FetchEnergy,
        Dodge,
        AirSlam,
        Heal,
        Offensive,
        Down,
    };

    struct FSeenDoctor
    {
        FVector Location;
        float Yaw = 0.f;
        FBotDoctor::EPose Pose = FBotDoctor::EPose::Standing;
        double SeenAt = 0.0;
        bool bWindUpAnswered = false;
    };

    struct FPress
    {
        double At = 0.0;
        std::string Key;
        EInputEvent Event = IE_Pressed;
        float Amount = 1.f;
    };

    // The rules it plays by, one each.
    void Notice(const FBotView& View);
    void Decide(const FBotView& View);
    void AnswerWindUps(const FBotView& View);
    void AimCamera(const FVector& From, const FVector& At);
    void Steer(const FBotView& View);
    void ChainCombo(const FBotView& View);
    void StrikeFirst(const std::string& Name, const FVector& At, float Delay);
    void SlamDown();
    void FireSpecial(const char* Key, EGoal Goal);
    void DashAway(const FVector& From, const FVector& Threat, float Delay);

    // Helpers.
    const FBotLevel::FBox* RaisedBoxUnder(const FVector& Goal, const FVector& Me) const;
    FVector KeptOnFloor(const FVector& Goal, const FVector& Me) const;
    const FBotView& Perceived() const;
    std::optional<std::string> NearestDoctor(const FVector& From) const;
    int32 DoctorsWithin(const FVector& From, float Radius) const;
    FVector CrowdCentre(const FVector& From, float Radius) const;
    std::optional<FVector> NearestPickup(const FBotView& View, bool bEnergy) const;
    bool StillWorthFetching(const FVector& Pickup);
    float CameraEstimate() const;
    void HoldDirection(float WorldYaw, double At);
    void ReleaseMovement(double At);
    void Schedule(double At, const std::string& Key, EInputEvent Event = IE_Pressed, float Amount = 1.f);
    void Tap(double At, const std::string& Key);
    void SetIntent(EGoal Goal, const std::string& Target = {});
    float Reaction(float Mean);
    double Uniform();
    double Normal();

    FPlaytesterKind Which;
    FPlaytesterSkill Skill;
    FPlaytesterStyle Style;
    FBotLevel LevelSeen;
    double FrameSeconds;
    uint64 Random;

    double Now = 0.0;
    std::deque<FBotView> Seen; // the frames shown, oldest first, as far back as the reaction time
    std::map<std::string, FSeenDoctor> Doctors;
    std::vector<FPress> Pending; // in the order they were decided

    EGoal Goal = EGoal::LookAround;
    std::string TargetName;
    FVector GoalLocation;
    double NextDecision = 0.0;
    std::string IntentText = "looking around";

    // What its own hands did last, as a person remembers it.
    std::vector<std::string> MovementHeld;
    std::vector<std::pair<double, float>> TurnsSent; // (time, intended degrees)
    float TurnLeft = 0.f;                            // of the current camera turn, still to send
    float TurnStep = 0.f;                            // sent each frame
    double ComboPressAt = -10.0;
    int32 ComboStep = 0;
    double SlamJumpAt = -10.0;
    double DashAt = -10.0;
    double SpecialAt = -10.0;
    FVector FetchingWhat;
    std::optional<double> FetchingSince;
    std::vector<FVector> GivenUp;
};
