#include "Match/Playtester.h"

#include <algorithm>
#include <cmath>

namespace
{
// Skill presets. Reaction times follow people's measured simple visual reaction (about 200 to
// 300 ms) with a choice added where the answer must be picked; the README gives the sources.
constexpr FPlaytesterSkill Skills[] = {
    // Name      react choice spread decide aim  miss  late  lateBy notice rhythm
    {"novice", 0.30f, 0.15f, 0.25f, 0.60f, 12.f, 0.08f, 0.12f, 0.15f, 1200.f, 0.45f},
    {"skilled", 0.25f, 0.10f, 0.20f, 0.40f, 6.f, 0.03f, 0.06f, 0.10f, 1800.f, 0.36f},
    {"expert", 0.20f, 0.06f, 0.15f, 0.25f, 3.f, 0.01f, 0.03f, 0.06f, 2500.f, 0.32f},
};

// The survivor backs away from four doctors close by and fires the offensive special on three in
// its reach. With three for the one and four for the other, it fled from every group that the
// Arena's normal sends at once and held its full bar for a fourth that seldom came, spending it on
// a heal instead.
constexpr FPlaytesterStyle Styles[] = {
    // Name        heal  fetch first  dodge crowd slam  offensive heavy
    {"brawler", 0.30f, 0.30f, false, 0.35f, 0, true, 3, true},
    {"survivor", 0.60f, 0.75f, false, 1.00f, 4, false, 3, true},
    {"collector", 0.45f, 0.90f, true, 0.50f, 4, false, 2, false},
};

// What the player's attacks and the doctors' strikes reach, as a player learns it by playing.
constexpr float AttackReach = 150.f;     // a ground step lands on a doctor this close
constexpr float SlamReach = 220.f;       // the air slam's box around the landing
constexpr float OffensiveReach = 320.f;  // the offensive special's box around the player
constexpr float StrikeDanger = 230.f;    // a doctor this close that winds up is about to land
constexpr float CloseByDistance = 300.f; // seen at the edges of the screen whatever the camera
constexpr float CrowdDistance = 350.f;   // what counts as the crowd pressing in
constexpr double ForgetAfter = 3.0;      // a doctor out of sight is forgotten after this long
constexpr double DashRecovery = 1.0;     // a dash can follow the last one after this long
constexpr double ComboRecovery = 0.75;   // a new combo after a third step waits for this long
constexpr double JumpToSlam = 0.65;      // from the jump press to the slam press
constexpr double TapLength = 0.05;       // a button held down this long
constexpr double TurnSeconds = 0.12;     // a camera turn takes this long
constexpr float StepUp = 50.f;           // a ledge higher than this above the feet needs a jump
constexpr float FeetBelow = 90.f;        // the feet are this far below where the player is
constexpr float JumpFrom = 200.f;        // a ledge is jumped for from this close to its edge
constexpr float WallMargin = 150.f;
constexpr float HighUp = 100.f;      // a pickup this far above the player hangs in the air
constexpr float JumpUnder = 150.f;   // and is jumped for from this close
constexpr double GiveUpAfter = 15.0; // a pickup sought this long without reaching it is left      // goals
                                     // are kept this far inside the floor's edges

float YawOf(const FVector& V)
{
    return std::atan2(V.Y, V.X) * (180.f / 3.14159265f);
}

float Flat(const FVector& A, const FVector& B)
{
    return std::hypot(A.X - B.X, A.Y - B.Y);
}

// The movement keys that walk closest to a direction RelativeYaw degrees off the camera's.
std::vector<std::string> KeysFor(float RelativeYaw)
{
    static const std::vector<std::string> Sectors[8] = {{"W"}, {"W", "D"}, {"D"}, {"S", "D"},
                                                        {"S"}, {"S", "A"}, {"A"}, {"W", "A"}};
    const int32 Sector = static_cast<int32>(std::lround(RelativeYaw / 45.f));
    return Sectors[static_cast<size_t>(((Sector % 8) + 8) % 8)];
}

// A box's footprint in its own frame: the point turned into the box's axes, from its centre.
FVector InBoxFrame(const FBotLevel::FBox& Box, const FVector& P)
{
    return FRotator(0.f, Box.Yaw, 0.f).UnrotateVector(P - Box.Center);
}

float DistanceToFootprint(const FBotLevel::FBox& Box, const FVector& P)
{
    const FVector L = InBoxFrame(Box, P);
    const float DX = std::max(0.f, std::abs(L.X) - Box.Extent.X);
    const float DY = std::max(0.f, std::abs(L.Y) - Box.Extent.Y);
    return std::hypot(DX, DY);
}

uint64 SplitMix(uint64& State)
{
    uint64 Z = (State += 0x9E3779B97F4A7C15ull);
    Z = (Z ^ (Z >> 30)) * 0xBF58476D1CE4E5B9ull;
    Z = (Z ^ (Z >> 27)) * 0x94D049BB133111EBull;
    return Z ^ (Z >> 31);
}
} // namespace

