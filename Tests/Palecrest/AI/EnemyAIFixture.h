// A world for the enemy AI: the game's game mode (or another), a player pawn possessed by player
// 0's controller, and enemies whose AI controllers run a tree given by the test.
#pragma once
#include "AI/AIController.h"
#include "AI/BehaviorTreeComponent.h"
#include "AI/BlackboardComponent.h"
#include "GameFramework/Character.h"
#include "GameFramework/SkeletalMeshComponent.h"
#include "Palecrest/Combat/BaseEnemyAnimInstance.h"
#include "Palecrest/Combat/CharacterDoctor.h"
#include "Palecrest/Framework/PalecrestGameMode.h"
#include "Support/WorldFixture.h"

class EnemyAIFixture : public WorldFixture
{
protected:
    // A character standing on the floor has its location this high.
    static constexpr float StandZ = 88.f;

    // Starts play with a game mode of GameModeClass and a player pawn of PlayerClass at Location.
    APawn* StartWithPlayer(UClass* GameModeClass, const FVector& Location, UClass* PlayerClass = nullptr)
    {
        World->SetGameMode(GameModeClass);
        BeginPlay();
        Player = Spawn<ACharacter>(PlayerClass, Location);
        Player->Tags.push_back("Player");
        Controller = World->GetFirstPlayerController();
        Controller->Possess(Player);
        return Player;
    }
    APalecrestGameMode* GameMode() const
    {
        return dynamic_cast<APalecrestGameMode*>(World->GetAuthGameMode());
    }
    FCommonKnowledge& Record() const { return GameMode()->CommonKnowledge; }
    void SetAggressiveLimit(int32 Limit) const
    {
        GameMode()->SetEasyModeValues(Limit, Limit);
        GameMode()->SetDifficultyLevel(DifficultySettings::DS_EASY);
    }

    // A doctor with an enemy animation instance, possessed by a plain AI controller that runs Tree.
    ACharacterDoctor* SpawnDoctor(const FVector& Location, UBehaviorTree* Tree)
    {
        auto* Doctor = Spawn<ACharacterDoctor>(nullptr, Location);
        Doctor->GetMesh()->SetAnimInstanceClass(UBaseEnemyAnimInstance::StaticClass());
        auto* AI = Spawn<AAIController>();
        AI->Possess(Doctor);
        if (Tree)
        {
            AI->RunBehaviorTree(Tree);
        }
        return Doctor;
    }
    static AAIController* AIOf(const APawn* Pawn)
    {
        return dynamic_cast<AAIController*>(Pawn->GetController());
    }
    static UBlackboardComponent* BlackboardOf(const APawn* Pawn)
    {
        AAIController* AI = AIOf(Pawn);
        return AI ? AI->GetBlackboardComponent() : nullptr;
    }
    static UBaseEnemyAnimInstance* AnimOf(const ACharacter* Character)
    {
        return dynamic_cast<UBaseEnemyAnimInstance*>(Character->GetMesh()->GetAnimInstance());
    }

    APawn* Player = nullptr;
};
