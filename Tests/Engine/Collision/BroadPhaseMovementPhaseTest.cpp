// The broad phase during the movement phase against one re-binned before every query: two broad
// phases hold twin shapes, changed alike at random (moved a little or far, turned, resized, sent
// off to infinity and back, taken out and put back), and every query must give the same shapes in
// the same order from both, though the first keeps its cells until its phase ends.
#include "Collision/BroadPhase.h"
#include "Collision/PrimitiveComponent.h"
#include "Support/NewObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
// Two separate shapes kept in the same state, one for each broad phase. Results hold different
// pointers, so Order, given to both on Add, is what identifies the pair when answers are compared.
struct FTwin
{
    std::unique_ptr<UPrimitiveComponent> InPhase;
    std::unique_ptr<UPrimitiveComponent> Rebinned;
    uint64 Order = 0;
    // Covers both shapes at once: they are added and removed together, and MarkMoved and Remove
    // are called only while it is true.
    bool bAdded = true;
};

class BroadPhaseMovementPhase : public ::testing::Test
{
protected:
    float Coordinate(float Range) { return std::uniform_real_distribution<float>(-Range, Range)(Random); }
    FRotator Turn()
    {
        return Random() % 2 == 0 ? FRotator(0.f, Coordinate(180.f), 0.f)
                                 : FRotator(Coordinate(90.f), Coordinate(180.f), Coordinate(90.f));
    }

    // Draws no random numbers, so two calls with the same arguments give equal shapes, as SetUp
    // needs for a twin.
    std::unique_ptr<UPrimitiveComponent> Make(uint32 Kind, float Size)
    {
        switch (Kind % 3)
        {
        case 0:
        {
            auto S = NewObject<USphereComponent>();
            S->SetSphereRadius(Size);
            return S;
        }
        case 1:
        {
            auto C = NewObject<UCapsuleComponent>();
            C->SetCapsuleSize(Size * 0.4f, Size);
            return C;
        }
        default:
        {
            auto B = NewObject<UBoxComponent>();
            B->SetBoxExtent(FVector(Size, Size * 0.5f, Size * 0.3f));
            return B;
        }
        }
    }

    // Does the same to both twins and tells both broad phases.
    template <class FChange> void ChangeBoth(FTwin& Twin, FChange&& Change)
    {
        // Change runs once per shape, so callers draw their random values beforehand and capture
        // them; drawing inside it would make the twins differ.
        Change(*Twin.InPhase);
        Change(*Twin.Rebinned);
        // A twin that is out still changes but is not reported, so its new state has to be taken
        // from the shape when it is added again.
        if (Twin.bAdded)
        {
            InPhase.MarkMoved(Twin.InPhase.get());
            Rebinned.MarkMoved(Twin.Rebinned.get());
        }
    }

    void SetUp() override
    {
        // Shape 0 has size 5000, shapes 10, 20 and so on up to 70 have 300, and the rest 20 to 99.
        for (uint32 I = 0; I < 80; ++I)
        {
            // Mostly characters' sizes, some big enough to span many cells, one kept aside as huge.
            const float Size =
                I == 0 ? 5000.f : (I % 10 == 0 ? 300.f : 20.f + static_cast<float>(Random() % 80));
            // The orders are 3, 10, 17 and so on: unique and rising, but not equal to the index.
            FTwin Twin{Make(I, Size), Make(I, Size), I * 7 + 3};
            const FVector At(Coordinate(2000.f), Coordinate(2000.f), Coordinate(200.f));
            const FRotator Rotation = Random() % 3 == 0 ? Turn() : FRotator();
            for (UPrimitiveComponent* P : {Twin.InPhase.get(), Twin.Rebinned.get()})
            {
                P->SetWorldLocation(At);
                P->SetWorldRotation(Rotation);
            }
            InPhase.Add(Twin.InPhase.get(), Twin.Order);
            Rebinned.Add(Twin.Rebinned.get(), Twin.Order);
            // Moving the twin moves only its pointers; the shapes stay where they are, so the
            // addresses just given to the broad phases remain valid.
            Twins.push_back(std::move(Twin));
        }
    }

    // Twins is declared after the broad phases and so destroyed before them; removing the shapes
    // here keeps the broad phases from holding pointers to dead ones.
    void TearDown() override
    {
        for (FTwin& Twin : Twins)
        {
            if (Twin.bAdded)
            {
                InPhase.Remove(Twin.InPhase.get());
                Rebinned.Remove(Twin.Rebinned.get());
            }
        }
    }