std::string FPlaytesterKind::Name() const
{
    return std::string("bot:") + StyleOf(Persona).Name + ":" + SkillOf(Skill).Name;
}

const FPlaytesterSkill& SkillOf(ESkill Skill)
{
    return Skills[static_cast<size_t>(Skill)];
}

const FPlaytesterStyle& StyleOf(EPersona Persona)
{
    return Styles[static_cast<size_t>(Persona)];
}

std::vector<std::string> PersonaNames()
{
    std::vector<std::string> Names;
    for (const FPlaytesterStyle& S : Styles)
    {
        Names.push_back(S.Name);
    }
    return Names;
}

std::vector<std::string> SkillNames()
{
    std::vector<std::string> Names;
    for (const FPlaytesterSkill& S : Skills)
    {
        Names.push_back(S.Name);
    }
    return Names;
}

std::optional<FPlaytesterKind> PlaytesterNamed(const std::string& Text, std::string* Error)
{
    const auto Fail = [&](const std::string& Why) -> std::optional<FPlaytesterKind>
    {
        if (Error)
        {
            *Error = Why;
        }
        return std::nullopt;
    };
    if (Text == "bot")
    {
        return FPlaytesterKind{};
    }
    if (Text.rfind("bot:", 0) != 0)
    {
        return Fail("");
    }
    const std::string Rest = Text.substr(4);
    const size_t Colon = Rest.find(':');
    const std::string Persona = Rest.substr(0, Colon);
    const std::string Skill = Colon == std::string::npos ? std::string() : Rest.substr(Colon + 1);
    FPlaytesterKind Kind;
    bool bPersona = false;
    for (size_t I = 0; I < std::size(Styles); ++I)
    {
        if (Persona == Styles[I].Name)
        {
            Kind.Persona = static_cast<EPersona>(I);
            bPersona = true;
        }
    }
    if (!bPersona)
    {
        return Fail("the persona \"" + Persona + "\" is none of brawler, survivor, collector");
    }
    bool bSkill = false;
    for (size_t I = 0; I < std::size(Skills); ++I)
    {
        if (Skill == Skills[I].Name)
        {
            Kind.Skill = static_cast<ESkill>(I);
            bSkill = true;
        }
    }
    if (!bSkill)
    {
        return Fail("the skill \"" + Skill + "\" is none of novice, skilled, expert (bot:PERSONA:SKILL)");
    }
    return Kind;
}

FPlaytester::FPlaytester(FPlaytesterKind Kind, uint64 MatchSeed, const FBotLevel& Level,
                         double InFrameSeconds)
    : Which(Kind), Skill(SkillOf(Kind.Skill)), Style(StyleOf(Kind.Persona)), LevelSeen(Level),
      FrameSeconds(InFrameSeconds)
{
    // Its own stream, so that the game's draws stay the game's; the kind is folded in so that two
    // players of one seed do not think alike.
    Random =
        MatchSeed * 0x9E3779B97F4A7C15ull ^
        (static_cast<uint64>(Kind.Persona) << 8 | static_cast<uint64>(Kind.Skill)) * 0xD1B54A32D192ED03ull;
}

