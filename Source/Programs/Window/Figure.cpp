#include "Window/Figure.h"

#include "Window/Palette.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int Left = 0, Right = 1;

bool Has(const FSnapActor& A, const char* Flag)
{
    return A.Flags && std::find(A.Flags->begin(), A.Flags->end(), Flag) != A.Flags->end();
}

bool IsDead(const FSnapActor& A)
{
    if (A.Doctor)
    {
        return A.Doctor->State == EDoctorState::Dead;
    }
    return A.Health && *A.Health <= 0;
}

float Wave(double Time, double PerSecond, float Phase = 0.f)
{
    return static_cast<float>(std::sin(Time * PerSecond * 2.0 * FMath::Pi + Phase));
}

// ---------------------------------------------------------------------------------------------
// Poses shared by both kinds of character

// Standing: a slow breath in the arms.
FFigurePose Idle(double Time)
{
    FFigurePose P;
    const float Breath = Wave(Time, 0.4);
    P.Arm[Left] = {4.f + 2.f * Breath, 8.f, 12.f};
    P.Arm[Right] = {4.f + 2.f * Breath, 8.f, 12.f};
    return P;
}

// Walking and running: legs and the opposite arms swing at a cadence that grows with speed, and
// the body leans into a run.
FFigurePose Gait(float Speed, double Time)
{
    FFigurePose P;
    const float Run = std::clamp(Speed / 600.f, 0.f, 1.2f);
    const float Stride = 10.f + 32.f * Run;
    const float S = Wave(Time, 0.9 + 1.1 * Run);
    P.Leg[Left] = {Stride * S, 2.f, std::max(0.f, -S) * (20.f + 50.f * Run)};
    P.Leg[Right] = {-Stride * S, 2.f, std::max(0.f, S) * (20.f + 50.f * Run)};
    P.Arm[Left] = {-Stride * S * 0.9f, 8.f, 20.f + 50.f * Run};
    P.Arm[Right] = {Stride * S * 0.9f, 8.f, 20.f + 50.f * Run};
    P.Lean = 4.f + 12.f * Run;
    P.Lift = 3.f * std::abs(S) * Run;
    return P;
}

FFigurePose MovingOrIdle(const FSnapActor& A, double Time)
{
    return A.Speed > 40.f ? Gait(A.Speed, Time) : Idle(Time);
}

// Struck: thrown back from the blow, arms flung out, head back.
FFigurePose Recoil()
{
    FFigurePose P;
    P.Lean = -24.f;
    P.HeadPitch = -25.f;
    P.Arm[Left] = {-25.f, 40.f, 20.f};
    P.Arm[Right] = {-25.f, 40.f, 20.f};
    P.Leg[Left] = {12.f, 4.f, 20.f};
    P.Leg[Right] = {-6.f, 4.f, 10.f};
    return P;
}

// Frozen in the air: spread like a star.
FFigurePose AirFrozen()
{
    FFigurePose P;
    P.Lean = -10.f;
    P.Arm[Left] = {20.f, 75.f, 10.f};
    P.Arm[Right] = {20.f, 75.f, 10.f};
    P.Leg[Left] = {10.f, 25.f, 15.f};
    P.Leg[Right] = {10.f, 25.f, 15.f};
    return P;
}

// Thrown upward: tipped back, legs kicked up, arms trailing.
FFigurePose KnockedUp()
{
    FFigurePose P;
    P.BodyPitch = -35.f;
    P.Lean = -10.f;
    P.Arm[Left] = {150.f, 25.f, 10.f};
    P.Arm[Right] = {150.f, 25.f, 10.f};
    P.Leg[Left] = {45.f, 8.f, 40.f};
    P.Leg[Right] = {30.f, 8.f, 30.f};
    return P;
}

// Falling backward over half a second from the moment of death.
FFigurePose Fallen(float SecondsDead)
{
    FFigurePose P;
    const float T = std::clamp(SecondsDead / 0.5f, 0.f, 1.f);
    P.BodyPitch = -88.f * T * T;
    P.Arm[Left] = {60.f * T, 30.f, 20.f};
    P.Arm[Right] = {60.f * T, 30.f, 20.f};
    P.Leg[Left] = {10.f * T, 5.f, 10.f * T};
    P.Leg[Right] = {5.f * T, 5.f, 5.f * T};
    return P;
}

