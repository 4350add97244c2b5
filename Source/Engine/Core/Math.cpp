#include "Core/Math.h"

#include <cstdlib>

namespace
{
struct FAxes
{
    FVector X, Y, Z;
};

// The rotated frame's axes in the Z-up world: positive pitch lifts the forward axis toward +Z and
// positive yaw turns it from +X toward +Y.
FAxes Axes(const FRotator& R)
{
    // Most turns are yaw alone: the sine of a zero angle is that zero (its sign kept) and its
    // cosine one, so only the yaw's are worked out, to the same bits.
    const bool bYawOnly = R.Pitch == 0.f && R.Roll == 0.f;
    const float SP = bYawOnly ? R.Pitch * FMath::DegToRad : std::sin(R.Pitch * FMath::DegToRad);
    const float CP = bYawOnly ? 1.f : std::cos(R.Pitch * FMath::DegToRad);
    const float SY = std::sin(R.Yaw * FMath::DegToRad), CY = std::cos(R.Yaw * FMath::DegToRad);
    const float SR = bYawOnly ? R.Roll * FMath::DegToRad : std::sin(R.Roll * FMath::DegToRad);
    const float CR = bYawOnly ? 1.f : std::cos(R.Roll * FMath::DegToRad);
    FAxes A;
    A.X = {CP * CY, CP * SY, SP};
    A.Y = {SR * SP * CY - CR * SY, SR * SP * SY + CR * CY, -SR * CP};
    A.Z = {-(CR * SP * CY + SR * SY), CY * SR - CR * SP * SY, CR * CP};
    return A;
}
} // namespace

float FVector::HeadingYaw() const
{
    return std::atan2(Y, X) / FMath::DegToRad;
}

FRotator FVector::Rotation() const
{
    FRotator R;
    R.Yaw = HeadingYaw();
    R.Pitch = std::atan2(Z, std::sqrt(X * X + Y * Y)) / FMath::DegToRad;
    R.Roll = 0.f;
    return R;
}

bool FRotator::Equals(const FRotator& R, float Tolerance) const
{
    return std::fabs(NormalizeAxis(Pitch - R.Pitch)) <= Tolerance &&
           std::fabs(NormalizeAxis(Yaw - R.Yaw)) <= Tolerance &&
           std::fabs(NormalizeAxis(Roll - R.Roll)) <= Tolerance;
}

FRotationAxes::FRotationAxes(const FRotator& R)
{
    const FAxes A = Axes(R);
    X = A.X;
    Y = A.Y;
    Z = A.Z;
}

FVector FRotator::GetForwardVector() const
{
    return Axes(*this).X;
}
FVector FRotator::GetRightVector() const
{
    return Axes(*this).Y;
}
FVector FRotator::GetUpVector() const
{
    return Axes(*this).Z;
}

FVector FRotator::RotateVector(const FVector& V) const
{
    return FRotationAxes(*this).Rotate(V);
}

FVector FRotator::UnrotateVector(const FVector& V) const
{
    return FRotationAxes(*this).Unrotate(V);
}

float FRotator::ClampAxis(float Angle)
{
    Angle = std::fmod(Angle, 360.f);
    if (Angle < 0.f)
    {
        Angle += 360.f;
    }
    // -1e-7 + 360 rounds to 360 in float.
    return Angle >= 360.f ? 0.f : Angle;
}

float FRotator::NormalizeAxis(float Angle)
{
    Angle = ClampAxis(Angle);
    if (Angle > 180.f)
    {
        Angle -= 360.f;
    }
    return Angle;
}

FVector FTransform::InverseTransformPosition(const FVector& P) const
{
    const FVector Local = Rotation.UnrotateVector(P - Translation);
    auto SafeDiv = [](float A, float B) { return B == 0.f ? 0.f : A / B; };
    return {SafeDiv(Local.X, Scale3D.X), SafeDiv(Local.Y, Scale3D.Y), SafeDiv(Local.Z, Scale3D.Z)};
}

FTransform FTransform::Compose(const FTransform& Relative) const
{
    FTransform Out;
    Out.Translation = TransformPosition(Relative.Translation);
    Out.Scale3D = Scale3D * Relative.Scale3D;
    // Compose rotations through their axes, then read the rotator back.
    const FVector Fwd = Rotation.RotateVector(Relative.Rotation.GetForwardVector());
    const FVector Up = Rotation.RotateVector(Relative.Rotation.GetUpVector());
    FRotator R = Fwd.Rotation();
    // Roll: angle of the composed up axis around the forward axis, relative to the roll-free frame.
    const FRotator NoRoll(R.Pitch, R.Yaw, 0.f);
    const FVector RefUp = NoRoll.GetUpVector();
    const FVector RefRight = NoRoll.GetRightVector();
    R.Roll = std::atan2(FVector::Dot(Up, RefRight), FVector::Dot(Up, RefUp)) / FMath::DegToRad;
    Out.Rotation = R;
    return Out;
}

namespace FMath
{
int32 Rand()
{
    // Keep the low 15 bits: with a 15-bit RAND_MAX this is the value itself; with a wider one
    // (2^31 - 1 on glibc) a plain rand() / 32767 would give fractions far above 1.
    return static_cast<int32>(std::rand() % 32768);
}

float FRand()
{
    return static_cast<float>(Rand()) / 32767.f;
}

float FRandRange(float Min, float Max)
{
    return Min + (Max - Min) * FRand();
}

FRotator RInterpTo(const FRotator& Current, const FRotator& Target, float DeltaTime, float Speed)
{
    // No time (or a negative or NaN one) turns nothing.
    if (!(DeltaTime > 0.f) || Current == Target)
    {
        return Current;
    }
    if (Speed <= 0.f)
    {
        return Target;
    }
    const float Alpha = Min(1.f, DeltaTime * Speed);
    const FRotator Delta = (Target - Current).GetNormalized();
    return Current + Delta * Alpha;
}

int32 TruncToInt32Saturating(double Value)
{
    if (std::isnan(Value))
    {
        return 0;
    }
    if (Value >= static_cast<double>(std::numeric_limits<int32>::max()))
    {
        return std::numeric_limits<int32>::max();
    }
    if (Value <= static_cast<double>(std::numeric_limits<int32>::min()))
    {
        return std::numeric_limits<int32>::min();
    }
    return static_cast<int32>(Value);
}

int32 RoundToInt32Saturating(double Value)
{
    if (std::isnan(Value))
    {
        return 0;
    }
    return TruncToInt32Saturating(std::round(Value));
}

int32 AddSaturating(int32 A, int64 B)
{
    // Any addend beyond twice the int32 range saturates anyway; clamping it first keeps the sum
    // inside int64.
    constexpr int64 Limit = int64(1) << 33;
    const int64 Sum = static_cast<int64>(A) + Clamp<int64>(B, -Limit, Limit);
    return static_cast<int32>(
        Clamp<int64>(Sum, std::numeric_limits<int32>::min(), std::numeric_limits<int32>::max()));
}
} // namespace FMath
