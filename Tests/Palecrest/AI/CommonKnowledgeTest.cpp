#include "Palecrest/AI/CommonKnowledge.h"

#include "GameFramework/Character.h"
#include "Support/WorldFixture.h"

#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace
{
// The player stands at the origin; enemies stand on the X axis at the distance given. Nothing
// ticks, so everyone stays where placed.
class CommonKnowledgeTest : public WorldFixture
{
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        Record.SetNumAggressive(2);
        Record.SetNumAttacking(2);
    }

    APawn* SpawnPlayer()
    {
        APawn* Player = Spawn<ACharacter>(nullptr, FVector(0.f, 0.f, 88.f));
        PossessWithPlayer(Player);
        return Player;
    }
    APawn* EnemyAt(float Distance) { return Spawn<ACharacter>(nullptr, FVector(Distance, 0.f, 88.f)); }
    void MoveTo(APawn* Enemy, float Distance) { Enemy->SetActorLocation(FVector(Distance, 0.f, 88.f)); }

    std::vector<APawn*> Aggressive(const std::vector<APawn*>& Enemies) const
    {
        std::vector<APawn*> Out;
        for (APawn* E : Enemies)
        {
            if (Record.IsAggressive(E))
            {
                Out.push_back(E);
            }
        }
        return Out;
    }
    // Runs the world's end-of-frame destruction, freeing what was destroyed.
    void FlushDestroyed() { StepFrames(1); }

    FCommonKnowledge Record;
};

using Pawns = std::vector<APawn*>;

TEST_F(CommonKnowledgeTest, TheNearestAreAggressiveAndARemovalRefreshesEveryDistance)
{
    SpawnPlayer();
    APawn* A = EnemyAt(300.f);
    APawn* B = EnemyAt(500.f);
    APawn* C = EnemyAt(600.f);
    APawn* D = EnemyAt(800.f);
    for (APawn* E : {D, B, A, C})
    {
        Record.PostEnemy(E);
    }
    EXPECT_EQ(Aggressive({A, B, C, D}), (Pawns{A, B}));
    EXPECT_EQ(Record.GetAggressiveCount(), 2u);

    // D closes in without posting; the removal of A measures everyone again.
    MoveTo(D, 200.f);
    Record.RemoveEnemy(A);
    EXPECT_EQ(Aggressive({B, C, D}), (Pawns{B, D}));
    EXPECT_FALSE(Record.IsKnown(A));
    float Last = -1.f;
    for (const auto& Entry : Record.GetEnemyDistances())
    {
        EXPECT_LE(Last, Entry.Distance);
        Last = Entry.Distance;
    }
}

TEST_F(CommonKnowledgeTest, APostRefreshesOnlyThePoster)
{
    SpawnPlayer();
    APawn* A = EnemyAt(300.f);
    APawn* B = EnemyAt(500.f);
    APawn* C = EnemyAt(800.f);
    for (APawn* E : {A, B, C})
    {
        Record.PostEnemy(E);
    }
    MoveTo(C, 200.f);
    MoveTo(B, 100.f); // not posted: judged by its last post
    Record.PostEnemy(C);
    EXPECT_EQ(Aggressive({A, B, C}), (Pawns{A, C}));
}

TEST_F(CommonKnowledgeTest, TheLimitBoundsTheAggressiveCount)
{
    struct FCase
    {
        uint32 Limit;
        uint32 Expected;
    };
    // UINT32_MAX is what a negative difficulty value becomes.
    const FCase Cases[] = {{0, 0}, {1, 1}, {3, 3}, {5, 5}, {10, 5}, {UINT32_MAX, 5}};
    SpawnPlayer();
    Pawns Enemies;
    for (int I = 0; I < 5; ++I)
    {
        Enemies.push_back(EnemyAt(300.f + 100.f * static_cast<float>(I)));
        Record.PostEnemy(Enemies.back());
    }
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Limit);
        Record.SetNumAggressive(Case.Limit);
        Record.PostEnemy(Enemies.back());
        EXPECT_EQ(Record.GetAggressiveCount(), Case.Expected);
        const Pawns Nearest(Enemies.begin(), Enemies.begin() + Case.Expected);
        EXPECT_EQ(Aggressive(Enemies), Nearest);
    }
}

