/*
 * Tests damage events, effect records, player look-ups and animation instances in a world that the
 * fixture steps. For damage, a script class built over a native target copies the arguments of its
 * event into a static list that the test then reads; the list outlives a test, so SetUp empties
 * it. The effect tests call the gameplay statics and read the world's own logs, where the order of
 * records matters. The look-up and animation tests set up their actors, begin play and compare
 * what the world then reports.
 */
#include "GameFramework/AnimInstance.h"
#include "GameFramework/Character.h"
#include "GameFramework/GameplayStatics.h"
#include "GameFramework/PlayerStart.h"
#include "GameFramework/SkeletalMeshComponent.h"
#include "Object/ScriptClass.h"
#include "Support/WorldFixture.h"

#include <vector>

namespace DamageAndEffectsTest
{
// GetTypeID is virtual, so the event answers with its own id even when it is held as a plain
// FDamageEvent.
struct FSpecialDamageEvent : FDamageEvent
{
    static constexpr int32 ClassID = 77;
    int32 GetTypeID() const override { return ClassID; }
};

class UTestDamageType : public UObject
{
    DECLARE_CLASS(UTestDamageType, UObject)
};
IMPLEMENT_CLASS(UTestDamageType, "/Script/EngineTests") {}

class ADamageTarget : public AActor
{
    DECLARE_CLASS(ADamageTarget, AActor)
    ADamageTarget() { SetRootComponent(CreateDefaultSubobject<USceneComponent>("Root")); }
};
IMPLEMENT_CLASS(ADamageTarget, "/Script/EngineTests") {}

// One raised event, as the script handler received it. The pointers own nothing and serve for
// comparing identity while the test's world is alive.
struct FDamageSeen
{
    double Amount = 0.0;
    UClass* Type = nullptr;
    UObject* Instigator = nullptr;
    UObject* Causer = nullptr;
};
// The handler captures nothing and outlives a single test, so it reaches the list through this
// function instead of through the fixture.
std::vector<FDamageSeen>& Seen()
{
    static std::vector<FDamageSeen> S;
    return S;
}

// The class is built and registered on the first call and reused after that, so its name is
// registered once per process however many tests ask for it.
UClass* ScriptTarget()
{
    static UClass* C = FScriptClassBuilder("SC_DamageTarget", ADamageTarget::StaticClass())
                           .On("ReceiveAnyDamage",
                               [](UObject*, const FEventArgs& Args, const std::function<void()>&)
                               {
                                   FDamageSeen S;
                                   // Arguments come by position: amount, damage type, instigator,
                                   // causer. std::get throws when the held type differs, so this
                                   // also checks that the float amount was widened to double.
                                   S.Amount = std::get<double>(Args.at(0));
                                   S.Type = std::get<UClass*>(Args.at(1));
                                   S.Instigator = std::get<UObject*>(Args.at(2));
                                   S.Causer = std::get<UObject*>(Args.at(3));
                                   Seen().push_back(S);
                               })
                           .Register();
    return C;
}

class UTestAnimInstance : public UAnimInstance
{
    DECLARE_CLASS(UTestAnimInstance, UAnimInstance)
    void NativeUpdateAnimation(float Dt) override { Updated += Dt; }
    // Sums the frame times, so it shows both that updates came and how much time they covered.
    float Updated = 0.f;
};
IMPLEMENT_CLASS(UTestAnimInstance, "/Script/EngineTests") {}

class AAnimatedCharacter : public ACharacter
{
    DECLARE_CLASS(AAnimatedCharacter, ACharacter)
    AAnimatedCharacter() { GetMesh()->SetAnimInstanceClass(UTestAnimInstance::StaticClass()); }
};
IMPLEMENT_CLASS(AAnimatedCharacter, "/Script/EngineTests") {}
} // namespace DamageAndEffectsTest

using namespace DamageAndEffectsTest;

class DamageAndEffects : public WorldFixture
{
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        Seen().clear();
    }
};