std::vector<FRecordedKey> FPlaytester::Keys(const FBotView& Latest, uint64 NextFrame)
{
    Now = Latest.Time;
    Seen.push_back(Latest);
    while (Seen.size() > 1 && Seen[1].Time <= Now - Skill.ReactionTime + 1e-9)
    {
        Seen.pop_front();
    }
    const FBotView& View = Perceived();
    Notice(View);
    if (!View.bHasPlayer || View.bDead)
    {
        SetIntent(EGoal::Down);
        ReleaseMovement(Now);
    }
    else
    {
        if (Now >= NextDecision)
        {
            Decide(View);
        }
        AnswerWindUps(View);
        Steer(View);
    }

    std::vector<FRecordedKey> Out;
    if (TurnLeft != 0.f)
    {
        const float Step = std::abs(TurnLeft) <= std::abs(TurnStep) ? TurnLeft : TurnStep;
        Out.push_back({NextFrame, "MouseX", IE_Axis, Step, false});
        TurnLeft -= Step;
        if (std::abs(TurnLeft) < 1e-4f)
        {
            TurnLeft = 0.f;
        }
    }
    // Due presses in the order they were decided; a later one waits for its time.
    auto Due = std::stable_partition(Pending.begin(), Pending.end(),
                                     [&](const FPress& P) { return P.At <= Now + 1e-9; });
    std::stable_sort(Pending.begin(), Due, [](const FPress& A, const FPress& B) { return A.At < B.At; });
    for (auto It = Pending.begin(); It != Due; ++It)
    {
        Out.push_back({NextFrame, It->Key, It->Event, It->Amount, false});
    }
    Pending.erase(Pending.begin(), Due);
    return Out;
}

const FBotView& FPlaytester::Perceived() const
{
    return Seen.front();
}

// Doctors on the screen within its notice distance: in the camera's view, or close enough to the
// player to show at the screen's edges. What goes out of sight is remembered for a while.
void FPlaytester::Notice(const FBotView& View)
{
    for (const FBotDoctor& D : View.Doctors)
    {
        if (D.Pose == FBotDoctor::EPose::Dead)
        {
            Doctors.erase(D.Name);
            continue;
        }
        const float Distance = FVector::Dist(D.Location, View.PlayerLocation);
        const float OffCamera =
            std::abs(FRotator::NormalizeAxis(YawOf(D.Location - View.PlayerLocation) - View.CameraYaw));
        const bool bOnScreen = Distance <= CloseByDistance || OffCamera <= View.FieldOfView * 0.5f + 10.f;
        if (Distance > Skill.NoticeDistance || !bOnScreen)
        {
            continue;
        }
        FSeenDoctor& Memory = Doctors[D.Name];
        if (D.Pose != FBotDoctor::EPose::WindingUp)
        {
            Memory.bWindUpAnswered = false;
        }
        Memory.Location = D.Location;
        Memory.Yaw = D.Yaw;
        Memory.Pose = D.Pose;
        Memory.SeenAt = View.Time;
    }
    for (auto It = Doctors.begin(); It != Doctors.end();)
    {
        It = View.Time - It->second.SeenAt > ForgetAfter ? Doctors.erase(It) : std::next(It);
    }
}

