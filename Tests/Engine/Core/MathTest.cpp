/*
 * Pins down the numeric behaviour of rotators, transforms, colours, saturating conversions and
 * random draws. Several tests walk a local table of cases, with a trace naming the row, and
 * compare within a small tolerance; exact comparison is kept for bits, integers and values that
 * must not round. The rotation tests lean on one another: the axes are checked against known
 * directions, then serve to judge vector rotation and composed transforms. The random test seeds
 * the C library's generator itself, because that state is shared by the whole process.
 */
#include "Core/Math.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace
{
// Absorbs float rounding: the sine of 180 degrees comes out near 1e-7 in size instead of 0, so an
// exact match with the round numbers in the tables would fail.
constexpr float Tol = 1e-4f;

// A miss is reported at the line in here, not at the caller's, so callers that loop set a trace
// first. It is an EXPECT, so the remaining checks of a case still run.
void ExpectVector(const FVector& Actual, const FVector& Expected)
{
    EXPECT_TRUE(Actual.Equals(Expected, Tol))
        << "(" << Actual.X << ", " << Actual.Y << ", " << Actual.Z << ")";
}
} // namespace

TEST(RotatorAxes, ForwardAndRightFollowYawAndPitch)
{
    struct FCase
    {
        FRotator R;
        FVector Forward, Right;
    };
    // Angles are in the order pitch, yaw, roll. A yaw of 90 takes forward from +X to +Y and right
    // from +Y to -X; a positive pitch lifts forward toward +Z.
    const FCase Cases[] = {
        {{0.f, 0.f, 0.f}, {1.f, 0.f, 0.f}, {0.f, 1.f, 0.f}},
        {{0.f, 90.f, 0.f}, {0.f, 1.f, 0.f}, {-1.f, 0.f, 0.f}},
        {{0.f, 180.f, 0.f}, {-1.f, 0.f, 0.f}, {0.f, -1.f, 0.f}},
        {{0.f, -90.f, 0.f}, {0.f, -1.f, 0.f}, {1.f, 0.f, 0.f}},
        {{90.f, 0.f, 0.f}, {0.f, 0.f, 1.f}, {0.f, 1.f, 0.f}},
        {{-45.f, 0.f, 0.f}, {0.70710678f, 0.f, -0.70710678f}, {0.f, 1.f, 0.f}},
        // Roll turns the right axis about forward; forward stays put.
        {{0.f, 0.f, 90.f}, {1.f, 0.f, 0.f}, {0.f, 0.f, -1.f}},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "pitch " << C.R.Pitch << " yaw " << C.R.Yaw << " roll " << C.R.Roll);
        ExpectVector(C.R.GetForwardVector(), C.Forward);
        ExpectVector(C.R.GetRightVector(), C.Right);
        // The three axes stay a right-angled unit frame.
        EXPECT_NEAR(FVector::Dot(C.R.GetForwardVector(), C.R.GetRightVector()), 0.f, Tol);
        // The table has no column for the up axis, so only its length is checked here.
        EXPECT_NEAR(C.R.GetUpVector().Size(), 1.f, Tol);
    }
}