TEST_F(DamageAndEffects, TakeDamageRaisesReceiveAnyDamageWithItsArguments)
{
    ADamageTarget* Target = Spawn<ADamageTarget>(ScriptTarget());
    ACharacter* Attacker = Spawn<ACharacter>(nullptr, {200.f, 0.f, 88.f});
    APlayerController* PC = PossessWithPlayer(Attacker);

    FSpecialDamageEvent Event;
    Event.DamageTypeClass = UTestDamageType::StaticClass();
    // 12.5 has an exact binary form, so the amount is the same as a float here and as a double in
    // the event.
    EXPECT_FLOAT_EQ(Target->TakeDamage(12.5f, Event, PC, Attacker), 12.5f);
    ASSERT_EQ(Seen().size(), 1u);
    EXPECT_DOUBLE_EQ(Seen()[0].Amount, 12.5);
    EXPECT_EQ(Seen()[0].Type, UTestDamageType::StaticClass());
    EXPECT_EQ(Seen()[0].Instigator, PC);
    EXPECT_EQ(Seen()[0].Causer, Attacker);
    // The world's event log is a second record of the same event, kept apart from the handler's
    // list.
    EXPECT_EQ(CountEvents("ReceiveAnyDamage", Target), 1);

    // No damage, no event; missing instigator and causer arrive as none.
    Target->TakeDamage(0.f, Event, PC, Attacker);
    EXPECT_EQ(Seen().size(), 1u);
    // A negative amount does raise the event, so only zero counts as no damage here. The plain
    // event names no damage type, which arrives as null.
    Target->TakeDamage(-3.f, FDamageEvent(), nullptr, nullptr);
    ASSERT_EQ(Seen().size(), 2u);
    EXPECT_EQ(Seen()[1].Type, nullptr);
    EXPECT_EQ(Seen()[1].Instigator, nullptr);

    // The event says what kind it is, even through a reference to the base.
    const FDamageEvent& AsBase = Event;
    EXPECT_TRUE(AsBase.IsOfType(FSpecialDamageEvent::ClassID));
    EXPECT_TRUE(FDamageEvent().IsOfType(FDamageEvent::ClassID));
    EXPECT_EQ(FDamageEvent().DamageTypeClass, nullptr);
}

TEST_F(DamageAndEffects, EffectsAreRecordedOnceAndANullAssetPlaysNothing)
{
    ACharacter* C = Spawn<ACharacter>(nullptr, {100.f, 0.f, 88.f}, {0.f, 90.f, 0.f});
    auto* Spark = FAssets::Get<UParticleSystem>("/Game/FX/P_Spark");
    auto* Hit = FAssets::Get<USoundCue>("/Game/SFX/S_Hit");
    EXPECT_EQ(FAssets::Get<UParticleSystem>("/Game/FX/P_Spark"), Spark) << "one asset per path";
    EXPECT_EQ(FAssets::Get<USoundCue>("/Game/FX/P_Spark"), nullptr) << "a path names one kind of asset";
    // Moves the clock off zero, so that the time stamped on a record can be told from a default.
    StepSeconds(0.5);

    // Of the eight calls that follow, three leave a record: one emitter at a place, one attached
    // emitter and one sound. Each of the others lacks its asset, its component or its world
    // context and must add nothing.
    UGameplayStatics::SpawnEmitterAtLocation(World.get(), Spark, {1.f, 2.f, 3.f});
    UGameplayStatics::SpawnEmitterAtLocation(World.get(), nullptr, {1.f, 2.f, 3.f});
    UGameplayStatics::SpawnEmitterAttached(Spark, C->GetMesh(), FName(), {0.f, 10.f, 0.f}, FRotator(),
                                           EAttachLocation::KeepRelativeOffset);
    UGameplayStatics::SpawnEmitterAttached(nullptr, C->GetMesh(), FName(), {}, {},
                                           EAttachLocation::KeepRelativeOffset);
    UGameplayStatics::SpawnEmitterAttached(Spark, nullptr, FName(), {}, {},
                                           EAttachLocation::KeepRelativeOffset);
    UGameplayStatics::PlaySoundAtLocation(C, Hit, {5.f, 5.f, 5.f}, 0.5f, 2.f);
    UGameplayStatics::PlaySoundAtLocation(C, nullptr, {5.f, 5.f, 5.f});
    UGameplayStatics::PlaySoundAtLocation(nullptr, Hit, {5.f, 5.f, 5.f});

    ASSERT_EQ(World->EffectsLog.size(), 3u);
    const FEffectRecord& At = World->EffectsLog[0];
    EXPECT_EQ(At.Kind, FEffectRecord::EKind::Particle);
    EXPECT_EQ(At.Asset, "/Game/FX/P_Spark");
    EXPECT_TRUE(At.Location.Equals({1.f, 2.f, 3.f}));
    EXPECT_NEAR(At.Time, 0.5, 1e-6);
    // Attached with a relative offset: 10 along the turned character's right, i.e. world -X.
    const FEffectRecord& Attached = World->EffectsLog[1];
    // The character stands at X 100, so 10 along world -X gives 90, while Y stays 0 and Z stays
    // 88. The tolerance takes up the rounding of the turn.
    EXPECT_TRUE(Attached.Location.Equals({90.f, 0.f, 88.f}, 1e-3f));
    EXPECT_EQ(Attached.AttachedTo, C->GetName() + ".CharacterMesh0");
    const FEffectRecord& Sound = World->EffectsLog[2];
    EXPECT_EQ(Sound.Kind, FEffectRecord::EKind::Sound);
    EXPECT_EQ(Sound.Asset, "/Game/SFX/S_Hit");
    EXPECT_FLOAT_EQ(Sound.Volume, 0.5f);
    EXPECT_FLOAT_EQ(Sound.Pitch, 2.f);
}