// What to do next, from what it saw: the persona's wants in their order.
void FPlaytester::Decide(const FBotView& View)
{
    NextDecision = Now + Skill.DecisionInterval * (0.8 + 0.4 * Uniform());
    const FVector Me = View.PlayerLocation;
    const float HealthShare = static_cast<float>(View.Health) / static_cast<float>(View.MaxHealth);
    const bool bFullEnergy = View.Energy >= View.MaxEnergy - 0.01f;
    const bool bSpecialReady = Now - SpecialAt > 1.2;
    if (Goal == EGoal::Dodge && Now < DashAt + 0.5)
    {
        return;
    }
    if (bFullEnergy && bSpecialReady && Style.OffensiveCrowd > 0 &&
        DoctorsWithin(Me, OffensiveReach * 0.9f) >= Style.OffensiveCrowd)
    {
        FireSpecial("F", EGoal::Offensive);
        return;
    }
    if (bFullEnergy && bSpecialReady && HealthShare < Style.HealBelow)
    {
        FireSpecial("R", EGoal::Heal);
        return;
    }
    const auto Health = NearestPickup(View, false);
    if (Health && HealthShare < Style.FetchHealthBelow && StillWorthFetching(*Health))
    {
        SetIntent(EGoal::FetchHealth);
        GoalLocation = *Health;
        AimCamera(Me, GoalLocation);
        return;
    }
    if (Style.bPickupsFirst)
    {
        const auto Energy = bFullEnergy ? std::nullopt : NearestPickup(View, true);
        if (Energy && StillWorthFetching(*Energy))
        {
            SetIntent(EGoal::FetchEnergy);
            GoalLocation = *Energy;
            AimCamera(Me, GoalLocation);
            return;
        }
    }
    if (Style.CrowdSize > 0 && DoctorsWithin(Me, CrowdDistance) >= Style.CrowdSize)
    {
        SetIntent(EGoal::KeepDistance);
        FVector Away = Me - CrowdCentre(Me, CrowdDistance);
        Away.Z = 0.f;
        const float Length = std::max(1.f, Away.Size());
        GoalLocation = KeptOnFloor(Me + Away * (600.f / Length), Me);
        AimCamera(Me, GoalLocation);
        return;
    }
    if (Style.bAirSlam && !View.bInAir && DoctorsWithin(Me, SlamReach * 0.9f) >= 2 && Now - SlamJumpAt > 1.5)
    {
        AimCamera(Me, CrowdCentre(Me, SlamReach));
        SlamDown();
        return;
    }
    if (const auto Target = NearestDoctor(Me))
    {
        TargetName = *Target;
        GoalLocation = Doctors[*Target].Location;
        SetIntent(Flat(GoalLocation, Me) <= AttackReach ? EGoal::Attack : EGoal::CloseIn, *Target);
        AimCamera(Me, GoalLocation);
        return;
    }
    SetIntent(EGoal::LookAround);
    if (TurnLeft == 0.f)
    {
        // Nothing on the screen: a quarter turn to look for them, walking toward the middle.
        GoalLocation = FVector(0.f, 0.f, Me.Z);
        const float Turn = 90.f + static_cast<float>(Normal()) * Skill.AimError;
        TurnLeft = Turn;
        TurnStep = Turn * static_cast<float>(FrameSeconds / TurnSeconds);
        TurnsSent.push_back({Now, 90.f});
    }
}

// A doctor winding up close by and facing the player is about to strike: the persona dodges out
// of it while its health says so, by a dash away once it has chosen which way.
void FPlaytester::AnswerWindUps(const FBotView& View)
{
    const float HealthShare = static_cast<float>(View.Health) / static_cast<float>(View.MaxHealth);
    for (auto& [Name, D] : Doctors)
    {
        if (D.Pose != FBotDoctor::EPose::WindingUp || D.bWindUpAnswered || D.SeenAt < View.Time)
        {
            continue;
        }
        const FVector ToMe = View.PlayerLocation - D.Location;
        const float Facing = std::abs(FRotator::NormalizeAxis(YawOf(ToMe) - D.Yaw));
        if (Flat(View.PlayerLocation, D.Location) > StrikeDanger || Facing > 60.f)
        {
            continue;
        }
        D.bWindUpAnswered = true;
        if (View.bInAir)
        {
            continue;
        }
        if (HealthShare <= Style.DodgeBelow && Now - DashAt > DashRecovery)
        {
            DashAway(View.PlayerLocation, D.Location, Reaction(Skill.ChoiceTime));
            return;
        }
        if (Flat(View.PlayerLocation, D.Location) <= AttackReach)
        {
            StrikeFirst(Name, D.Location, Reaction(Skill.ChoiceTime));
            return;
        }
    }
}

// A doctor in reach that winds up can be struck before its blow: a hit stops its attack. The
// strike goes in as the next step of the combo, so only when the combo takes one now.
void FPlaytester::StrikeFirst(const std::string& Name, const FVector& At, float Delay)
{
    const double Since = Now + Delay - ComboPressAt;
    const double Gap = ComboStep == 0 ? 0.0 : ComboStep == 3 ? ComboRecovery : Skill.ComboRhythm;
    if (Since < std::min(Gap, 0.31))
    {
        return;
    }
    SetIntent(EGoal::Attack, Name);
    TargetName = Name;
    GoalLocation = At;
    ComboStep = (Since > 0.7 || ComboStep == 3) ? 1 : ComboStep + 1;
    ComboPressAt = Now + Delay;
    Tap(ComboPressAt, Style.bHeavyCombo || ComboStep == 3 ? "RightMouseButton" : "LeftMouseButton");
}

