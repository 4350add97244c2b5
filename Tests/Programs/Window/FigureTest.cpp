// The figures' poses and the 3D world a frame becomes: what each state looks like, read from the
// triangles the renderer would be given.
#include "Window/Figure.h"
#include "Window/SceneWorld.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
FSnapActor Doctor(EDoctorState State, float Yaw = 0.f)
{
    FSnapActor A;
    A.Class = "BP_Doctor";
    A.Name = "Doc";
    A.Location = FVector(0.f, 0.f, 96.f);
    A.Yaw = Yaw;
    A.Shape.Kind = FSnapShape::EKind::Capsule;
    A.Shape.Center = A.Location;
    A.Shape.Radius = 42.f;
    A.Shape.HalfHeight = 96.f;
    A.Flags = std::vector<std::string>{"bIsIdling"};
    A.Doctor = FSnapDoctor{};
    A.Doctor->State = State;
    return A;
}

float Highest(const std::vector<FVertex3>& V)
{
    float Z = -1e30f;
    for (const FVertex3& P : V)
    {
        Z = std::max(Z, P.Z);
    }
    return Z;
}

float HighestOf(const FSnapActor& A)
{
    FWorldBatch Batch;
    AddFigure(A, PoseOf(A, 1.0), LookOf(A), false, Batch);
    return std::max(Highest(Batch.Opaque), Highest(Batch.Ghosts));
}
} // namespace

TEST(Figure, TheWindUpHoldsTheArmAboveTheHeadSeenFromAnySide)
{
    for (const float Yaw : {0.f, 90.f, 180.f, -135.f})
    {
        const float Idle = HighestOf(Doctor(EDoctorState::Passive, Yaw));
        const float WindingUp = HighestOf(Doctor(EDoctorState::WindingUp, Yaw));
        EXPECT_GT(WindingUp, Idle + 40.f) << "yaw " << Yaw << ": the raised arm stands well over the head";
        EXPECT_NE(PoseOf(Doctor(EDoctorState::WindingUp, Yaw), 1.0),
                  PoseOf(Doctor(EDoctorState::Passive, Yaw), 1.0));
    }
}

TEST(Figure, AFarFigureIsSimplerButKeepsItsRaisedArm)
{
    FWorldCamera Camera;
    Camera.Eye = FVector(-5000.f, 0.f, 200.f);
    const FSnapActor Far = Doctor(EDoctorState::WindingUp);
    ASSERT_EQ(FigureDetailAt(Camera, Far), EFigureDetail::Far) << "192 cm at 50 m is a few dozen pixels";
    Camera.Eye = FVector(-400.f, 0.f, 200.f);
    EXPECT_EQ(FigureDetailAt(Camera, Far), EFigureDetail::Full);

    for (const float Yaw : {0.f, 90.f, -135.f})
    {
        const FSnapActor A = Doctor(EDoctorState::WindingUp, Yaw);
        FWorldBatch Full, Simple;
        AddFigure(A, PoseOf(A, 1.0), LookOf(A), false, Full, EFigureDetail::Full);
        AddFigure(A, PoseOf(A, 1.0), LookOf(A), false, Simple, EFigureDetail::Far);
        EXPECT_LT(Simple.Opaque.size() * 3, Full.Opaque.size() * 2) << "yaw " << Yaw;
        EXPECT_NEAR(Highest(Simple.Opaque), Highest(Full.Opaque), 20.f)
            << "yaw " << Yaw << ": the baton stands as high far off as near";
    }
}

// What the camera cannot see is left out of the batch, and so are the faces of solids turned away
// from it; what it sees is there, nearest first.
TEST(SceneWorld, LeavesOutWhatTheCameraCannotSee)
{
    FWorldCamera Camera;
    Camera.Eye = FVector(0.f, 0.f, 300.f); // looking along +X
    const auto Placed = [](float X, float Y)
    {
        FSnapActor A = Doctor(EDoctorState::Passive);
        A.Location = A.Shape.Center = FVector(X, Y, 96.f);
        return A;
    };
    struct FCase
    {
        const char* What;
        FVector At;
        bool bSeen;
    };
    const FCase Cases[] = {
        {"ahead", {800.f, 0.f, 0.f}, true},
        {"ahead at the edge of the view, partly in it", {800.f, 860.f, 0.f}, true},
        {"behind", {-800.f, 0.f, 0.f}, false},
        {"beside, out of the field of view", {300.f, 1500.f, 0.f}, false},
    };
    const FSnapLevel Level;
    for (const FCase& C : Cases)
    {
        FFrameSnapshot Frame;
        Frame.Actors.push_back(Placed(C.At.X, C.At.Y));
        FWorldBatch Batch;
        BuildWorld(Level, Frame, {}, Camera, Batch);
        EXPECT_EQ(!Batch.Opaque.empty(), C.bSeen) << C.What;
    }

    // Two in a line ahead, the far one listed first: the near one's parts come first.
    FFrameSnapshot Frame;
    Frame.Actors.push_back(Placed(1600.f, 0.f));
    Frame.Actors.push_back(Placed(500.f, 0.f));
    FWorldBatch Batch;
    BuildWorld(Level, Frame, {}, Camera, Batch);
    ASSERT_FALSE(Batch.Opaque.empty());
    EXPECT_LT(Batch.Opaque.front().X, 1000.f) << "the nearer figure is drawn first";
    EXPECT_GT(Batch.Opaque.back().X, 1000.f);
    // Every face kept is turned toward the eye.
    for (size_t I = 0; I + 2 < Batch.Opaque.size(); I += 3)
    {
        const FVertex3& V = Batch.Opaque[I];
        const FVector N(V.NX, V.NY, V.NZ), ToEye = Camera.Eye - FVector(V.X, V.Y, V.Z);
        ASSERT_GT(FVector::Dot(N, ToEye), -1.f) << "triangle " << I / 3 << " faces away from the camera";
    }
}