// A world that nobody drains keeps a bounded log of the newest effects and events, in order.
TEST_F(DamageAndEffects, TheLogsKeepTheirNewestRecordsWithinTheirBound)
{
    ADamageTarget* Target = Spawn<ADamageTarget>();
    auto* Spark = FAssets::Get<UParticleSystem>("/Game/FX/P_Spark");
    // Enough to overflow the bound several times and stop off a multiple of it. A bound of 100,
    // say, would give 307 records.
    const size_t Played = 3 * UWorld::MaxLogRecords + 7;
    for (size_t I = 0; I < Played; ++I)
    {
        // X carries the record's number, so the place tells later which records were kept.
        UGameplayStatics::SpawnEmitterAtLocation(World.get(), Spark, {static_cast<float>(I), 0.f, 0.f});
        World->NotifyEventRaised(Target, FName("Tested"));
    }
    for (const size_t Size : {World->EffectsLog.size(), World->EventLog.size()})
    {
        // The log may drop old records in blocks, but it may not fall below half its bound once it
        // has been full.
        EXPECT_LE(Size, UWorld::MaxLogRecords);
        EXPECT_GE(Size, UWorld::MaxLogRecords / 2);
    }
    ASSERT_FALSE(World->EffectsLog.empty());
    EXPECT_FLOAT_EQ(World->EffectsLog.back().Location.X, static_cast<float>(Played - 1));
    const size_t Kept = World->EffectsLog.size();
    // With 307 played and 60 kept, the front must be number 247 and the back 306, as in an
    // unbroken run of the newest.
    EXPECT_FLOAT_EQ(World->EffectsLog.front().Location.X, static_cast<float>(Played - Kept));
}

TEST_F(DamageAndEffects, PlayerLookUpsAreNullUntilThereIsAPlayer)
{
    ACharacter* Somebody = Spawn<ACharacter>(nullptr, {0.f, 0.f, 88.f});
    // A character without a player controller is not a player's pawn, although it is in the world.
    EXPECT_EQ(UGameplayStatics::GetPlayerPawn(Somebody, 0), nullptr);
    EXPECT_EQ(UGameplayStatics::GetPlayerCharacter(Somebody, 0), nullptr);
    EXPECT_EQ(UGameplayStatics::GetGameMode(Somebody), nullptr);
    EXPECT_EQ(UGameplayStatics::GetPlayerPawn(nullptr, 0), nullptr);

    // The game mode logs the player in at the player start when play begins.
    static UClass* Mode = FScriptClassBuilder("SC_TestGameMode", AGameModeBase::StaticClass())
                              .Default("DefaultPawnClass", static_cast<UClass*>(ACharacter::StaticClass()))
                              .Register();
    // The start must stand in the world before play begins, as the login then places the pawn. Its
    // yaw of 45 shows that the rotation is taken over too.
    Spawn<APlayerStart>(nullptr, {400.f, 0.f, 88.f}, {0.f, 45.f, 0.f});
    AGameModeBase* GM = World->SetGameMode(Mode);
    ASSERT_NE(GM, nullptr);
    BeginPlay();
    ACharacter* Player = UGameplayStatics::GetPlayerCharacter(Somebody, 0);
    ASSERT_NE(Player, nullptr);
    EXPECT_NE(Player, Somebody);
    EXPECT_TRUE(Player->GetActorLocation().Equals({400.f, 0.f, 88.f}));
    EXPECT_NEAR(Player->GetActorRotation().Yaw, 45.f, 1e-3f);
    EXPECT_EQ(UGameplayStatics::GetPlayerPawn(Somebody, 0), Player);
    EXPECT_EQ(UGameplayStatics::GetPlayerPawn(Somebody, 1), nullptr);
    EXPECT_EQ(UGameplayStatics::GetGameMode(Somebody), GM);
    EXPECT_EQ(World->GetAuthGameMode(), GM);

    // Once the player's pawn is gone the look-ups read null again.
    Player->Destroy();
    // Read before another frame runs: the look-up must not hand out a destroyed pawn even in the
    // frame of its destruction.
    EXPECT_EQ(UGameplayStatics::GetPlayerCharacter(Somebody, 0), nullptr);
    StepFrames(1);
    EXPECT_EQ(UGameplayStatics::GetPlayerPawn(Somebody, 0), nullptr);
}

TEST_F(DamageAndEffects, TheMeshMakesItsAnimationInstanceAndUpdatesItEveryFrame)
{
    AAnimatedCharacter* C = Spawn<AAnimatedCharacter>(nullptr, {0.f, 0.f, 88.f});
    // The instance is there before play begins, made from the class that the character's
    // constructor gave its mesh.
    auto* Anim = Cast<UTestAnimInstance>(C->GetMesh()->GetAnimInstance());
    ASSERT_NE(Anim, nullptr);
    EXPECT_EQ(Anim->GetOwningComponent(), C->GetMesh());
    BeginPlay();
    StepFrames(12);
    // Twelve frames add up to 0.1 s, or 1/120 s for each step of the fixture.
    EXPECT_NEAR(Anim->Updated, 0.1f, 1e-5f);
    // A plain character has none.
    EXPECT_EQ(Spawn<ACharacter>(nullptr, {300.f, 0.f, 88.f})->GetMesh()->GetAnimInstance(), nullptr);
}