// ---------------------------------------------------------------------------------------------
// The doctor

constexpr float CorpseSeconds = 3.f; // a body lies this long before it goes

FFigurePose DoctorPose(const FSnapActor& A, double Time)
{
    const FSnapDoctor& D = *A.Doctor;
    switch (D.State)
    {
    case EDoctorState::Dead:
        return Fallen(D.RemovedIn > 0.f ? CorpseSeconds - D.RemovedIn : CorpseSeconds);
    case EDoctorState::WindingUp:
    {
        // The striking arm held straight up for the whole wind-up, the body leaning back.
        FFigurePose P = Idle(Time);
        P.Lean = -10.f;
        P.Turn = 20.f;
        P.Arm[Right] = {178.f, 12.f, 8.f};
        P.Arm[Left] = {40.f, 20.f, 60.f};
        P.Leg[Left] = {18.f, 4.f, 10.f};
        P.Leg[Right] = {-10.f, 4.f, 6.f};
        return P;
    }
    case EDoctorState::Striking:
    {
        // The arm brought down and forward through the blow.
        FFigurePose P;
        P.Lean = 22.f;
        P.Turn = -25.f;
        P.Arm[Right] = {80.f, 5.f, 0.f};
        P.Arm[Left] = {-20.f, 25.f, 30.f};
        P.Leg[Left] = {28.f, 4.f, 20.f};
        P.Leg[Right] = {-18.f, 4.f, 10.f};
        return P;
    }
    case EDoctorState::AirFrozen:
        return AirFrozen();
    case EDoctorState::HitStunned:
        return Recoil();
    case EDoctorState::KnockedUp:
        return KnockedUp();
    case EDoctorState::Aggressive:
    {
        // Pressing: hands up in front.
        FFigurePose P = MovingOrIdle(A, Time);
        P.Arm[Left].Swing += 35.f;
        P.Arm[Right].Swing += 35.f;
        P.Arm[Left].Bend = P.Arm[Right].Bend = 70.f;
        return P;
    }
    default:
        return MovingOrIdle(A, Time);
    }
}

// ---------------------------------------------------------------------------------------------
// The player

// A combo's step from its counter: the counter moves on to the step done at the step's combo
// recovery, so while the hitbox is open it still names the step before.
int ComboStep(uint8 Counter, bool bStriking)
{
    const int Step = bStriking ? Counter + 1 : std::max<int>(Counter, 1);
    return std::clamp(Step, 1, 3);
}

FFigurePose LightGroundStep(int Step, bool bStriking)
{
    FFigurePose P;
    const float Reach = bStriking ? 1.f : 0.55f;
    P.Leg[Left] = {22.f, 4.f, 12.f};
    P.Leg[Right] = {-14.f, 4.f, 8.f};
    switch (Step)
    {
    case 1: // a right jab
        P.Turn = 22.f * Reach;
        P.Arm[Right] = {92.f * Reach, 4.f, 90.f * (1.f - Reach)};
        P.Arm[Left] = {45.f, 12.f, 110.f};
        break;
    case 2: // a left hook
        P.Turn = -30.f * Reach;
        P.Arm[Left] = {88.f * Reach, 35.f, 50.f};
        P.Arm[Right] = {45.f, 12.f, 110.f};
        break;
    default: // a front kick
        P.Lean = -12.f;
        P.Leg[Right] = {85.f * Reach, 4.f, 30.f * (1.f - Reach)};
        P.Leg[Left] = {-5.f, 4.f, 15.f};
        P.Arm[Left] = {30.f, 40.f, 60.f};
        P.Arm[Right] = {30.f, 40.f, 60.f};
        break;
    }
    return P;
}

FFigurePose HeavyGroundStep(int Step, bool bStriking)
{
    FFigurePose P;
    P.Leg[Left] = {26.f, 8.f, 25.f};
    P.Leg[Right] = {-20.f, 8.f, 15.f};
    P.Lift = -8.f;
    switch (Step)
    {
    case 1: // an overhead hammer: raised, then down
        P.Lean = bStriking ? 28.f : -8.f;
        P.Arm[Right] = {bStriking ? 70.f : 170.f, 5.f, 10.f};
        P.Arm[Left] = {bStriking ? 65.f : 165.f, 5.f, 10.f};
        break;
    case 2: // a sweep of both arms
        P.Turn = bStriking ? -60.f : 55.f;
        P.Arm[Right] = {85.f, 70.f, 0.f};
        P.Arm[Left] = {85.f, 10.f, 60.f};
        break;
    default: // a two-handed slam into the ground
        P.Lean = bStriking ? 40.f : -15.f;
        P.Lift = bStriking ? -25.f : 5.f;
        P.Arm[Right] = {bStriking ? 45.f : 175.f, 10.f, 0.f};
        P.Arm[Left] = {bStriking ? 45.f : 175.f, 10.f, 0.f};
        break;
    }
    return P;
}

