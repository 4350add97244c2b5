/*
 * Tests a blackboard component, which holds typed values by key name, against the asset that lists
 * its keys. A shared fixture builds one asset and one initialized component, then counts
 * notifications per key name, so a test can check both what a read returns and whether observers
 * heard of a write. Key order and the time of initialization matter: a component works with the
 * keys its asset had when it was initialized. The later tests therefore build further components
 * and assets to check that neither late keys nor reused selectors send a write to the wrong place.
 */
#include "AI/BlackboardComponent.h"
#include "Support/NewObject.h"
#include "Support/WorldFixture.h"
#include "World/Actor.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace
{
class BlackboardTest : public WorldFixture
{
protected:
    // A failed ASSERT here is fatal, so GoogleTest skips the test body and no test runs on a
    // half-built blackboard.
    void SetUp() override
    {
        WorldFixture::SetUp();
        Asset = NewObject<UBlackboardData>();
        ASSERT_TRUE(Asset->AddKey("Flag", EBlackboardKeyType::Bool));
        ASSERT_TRUE(Asset->AddKey("Speed", EBlackboardKeyType::Float));
        ASSERT_TRUE(Asset->AddKey("Spot", EBlackboardKeyType::Vector));
        ASSERT_TRUE(Asset->AddKey("Target", EBlackboardKeyType::Object));
        Holder = Spawn<AActor>();
        BB = Holder->AddComponent<UBlackboardComponent>("Blackboard");
        // Must follow the four AddKey calls, since a key added after initialization does not reach
        // this component.
        ASSERT_TRUE(BB->InitializeBlackboard(Asset.get()));
        // "Missing" is not in the asset; observing it as well lets TotalNotified catch a
        // notification sent for an unknown name.
        for (const char* Key : {"Flag", "Speed", "Spot", "Target", "Missing"})
        {
            BB->RegisterObserver(Key, [this](const UBlackboardComponent&, const FName& K)
                                 { ++Notified[K.ToString()]; });
        }
    }

    // Every key's value as one comparable string.
    std::string Snapshot() const
    {
        // IsValueSet is included for "Spot" because an unset vector and one written at the origin
        // both read as zero. A fresh blackboard gives
        // "0|0.000000|0:0.000000,0.000000,0.000000|null".
        const UObject* T = BB->GetValueAsObject("Target");
        const FVector S = BB->GetValueAsVector("Spot");
        return std::to_string(BB->GetValueAsBool("Flag")) + "|" +
               std::to_string(BB->GetValueAsFloat("Speed")) + "|" + std::to_string(BB->IsValueSet("Spot")) +
               ":" + std::to_string(S.X) + "," + std::to_string(S.Y) + "," + std::to_string(S.Z) + "|" +
               (T ? T->GetName() : "null");
    }
    int TotalNotified() const
    {
        int N = 0;
        for (const auto& [K, Count] : Notified)
        {
            N += Count;
        }
        return N;
    }

    // The fixture owns the asset and hands the component a raw pointer to it; Holder and BB are
    // plain pointers that the fixture does not delete.
    std::unique_ptr<UBlackboardData> Asset;
    AActor* Holder = nullptr;
    UBlackboardComponent* BB = nullptr;
    // Reading a name with operator[] inserts a zero count, so a key that was never notified
    // compares as 0.
    std::map<std::string, int> Notified;
};

TEST_F(BlackboardTest, AssetRefusesEmptyDuplicateAndInvalidKeys)
{
    EXPECT_FALSE(Asset->AddKey("", EBlackboardKeyType::Bool));
    EXPECT_FALSE(Asset->AddKey("Flag", EBlackboardKeyType::Float));
    EXPECT_FALSE(Asset->AddKey("Other", EBlackboardKeyType::MAX));
    EXPECT_EQ(Asset->GetKeys().size(), 4u);
    // The refused duplicate asked for Float, so this shows that the existing entry was not
    // retyped.
    EXPECT_EQ(Asset->FindKey("Flag")->KeyType, EBlackboardKeyType::Bool);
}

TEST_F(BlackboardTest, WritesOnlyReachAKeyOfTheirOwnType)
{
    using FWrite = std::function<void(UBlackboardComponent&, const FName&)>;
    AActor* Other = Spawn<AActor>();
    // Each writer uses a value that differs from what an unset key reads as; a write landing on
    // the wrong key would otherwise leave the snapshot unchanged.
    const std::map<std::string, FWrite> Writes = {
        {"Bool", [](UBlackboardComponent& B, const FName& K) { B.SetValueAsBool(K, true); }},
        {"Float", [](UBlackboardComponent& B, const FName& K) { B.SetValueAsFloat(K, 2.5f); }},
        {"Vector",
         [](UBlackboardComponent& B, const FName& K) { B.SetValueAsVector(K, FVector(1.f, 2.f, 3.f)); }},
        {"Object", [Other](UBlackboardComponent& B, const FName& K) { B.SetValueAsObject(K, Other); }},
    };
    const std::map<std::string, std::string> KeyOfType = {
        {"Bool", "Flag"}, {"Float", "Speed"}, {"Vector", "Spot"}, {"Object", "Target"}};

    for (const auto& [WriteType, Write] : Writes)
    {
        for (const char* Key : {"Flag", "Speed", "Spot", "Target", "Missing"})
        {
            // The left side is a std::string, so this compares text, not pointers. Skipping the
            // matching key leaves 4 * 5 - 4 = 16 writes that must do nothing.
            if (KeyOfType.at(WriteType) == Key)
            {
                continue;
            }
            const std::string Before = Snapshot();
            Write(*BB, Key);
            EXPECT_EQ(Snapshot(), Before) << WriteType << " write to " << Key;
        }
    }
    EXPECT_EQ(TotalNotified(), 0);

    // Runs the same writers on their matching keys; without this pass, setters that did nothing at
    // all would satisfy the loop above.
    for (const auto& [WriteType, Write] : Writes)
    {
        Write(*BB, KeyOfType.at(WriteType));
    }
    // std::to_string prints a bool as 1 and a float with six decimals, hence "2.500000".
    EXPECT_EQ(Snapshot(), "1|2.500000|1:1.000000,2.000000,3.000000|" + Other->GetName());
    EXPECT_EQ(TotalNotified(), 4);
}

TEST_F(BlackboardTest, ObserversHearOnlyOfChanges)
{
    BB->SetValueAsBool("Flag", false); // already false
    BB->SetValueAsFloat("Speed", 0.f); // already 0
    EXPECT_EQ(TotalNotified(), 0);

    BB->SetValueAsBool("Flag", true);
    BB->SetValueAsBool("Flag", true);
    BB->SetValueAsBool("Flag", false);
    // Of the three writes, the repeated true is silent: false to true and true to false make 2.
    EXPECT_EQ(Notified["Flag"], 2);

    // A vector key's first write is a change even at the origin: the key was unset.
    BB->SetValueAsVector("Spot", FVector());
    BB->SetValueAsVector("Spot", FVector());
    BB->SetValueAsVector("Spot", FVector(0.f, 0.f, 1.f));
    EXPECT_EQ(Notified["Spot"], 2);

    BB->ClearValue("Spot");
    BB->ClearValue("Spot");
    // The first clear of a set key counts as a change and raises the count from 2 to 3; clearing
    // it again is silent.
    EXPECT_EQ(Notified["Spot"], 3);
    EXPECT_FALSE(BB->IsValueSet("Spot"));
}

TEST_F(BlackboardTest, ObjectKeyReadsNullOnceItsObjectIsDestroyed)
{
    AActor* Target = Spawn<AActor>();
    BB->SetValueAsObject("Target", Target);
    BB->SetValueAsObject("Target", Target);
    EXPECT_EQ(Notified["Target"], 1);

    Target->Destroy();
    // One frame runs after Destroy before the key is read, so the test makes no claim about reads
    // within the same frame.
    StepFrames(1);
    EXPECT_EQ(BB->GetValueAsObject("Target"), nullptr);
    EXPECT_FALSE(BB->IsValueSet("Target"));
    // Null over a destroyed object changes nothing a reader can see.
    BB->SetValueAsObject("Target", nullptr);
    // Still 1, so the destruction itself sent no notification either.
    EXPECT_EQ(Notified["Target"], 1);

    // A new actor, possibly at the same address, is a change.
    AActor* Next = Spawn<AActor>();
    BB->SetValueAsObject("Target", Next);
    EXPECT_EQ(Notified["Target"], 2);
    EXPECT_EQ(BB->GetValueAsObject("Target"), Next);
}

TEST_F(BlackboardTest, ObserverMayUnregisterWhileBeingNotified)
{
    int Calls = 0;
    // Declared before the lambda and captured by reference, because RegisterObserver returns the
    // handle after the lambda is built; a copy would stay 0 and unregister nothing.
    uint64 Handle = 0;
    Handle = BB->RegisterObserver("Flag",
                                  [&](const UBlackboardComponent&, const FName&)
                                  {
                                      ++Calls;
                                      BB->UnregisterObserver(Handle);
                                  });
    BB->SetValueAsBool("Flag", true);
    BB->SetValueAsBool("Flag", false);
    EXPECT_EQ(Calls, 1);
    // The fixture's own observer on the same key must hear both changes, including the one during
    // which its neighbour was removed.
    EXPECT_EQ(Notified["Flag"], 2);
}

// Blackboards of one asset share its key names: a key added afterwards belongs to the blackboards
// made from then on, and those made before keep the keys and values they had.
TEST_F(BlackboardTest, AKeyAddedLaterReachesOnlyBlackboardsMadeAfterIt)
{
    BB->SetValueAsFloat("Speed", 3.f);
    ASSERT_TRUE(Asset->AddKey("Late", EBlackboardKeyType::Bool));
    UBlackboardComponent* Newer = Holder->AddComponent<UBlackboardComponent>("Newer");
    ASSERT_TRUE(Newer->InitializeBlackboard(Asset.get()));

    BB->SetValueAsBool("Late", true);
    Newer->SetValueAsBool("Late", true);
    EXPECT_FALSE(BB->HasKey("Late"));
    EXPECT_FALSE(BB->GetValueAsBool("Late"));
    // MAX is the answer for a name the blackboard lacks, and also a type that AddKey refuses, so
    // no stored key can be confused with it.
    EXPECT_EQ(BB->GetKeyType("Late"), EBlackboardKeyType::MAX);
    EXPECT_TRUE(Newer->GetValueAsBool("Late"));
    EXPECT_EQ(BB->GetValueAsFloat("Speed"), 3.f);
    // The two components share an asset but not values: 3 was written to BB alone.
    EXPECT_EQ(Newer->GetValueAsFloat("Speed"), 0.f);
    EXPECT_EQ(Newer->GetKeyType("Target"), EBlackboardKeyType::Object);
}

// A node's selector remembers where it last found its key, and one node serves blackboards of
// different assets: each write must still reach the key of that name in the blackboard written,
// never the key at the remembered place, and must reach nothing where the name is missing.
TEST_F(BlackboardTest, ASelectorReachesItsOwnKeyInEveryBlackboardItServes)
{
    const std::unique_ptr<UBlackboardData> Other = NewObject<UBlackboardData>();
    // "Decoy" takes the first place, which "Flag" holds in the fixture's asset, and has the same
    // type. A selector reusing that place would pass a type check and still write the wrong key.
    ASSERT_TRUE(Other->AddKey("Decoy", EBlackboardKeyType::Bool));
    ASSERT_TRUE(Other->AddKey("Flag", EBlackboardKeyType::Bool));
    ASSERT_TRUE(Other->AddKey("Spot", EBlackboardKeyType::Vector));
    UBlackboardComponent* Second = Holder->AddComponent<UBlackboardComponent>("Second");
    ASSERT_TRUE(Second->InitializeBlackboard(Other.get()));
    // Added after BB was initialized and before Newer is, so the same asset serves one blackboard
    // without "Late" and one with it.
    ASSERT_TRUE(Asset->AddKey("Late", EBlackboardKeyType::Bool));
    UBlackboardComponent* Newer = Holder->AddComponent<UBlackboardComponent>("Newer");
    ASSERT_TRUE(Newer->InitializeBlackboard(Asset.get()));

    // These selectors are shared by all the steps, so whatever one remembers from a blackboard is
    // carried to the next.
    const FBlackboardKeySelector Flag("Flag");
    const FBlackboardKeySelector Spot("Spot");
    const FBlackboardKeySelector Late("Late");
    const FBlackboardKeySelector Target("Target");
    struct FStep
    {
        UBlackboardComponent* Board;
        const FBlackboardKeySelector* Key;
        // True writes a recognizable value; false writes what an unset key reads as: false, the
        // origin or null.
        bool bValue;
    };
    // Each selector goes from one blackboard to another whose key of that name sits elsewhere, or
    // where a key of the same type sits at the remembered place, or where the name is missing.
    const FStep Steps[] = {
        {BB, &Flag, true},       {Second, &Flag, true}, {BB, &Flag, false},    {Second, &Flag, false},
        {Second, &Flag, true},   {Newer, &Late, true},  {BB, &Late, true},     {Second, &Late, true},
        {Newer, &Flag, true},    {BB, &Spot, true},     {Second, &Spot, true}, {BB, &Target, true},
        {Second, &Target, true}, {BB, &Spot, false},
    };
    std::map<std::pair<UBlackboardComponent*, std::string>, bool> Expected;
    for (size_t I = 0; I < std::size(Steps); ++I)
    {
        const FStep& S = Steps[I];
        const std::string Name = S.Key->SelectedKeyName.ToString();
        SCOPED_TRACE("step " + std::to_string(I) + ": " + Name + " on " + S.Board->GetName());
        if (Name == "Spot")
        {
            S.Board->SetValueAsVector(*S.Key, S.bValue ? FVector(1.f, 2.f, 3.f) : FVector());
        }
        else if (Name == "Target")
        {
            S.Board->SetValueAsObject(*S.Key, S.bValue ? Holder : nullptr);
        }
        else
        {
            S.Board->SetValueAsBool(*S.Key, S.bValue);
        }
        // Looks the key up by plain name, independently of the selector. A write to a missing name
        // adds no expectation, so "Late" on BB must go on reading false.
        if (S.Board->HasKey(Name))
        {
            Expected[{S.Board, Name}] = S.bValue;
        }
        // Checks all three blackboards after each step, so a stray write is reported at the step
        // that caused it. After step 1, for example, "Flag" on Second must be true while "Decoy"
        // there stays false.
        for (UBlackboardComponent* Board : {BB, Second, Newer})
        {
            for (const char* Key : {"Decoy", "Flag", "Late"})
            {
                const auto It = Expected.find({Board, Key});
                EXPECT_EQ(Board->GetValueAsBool(Key), It != Expected.end() && It->second)
                    << Key << " on " << Board->GetName();
            }
            const auto SpotIt = Expected.find({Board, "Spot"});
            EXPECT_EQ(Board->GetValueAsVector("Spot"),
                      SpotIt != Expected.end() && SpotIt->second ? FVector(1.f, 2.f, 3.f) : FVector())
                << "Spot on " << Board->GetName();
            const auto TargetIt = Expected.find({Board, "Target"});
            // Checks just for null or not, which is enough because Holder is the one object the
            // steps write.
            EXPECT_EQ(Board->GetValueAsObject("Target") != nullptr,
                      TargetIt != Expected.end() && TargetIt->second)
                << "Target on " << Board->GetName();
        }
    }
    // Confirms that the steps aimed at missing names really met missing names, since the
    // expectations above adapt to whatever HasKey reports.
    EXPECT_FALSE(BB->HasKey("Late"));
    EXPECT_FALSE(Second->HasKey("Target"));
}

} // namespace