TEST_F(CommonKnowledgeTest, ANewLimitWaitsForTheNextPostOrRemoval)
{
    SpawnPlayer();
    APawn* A = EnemyAt(300.f);
    APawn* B = EnemyAt(500.f);
    APawn* C = EnemyAt(700.f);
    for (APawn* E : {A, B, C})
    {
        Record.PostEnemy(E);
    }
    Record.SetNumAggressive(1);
    EXPECT_EQ(Aggressive({A, B, C}), (Pawns{A, B}));
    Record.RemoveEnemy(C);
    EXPECT_EQ(Aggressive({A, B}), (Pawns{A}));
}

// Without a player every enemy is at distance 0. The sort must stay well defined however many
// tie (the sanitizer build watches it), and the count is still the smaller of limit and enemies.
TEST_F(CommonKnowledgeTest, TiesAtDistanceZeroStillGiveTheLimit)
{
    Pawns Enemies;
    for (int I = 0; I < 64; ++I)
    {
        Enemies.push_back(EnemyAt(100.f + static_cast<float>(I)));
    }
    Record.SetNumAggressive(7);
    for (int Round = 0; Round < 3; ++Round)
    {
        for (APawn* E : Enemies)
        {
            Record.PostEnemy(E);
        }
    }
    EXPECT_EQ(Record.GetPlayerPawn(), nullptr);
    EXPECT_EQ(Record.GetEnemyDistances().size(), Enemies.size());
    EXPECT_EQ(Aggressive(Enemies).size(), 7u);
    EXPECT_EQ(Record.GetAggressiveCount(), 7u);
    for (const auto& Entry : Record.GetEnemyDistances())
    {
        EXPECT_EQ(Entry.Distance, 0.f);
    }
}

TEST_F(CommonKnowledgeTest, MissingObjectsChangeNothing)
{
    APawn* A = EnemyAt(300.f);
    APawn* B = EnemyAt(500.f);
    APawn* Stranger = EnemyAt(900.f);
    Record.SetNumAggressive(1);
    Record.PostEnemy(nullptr);
    EXPECT_TRUE(Record.GetEnemyDistances().empty());
    Record.PostEnemy(A);
    Record.PostEnemy(B);
    const Pawns Before = Aggressive({A, B});
    ASSERT_EQ(Before.size(), 1u);

    Record.RemoveEnemy(nullptr);
    Record.RemoveEnemy(Stranger);
    EXPECT_EQ(Record.GetEnemyDistances().size(), 2u);
    EXPECT_FALSE(Record.IsAggressive(nullptr));

    // With no player known a removal does not rebuild: the set keeps its members until the next post.
    Record.RemoveEnemy(Before[0]);
    EXPECT_TRUE(Record.IsAggressive(Before[0]));
    APawn* Other = Before[0] == A ? B : A;
    EXPECT_FALSE(Record.IsAggressive(Other));
    Record.PostEnemy(Other);
    EXPECT_EQ(Aggressive({A, B}), (Pawns{Other}));
}

// The 20 slots, ring by ring (radius 250 k, k + 2 slots from angle 0, angle 0 along +Y).
TEST_F(CommonKnowledgeTest, SlotLayoutFollowsTheRings)
{
    struct FRing
    {
        float Radius;
        std::vector<double> Angles;
    };
    const FRing Rings[] = {
        {250.f, {0, 120, 240}},          {500.f, {0, 90, 180, 270}},
        {750.f, {0, 72, 144, 216, 288}}, {1000.f, {0, 60, 120, 180, 240, 300}},
        {1250.f, {0, 360.0 / 7}},
    };
    std::vector<FVector> Expected;
    for (const FRing& Ring : Rings)
    {
        for (const double Deg : Ring.Angles)
        {
            const double Rad = Deg * 3.14159265358979 / 180.0;
            Expected.emplace_back(static_cast<float>(Ring.Radius * std::sin(Rad)),
                                  static_cast<float>(Ring.Radius * std::cos(Rad)), 0.f);
        }
    }
    const auto& Slots = Record.GetPassiveLocations();
    ASSERT_EQ(Slots.size(), 20u);
    for (size_t I = 0; I < Slots.size(); ++I)
    {
        SCOPED_TRACE(I);
        EXPECT_NEAR(Slots[I].Offset.X, Expected[I].X, 0.01f);
        EXPECT_NEAR(Slots[I].Offset.Y, Expected[I].Y, 0.01f);
        EXPECT_EQ(Slots[I].Offset.Z, 0.f);
        EXPECT_FALSE(Slots[I].Holder.IsSet());
    }
    EXPECT_NEAR(Slots[1].Offset.X, 216.506f, 0.01f);
    EXPECT_NEAR(Slots[1].Offset.Y, -125.f, 0.01f);
    EXPECT_NEAR(Slots[19].Offset.X, 977.29f, 0.01f);
    EXPECT_NEAR(Slots[19].Offset.Y, 779.36f, 0.01f);
}

