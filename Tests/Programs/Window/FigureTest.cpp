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
    return std::max(Highest(Batch.Opaque), Highest(Batch.Translucent));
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