    std::string RandomChange()
    {
        FTwin& Twin = Twins[Random() % Twins.size()];
        const std::string Who = "shape " + std::to_string(Twin.Order);
        // Of the 20 outcomes, 0 to 9 are short moves, 10 and 11 long ones, 12 and 13 turns, 14 and
        // 15 scales, and 16 to 19 one rarer event each.
        const uint32 What = Random() % 20;
        if (What < 12)
        {
            // A character's step, now and then a long one across cells.
            const float Reach = What < 10 ? 15.f : 600.f;
            const FVector Step(Coordinate(Reach), Coordinate(Reach), Coordinate(Reach * 0.2f));
            // A shape at infinity stays there under this, as infinity plus a step is still
            // infinity; being put somewhere else brings it back.
            ChangeBoth(Twin,
                       [&](UPrimitiveComponent& P) { P.SetWorldLocation(P.GetComponentLocation() + Step); });
            return "move " + Who;
        }
        if (What < 14)
        {
            const FRotator Rotation = Turn();
            ChangeBoth(Twin, [&](UPrimitiveComponent& P) { P.SetWorldRotation(Rotation); });
            return "turn " + Who;
        }
        if (What < 16)
        {
            // The scale is set, not multiplied, so repeated changes stay at 0.5, 1.5, 2.5 or 3.5.
            const float Scale = 0.5f + static_cast<float>(Random() % 4);
            ChangeBoth(Twin,
                       [&](UPrimitiveComponent& P) { P.SetRelativeScale3D(FVector(Scale, Scale, Scale)); });
            return "scale " + Who;
        }
        if (What == 16)
        {
            const float Inf = std::numeric_limits<float>::infinity();
            ChangeBoth(Twin, [&](UPrimitiveComponent& P) { P.SetWorldLocation(FVector(Inf, 0.f, 0.f)); });
            return "send " + Who + " to infinity";
        }
        if (What == 17)
        {
            const FVector At(Coordinate(2000.f), Coordinate(2000.f), 0.f);
            ChangeBoth(Twin, [&](UPrimitiveComponent& P) { P.SetWorldLocation(At); });
            return "put " + Who + " somewhere else";
        }
        if (What == 18)
        {
            if (Twin.bAdded)
            {
                InPhase.Remove(Twin.InPhase.get());
                Rebinned.Remove(Twin.Rebinned.get());
            }
            else
            {
                // The twin returns in the middle of a phase with its old Order, so it must take
                // its former place in the answers.
                InPhase.Add(Twin.InPhase.get(), Twin.Order);
                Rebinned.Add(Twin.Rebinned.get(), Twin.Order);
            }
            Twin.bAdded = !Twin.bAdded;
            return (Twin.bAdded ? "put back " : "take out ") + Who;
        }
        // The phase ends and the next begins.
        InPhase.EndMovementPhase();
        // The next phase opens at once, so the comparisons in the loop always fall inside one.
        // About one step in 20 comes here, which lets changes pile up in between.
        InPhase.BeginMovementPhase();
        return "a new phase";
    }

    void ExpectSameAnswers(const std::string& Step, int Index)
    {
        SCOPED_TRACE("step " + std::to_string(Index) + ": " + Step);
        for (int Q = 0; Q < 3; ++Q)
        {
            const FVector Center(Coordinate(2200.f), Coordinate(2200.f), Coordinate(200.f));
            // The half size is 10 to 610 in X and Y and 50 to 450 in Z, so it is never zero.
            const FVector Half(10.f + Coordinate(300.f) + 300.f, 10.f + Coordinate(300.f) + 300.f,
                               50.f + Coordinate(200.f) + 200.f);
            // The third query passes Capsule instead of None; both broad phases get the same
            // value, so their answers stay comparable.
            const auto Kind = Q == 2 ? FWorldShape::EKind::Capsule : FWorldShape::EKind::None;
            InPhase.Query(Center - Half, Center + Half, FoundInPhase, Kind);
            Rebinned.Query(Center - Half, Center + Half, FoundRebinned, Kind);
            // Comparing whole lists of orders catches a missing shape, a repeated one and a
            // different sequence.
            ASSERT_EQ(OrdersOf(FoundInPhase, true), OrdersOf(FoundRebinned, false))
                << "a query during the movement phase answers as a broad phase re-binned before it";
        }
    }

    std::vector<uint64> OrdersOf(const std::vector<UPrimitiveComponent*>& Found, bool bInPhase) const
    {
        std::vector<uint64> Out;
        for (const UPrimitiveComponent* P : Found)
        {
            for (const FTwin& Twin : Twins)
            {
                if ((bInPhase ? Twin.InPhase : Twin.Rebinned).get() == P)
                {
                    Out.push_back(Twin.Order);
                }
            }
        }
        return Out;
    }

    std::mt19937 Random{23u};
    FBroadPhase InPhase;
    // This one is never put into a movement phase, which makes it the reference.
    FBroadPhase Rebinned;
    std::vector<FTwin> Twins;
    std::vector<UPrimitiveComponent*> FoundInPhase, FoundRebinned;
};

TEST_F(BroadPhaseMovementPhase, QueriesInThePhaseAnswerAsAnUpToDateGrid)
{
    // The phase begins after SetUp has added all the shapes, so every later change happens during
    // a phase.
    InPhase.BeginMovementPhase();
    std::string Step = "the shapes as placed";
    for (int I = 0; I < 4000; ++I)
    {
        ExpectSameAnswers(Step, I);
        if (HasFatalFailure())
        {
            return;
        }
        Step = RandomChange();
    }
    InPhase.EndMovementPhase();
    // A last comparison with the phase closed, to see that what was put off during it has been
    // caught up.
    ExpectSameAnswers("after the phase", 4000);
}
} // namespace