// Turns the camera to look from a point toward another, as a hand on a mouse does: quickly, and
// off by an error that grows with the size of the turn.
void FPlaytester::AimCamera(const FVector& From, const FVector& At)
{
    const FVector To = At - From;
    if (std::hypot(To.X, To.Y) < 1.f)
    {
        return;
    }
    const float Turn = FRotator::NormalizeAxis(YawOf(To) - CameraEstimate());
    if (std::abs(Turn) < 5.f)
    {
        return;
    }
    const float Error = static_cast<float>(Normal()) * Skill.AimError * std::max(0.3f, std::abs(Turn) / 90.f);
    TurnLeft += Turn + Error;
    TurnStep = TurnLeft * static_cast<float>(FrameSeconds / TurnSeconds);
    TurnsSent.push_back({Now, Turn});
    TurnsSent.erase(std::remove_if(TurnsSent.begin(), TurnsSent.end(),
                                   [&](const auto& T) { return T.first < Perceived().Time - 2.0; }),
                    TurnsSent.end());
}

// Walks toward what the plan is about, jumping where it stands higher than a step.
void FPlaytester::Steer(const FBotView& View)
{
    const FVector Me = View.PlayerLocation;
    switch (Goal)
    {
    case EGoal::Attack:
    case EGoal::CloseIn:
    {
        const auto It = Doctors.find(TargetName);
        if (It == Doctors.end())
        {
            NextDecision = std::min(NextDecision, Now);
            ReleaseMovement(Now);
            return;
        }
        GoalLocation = It->second.Location;
        const float Distance = Flat(GoalLocation, Me);
        HoldDirection(YawOf(GoalLocation - Me), Now);
        if (Distance <= AttackReach && !View.bInAir)
        {
            SetIntent(EGoal::Attack, TargetName);
            ChainCombo(View);
        }
        break;
    }
    case EGoal::FetchHealth:
    case EGoal::FetchEnergy:
    case EGoal::KeepDistance:
    case EGoal::LookAround:
        if (Flat(GoalLocation, Me) < 40.f)
        {
            ReleaseMovement(Now);
            NextDecision = std::min(NextDecision, Now);
            return;
        }
        HoldDirection(YawOf(GoalLocation - Me), Now);
        if (Goal != EGoal::KeepDistance && Goal != EGoal::LookAround && GoalLocation.Z > Me.Z + HighUp &&
            Flat(GoalLocation, Me) < JumpUnder && !View.bInAir && Now - SlamJumpAt > 1.2)
        {
            // Hanging in the air over the floor: jumped for, with the air jump at the top.
            SlamJumpAt = Now;
            Tap(Now, "SpaceBar");
            Tap(Now + 0.7, "SpaceBar");
        }
        break;
    case EGoal::AirSlam:
        if (Now - SlamJumpAt > 1.6)
        {
            NextDecision = std::min(NextDecision, Now);
        }
        return;
    case EGoal::Dodge:
        return;
    case EGoal::Heal:
    case EGoal::Offensive:
    case EGoal::Down:
        ReleaseMovement(Now);
        return;
    }
    const FBotLevel::FBox* Raised = RaisedBoxUnder(GoalLocation, Me);
    if (Raised && !View.bInAir && DistanceToFootprint(*Raised, Me) < JumpFrom && Now - SlamJumpAt > 1.2)
    {
        SlamJumpAt = Now;
        Tap(Now, "SpaceBar");
        Tap(Now + 0.7, "SpaceBar"); // and once more at the top, for the air jump
    }
}

// The ground combo at the pace the player keeps: the next step once the last one may be followed,
// a fresh combo once the third has played out.
void FPlaytester::ChainCombo(const FBotView& View)
{
    (void)View;
    const double Since = Now - ComboPressAt;
    const double Gap = ComboStep == 0 ? 0.0 : ComboStep == 3 ? ComboRecovery : Skill.ComboRhythm;
    if (Since < Gap)
    {
        return;
    }
    ComboStep = (Since > 0.7 || ComboStep == 3) ? 1 : ComboStep + 1;
    ComboPressAt = Now + 0.04 * Uniform();
    const bool bHeavy = Style.bHeavyCombo || ComboStep == 3;
    Tap(ComboPressAt, bHeavy ? "RightMouseButton" : "LeftMouseButton");
}

// A jump, then the heavy button once in the air: the slam lands among the doctors close together.
void FPlaytester::SlamDown()
{
    SetIntent(EGoal::AirSlam);
    SlamJumpAt = Now;
    ComboStep = 0;
    Tap(Now, "SpaceBar");
    Tap(Now + JumpToSlam + 0.05 * Uniform(), "RightMouseButton");
}

