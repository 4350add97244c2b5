/*
 * Floating number texts are spawned, set up and launched here, and their colours, physics,
 * lifetime and facing are checked. A text is built with loose defaults, InitializePhysicsText then
 * applies a preset for its kind, and LaunchPhysicsText draws a random velocity from the range that
 * is current at that moment. On its ticks a text first finds the player character and from then on
 * copies the rotation of the active or follow camera. Tests that need ticks or life spans call
 * BeginPlay and step the world, while the others read the state straight after the call.
 */
#include "Palecrest/World/PhysicsText.h"
#include "GameFramework/Camera.h"
#include "GameFramework/GameplayStatics.h"
#include "Palecrest/Player/CharacterSelvane.h"
#include "Support/WorldFixture.h"

#include <cstdlib>

class PhysicsTextTest : public WorldFixture
{
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        // Launches are random, so a fixed seed makes each run draw the same numbers. It comes
        // after the base set-up, so that anything drawn there cannot shift the sequence.
        std::srand(9);
    }
    APhysicsText* SpawnText(const FVector& At = FVector(0.f, 0.f, 300.f))
    {
        return Spawn<APhysicsText>(nullptr, At);
    }
    // At a height of 96, the capsule's half height, the player stands with its feet on the floor
    // at zero.
    ACharacterSelvane* SpawnPlayer(const FVector& At = FVector(0.f, 0.f, 96.f))
    {
        ACharacterSelvane* Player = Spawn<ACharacterSelvane>(nullptr, At);
        PossessWithPlayer(Player);
        return Player;
    }
    // Alpha is compared as well, so a colour that is right but transparent does not pass.
    static bool SameColor(const FColor& A, const FColor& B)
    {
        return A.R == B.R && A.G == B.G && A.B == B.B && A.A == B.A;
    }
};

TEST_F(PhysicsTextTest, ConstructedAsALooseSphereWithCentredHelloWorld)
{
    APhysicsText* T = SpawnText();
    USphereComponent* Sphere = T->RootSphere;
    ASSERT_EQ(T->GetRootComponent(), Sphere);
    EXPECT_EQ(T->FindSubobject("RootSphere"), Sphere);
    EXPECT_EQ(T->FindSubobject("Text"), T->Text);
    EXPECT_EQ(Sphere->GetUnscaledSphereRadius(), 50.f);
    EXPECT_TRUE(Sphere->IsSimulatingPhysics());
    EXPECT_EQ(Sphere->GetCollisionEnabled(), ECollisionEnabled::QueryAndPhysics);
    // The loop runs over the whole channel range, so a channel added later must also be ignored
    // unless this test is changed. Only static world geometry stops the sphere.
    for (int C = 0; C < ECC_MAX; ++C)
    {
        const auto Channel = static_cast<ECollisionChannel>(C);
        EXPECT_EQ(Sphere->GetCollisionResponseToChannel(Channel),
                  Channel == ECC_WorldStatic ? ECR_Block : ECR_Ignore)
            << ChannelName(Channel);
    }

    UTextRenderComponent* Text = T->Text;
    EXPECT_EQ(Text->GetAttachParent(), Sphere);
    // The half turn makes the text's front face backwards from the sphere, so that a sphere turned
    // like the camera shows readable text to it.
    EXPECT_TRUE(Text->GetRelativeRotation().Equals(FRotator(0.f, 180.f, 0.f)));
    EXPECT_EQ(Text->GetText(), "Hello World");
    EXPECT_EQ(Text->GetWorldSize(), 75.f);
    EXPECT_EQ(Text->GetHorizontalAlignment(), EHTA_Center);
    EXPECT_EQ(Text->GetVerticalAlignment(), EVRTA_TextCenter);
    EXPECT_TRUE(SameColor(Text->GetTextRenderColor(), FColor::White()));
    // A failed lookup would give null on both sides of the next comparison, so the material must
    // first be shown to exist.
    ASSERT_NE(Text->GetMaterial(0), nullptr);
    EXPECT_EQ(Text->GetMaterial(0), FAssets::Find(APhysicsText::TextMaterialPath));
    EXPECT_EQ(Text->GetFont(), FAssets::Find(APhysicsText::TextFontPath));
    // Shared by every text.
    APhysicsText* Other = SpawnText(FVector(500.f, 0.f, 300.f));
    EXPECT_EQ(Other->Text->GetMaterial(0), Text->GetMaterial(0));
    EXPECT_EQ(Other->Text->GetFont(), Text->GetFont());

    EXPECT_EQ(T->GravityScalar, 150.f);
    EXPECT_TRUE(T->LaunchVelocityMin.Equals(FVector(-100.f, -100.f, 500.f)));
    EXPECT_TRUE(T->LaunchVelocityMax.Equals(FVector(100.f, 100.f, 1000.f)));
    // A life span of zero means that the text does not expire until a preset gives it one.
    EXPECT_EQ(T->GetLifeSpan(), 0.f);
}