FFigurePose LightAirStep(int Step, bool bStriking)
{
    FFigurePose P;
    const float Reach = bStriking ? 1.f : 0.6f;
    P.Leg[Left] = {35.f, 6.f, 70.f};
    P.Leg[Right] = {35.f, 6.f, 70.f};
    P.Arm[Left] = {40.f, 30.f, 60.f};
    P.Arm[Right] = {40.f, 30.f, 60.f};
    switch (Step)
    {
    case 1:
        P.Leg[Right] = {80.f * Reach, 4.f, 10.f};
        break;
    case 2:
        P.Leg[Left] = {80.f * Reach, 4.f, 10.f};
        P.Turn = -20.f;
        break;
    default: // both fists down ahead
        P.Lean = 25.f;
        P.Arm[Left] = {100.f * Reach, 8.f, 0.f};
        P.Arm[Right] = {100.f * Reach, 8.f, 0.f};
        break;
    }
    return P;
}

FFigurePose InTheAir(const FSnapActor& A, double Time)
{
    FFigurePose P;
    const bool bDouble = Has(A, "bIsDoubleJumping");
    const float Tuck = bDouble ? 1.f : 0.55f;
    P.Leg[Left] = {50.f * Tuck, 6.f, 100.f * Tuck};
    P.Leg[Right] = {35.f * Tuck, 6.f, 80.f * Tuck};
    P.Arm[Left] = {50.f, 35.f, 40.f};
    P.Arm[Right] = {50.f, 35.f, 40.f};
    if (bDouble)
    {
        // A somersault-like turn, on the game's clock.
        P.Spin = static_cast<float>(std::fmod(Time * 720.0, 360.0));
    }
    return P;
}

// The dash as light: stretched along the way, reaching into it.
FFigurePose Dashing()
{
    FFigurePose P;
    P.Stretch = 1.7f;
    P.Lean = 35.f;
    P.Arm[Left] = {-50.f, 15.f, 10.f};
    P.Arm[Right] = {-50.f, 15.f, 10.f};
    P.Leg[Left] = {-30.f, 3.f, 20.f};
    P.Leg[Right] = {-40.f, 3.f, 30.f};
    return P;
}

// Both fists above the head, driving down.
FFigurePose AirSlamming(bool bStriking)
{
    FFigurePose P;
    P.Lean = 15.f;
    P.Arm[Left] = {bStriking ? 60.f : 170.f, 10.f, 0.f};
    P.Arm[Right] = {bStriking ? 60.f : 170.f, 10.f, 0.f};
    P.Leg[Left] = {20.f, 8.f, 40.f};
    P.Leg[Right] = {20.f, 8.f, 40.f};
    return P;
}

FFigurePose DoingSpecial(const FSnapActor& A)
{
    FFigurePose P;
    if (Has(A, "bIsDoingSpecialWindup"))
    {
        // Gathering: crouched, arms crossed before the chest.
        P.Lift = -20.f;
        P.Lean = 15.f;
        P.Arm[Left] = {70.f, -35.f, 90.f};
        P.Arm[Right] = {70.f, -35.f, 90.f};
        P.Leg[Left] = {40.f, 10.f, 60.f};
        P.Leg[Right] = {40.f, 10.f, 60.f};
    }
    else if (Has(A, "bIsDoingSpecialHeal"))
    {
        P.HeadPitch = -20.f;
        P.Arm[Left] = {160.f, 30.f, 0.f};
        P.Arm[Right] = {160.f, 30.f, 0.f};
    }
    else
    {
        // The burst: flung wide, off the ground.
        P.Lift = 10.f;
        P.Lean = -10.f;
        P.Arm[Left] = {90.f, 85.f, 0.f};
        P.Arm[Right] = {90.f, 85.f, 0.f};
        P.Leg[Left] = {0.f, 25.f, 0.f};
        P.Leg[Right] = {0.f, 25.f, 0.f};
    }
    return P;
}