// A turn of yaw alone skips the trigonometry of its zero angles; its axes must be the bits the full
// working gives, signed zeros included (a replay must not tell the two apart).
TEST(RotatorAxes, YawAloneGivesTheSameBitsAsTheFullWorking)
{
    // Works out all nine products with no shortcut. The signs and the order of the terms matter to
    // the last bit: with every angle at 0, -SR * CP is -0, and a fast path that stored a plain 0
    // there would fail.
    const auto Full = [](const FRotator& R)
    {
        const float SP = std::sin(R.Pitch * FMath::DegToRad), CP = std::cos(R.Pitch * FMath::DegToRad);
        const float SY = std::sin(R.Yaw * FMath::DegToRad), CY = std::cos(R.Yaw * FMath::DegToRad);
        const float SR = std::sin(R.Roll * FMath::DegToRad), CR = std::cos(R.Roll * FMath::DegToRad);
        FRotationAxes A;
        A.X = {CP * CY, CP * SY, SP};
        A.Y = {SR * SP * CY - CR * SY, SR * SP * SY + CR * CY, -SR * CP};
        A.Z = {-(CR * SP * CY + SR * SY), CY * SR - CR * SP * SY, CR * CP};
        return A;
    };
    // Compares memory because == calls 0 and -0 equal. The string is given its length, so zero
    // bytes inside it do not cut it short.
    const auto Bits = [](const FVector& V)
    {
        unsigned char B[sizeof(float) * 3];
        std::memcpy(B, &V.X, 4);
        std::memcpy(B + 4, &V.Y, 4);
        std::memcpy(B + 8, &V.Z, 4);
        return std::string(reinterpret_cast<const char*>(B), sizeof B);
    };
    // Negative zeros are in the list because sin(-0) is -0 and its sign carries into the products.
    // The last pitch is tiny but not zero: its sine, about 1.7e-32, must still show up in the
    // forward vector's Z.
    for (const FRotator R :
         {FRotator(0.f, 0.f, 0.f), FRotator(-0.f, 37.5f, 0.f), FRotator(0.f, -123.25f, -0.f),
          FRotator(-0.f, 180.f, -0.f), FRotator(0.f, 90.f, 0.f), FRotator(1e-30f, 45.f, 0.f)})
    {
        const FRotationAxes Fast(R), Slow = Full(R);
        EXPECT_EQ(Bits(Fast.X), Bits(Slow.X)) << R.Pitch << " " << R.Yaw << " " << R.Roll;
        EXPECT_EQ(Bits(Fast.Y), Bits(Slow.Y)) << R.Pitch << " " << R.Yaw << " " << R.Roll;
        EXPECT_EQ(Bits(Fast.Z), Bits(Slow.Z)) << R.Pitch << " " << R.Yaw << " " << R.Roll;
        // The single-axis getter is held to the same bits as the full set of axes.
        EXPECT_EQ(Bits(R.GetForwardVector()), Bits(Slow.X));
    }
}

TEST(RotatorAxes, RotateAndUnrotateAreInverse)
{
    // All three angles are non-zero, so an inverse that undid the turns in the wrong order would
    // not cancel out.
    const FRotator R(20.f, 130.f, -35.f);
    const FVector V(3.f, -7.f, 11.f);
    ExpectVector(R.UnrotateVector(R.RotateVector(V)), V);
    // The round trip alone would also pass if one call stretched the vector and the other shrank
    // it back; the length rules that out.
    EXPECT_NEAR(R.RotateVector(V).Size(), V.Size(), Tol);
    // Rotating the unit X axis gives the forward vector.
    ExpectVector(R.RotateVector({1.f, 0.f, 0.f}), R.GetForwardVector());
}

TEST(VectorRotation, RoundTripsThroughForwardVector)
{
    // Roll is 0 throughout because a direction carries none. Pitch stops at 89: straight up, the
    // forward vector has no horizontal part left to read a yaw from.
    const FRotator Rotators[] = {{0.f, 0.f, 0.f},    {30.f, 45.f, 0.f},  {-60.f, -120.f, 0.f},
                                 {10.f, 179.f, 0.f}, {0.f, -179.f, 0.f}, {89.f, 20.f, 0.f}};
    for (const FRotator& R : Rotators)
    {
        SCOPED_TRACE(testing::Message() << "pitch " << R.Pitch << " yaw " << R.Yaw);
        const FRotator Back = R.Vector().Rotation();
        // At pitch 89 the horizontal part is only about 0.017 long, so rounding weighs more on the
        // recovered yaw; the tolerance is wider than Tol.
        EXPECT_TRUE(Back.Equals(R, 1e-2f)) << Back.Pitch << ", " << Back.Yaw << ", " << Back.Roll;
    }
    // The rotation of a direction does not depend on its length, and its roll is zero.
    const FVector D(-2.f, 2.f, 1.f);
    EXPECT_TRUE((D * 50.f).Rotation().Equals(D.Rotation()));
    ExpectVector(D.Rotation().Vector(), D.GetSafeNormal());
    EXPECT_EQ(D.Rotation().Roll, 0.f);
    // A zero vector has a defined (zero) rotation rather than NaN.
    EXPECT_EQ(FVector().Rotation(), FRotator());
}

