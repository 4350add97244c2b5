// Value types of the simulation: vectors, rotators (degrees), transforms, colours and the few
// numeric helpers the game relies on (rotator interpolation, random fractions, safe conversions).
#pragma once
#include "Core/CoreTypes.h"

#include <cmath>
#include <limits>

struct FVector
{
    float X = 0.f, Y = 0.f, Z = 0.f;

    constexpr FVector() = default;
    constexpr FVector(float InX, float InY, float InZ) : X(InX), Y(InY), Z(InZ) {}

    static constexpr FVector ZeroVector() { return {0.f, 0.f, 0.f}; }
    static constexpr FVector UpVector() { return {0.f, 0.f, 1.f}; }

    constexpr FVector operator+(const FVector& V) const { return {X + V.X, Y + V.Y, Z + V.Z}; }
    constexpr FVector operator-(const FVector& V) const { return {X - V.X, Y - V.Y, Z - V.Z}; }
    constexpr FVector operator-() const { return {-X, -Y, -Z}; }
    constexpr FVector operator*(float S) const { return {X * S, Y * S, Z * S}; }
    constexpr FVector operator*(const FVector& V) const { return {X * V.X, Y * V.Y, Z * V.Z}; }
    constexpr FVector operator/(float S) const { return {X / S, Y / S, Z / S}; }
    FVector& operator+=(const FVector& V) { X += V.X; Y += V.Y; Z += V.Z; return *this; }
    FVector& operator-=(const FVector& V) { X -= V.X; Y -= V.Y; Z -= V.Z; return *this; }
    FVector& operator*=(float S) { X *= S; Y *= S; Z *= S; return *this; }
    constexpr bool operator==(const FVector& V) const { return X == V.X && Y == V.Y && Z == V.Z; }
    constexpr bool operator!=(const FVector& V) const { return !(*this == V); }
    float operator[](int I) const { return I == 0 ? X : (I == 1 ? Y : Z); }
    float& operator[](int I) { return I == 0 ? X : (I == 1 ? Y : Z); }

    constexpr float SizeSquared() const { return X * X + Y * Y + Z * Z; }
    float Size() const { return std::sqrt(SizeSquared()); }
    float Size2D() const { return std::sqrt(X * X + Y * Y); }
    bool IsNearlyZero(float Tolerance = 1e-4f) const
    {
        return std::fabs(X) <= Tolerance && std::fabs(Y) <= Tolerance && std::fabs(Z) <= Tolerance;
    }
    bool Equals(const FVector& V, float Tolerance = 1e-4f) const
    {
        return std::fabs(X - V.X) <= Tolerance && std::fabs(Y - V.Y) <= Tolerance && std::fabs(Z - V.Z) <= Tolerance;
    }
    // Unit vector, or zero when the vector is too short to normalise.
    FVector GetSafeNormal(float Tolerance = 1e-8f) const
    {
        const float Sq = SizeSquared();
        if (Sq <= Tolerance)
        {
            return ZeroVector();
        }
        return *this * (1.f / std::sqrt(Sq));
    }
    // Normalises in place when the squared length exceeds the tolerance; returns whether it did.
    bool Normalize(float Tolerance = 1e-8f)
    {
        const float Sq = SizeSquared();
        if (Sq > Tolerance)
        {
            *this *= 1.f / std::sqrt(Sq);
            return true;
        }
        return false;
    }
    float GetAbsMin() const { return std::fmin(std::fabs(X), std::fmin(std::fabs(Y), std::fabs(Z))); }
    struct FRotator Rotation() const;
    // The yaw, in degrees, of the direction this vector points to on the ground.
    float HeadingYaw() const;

    static float Dot(const FVector& A, const FVector& B) { return A.X * B.X + A.Y * B.Y + A.Z * B.Z; }
    static FVector Cross(const FVector& A, const FVector& B)
    {
        return {A.Y * B.Z - A.Z * B.Y, A.Z * B.X - A.X * B.Z, A.X * B.Y - A.Y * B.X};
    }
    static float Dist(const FVector& A, const FVector& B) { return (A - B).Size(); }
};

inline FVector operator*(float S, const FVector& V) { return V * S; }

// Pitch (about Y), yaw (about Z) and roll (about X), in degrees.
struct FRotator
{
    float Pitch = 0.f, Yaw = 0.f, Roll = 0.f;

    constexpr FRotator() = default;
    constexpr FRotator(float InPitch, float InYaw, float InRoll) : Pitch(InPitch), Yaw(InYaw), Roll(InRoll) {}
    static constexpr FRotator ZeroRotator() { return {}; }

    constexpr bool operator==(const FRotator& R) const { return Pitch == R.Pitch && Yaw == R.Yaw && Roll == R.Roll; }
    constexpr bool operator!=(const FRotator& R) const { return !(*this == R); }
    constexpr FRotator operator+(const FRotator& R) const { return {Pitch + R.Pitch, Yaw + R.Yaw, Roll + R.Roll}; }
    constexpr FRotator operator-(const FRotator& R) const { return {Pitch - R.Pitch, Yaw - R.Yaw, Roll - R.Roll}; }
    constexpr FRotator operator*(float S) const { return {Pitch * S, Yaw * S, Roll * S}; }
    bool Equals(const FRotator& R, float Tolerance = 1e-3f) const;