TEST_F(PhysicsTextTest, PresetsSetColourSizeRadiusAndAOneSecondLife)
{
    struct FCase
    {
        TextType Type;
        FColor Color;
    };
    // Both enemy kinds share one colour, so colour tells healing from damage for the player only.
    const FCase Cases[] = {
        {TextType::T_HealPlayer, FColor(0, 255, 0, 255)},
        {TextType::T_DamagePlayer, FColor(255, 0, 0, 255)},
        {TextType::T_HealEnemy, FColor(255, 255, 0, 255)},
        {TextType::T_DamageEnemy, FColor(255, 255, 0, 255)},
    };
    UMaterial* Material = FAssets::Get<UMaterial>("/Game/Test/M_Numbers");
    UFont* Font = FAssets::Get<UFont>("/Game/Test/F_Numbers");
    BeginPlay();
    std::vector<APhysicsText*> Texts;
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(static_cast<int>(Case.Type));
        // The texts are spaced 300 units apart, more than two preset radii of 100, so the spheres
        // do not overlap.
        APhysicsText* T = SpawnText(FVector(300.f * static_cast<float>(Texts.size()), 0.f, 2000.f));
        T->InitializePhysicsText("-25", Material, Font, Case.Type);
        EXPECT_EQ(T->Text->GetText(), "-25");
        EXPECT_EQ(T->Text->GetMaterial(0), Material);
        EXPECT_EQ(T->Text->GetFont(), Font);
        EXPECT_TRUE(SameColor(T->Text->GetTextRenderColor(), Case.Color));
        EXPECT_EQ(T->Text->GetWorldSize(), 75.f);
        // The preset doubles the constructor's radius of 50 and lowers its gravity scalar from 150
        // to 100, so neither value can be a default left in place.
        EXPECT_EQ(T->RootSphere->GetUnscaledSphereRadius(), 100.f);
        EXPECT_EQ(T->GravityScalar, 100.f);
        EXPECT_TRUE(T->ShouldFaceCamera);
        EXPECT_TRUE(T->LaunchVelocityMin.Equals(FVector(-100.f, -100.f, 500.f)));
        EXPECT_TRUE(T->LaunchVelocityMax.Equals(FVector(100.f, 100.f, 1000.f)));
        EXPECT_NEAR(T->GetLifeSpan(), 1.f, 1e-6f);
        Texts.push_back(T);
    }
    // The two steps lie on either side of the one second life: alive at 0.95, gone at 1.05.
    StepSeconds(0.95);
    for (APhysicsText* T : Texts)
    {
        EXPECT_TRUE(IsValid(T));
    }
    // Weak, since the texts are freed at the end of the frame they die in.
    std::vector<TWeakObjectPtr<APhysicsText>> Weak(Texts.begin(), Texts.end());
    StepSeconds(0.1);
    for (const auto& T : Weak)
    {
        EXPECT_EQ(T.Get(), nullptr);
    }
}

// Null is not taken as "keep the default": it replaces the material and font that the constructor
// set, so callers must pass both if they want them shown.
TEST_F(PhysicsTextTest, NullMaterialAndFontArePassedOn)
{
    APhysicsText* T = SpawnText();
    T->InitializePhysicsText("12", nullptr, nullptr, TextType::T_HealEnemy);
    EXPECT_EQ(T->Text->GetMaterial(0), nullptr);
    EXPECT_EQ(T->Text->GetFont(), nullptr);
}