FFigurePose JumpStarting()
{
    FFigurePose P;
    P.Lift = -18.f;
    P.Lean = 10.f;
    P.Leg[Left] = {45.f, 6.f, 70.f};
    P.Leg[Right] = {45.f, 6.f, 70.f};
    P.Arm[Left] = {-30.f, 15.f, 20.f};
    P.Arm[Right] = {-30.f, 15.f, 20.f};
    return P;
}

// The first of the player's states that holds, in this order, gives the pose.
FFigurePose PlayerPose(const FSnapActor& A, double Time)
{
    const FSnapPlayer& Pl = *A.Player;
    const bool bStriking = Pl.Hitbox.has_value();
    if (IsDead(A))
    {
        return Fallen(0.5f);
    }
    if (Has(A, "bIsAirStunned"))
    {
        return AirFrozen();
    }
    if (Has(A, "bIsHitStunned"))
    {
        return Recoil();
    }
    if (Has(A, "bIsDashing"))
    {
        return Dashing();
    }
    if (Has(A, "bHeavyAirSlamming"))
    {
        return AirSlamming(bStriking);
    }
    if (Has(A, "bIsDoingSpecial"))
    {
        return DoingSpecial(A);
    }
    if (Has(A, "bLightGroundAttacking"))
    {
        return LightGroundStep(ComboStep(Pl.LightGroundCombo, bStriking), bStriking);
    }
    if (Has(A, "bHeavyGroundAttacking"))
    {
        return HeavyGroundStep(ComboStep(Pl.HeavyGroundCombo, bStriking), bStriking);
    }
    if (Has(A, "bLightAirAttacking"))
    {
        return LightAirStep(ComboStep(Pl.LightAirCombo, bStriking), bStriking);
    }
    if (Has(A, "bIsJumpStarting"))
    {
        return JumpStarting();
    }
    if (Has(A, "bIsJumping") || Has(A, "bIsFalling"))
    {
        return InTheAir(A, Time);
    }
    return MovingOrIdle(A, Time);
}

FRgba8 Rgba8(FRgb C, float K = 1.f)
{
    const auto S = [K](uint8 V)
    { return static_cast<uint8_t>(std::clamp(static_cast<float>(V) * K, 0.f, 255.f)); };
    return {S(C.R), S(C.G), S(C.B), 255};
}

FRgba8 Mix(FRgba8 A, FRgba8 B, float T)
{
    const auto L = [T](uint8_t X, uint8_t Y)
    { return static_cast<uint8_t>(std::lround(static_cast<float>(X) + (static_cast<float>(Y) - X) * T)); };
    return {L(A.R, B.R), L(A.G, B.G), L(A.B, B.B), A.A};
}

// ---------------------------------------------------------------------------------------------
// Building the parts

struct FProportions
{
    float Height = 192.f;
    float Girth = 1.f; // the doctors are heavier set
};

struct FFigureBuilder
{
    FWorldBatch& Batch;
    std::vector<FVertex3>& Into;
    const FFigureLook& Look;
    float H;

    FRgba8 Tone(FRgba8 C) const
    {
        C.A = static_cast<uint8_t>(std::clamp(Look.Alpha, 0.f, 1.f) * 255.f);
        return C;
    }
    EMaterial Material() const { return Look.bGlow ? EMaterial::Glow : EMaterial::Lit; }

    void Part(const FFrame3& F, const FVector& Centre, const FVector& HalfSize, FRgba8 C) const
    {
        Batch.Box(Into, F.Moved(Centre), HalfSize, Tone(C), Material());
    }