    // Forward (+X), right (+Y) and up (+Z) axes of the rotated frame, in world space.
    FVector Vector() const { return GetForwardVector(); }
    FVector GetForwardVector() const;
    FVector GetRightVector() const;
    FVector GetUpVector() const;
    FVector RotateVector(const FVector& V) const;
    FVector UnrotateVector(const FVector& V) const;

    static float ClampAxis(float Angle);      // [0, 360)
    static float NormalizeAxis(float Angle);  // (-180, 180]
    FRotator GetNormalized() const { return {NormalizeAxis(Pitch), NormalizeAxis(Yaw), NormalizeAxis(Roll)}; }
};

// A rotation's axes, worked out once: what rotating and unrotating by a rotation cost without the
// sine and cosine each time (kept by shapes that are asked many times and seldom move). Gives the
// same results as the rotator's own functions, bit for bit.
struct FRotationAxes
{
    FVector X{1.f, 0.f, 0.f}, Y{0.f, 1.f, 0.f}, Z{0.f, 0.f, 1.f};

    FRotationAxes() = default;
    explicit FRotationAxes(const FRotator& R);
    FVector Rotate(const FVector& V) const { return X * V.X + Y * V.Y + Z * V.Z; }
    FVector Unrotate(const FVector& V) const { return {FVector::Dot(V, X), FVector::Dot(V, Y), FVector::Dot(V, Z)}; }
};

// Scale first, then rotation, then translation.
struct FTransform
{
    FRotator Rotation;
    FVector Translation;
    FVector Scale3D{1.f, 1.f, 1.f};

    FTransform() = default;
    FTransform(const FRotator& R, const FVector& T, const FVector& S = {1.f, 1.f, 1.f})
        : Rotation(R), Translation(T), Scale3D(S)
    {
    }
    FVector TransformPosition(const FVector& P) const { return Rotation.RotateVector(P * Scale3D) + Translation; }
    FVector TransformVector(const FVector& V) const { return Rotation.RotateVector(V * Scale3D); }
    FVector InverseTransformPosition(const FVector& P) const;
    // The world transform of a child whose transform relative to this one is Relative.
    FTransform Compose(const FTransform& Relative) const;
    FVector GetLocation() const { return Translation; }
    FRotator GetRotation() const { return Rotation; }
    FVector GetScale3D() const { return Scale3D; }
};

// 8 bits per channel, stored blue, green, red, alpha.
struct FColor
{
    uint8 B = 0, G = 0, R = 0, A = 255;

    constexpr FColor() = default;
    constexpr FColor(uint8 InR, uint8 InG, uint8 InB, uint8 InA = 255) : B(InB), G(InG), R(InR), A(InA) {}
    constexpr bool operator==(const FColor& C) const { return B == C.B && G == C.G && R == C.R && A == C.A; }
    static constexpr FColor White() { return {255, 255, 255, 255}; }
    static constexpr FColor Red() { return {255, 0, 0, 255}; }
    static constexpr FColor Green() { return {0, 255, 0, 255}; }
    static constexpr FColor Yellow() { return {255, 255, 0, 255}; }
};

namespace FMath
{
constexpr float Pi = 3.14159265358979323846f;
constexpr float DegToRad = 0.017453292f;

template <class T> constexpr T Clamp(T V, T Lo, T Hi) { return V < Lo ? Lo : (V > Hi ? Hi : V); }
template <class T> constexpr T Min(T A, T B) { return A < B ? A : B; }
template <class T> constexpr T Max(T A, T B) { return A > B ? A : B; }
template <class T> constexpr T Square(T A) { return A * A; }

// One value of the C runtime's generator in 0 to 32767, whatever the platform's RAND_MAX (the
// game's draws and fractions are made for a 15-bit generator).
int32 Rand();
// A fraction from the C runtime's generator: Rand() / 32767, so both 0 and 1 can come up.
float FRand();
// Uniform in [Min, Max] from one FRand draw.
float FRandRange(float Min, float Max);

// Turns Current toward Target, each component the shortest way round, by the fraction
// min(1, DeltaTime * Speed) of what remains. A speed of 0 or less jumps to the target; a delta of
// 0 or less keeps Current.
FRotator RInterpTo(const FRotator& Current, const FRotator& Target, float DeltaTime, float Speed);

// Float to int32 without undefined behaviour: truncates toward zero, saturates to the int range,
// and reads NaN as 0.
int32 TruncToInt32Saturating(double Value);
// As above, rounding to the nearest whole number (halves away from zero).
int32 RoundToInt32Saturating(double Value);
// a + b in 64 bits, clamped into the int32 range.
int32 AddSaturating(int32 A, int64 B);
} // namespace FMath