TEST_F(CommonKnowledgeTest, SlotsAreGivenInOrderKeptAndNeverShared)
{
    Pawns Enemies;
    for (int I = 0; I < 20; ++I)
    {
        Enemies.push_back(EnemyAt(100.f));
    }
    const auto& Slots = Record.GetPassiveLocations();
    for (size_t I = 0; I < Enemies.size(); ++I)
    {
        EXPECT_EQ(Record.GetPassiveLocation(Enemies[I]), Slots[I].Offset) << I;
    }
    EXPECT_EQ(Record.GetPassiveLocation(Enemies[0]), FVector(0.f, 250.f, 0.f));
    EXPECT_NEAR(Record.GetPassiveLocation(Enemies[3]).Y, 500.f, 1e-3f);
    EXPECT_NEAR(Record.GetPassiveLocation(Enemies[3]).X, 0.f, 1e-3f);
    // Asking again, in any order, gives each its own slot back.
    for (size_t I = Enemies.size(); I-- > 0;)
    {
        EXPECT_EQ(Record.GetPassiveLocation(Enemies[I]), Slots[I].Offset) << I;
    }
    std::set<std::pair<float, float>> Distinct;
    for (const auto& Slot : Slots)
    {
        Distinct.insert({Slot.Offset.X, Slot.Offset.Y});
    }
    EXPECT_EQ(Distinct.size(), 20u);
}

// When every slot is held, an enemy still gets a slot's offset, never the player's own spot, and
// overflow enemies spread over the rings.
TEST_F(CommonKnowledgeTest, OverflowEnemiesGetADefinedSpreadOfSlots)
{
    for (int I = 0; I < 20; ++I)
    {
        Record.GetPassiveLocation(EnemyAt(100.f));
    }
    const auto& Slots = Record.GetPassiveLocations();
    std::set<size_t> Used;
    for (int I = 0; I < 20; ++I)
    {
        APawn* Late = EnemyAt(100.f);
        const FVector Offset = Record.GetPassiveLocation(Late);
        const size_t Expected = Late->GetUniqueID() % 20;
        EXPECT_EQ(Offset, Slots[Expected].Offset);
        EXPECT_GE(Offset.Size(), 249.f);
        EXPECT_EQ(Record.GetPassiveLocation(Late), Offset);
        Used.insert(Expected);
    }
    EXPECT_GT(Used.size(), 1u);
    // Overflow enemies hold nothing: the slots keep their first holders.
    for (const auto& Slot : Slots)
    {
        EXPECT_NE(Slot.Holder.Get(), nullptr);
    }
}

// Holders are told apart by their weak reference, not by where their objects sit: an enemy whose
// object slot is a holder's plus a multiple of 256 holds nothing, and gets the next free slot.
TEST_F(CommonKnowledgeTest, AnEnemyWhoseObjectSitsLikeAHoldersGetsASlotOfItsOwn)
{
    // More enemies than 256 distinct object slots: two of them sit alike.
    std::map<int32, APawn*> ByPlace;
    APawn* Holder = nullptr;
    APawn* Alike = nullptr;
    for (int I = 0; I < 300 && !Alike; ++I)
    {
        APawn* Next = EnemyAt(100.f);
        const auto [It, bNew] = ByPlace.emplace(TWeakObjectPtr<APawn>(Next).RawIndex() % 256, Next);
        Holder = bNew ? nullptr : It->second;
        Alike = bNew ? nullptr : Next;
    }
    ASSERT_NE(Alike, nullptr);
    const auto& Slots = Record.GetPassiveLocations();
    ASSERT_EQ(Record.GetPassiveLocation(Holder), Slots[0].Offset);
    EXPECT_EQ(Record.GetPassiveLocation(Alike), Slots[1].Offset);
    EXPECT_EQ(Record.GetPassiveLocation(Holder), Slots[0].Offset);
    EXPECT_EQ(Slots[1].Holder.Get(), Alike);
}