    // A limb of two parts hanging from a joint frame; Side is -1 for the left, 1 for the right.
    // Returns the frame at the end of the limb (the hand or the foot), pointing along it.
    FFrame3 Limb(const FFrame3& Joint, const FLimbPose& L, float Side, float Upper, float Lower, float Thick,
                 float BendSign, EFigureDetail Detail) const
    {
        // Swung first, then spread about the limb's new line: a raised arm spread still leans out.
        const FFrame3 Root = Joint.Turned(1, -L.Swing).Turned(0, Side * L.Spread);
        const FFrame3 Middle = Root.Moved(FVector(0.f, 0.f, -Upper)).Turned(1, BendSign * L.Bend);
        const FFrame3 End = Middle.Moved(FVector(0.f, 0.f, -Lower));
        if (Detail == EFigureDetail::Far)
        {
            // One straight part from the joint to the end, turned toward the end.
            const FVector Along = End.Origin - Root.Origin;
            const float Length = Along.Size();
            if (Length > 1e-3f)
            {
                FFrame3 Straight = Root;
                Straight.Z = Along / -Length;
                Straight.X = FVector::Cross(Straight.Y, Straight.Z);
                Straight.X = Straight.X / std::max(Straight.X.Size(), 1e-6f);
                Straight.Y = FVector::Cross(Straight.Z, Straight.X);
                Part(Straight, FVector(0.f, 0.f, -Length * 0.5f), FVector(Thick, Thick, Length * 0.5f),
                     Look.Limbs);
            }
            return End;
        }
        Part(Root, FVector(0.f, 0.f, -Upper * 0.5f), FVector(Thick, Thick, Upper * 0.5f), Look.Limbs);
        Part(Middle, FVector(0.f, 0.f, -Lower * 0.5f), FVector(Thick * 0.9f, Thick * 0.9f, Lower * 0.5f),
             Look.Limbs);
        return End;
    }
};
} // namespace

FFigurePose PoseOf(const FSnapActor& A, double Time)
{
    if (A.Player)
    {
        return PlayerPose(A, Time);
    }
    if (A.Doctor)
    {
        return DoctorPose(A, Time);
    }
    return Idle(Time);
}

namespace
{
bool IsPosed(const FSnapActor& A)
{
    return (A.Player || A.Doctor) && !A.Text;
}

// Adds W times the pose's angles and offsets to the sum (the spin is the newest frame's: it turns
// on the clock and wraps round).
void Accumulate(FFigurePose& Sum, const FFigurePose& P, float W)
{
    const auto Add = [W](float& To, float From) { To += W * From; };
    Add(Sum.Lean, P.Lean);
    Add(Sum.Turn, P.Turn);
    Add(Sum.BodyPitch, P.BodyPitch);
    Add(Sum.Lift, P.Lift);
    Add(Sum.HeadPitch, P.HeadPitch);
    Add(Sum.Stretch, P.Stretch);
    for (int Side = 0; Side < 2; ++Side)
    {
        for (FLimbPose* const Limb : {&Sum.Arm[Side], &Sum.Leg[Side]})
        {
            const FLimbPose& From = Limb == &Sum.Arm[Side] ? P.Arm[Side] : P.Leg[Side];
            Add(Limb->Swing, From.Swing);
            Add(Limb->Spread, From.Spread);
            Add(Limb->Bend, From.Bend);
        }
    }
}

FFigurePose Scaled(const FFigurePose& Sum, float Total, float Spin)
{
    FFigurePose P;
    const auto Div = [Total](float V) { return V / Total; };
    P.Lean = Div(Sum.Lean);
    P.Turn = Div(Sum.Turn);
    P.BodyPitch = Div(Sum.BodyPitch);
    P.Lift = Div(Sum.Lift);
    P.HeadPitch = Div(Sum.HeadPitch);
    P.Stretch = Div(Sum.Stretch);
    for (int Side = 0; Side < 2; ++Side)
    {
        P.Arm[Side] = {Div(Sum.Arm[Side].Swing), Div(Sum.Arm[Side].Spread), Div(Sum.Arm[Side].Bend)};
        P.Leg[Side] = {Div(Sum.Leg[Side].Swing), Div(Sum.Leg[Side].Spread), Div(Sum.Leg[Side].Bend)};
    }
    P.Spin = Spin;
    return P;
}
} // namespace

void FPoseHistory::Add(const FFrameSnapshot& Frame)
{
    if (!Frames.empty() && Frames.back().Frame + 1 != Frame.Frame)
    {
        Frames.clear();
    }
    FEntry Entry;
    if (Frames.size() >= static_cast<size_t>(BlendFrames))
    {
        // The oldest entry's table is reused: its storage is already there.
        Entry = std::move(Frames.front());
        Frames.pop_front();
        Entry.Poses.clear();
    }
    Entry.Frame = Frame.Frame;
    for (const FSnapActor& A : Frame.Actors)
    {
        if (IsPosed(A))
        {
            Entry.Poses.insert_or_assign(A.Name, PoseOf(A, Frame.Time));
        }
    }
    Frames.push_back(std::move(Entry));
}