TEST_F(PhysicsTextTest, LaunchDrawsAVelocityChangeFromTheCurrentRange)
{
    struct FCase
    {
        const char* Name;
        bool bInitialise;
        float ExpectedRadius;
        float ExpectedGravityScalar;
    };
    // Without initialisation the constructor's range, gravity and radius stay.
    const FCase Cases[] = {{"after a preset", true, 100.f, 100.f}, {"uninitialised", false, 50.f, 150.f}};
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        std::vector<FVector> Launches;
        // Many launches are needed, because a single draw inside the range says little about its
        // limits.
        for (int I = 0; I < 200; ++I)
        {
            APhysicsText* T = SpawnText(FVector(0.f, 300.f * static_cast<float>(I), 300.f));
            if (Case.bInitialise)
            {
                T->InitializePhysicsText("5", nullptr, nullptr, TextType::T_DamageEnemy);
            }
            T->LaunchPhysicsText();
            // The velocity is read before any frame is stepped, so it is the launch itself,
            // without gravity. It also shows that the sphere's mass does not scale the draw.
            const FVector V = T->RootSphere->GetPhysicsLinearVelocity();
            EXPECT_GE(V.X, -100.f);
            EXPECT_LE(V.X, 100.f);
            EXPECT_GE(V.Y, -100.f);
            EXPECT_LE(V.Y, 100.f);
            EXPECT_GE(V.Z, 500.f);
            EXPECT_LE(V.Z, 1000.f);
            EXPECT_EQ(T->RootSphere->GetUnscaledSphereRadius(), Case.ExpectedRadius);
            EXPECT_EQ(T->GravityScalar, Case.ExpectedGravityScalar);
            Launches.push_back(V);
            T->Destroy();
        }
        EXPECT_FALSE(Launches[0].Equals(Launches[1]));
        // The whole box is used, not one corner of it.
        const auto [Lo, Hi] = std::minmax_element(
            Launches.begin(), Launches.end(), [](const FVector& A, const FVector& B) { return A.Z < B.Z; });
        // The height range is 500 wide, so this is its lowest tenth and the next check its
        // highest. With an even spread, 200 draws miss a given tenth with a chance of 0.9 to the
        // power 200, less than one in a billion.
        EXPECT_LT(Lo->Z, 550.f);
        EXPECT_GT(Hi->Z, 950.f);
    }
}

TEST_F(PhysicsTextTest, KindOutOfRangeKeepsTheCurrentPreset)
{
    BeginPlay();
    APhysicsText* Fresh = SpawnText();
    // T_MAX matches no preset. The call still sets the text and a radius of 100, but on a fresh
    // text the gravity becomes 1 and the launch range zero, not the constructor's 150 and upward
    // range.
    Fresh->InitializePhysicsText("?", nullptr, nullptr, TextType::T_MAX);
    EXPECT_EQ(Fresh->GetLifeSpan(), 0.f);
    EXPECT_EQ(Fresh->GravityScalar, 1.f);
    EXPECT_EQ(Fresh->RootSphere->GetUnscaledSphereRadius(), 100.f);
    EXPECT_TRUE(SameColor(Fresh->Text->GetTextRenderColor(), FColor::White()));
    Fresh->LaunchPhysicsText();
    // With an empty range, launching adds no velocity, so the text does not jump.
    EXPECT_TRUE(Fresh->RootSphere->GetPhysicsLinearVelocity().Equals(FVector()));

    APhysicsText* Red = SpawnText(FVector(500.f, 0.f, 300.f));
    Red->InitializePhysicsText("1", nullptr, nullptr, TextType::T_DamagePlayer);
    // A number outside the enum is handled like T_MAX. After a real preset the new text is taken
    // over, but the red colour from the first call stays.
    Red->InitializePhysicsText("2", nullptr, nullptr, static_cast<TextType>(200));
    EXPECT_EQ(Red->Text->GetText(), "2");
    EXPECT_TRUE(SameColor(Red->Text->GetTextRenderColor(), FColor(255, 0, 0, 255)));

    TWeakObjectPtr<APhysicsText> Kept(Fresh);
    // No life span was set for this text, so it must still exist long after a preset text would
    // have expired.
    StepSeconds(5.0);
    EXPECT_NE(Kept.Get(), nullptr);
}