// Each component moves by its shortest signed gap times Delta * Speed, with that fraction capped
// at 1. From yaw 170 to -170 the raw gap of -340 is 20 the short way, and 0.1 * 5 covers half of
// it, ending at 180.
TEST(RInterpTo, TurnsTheShortestWayByTheFrameFraction)
{
    struct FCase
    {
        const char* What;
        FRotator Current, Target;
        float Delta, Speed;
        FRotator Expected;
    };
    // Delta is judged before speed: with both at 0 the current rotation stays, although speed 0
    // alone jumps to the target. NaN compares false with every number, so a plain test for Delta
    // <= 0 would let it through.
    const FCase Cases[] = {
        {"half way", {0.f, 0.f, 0.f}, {0.f, 90.f, 0.f}, 0.1f, 5.f, {0.f, 45.f, 0.f}},
        {"through 180 rather than through 0",
         {0.f, 170.f, 0.f},
         {0.f, -170.f, 0.f},
         0.1f,
         5.f,
         {0.f, 180.f, 0.f}},
        {"through 0 going down", {0.f, 10.f, 0.f}, {0.f, 350.f, 0.f}, 0.1f, 5.f, {0.f, 0.f, 0.f}},
        {"every component on its own", {10.f, 0.f, -20.f}, {30.f, 0.f, 20.f}, 0.25f, 2.f, {20.f, 0.f, 0.f}},
        {"fraction capped at one", {0.f, 0.f, 0.f}, {0.f, 60.f, 0.f}, 1.f, 10.f, {0.f, 60.f, 0.f}},
        {"speed zero jumps", {0.f, 0.f, 0.f}, {5.f, 100.f, 7.f}, 0.01f, 0.f, {5.f, 100.f, 7.f}},
        {"negative speed jumps", {0.f, 0.f, 0.f}, {5.f, 100.f, 7.f}, 0.01f, -3.f, {5.f, 100.f, 7.f}},
        {"zero delta keeps current", {1.f, 2.f, 3.f}, {40.f, 50.f, 60.f}, 0.f, 5.f, {1.f, 2.f, 3.f}},
        {"zero delta keeps current even at speed zero",
         {1.f, 2.f, 3.f},
         {40.f, 50.f, 60.f},
         0.f,
         0.f,
         {1.f, 2.f, 3.f}},
        {"negative delta does not turn away",
         {0.f, 10.f, 0.f},
         {0.f, 50.f, 0.f},
         -0.5f,
         5.f,
         {0.f, 10.f, 0.f}},
        {"NaN delta keeps current",
         {0.f, 10.f, 0.f},
         {0.f, 50.f, 0.f},
         std::numeric_limits<float>::quiet_NaN(),
         5.f,
         {0.f, 10.f, 0.f}},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.What);
        const FRotator R = FMath::RInterpTo(C.Current, C.Target, C.Delta, C.Speed);
        EXPECT_TRUE(R.Equals(C.Expected, 1e-3f)) << R.Pitch << ", " << R.Yaw << ", " << R.Roll;
    }
}

TEST(RInterpTo, ReachesTheTargetOverFramesWithoutOvershoot)
{
    FRotator R(0.f, 100.f, 0.f);
    const FRotator Target(0.f, -100.f, 0.f); // 160 degrees away through 180
    // Larger than any normalised gap, which is at most 180, so the first frame's comparison
    // passes.
    float PreviousGap = 1000.f;
    // Each frame leaves 11/12 of the gap (1 - 10/120). From 160 degrees it drops below 0.01 after
    // about 112 frames; the rest show that it stays there.
    for (int I = 0; I < 600; ++I)
    {
        R = FMath::RInterpTo(R, Target, 1.f / 120.f, 10.f);
        // Measured the short way round: at the start -100 - 100 is -200, which normalises to 160.
        const float Gap = std::fabs(FRotator::NormalizeAxis(Target.Yaw - R.Yaw));
        // An equal gap is allowed because, close to the target, a step can become too small to
        // change the float.
        ASSERT_LE(Gap, PreviousGap);
        PreviousGap = Gap;
    }
    EXPECT_TRUE(R.Equals(Target, 1e-2f));
}