FFigurePose FPoseHistory::Shown(const FSnapActor& A, const FFrameSnapshot& Frame) const
{
    FFigurePose Now = PoseOf(A, Frame.Time);
    if (Frames.empty() || Frames.back().Frame != Frame.Frame)
    {
        return Now;
    }
    if (const auto It = Frames.back().Poses.find(A.Name);
        It == Frames.back().Poses.end() || !(It->second == Now))
    {
        return Now;
    }
    // Weights BlendFrames, BlendFrames - 1, ... 1 from the newest back; a character that was not
    // there in an older frame is blended over the frames it was.
    FFigurePose Sum;
    Sum.Stretch = 0.f;
    Accumulate(Sum, Now, static_cast<float>(BlendFrames));
    float Total = static_cast<float>(BlendFrames);
    int Back = 1;
    for (auto Entry = Frames.rbegin() + 1; Entry != Frames.rend() && Back < BlendFrames; ++Entry, ++Back)
    {
        const auto It = Entry->Poses.find(A.Name);
        if (It == Entry->Poses.end())
        {
            break;
        }
        const float W = static_cast<float>(BlendFrames - Back);
        Accumulate(Sum, It->second, W);
        Total += W;
    }
    return Back == 1 ? Now : Scaled(Sum, Total, Now.Spin);
}

bool ShowsStruckFlash(const FSnapActor& A)
{
    return A.Player && !IsDead(A) && Has(A, "bIsHitStunned");
}

FFigureLook LookOf(const FSnapActor& A)
{
    FFigureLook L;
    if (A.Player)
    {
        if (A.Player->bLightForm)
        {
            const FRgba8 Light = Rgba8(Palette::PlayerLight);
            L.Body = L.Limbs = L.Head = Light;
            L.bGlow = true;
            L.Alpha = 0.85f;
            return L;
        }
        L.Body = Rgba8(Palette::PlayerHuman);
        L.Limbs = Rgba8(Palette::PlayerHuman, 0.7f);
        L.Head = {240, 214, 188, 255};
        if (ShowsStruckFlash(A))
        {
            // Unmissable: the whole figure burns red-white for the stun.
            L.Body = Rgba8(Palette::StruckFlash);
            L.Limbs = Mix(Rgba8(Palette::StruckFlash), {255, 255, 255, 255}, 0.4f);
            L.Head = L.Limbs;
            L.bGlow = true;
            L.Flash = 1.f;
        }
        return L;
    }
    const EDoctorState State = A.Doctor ? A.Doctor->State : EDoctorState::Passive;
    L.Body = Rgba8(Palette::DoctorColour(State));
    L.Limbs = Rgba8(Palette::DoctorColour(State), 0.7f);
    L.Head = {222, 218, 205, 255};
    if (State == EDoctorState::HitStunned)
    {
        L.Flash = 0.5f;
        L.Limbs = Mix(L.Limbs, {255, 255, 255, 255}, 0.5f);
        L.Head = {255, 255, 255, 255};
    }
    if (State == EDoctorState::Dead && A.Doctor->RemovedIn > 0.f)
    {
        // The body fades over its last second and a half.
        L.Alpha = std::clamp(A.Doctor->RemovedIn / 1.5f, 0.1f, 1.f);
    }
    return L;
}

EFigureDetail FigureDetailAt(const FWorldCamera& Camera, const FSnapActor& A)
{
    // Below this height on the screen a hand is two or three pixels.
    constexpr float FarPixels = 80.f;
    const float Half = A.Shape.Kind == FSnapShape::EKind::Capsule ? A.Shape.HalfHeight : 90.f;
    const float Depth = Camera.DepthOf(A.Location);
    return Depth > 1.f && 2.f * Half * Camera.Focal() / Depth < FarPixels ? EFigureDetail::Far
                                                                          : EFigureDetail::Full;
}