// A slot whose holder was destroyed is free again; a holder that left the record but still
// exists keeps it.
TEST_F(CommonKnowledgeTest, OnlyADestroyedHoldersSlotIsHandedOutAgain)
{
    SpawnPlayer();
    Pawns Holders;
    for (int I = 0; I < 20; ++I)
    {
        Holders.push_back(EnemyAt(300.f));
        Record.PostEnemy(Holders.back());
        Record.GetPassiveLocation(Holders.back());
    }
    const auto& Slots = Record.GetPassiveLocations();
    // Every slot is held: one more asker shares one, and the record knows none is free.
    APawn* Overflow = EnemyAt(300.f);
    Record.GetPassiveLocation(Overflow);
    EXPECT_EQ(Slots[static_cast<size_t>(Overflow->GetUniqueID() % Slots.size())].Holder.Get(),
              Holders[Overflow->GetUniqueID() % Slots.size()]);

    Record.RemoveEnemy(Holders[2]); // dead, still in the world
    Holders[4]->Destroy();
    FlushDestroyed();

    APawn* Newcomer = EnemyAt(300.f);
    EXPECT_EQ(Record.GetPassiveLocation(Newcomer), Slots[4].Offset);
    EXPECT_EQ(Record.GetPassiveLocation(Holders[2]), Slots[2].Offset);
    EXPECT_EQ(Slots[2].Holder.Get(), Holders[2]);
}

// Pawns destroyed without the death handling: their entries are dropped instead of read, they
// hold no aggressive place, and a pawn made afterwards (possibly at the same address) starts
// with nothing of theirs.
TEST_F(CommonKnowledgeTest, DestroyedPawnsAreDroppedAndNeverMistakenForNewOnes)
{
    SpawnPlayer();
    Record.SetNumAggressive(1);
    APawn* Near = EnemyAt(300.f);
    APawn* Mid = EnemyAt(500.f);
    APawn* Far = EnemyAt(700.f);
    for (APawn* E : {Near, Mid, Far})
    {
        Record.PostEnemy(E);
    }
    Record.GetPassiveLocation(Near);
    ASSERT_TRUE(Record.IsAggressive(Near));

    Near->Destroy();
    FlushDestroyed();
    Record.RemoveEnemy(Far); // refreshes every distance: must not touch the freed pawn
    EXPECT_EQ(Record.GetEnemyDistances().size(), 1u);
    EXPECT_TRUE(Record.IsAggressive(Mid));

    APawn* Reborn = EnemyAt(300.f);
    SCOPED_TRACE(Reborn == Near ? "the new pawn reuses the old address" : "the new pawn has a new address");
    EXPECT_FALSE(Record.IsKnown(Reborn));
    EXPECT_FALSE(Record.IsAggressive(Reborn));
    EXPECT_EQ(Record.GetPassiveLocations()[0].Holder.Get(), nullptr);
    Record.PostEnemy(Reborn);
    EXPECT_TRUE(Record.IsAggressive(Reborn));
    EXPECT_FALSE(Record.IsAggressive(Mid));
}

TEST_F(CommonKnowledgeTest, ADestroyedPlayerCountsAsNoPlayer)
{
    APawn* Player = SpawnPlayer();
    APawn* A = EnemyAt(300.f);
    APawn* B = EnemyAt(500.f);
    Record.SetNumAggressive(1);
    Record.PostEnemy(A);
    Record.PostEnemy(B);
    Player->Destroy();
    FlushDestroyed();
    EXPECT_EQ(Record.GetPlayerPawn(), nullptr);
    Record.RemoveEnemy(A); // no player: no refresh, no rebuild
    EXPECT_TRUE(Record.IsAggressive(A));
    EXPECT_FALSE(Record.IsAggressive(B));
    Record.PostEnemy(B);
    EXPECT_TRUE(Record.IsAggressive(B));
}
} // namespace