TEST_F(PhysicsTextTest, FallsThroughACharacterAndLandsOnTheFloor)
{
    ACharacterSelvane* Player = SpawnPlayer();
    APhysicsText* T = SpawnText(FVector(0.f, 0.f, 600.f));
    BeginPlay();
    T->InitializePhysicsText("9", nullptr, nullptr, TextType::T_DamageEnemy);
    // The preset gives one second of life, too short for the 600 frames below, so it is cleared to
    // let the text come to rest.
    T->SetLifeSpan(0.f);
    bool bPassedThrough = false;
    for (int I = 0; I < 600; ++I)
    {
        StepFrames(1);
        // The overlap is remembered once seen, since the text has left the capsule's upper part by
        // the time the loop ends. The shapes have to overlap because the sphere ignores the
        // character's channel.
        bPassedThrough |= ShapeMath::Overlaps(T->RootSphere->GetWorldShape(),
                                              Player->GetCapsuleComponent()->GetWorldShape());
    }
    EXPECT_TRUE(bPassedThrough);
    // At rest on its own radius above the floor's top.
    EXPECT_NEAR(T->GetActorLocation().Z, 100.f, 1.f);
    EXPECT_NEAR(T->RootSphere->GetPhysicsLinearVelocity().Z, 0.f, 1e-3f);
    // The player has not been pushed either, so the two ignore each other in both directions.
    EXPECT_NEAR(Player->GetActorLocation().Z, 96.f, 1.f);
}

TEST_F(PhysicsTextTest, ExtraGravityPullsHarderThanGravityAlone)
{
    APhysicsText* Plain = SpawnText(FVector(0.f, 0.f, 3000.f));
    APhysicsText* Heavy = SpawnText(FVector(500.f, 0.f, 3000.f));
    // A scalar of zero switches off the extra pull, so this text falls by world gravity alone. The
    // other keeps the constructor's 150.
    Plain->GravityScalar = 0.f;
    BeginPlay();
    StepSeconds(0.5);
    EXPECT_LT(Heavy->GetActorLocation().Z, Plain->GetActorLocation().Z - 10.f);
    // Gravity alone: half of 980 * t^2, within a frame's worth of integration error.
    EXPECT_NEAR(3000.f - Plain->GetActorLocation().Z, 0.5f * 980.f * 0.25f, 5.f);
}

TEST_F(PhysicsTextTest, FacesTheActiveCameraFromTheSecondTick)
{
    ACharacterSelvane* Player = SpawnPlayer();
    APhysicsText* T = SpawnText();
    BeginPlay();
    const FRotator Start = T->RootSphere->GetComponentRotation();
    // Finding the player and turning take separate ticks, so the rotation must not have changed
    // after this one.
    StepFrames(1);
    // The first tick only finds the player.
    EXPECT_EQ(T->GetPlayerCharacter(), Player);
    EXPECT_TRUE(T->RootSphere->GetComponentRotation().Equals(Start));

    // The actor's yaw of 35 differs from the control yaw of 60 on purpose: a text that copied the
    // actor's rotation instead of the camera's would fail.
    Player->SetActorRotation(FRotator(0.f, 35.f, 0.f));
    Controller->SetControlRotation(FRotator(-20.f, 60.f, 0.f));
    StepFrames(1);
    const FRotator Follow = Player->AttachedCamera->GetComponentRotation();
    EXPECT_TRUE(T->RootSphere->GetComponentRotation().Equals(Follow, 1e-2f));
    // The text's readable side points back at the camera.
    const FVector Back = T->Text->GetForwardVector();
    EXPECT_TRUE(Back.Equals(-Follow.GetForwardVector(), 1e-3f));

    ACameraActor* Camera =
        Spawn<ACameraActor>(nullptr, FVector(800.f, 0.f, 400.f), FRotator(-10.f, 170.f, 0.f));
    // An active camera actor takes over from the follow camera on the next tick, with no new
    // search for the player.
    Player->SetActiveCamera(Camera);
    StepFrames(1);
    EXPECT_TRUE(T->RootSphere->GetComponentRotation().Equals(FRotator(-10.f, 170.f, 0.f), 1e-2f));

    // Switching facing off freezes the text at its last rotation and does not reset it, although
    // the camera turns again afterwards.
    T->ShouldFaceCamera = false;
    Camera->SetActorRotation(FRotator(0.f, 10.f, 0.f));
    StepFrames(1);
    EXPECT_TRUE(T->RootSphere->GetComponentRotation().Equals(FRotator(-10.f, 170.f, 0.f), 1e-2f));
}