void AddFigure(const FSnapActor& A, const FFigurePose& P, const FFigureLook& Look, bool bFaded,
               FWorldBatch& Batch, EFigureDetail Detail)
{
    const bool bFull = Detail == EFigureDetail::Full;
    const float HalfHeight = A.Shape.Kind == FSnapShape::EKind::Capsule ? A.Shape.HalfHeight : 90.f;
    FProportions Form;
    Form.Height = 2.f * HalfHeight;
    Form.Girth = A.Doctor ? 1.2f : 1.f;
    FFigureLook Shown = Look;
    if (bFaded)
    {
        Shown.Alpha = std::min(Shown.Alpha, 0.22f);
    }
    const bool bTranslucent = Shown.Alpha < 0.999f;
    const float H = Form.Height, G = Form.Girth;
    const FFigureBuilder B{Batch, bTranslucent ? Batch.Ghosts : Batch.Opaque, Shown, H};

    FFrame3 Root;
    Root.Origin = A.Location - FVector(0.f, 0.f, HalfHeight - P.Lift);
    const float Yaw = (A.Yaw + P.Spin) * FMath::Pi / 180.f;
    Root.X = FVector(std::cos(Yaw), std::sin(Yaw), 0.f);
    Root.Y = FVector(-std::sin(Yaw), std::cos(Yaw), 0.f);
    Root = Root.Turned(1, P.BodyPitch);
    Root.X = Root.X * std::clamp(P.Stretch, 0.5f, 3.f);

    const float HipZ = 0.5f * H, Thigh = 0.25f * H, Shin = 0.24f * H;
    const FFrame3 Hips = Root.Moved(FVector(0.f, 0.f, HipZ));
    if (bFull)
    {
        B.Part(Hips, FVector(0.f, 0.f, 0.f), FVector(0.07f * H * G, 0.11f * H * G, 0.045f * H), Look.Limbs);
    }
    for (int Side = 0; Side < 2; ++Side)
    {
        const float S = Side == Right ? 1.f : -1.f;
        B.Limb(Hips.Moved(FVector(0.f, S * 0.065f * H * G, 0.f)), P.Leg[Side], S, Thigh, Shin, 0.045f * H * G,
               1.f, Detail);
    }

    const float TorsoHeight = 0.3f * H;
    const FFrame3 Torso = Hips.Turned(1, P.Lean).Turned(2, P.Turn);
    B.Part(Torso, FVector(0.f, 0.f, TorsoHeight * 0.5f),
           FVector(0.075f * H * G, 0.13f * H * G, TorsoHeight * 0.5f), Shown.Body);
    if (A.Doctor)
    {
        // The doctor's coat hangs to the knees, open at the front.
        B.Part(Torso, FVector(-0.02f * H, 0.f, -0.06f * H), FVector(0.06f * H * G, 0.14f * H * G, 0.1f * H),
               Shown.Body);
    }
    for (int Side = 0; Side < 2; ++Side)
    {
        const float S = Side == Right ? 1.f : -1.f;
        const FFrame3 Hand = B.Limb(Torso.Moved(FVector(0.f, S * 0.17f * H * G, TorsoHeight - 0.03f * H)),
                                    P.Arm[Side], S, 0.19f * H, 0.18f * H, 0.035f * H * G, -1.f, Detail);
        if (bFull)
        {
            B.Part(Hand, FVector(0.f, 0.f, -0.03f * H), FVector(0.04f * H, 0.04f * H, 0.03f * H), Shown.Head);
        }
        if (A.Doctor && Side == Right)
        {
            // The doctor's baton, carried on in the line of its forearm: raised, it stands high
            // over the head; brought down, it is the blow.
            B.Part(Hand, FVector(0.f, 0.f, -0.18f * H), FVector(0.022f * H, 0.022f * H, 0.14f * H),
                   FRgba8{210, 214, 222, 255});
        }
    }
    const FFrame3 Neck = Torso.Moved(FVector(0.f, 0.f, TorsoHeight + 0.02f * H)).Turned(1, P.HeadPitch);
    B.Part(Neck, FVector(0.f, 0.f, 0.07f * H), FVector(0.065f * H, 0.06f * H, 0.07f * H), Shown.Head);
    if (!bFull)
    {
        return;
    }
    // A visor on the face, so the facing reads from a few metres.
    B.Part(Neck, FVector(0.06f * H, 0.f, 0.085f * H), FVector(0.012f * H, 0.045f * H, 0.018f * H),
           A.Player ? FRgba8{30, 40, 70, 255} : FRgba8{60, 60, 60, 255});
}