TEST(Rotator, NormalizeAndClampAxisRanges)
{
    struct FCase
    {
        float In, Clamped, Normalized;
    };
    // ClampAxis gives 0 up to but not including 360, NormalizeAxis gives above -180 up to and
    // including 180, so -180 becomes 180 in both. For -725, three turns added give 355, or -5 when
    // normalised. The last row is a trap: -1e-7 + 360 rounds to exactly 360 in a float, which is
    // outside the range and must come back as 0.
    const FCase Cases[] = {{0.f, 0.f, 0.f},        {180.f, 180.f, 180.f}, {-180.f, 180.f, 180.f},
                           {190.f, 190.f, -170.f}, {-10.f, 350.f, -10.f}, {720.f, 0.f, 0.f},
                           {-725.f, 355.f, -5.f},  {-1e-7f, 0.f, 0.f}};
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.In);
        const float Clamped = FRotator::ClampAxis(C.In);
        EXPECT_GE(Clamped, 0.f);
        EXPECT_LT(Clamped, 360.f);
        EXPECT_NEAR(Clamped, C.Clamped, 1e-3f);
        EXPECT_NEAR(FRotator::NormalizeAxis(C.In), C.Normalized, 1e-3f);
    }
}

TEST(Color, StoredBlueGreenRedAlphaInMemory)
{
    // The constructor takes red first while memory holds blue first. The size check ensures that
    // the four copied bytes are the whole colour, with no padding.
    static_assert(sizeof(FColor) == 4);
    const FColor C(10, 20, 30, 40); // red, green, blue, alpha
    unsigned char Bytes[4];
    std::memcpy(Bytes, &C, sizeof(Bytes));
    EXPECT_EQ(Bytes[0], 30); // blue
    EXPECT_EQ(Bytes[1], 20); // green
    EXPECT_EQ(Bytes[2], 10); // red
    EXPECT_EQ(Bytes[3], 40); // alpha
    // Without a fourth argument a colour is opaque.
    EXPECT_EQ(FColor(1, 2, 3).A, 255);
    EXPECT_EQ(FColor::White(), FColor(255, 255, 255, 255));
}

TEST(Transform, ScalesThenRotatesThenTranslates)
{
    const FTransform T(FRotator(0.f, 90.f, 0.f), FVector(100.f, 0.f, 0.f), FVector(2.f, 2.f, 2.f));
    // (1, 0, 0) scaled to (2, 0, 0), turned to (0, 2, 0), moved to (100, 2, 0).
    ExpectVector(T.TransformPosition({1.f, 0.f, 0.f}), {100.f, 2.f, 0.f});
    // The inverse undoes the steps in reverse order: take off 100, turn back, then halve.
    ExpectVector(T.InverseTransformPosition({100.f, 2.f, 0.f}), {1.f, 0.f, 0.f});
    // A vector is scaled and turned but not moved, so the 100 of the translation is absent.
    ExpectVector(T.TransformVector({1.f, 0.f, 0.f}), {0.f, 2.f, 0.f});

    // A child 10 in front of a parent turned 90 degrees sits 10 along the parent's +Y.
    const FTransform Parent(FRotator(0.f, 90.f, 0.f), FVector(5.f, 5.f, 5.f));
    // The parent is the object and the child the argument. The child's offset (10, 0, 0) turns to
    // (0, 10, 0) and is added to (5, 5, 5); the yaws add up to 135 because both turn about the
    // same axis.
    const FTransform Child = Parent.Compose(FTransform(FRotator(0.f, 45.f, 0.f), FVector(10.f, 0.f, 0.f)));
    ExpectVector(Child.Translation, {5.f, 15.f, 5.f});
    EXPECT_TRUE(Child.Rotation.Equals(FRotator(0.f, 135.f, 0.f), 1e-2f));
}