void FPlaytester::FireSpecial(const char* Key, EGoal Special)
{
    SetIntent(Special);
    SpecialAt = Now;
    ComboStep = 0;
    Tap(Now, Key);
    NextDecision = Now + 1.0;
}

void FPlaytester::DashAway(const FVector& From, const FVector& Threat, float Delay)
{
    SetIntent(EGoal::Dodge);
    const double At = Now + Delay;
    // Back and a little to one side, as a thumb goes.
    const float Yaw = YawOf(From - Threat) + (Uniform() < 0.5 ? -30.f : 30.f);
    HoldDirection(Yaw, At);
    Tap(At, "LeftShift");
    DashAt = At;
    ComboStep = 0;
    NextDecision = At + 0.5;
}

// The box the goal stands on when its top is higher than the player can step: the player jumps.
const FBotLevel::FBox* FPlaytester::RaisedBoxUnder(const FVector& Goal, const FVector& Me) const
{
    const FBotLevel::FBox* Best = nullptr;
    for (const FBotLevel::FBox& Box : LevelSeen.Boxes)
    {
        const float Top = Box.Center.Z + Box.Extent.Z;
        if (DistanceToFootprint(Box, Goal) == 0.f && Top <= Goal.Z + 20.f &&
            (!Best || Top > Best->Center.Z + Best->Extent.Z))
        {
            Best = &Box;
        }
    }
    return Best && Best->Center.Z + Best->Extent.Z > Me.Z - FeetBelow + StepUp ? Best : nullptr;
}

// Goals on the floor the player stands on are kept off its walls.
FVector FPlaytester::KeptOnFloor(const FVector& Goal, const FVector& Me) const
{
    const FBotLevel::FBox* Floor = nullptr;
    for (const FBotLevel::FBox& Box : LevelSeen.Boxes)
    {
        const float Top = Box.Center.Z + Box.Extent.Z;
        if (DistanceToFootprint(Box, Me) == 0.f && Top <= Me.Z &&
            (!Floor || Box.Extent.X * Box.Extent.Y > Floor->Extent.X * Floor->Extent.Y))
        {
            Floor = &Box;
        }
    }
    if (!Floor)
    {
        return Goal;
    }
    FVector L = InBoxFrame(*Floor, Goal);
    const float MX = std::max(0.f, Floor->Extent.X - WallMargin);
    const float MY = std::max(0.f, Floor->Extent.Y - WallMargin);
    L.X = std::clamp(L.X, -MX, MX);
    L.Y = std::clamp(L.Y, -MY, MY);
    FVector World = FRotator(0.f, Floor->Yaw, 0.f).RotateVector(L) + Floor->Center;
    World.Z = Goal.Z;
    return World;
}

std::optional<std::string> FPlaytester::NearestDoctor(const FVector& From) const
{
    std::optional<std::string> Best;
    float BestDistance = 0.f;
    for (const auto& [Name, D] : Doctors)
    {
        const float Distance = FVector::Dist(D.Location, From);
        if (!Best || Distance < BestDistance)
        {
            Best = Name;
            BestDistance = Distance;
        }
    }
    return Best;
}

int32 FPlaytester::DoctorsWithin(const FVector& From, float Radius) const
{
    int32 Count = 0;
    for (const auto& [Name, D] : Doctors)
    {
        Count += Flat(D.Location, From) <= Radius && D.SeenAt >= Perceived().Time - 0.5 ? 1 : 0;
    }
    return Count;
}

FVector FPlaytester::CrowdCentre(const FVector& From, float Radius) const
{
    FVector Sum = From;
    float N = 1.f;
    for (const auto& [Name, D] : Doctors)
    {
        if (Flat(D.Location, From) <= Radius)
        {
            Sum = Sum + D.Location;
            N += 1.f;
        }
    }
    return Sum * (1.f / N);
}

// A pickup sought for long without reaching it is given up, as a person gives up on what they
// cannot reach.
bool FPlaytester::StillWorthFetching(const FVector& Pickup)
{
    if (!FetchingSince || FVector::Dist(FetchingWhat, Pickup) > 50.f)
    {
        FetchingWhat = Pickup;
        FetchingSince = Now;
    }
    if (Now - *FetchingSince <= GiveUpAfter)
    {
        return true;
    }
    GivenUp.push_back(Pickup);
    FetchingSince.reset();
    return false;
}

