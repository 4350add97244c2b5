// The ordered record against the straightforward one (a stable sort after every post): the same
// long random run of posts, moves, removals, limit changes, deaths without the death handling
// and a player who comes and goes, with the two compared after every step: the same aggressive
// enemies, the same count, the same list in the same order, ties included.
#include "Palecrest/AI/CommonKnowledge.h"

#include "GameFramework/Character.h"
#include "Support/ReferenceRecord.h"
#include "Support/WorldFixture.h"

#include <random>
#include <string>
#include <vector>

namespace
{
class CommonKnowledgeDifferential : public WorldFixture
{
protected:
    static constexpr int PoolSize = 40;

    void SetUp() override
    {
        WorldFixture::SetUp();
        Player = Spawn<ACharacter>(nullptr, FVector(0.f, 0.f, 88.f));
        PossessWithPlayer(Player);
        for (int I = 0; I < PoolSize; ++I)
        {
            Pool.push_back(Spawn<ACharacter>(nullptr, RandomPlace()));
        }
    }

    // Distances come in steps of 50 so that many enemies tie; now and then one stands exactly on
    // the player.
    FVector RandomPlace()
    {
        const float Distance = static_cast<float>(Random() % 21) * 50.f;
        const bool bOnY = Random() % 2 == 0;
        return bOnY ? FVector(0.f, Distance, 88.f) : FVector(Distance, 0.f, 88.f);
    }
    APawn* AnyEnemy() { return Pool[Random() % Pool.size()]; }

    void Set(uint32 Limit)
    {
        Record.SetNumAggressive(Limit);
        Reference.SetNumAggressive(Limit);
    }

    // One random step of the run, told in Step for the failure message.
    void RandomStep(std::string& Step)
    {
        const uint32 Roll = Random() % 100;
        if (Roll < 55)
        {
            APawn* Enemy = AnyEnemy();
            // Slowly changing distances: most posts come after a small move, or none.
            if (Random() % 3 == 0)
            {
                Enemy->SetActorLocation(RandomPlace());
            }
            Step = "post " + Enemy->GetName();
            Record.PostEnemy(Enemy);
            Reference.PostEnemy(Enemy);
        }
        else if (Roll < 65)
        {
            AnyEnemy()->SetActorLocation(RandomPlace());
            Step = "move without posting";
        }
        else if (Roll < 75)
        {
            APawn* Enemy = AnyEnemy();
            Step = "remove " + Enemy->GetName();
            Record.RemoveEnemy(Enemy);
            Reference.RemoveEnemy(Enemy);
        }
        else if (Roll < 82)
        {
            static constexpr uint32 Limits[] = {0, 1, 2, 3, 5, 8, 0xFFFFFFFFu};
            const uint32 Limit = Limits[Random() % std::size(Limits)];
            Step = "limit " + std::to_string(Limit);
            Set(Limit);
        }
        else if (Roll < 88)
        {
            // Destroyed without the death handling; a newcomer takes its place in the pool, and
            // now and then the frame ends so that the old one is freed.
            const size_t Index = Random() % Pool.size();
            Step = "destroy " + Pool[Index]->GetName();
            Pool[Index]->Destroy();
            Pool[Index] = Spawn<ACharacter>(nullptr, RandomPlace());
            if (Random() % 2 == 0)
            {
                StepFrames(1);
            }
        }
        else if (Roll < 94)
        {
            Player->SetActorLocation(FVector(static_cast<float>(Random() % 5) * 100.f, 0.f, 88.f));
            Step = "player moves";
        }
        else
        {
            // The player leaves (posts then see no player) or comes back.
            if (Controller->GetPawn())
            {
                Controller->UnPossess();
                Step = "player leaves";
            }
            else
            {
                Controller->Possess(Player);
                Step = "player returns";
            }
        }
    }

    void ExpectSame(const std::string& Step, int Index)
    {
        SCOPED_TRACE("step " + std::to_string(Index) + ": " + Step);
        ASSERT_EQ(Record.GetAggressiveCount(), Reference.GetAggressiveCount());
        for (APawn* Enemy : Pool)
        {
            ASSERT_EQ(Record.IsAggressive(Enemy), Reference.IsAggressive(Enemy)) << Enemy->GetName();
        }
        const auto& Mine = Record.GetEnemyDistances();
        const auto& Theirs = Reference.GetEnemyDistances();
        ASSERT_EQ(Mine.size(), Theirs.size());
        for (size_t I = 0; I < Mine.size(); ++I)
        {
            ASSERT_TRUE(Mine[I].Enemy == Theirs[I].Enemy) << "entry " << I;
            ASSERT_EQ(Mine[I].Distance, Theirs[I].Distance) << "entry " << I;
        }
    }

    std::mt19937 Random{20261222u};
    APawn* Player = nullptr;
    std::vector<APawn*> Pool;
    FCommonKnowledge Record;
    FReferenceRecord Reference;
};

TEST_F(CommonKnowledgeDifferential, AgreesWithSortingAfterEveryPost)
{
    Set(2);
    std::string Step;
    for (int I = 0; I < 20000; ++I)
    {
        RandomStep(Step);
        ExpectSame(Step, I);
        if (HasFatalFailure())
        {
            return;
        }
    }
}
} // namespace