TEST(SceneWorld, ABoxSeenFromACornerKeepsTheThreeFacesTurnedToTheEye)
{
    FWorldBatch Batch;
    FFrame3 Frame;
    Batch.Box(Batch.Opaque, Frame, FVector(10.f, 10.f, 10.f), {200, 200, 200, 255});
    EXPECT_EQ(Batch.Opaque.size(), 36u) << "with no eye every face is kept";
    Batch.Clear();
    Batch.CullFrom = FVector(100.f, 100.f, 100.f);
    Batch.Box(Batch.Opaque, Frame, FVector(10.f, 10.f, 10.f), {200, 200, 200, 255});
    ASSERT_EQ(Batch.Opaque.size(), 18u);
    for (const FVertex3& V : Batch.Opaque)
    {
        EXPECT_GT(V.NX + V.NY + V.NZ, 0.5f) << "only the +X, +Y and +Z faces";
    }
}

// A doctor that stands, then winds up at frame 10, as a fight's frames give it.
FFrameSnapshot DoctorFrame(uint64 Frame)
{
    FFrameSnapshot F;
    F.Frame = Frame;
    F.Time = static_cast<double>(Frame) / 60.0;
    F.Actors.push_back(Doctor(Frame < 10 ? EDoctorState::Passive : EDoctorState::WindingUp));
    return F;
}

TEST(PoseBlend, AChangeOfPoseIsBlendedInOverAFewFrames)
{
    FPoseHistory Played;
    std::vector<float> Raised; // the striking arm's swing, frame by frame from the change
    for (uint64 Frame = 0; Frame < 20; ++Frame)
    {
        const FFrameSnapshot F = DoctorFrame(Frame);
        Played.Add(F);
        if (Frame >= 9)
        {
            Raised.push_back(Played.Shown(F.Actors.front(), F).Arm[1].Swing);
        }
    }
    const float Idle = PoseOf(DoctorFrame(9).Actors.front(), 9 / 60.0).Arm[1].Swing;
    const float Up = PoseOf(DoctorFrame(15).Actors.front(), 15 / 60.0).Arm[1].Swing;
    EXPECT_NEAR(Raised[0], Idle, 0.5f) << "before the change, the standing pose";
    for (int After = 1; After < FPoseHistory::BlendFrames; ++After)
    {
        EXPECT_GT(Raised[After], Raised[After - 1] + 1.f) << After - 1 << " frames after the change: rising";
        EXPECT_LT(Raised[After], Up - 1.f) << After - 1 << " frames after the change: not yet up";
    }
    EXPECT_FLOAT_EQ(Raised[FPoseHistory::BlendFrames], Up) << "the whole wind-up pose once the blend is done";

    // Drawn after a jump, with only the frames just before it: the same pose as when played.
    for (uint64 Shown = 8; Shown < 18; ++Shown)
    {
        FPoseHistory Sequential, Jumped;
        for (uint64 Frame = 0; Frame <= Shown; ++Frame)
        {
            Sequential.Add(DoctorFrame(Frame));
        }
        Jumped.Add(DoctorFrame(100)); // what was shown before the jump is let go
        for (uint64 Frame = Shown - (FPoseHistory::BlendFrames - 1); Frame <= Shown; ++Frame)
        {
            Jumped.Add(DoctorFrame(Frame));
        }
        const FFrameSnapshot F = DoctorFrame(Shown);
        EXPECT_EQ(Sequential.Shown(F.Actors.front(), F), Jumped.Shown(F.Actors.front(), F))
            << "frame " << Shown;
    }
}