std::optional<FVector> FPlaytester::NearestPickup(const FBotView& View, bool bEnergy) const
{
    std::optional<FVector> Best;
    for (const FBotPickup& P : View.Pickups)
    {
        const bool bGivenUp =
            std::any_of(GivenUp.begin(), GivenUp.end(),
                        [&](const FVector& G) { return FVector::Dist(G, P.Location) < 50.f; });
        if (P.bEnergy == bEnergy && !bGivenUp &&
            (!Best ||
             FVector::Dist(P.Location, View.PlayerLocation) < FVector::Dist(*Best, View.PlayerLocation)))
        {
            Best = P.Location;
        }
    }
    return Best;
}

// Where its camera looks, as far as it knows: what it last saw, and the turns its hand has made
// since (as meant, not as they came out).
float FPlaytester::CameraEstimate() const
{
    float Estimate = Perceived().CameraYaw;
    for (const auto& [Sent, Amount] : TurnsSent)
    {
        Estimate += Sent > Perceived().Time - TurnSeconds ? Amount : 0.f;
    }
    return Estimate;
}

void FPlaytester::HoldDirection(float WorldYaw, double At)
{
    std::vector<std::string> Wanted = KeysFor(FRotator::NormalizeAxis(WorldYaw - CameraEstimate()));
    for (const std::string& Key : MovementHeld)
    {
        if (std::find(Wanted.begin(), Wanted.end(), Key) == Wanted.end())
        {
            Schedule(At, Key, IE_Released, 0.f);
        }
    }
    for (const std::string& Key : Wanted)
    {
        if (std::find(MovementHeld.begin(), MovementHeld.end(), Key) == MovementHeld.end())
        {
            Schedule(At, Key, IE_Pressed, 1.f);
        }
    }
    MovementHeld = std::move(Wanted);
}

void FPlaytester::ReleaseMovement(double At)
{
    for (const std::string& Key : MovementHeld)
    {
        Schedule(At, Key, IE_Released, 0.f);
    }
    MovementHeld.clear();
}

void FPlaytester::Schedule(double At, const std::string& Key, EInputEvent Event, float Amount)
{
    Pending.push_back({At, Key, Event, Amount});
}

// A button pressed and let go. Its press may slip: never come, or come late.
void FPlaytester::Tap(double At, const std::string& Key)
{
    const double Slip = Uniform();
    if (Slip < Skill.MissChance)
    {
        return;
    }
    if (Slip < Skill.MissChance + Skill.LateChance)
    {
        At += Skill.LateBy * Uniform();
    }
    Schedule(At, Key, IE_Pressed, 1.f);
    Schedule(At + TapLength, Key, IE_Released, 0.f);
}

void FPlaytester::SetIntent(EGoal NewGoal, const std::string& Target)
{
    Goal = NewGoal;
    switch (NewGoal)
    {
    case EGoal::LookAround:
        IntentText = "looking around";
        break;
    case EGoal::CloseIn:
        IntentText = "closing in on " + Target;
        break;
    case EGoal::Attack:
        IntentText = "attacking " + Target;
        break;
    case EGoal::KeepDistance:
        IntentText = "keeping distance";
        break;
    case EGoal::FetchHealth:
        IntentText = "fetching health";
        break;
    case EGoal::FetchEnergy:
        IntentText = "fetching energy";
        break;
    case EGoal::Dodge:
        IntentText = "dodging";
        break;
    case EGoal::AirSlam:
        IntentText = "air slam";
        break;
    case EGoal::Heal:
        IntentText = "healing";
        break;
    case EGoal::Offensive:
        IntentText = "special offensive";
        break;
    case EGoal::Down:
        IntentText = "defeated";
        break;
    }
}

float FPlaytester::Reaction(float Mean)
{
    return std::max(0.f, Mean * (1.f + Skill.ReactionSpread * static_cast<float>(Normal())));
}

double FPlaytester::Uniform()
{
    return static_cast<double>(SplitMix(Random) >> 11) * (1.0 / 9007199254740992.0);
}

double FPlaytester::Normal()
{
    const double U1 = std::max(Uniform(), 1e-12);
    const double U2 = Uniform();
    return std::sqrt(-2.0 * std::log(U1)) * std::cos(6.283185307179586 * U2);
}