TEST(Transform, ComposedRotationTurnsEveryAxisLikeParentAfterChild)
{
    // Adding the angles would not pass here: under a parent rolled by 90, a child's pitch of 20
    // becomes a yaw of 20.
    const FRotator Parents[] = {{0.f, 0.f, 0.f}, {15.f, 70.f, -20.f}, {0.f, 0.f, 90.f}, {-40.f, 200.f, 33.f}};
    const FRotator Children[] = {{0.f, 0.f, 0.f}, {0.f, 0.f, 30.f}, {20.f, 0.f, 0.f}, {10.f, -20.f, 30.f}};
    for (const FRotator& P : Parents)
    {
        for (const FRotator& C : Children)
        {
            SCOPED_TRACE(testing::Message()
                         << "parent (" << P.Pitch << ", " << P.Yaw << ", " << P.Roll << ") child (" << C.Pitch
                         << ", " << C.Yaw << ", " << C.Roll << ")");
            const FRotator R = FTransform(P, {}).Compose(FTransform(C, {})).Rotation;
            // Axes are compared, not angles, since different angle triples can describe the same
            // rotation.
            ExpectVector(R.GetForwardVector(), P.RotateVector(C.GetForwardVector()));
            ExpectVector(R.GetRightVector(), P.RotateVector(C.GetRightVector()));
            ExpectVector(R.GetUpVector(), P.RotateVector(C.GetUpVector()));
        }
    }
}

TEST(SafeConversions, SaturateAndReadNaNAsZero)
{
    constexpr int32 Max = std::numeric_limits<int32>::max();
    constexpr int32 Min = std::numeric_limits<int32>::min();
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    const double Inf = std::numeric_limits<double>::infinity();
    struct FCase
    {
        double In;
        int32 Trunc, Round;
    };
    // Halves round away from zero, so -2.5 gives -3. Casting a double that does not fit an int32
    // is undefined in C++, so the range has to be settled before the cast, and NaN, which fails
    // every range comparison, needs its own answer.
    const FCase Cases[] = {{2.7, 2, 3},      {-2.7, -2, -3},          {2.5, 2, 3},     {-2.5, -2, -3},
                           {1e12, Max, Max}, {-1e12, Min, Min},       {Inf, Max, Max}, {-Inf, Min, Min},
                           {NaN, 0, 0},      {2147483647.4, Max, Max}};
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.In);
        EXPECT_EQ(FMath::TruncToInt32Saturating(C.In), C.Trunc);
        EXPECT_EQ(FMath::RoundToInt32Saturating(C.In), C.Round);
    }

    constexpr int64 Big = std::numeric_limits<int64>::max();
    constexpr int64 Small = std::numeric_limits<int64>::min();
    EXPECT_EQ(FMath::AddSaturating(5, -7), -2);
    EXPECT_EQ(FMath::AddSaturating(Max, 1), Max);
    EXPECT_EQ(FMath::AddSaturating(Min, -1), Min);
    // The 64-bit side may be anything: the sum itself must not overflow.
    EXPECT_EQ(FMath::AddSaturating(1, Big), Max);
    EXPECT_EQ(FMath::AddSaturating(-1, Small), Min);
    // This sum does fit in 64 bits, but is still far above the 32-bit limit.
    EXPECT_EQ(FMath::AddSaturating(Min, Big), Max);
}

TEST(Random, DrawsStayInTheFifteenBitRangeWhateverTheLibrary)
{
    // The C library here may produce numbers far above 32767; every draw is narrowed to 0..32767
    // so that a fraction stays within [0, 1].
    std::srand(7);
    int Seen = 0;
    for (int I = 0; I < 5000; ++I)
    {
        const int32 R = FMath::Rand();
        ASSERT_GE(R, 0);
        ASSERT_LE(R, 32767);
        Seen = std::max<int>(Seen, R);
        const float F = FMath::FRand();
        ASSERT_GE(F, 0.f);
        // 1 is included: a draw of 32767 divided by 32767 is exactly 1.
        ASSERT_LE(F, 1.f);
        const float In = FMath::FRandRange(-3.f, 5.f);
        ASSERT_GE(In, -3.f);
        ASSERT_LE(In, 5.f);
    }
    EXPECT_GT(Seen, 30000); // the whole range is used, not a sliver of it

    // The fraction is one draw over 32767, and the same seed gives the same numbers.
    std::srand(11);
    const int32 First = FMath::Rand();
    // Seeding again rewinds the sequence, so FRand consumes the very draw that gave First.
    std::srand(11);
    EXPECT_FLOAT_EQ(FMath::FRand(), static_cast<float>(First) / 32767.f);
}