TEST_F(PhysicsTextTest, DestroyedPlayerIsDroppedAndTheNextOneIsFound)
{
    ACharacterSelvane* First = SpawnPlayer();
    APhysicsText* T = SpawnText();
    BeginPlay();
    StepFrames(2);
    ASSERT_EQ(T->GetPlayerCharacter(), First);
    First->Destroy();
    StepFrames(3);
    // The text must let go of the destroyed player and keep ticking with none, without holding on
    // to a dead pointer.
    EXPECT_EQ(T->GetPlayerCharacter(), nullptr);

    ACharacterSelvane* Second = Spawn<ACharacterSelvane>(nullptr, FVector(400.f, 0.f, 96.f));
    // The controller from the first player is still there, so it takes the new pawn directly.
    Controller->Possess(Second);
    Controller->SetControlRotation(FRotator(0.f, -120.f, 0.f));
    // Two frames are needed: one to find the new player and one to turn to its camera.
    StepFrames(2);
    EXPECT_EQ(T->GetPlayerCharacter(), Second);
    EXPECT_TRUE(
        T->RootSphere->GetComponentRotation().Equals(Second->AttachedCamera->GetComponentRotation(), 1e-2f));
}

TEST_F(PhysicsTextTest, OtherPlayerPawnsAreNotUsedAndTheTextNeverTurns)
{
    // This pawn is controlled by the player but is a plain character, which has none of the
    // cameras the text reads. It must be passed over even though it is the player's pawn.
    ACharacter* Plain = Spawn<ACharacter>(nullptr, FVector(0.f, 0.f, 88.f));
    PossessWithPlayer(Plain);
    APhysicsText* T = SpawnText();
    BeginPlay();
    Controller->SetControlRotation(FRotator(0.f, 90.f, 0.f));
    // Ten frames are far more than the two that finding and turning take, so the text is not
    // merely late.
    StepFrames(10);
    EXPECT_EQ(T->GetPlayerCharacter(), nullptr);
    EXPECT_TRUE(T->RootSphere->GetComponentRotation().Equals(FRotator()));
}

TEST_F(PhysicsTextTest, ScriptsInitialiseAndLaunchThroughReflection)
{
    APhysicsText* T = SpawnText();
    const FFunction* Init = APhysicsText::StaticClass()->FindFunction("InitializePhysicsText");
    const FFunction* Launch = APhysicsText::StaticClass()->FindFunction("LaunchPhysicsText");
    ASSERT_NE(Init, nullptr);
    ASSERT_NE(Launch, nullptr);
    // Scripts pass the kind by its name, and empty values stand for a null material and font. The
    // call must convert them and have the same effect as a direct one.
    const FInvokeResult R =
        Init->Invoke(T, {std::string("+10"), FValue{}, FValue{}, std::string("T_HealPlayer")});
    ASSERT_TRUE(R.bOk) << R.Error;
    EXPECT_EQ(T->Text->GetText(), "+10");
    EXPECT_TRUE(SameColor(T->Text->GetTextRenderColor(), FColor(0, 255, 0, 255)));
    EXPECT_TRUE(Launch->Invoke(T, {}).bOk);
    // 500 is the lower limit of the preset's upward speed, so reaching it shows that the launch
    // really ran and did not just report success.
    EXPECT_GE(T->RootSphere->GetPhysicsLinearVelocity().Z, 500.f);
    // Tuning is for designers only.
    EXPECT_FALSE(APhysicsText::StaticClass()->FindProperty("GravityScalar")->IsScriptReadable());
    EXPECT_TRUE(APhysicsText::StaticClass()->FindProperty("GravityScalar")->IsEditableOnInstance());
}
