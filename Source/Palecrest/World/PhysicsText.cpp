/*
 * Builds a physics-driven text actor, gives it the look of its kind and throws it into the air.
 * InitializePhysicsText copies a preset into the live fields, and LaunchPhysicsText then draws a
 * velocity from them, so initialising has to come first for the preset's range to count. From then
 * on Tick pulls the sphere down and turns it with the player's camera, while the text, attached to
 * the sphere, follows along.
 */
#include "Palecrest/World/PhysicsText.h"

#include "GameFramework/Camera.h"
#include "GameFramework/GameplayStatics.h"
#include "Palecrest/Palecrest.h"
#include "Palecrest/Player/CharacterSelvane.h"
#include "World/World.h"

#include <cmath>

IMPLEMENT_CLASS(APhysicsText, PalecrestPackage)
{
    C.Property("ShouldFaceCamera", &APhysicsText::ShouldFaceCamera, EEditAccess::Anywhere,
               EScriptAccess::None);
    C.Property("GravityScalar", &APhysicsText::GravityScalar, EEditAccess::Anywhere, EScriptAccess::None);
    C.Property("LaunchVelocityMin", &APhysicsText::LaunchVelocityMin, EEditAccess::Anywhere,
               EScriptAccess::None);
    C.Property("LaunchVelocityMax", &APhysicsText::LaunchVelocityMax, EEditAccess::Anywhere,
               EScriptAccess::None);
    C.Property("RootSphere", &APhysicsText::RootSphere, EEditAccess::DefaultsOnly, EScriptAccess::None);
    C.Property("Text", &APhysicsText::Text, EEditAccess::DefaultsOnly, EScriptAccess::None);
    C.Function("InitializePhysicsText", &APhysicsText::InitializePhysicsText, FUNC_ScriptCallable,
               {"NewText", "FontMaterial", "NewFont", "NewType"});
    C.Function("LaunchPhysicsText", &APhysicsText::LaunchPhysicsText, FUNC_ScriptCallable);
}

namespace
{
// The kinds share all of these values and differ only in colour.
FPhysicsTextInfo Preset(const FColor& Color)
{
    FPhysicsTextInfo P;
    P.ShouldFaceCamera = true;
    P.GravityScalar = 100.f;
    P.TextWorldSize = 75.f;
    P.LifeSpan = 1.f;
    P.SphereRadius = 100.f;
    P.LaunchVelocityMin = FVector(-100.f, -100.f, 500.f);
    P.LaunchVelocityMax = FVector(100.f, 100.f, 1000.f);
    P.TextColor = Color;
    return P;
}

} // namespace

const std::array<FPhysicsTextInfo, 4> APhysicsText::PhysicsTextPresets{
    Preset(FColor(0, 255, 0, 255)),   // T_HealPlayer
    Preset(FColor(255, 0, 0, 255)),   // T_DamagePlayer
    Preset(FColor(255, 255, 0, 255)), // T_HealEnemy
    Preset(FColor(255, 255, 0, 255)), // T_DamageEnemy
};

APhysicsText::APhysicsText()
{
    PrimaryActorTick.bCanEverTick = true;

    RootSphere = CreateDefaultSubobject<USphereComponent>("RootSphere");
    SetRootComponent(RootSphere);
    RootSphere->SetSphereRadius(50.f);
    RootSphere->SetSimulatePhysics(true);
    RootSphere->SetCollisionEnabled(ECollisionEnabled::QueryAndPhysics);
    // Bounces off level geometry, passes through characters and everything else that moves.
    RootSphere->SetCollisionResponseToAllChannels(ECR_Ignore);
    // Has to follow the call for all channels, which would otherwise overwrite this response with
    // ignore.
    RootSphere->SetCollisionResponseToChannel(ECC_WorldStatic, ECR_Block);

    Text = CreateDefaultSubobject<UTextRenderComponent>("Text");
    Text->AttachTo(RootSphere);
    // Turned round so that its readable side faces the camera the sphere is turned to.
    Text->SetRelativeRotation(FRotator(0.f, 180.f, 0.f));
    Text->SetText("Hello World");
    Text->SetWorldSize(75.f);
    Text->SetHorizontalAlignment(EHTA_Center);
    Text->SetVerticalAlignment(EVRTA_TextCenter);
    // Looked up by each text: the asset table may be started afresh between uses of the world.
    Text->SetMaterial(0, FAssets::Get<UMaterial>(TextMaterialPath));
    Text->SetFont(FAssets::Get<UFont>(TextFontPath));
}

void APhysicsText::InitializePhysicsText(const std::string& NewText, UMaterial* FontMaterial, UFont* NewFont,
                                         TextType NewType)
{
    Text->SetText(NewText);
    Text->SetMaterial(0, FontMaterial);
    Text->SetFont(NewFont);
    const size_t Index = static_cast<size_t>(NewType);
    if (Index < PhysicsTextPresets.size())
    {
        TextInfo = PhysicsTextPresets[Index];
    }
    SetLifeSpan(TextInfo.LifeSpan);
    Text->SetTextRenderColor(TextInfo.TextColor);
    Text->SetWorldSize(TextInfo.TextWorldSize);
    // The preset replaces whatever these fields held before, so a change meant for a single text
    // belongs between this call and LaunchPhysicsText.
    LaunchVelocityMin = TextInfo.LaunchVelocityMin;
    LaunchVelocityMax = TextInfo.LaunchVelocityMax;
    GravityScalar = TextInfo.GravityScalar;
    RootSphere->SetSphereRadius(TextInfo.SphereRadius, true);
    ShouldFaceCamera = TextInfo.ShouldFaceCamera;
}

void APhysicsText::LaunchPhysicsText()
{
    const float X = FMath::FRandRange(LaunchVelocityMin.X, LaunchVelocityMax.X);
    const float Y = FMath::FRandRange(LaunchVelocityMin.Y, LaunchVelocityMax.Y);
    const float Z = FMath::FRandRange(LaunchVelocityMin.Z, LaunchVelocityMax.Z);
    // The last argument makes this a change of velocity, so the body's mass plays no part. With
    // the presets, X and Y each fall between -100 and 100 and Z between 500 and 1000, so the text
    // always starts upwards.
    RootSphere->AddImpulse(FVector(X, Y, Z), FName(), true);
}

void APhysicsText::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);

    // On top of the gravity the body already receives.
    if (const UWorld* World = GetWorld())
    {
        // The absolute value keeps the push downwards whatever sign the world's gravity has: a
        // gravity of -980 and a scalar of 100 give a force of -98000. Being a force, it
        // accelerates a heavier body less.
        RootSphere->AddForce(FVector(0.f, 0.f, -GravityScalar * std::fabs(World->GetGravityZ())));
    }

    const ACharacterSelvane* Player = PlayerCharacter.Get();
    if (!Player)
    {
        // Facing starts on the tick after the player is found. If player 0's character is of
        // another class the cast gives null, and the search repeats on each tick.
        PlayerCharacter = Cast<ACharacterSelvane>(UGameplayStatics::GetPlayerCharacter(this, 0));
        return;
    }
    if (ShouldFaceCamera)
    {
        FaceCamera(*Player);
    }
}

// The player's active camera takes precedence over the attached one; with neither, the text keeps
// its rotation.
void APhysicsText::FaceCamera(const ACharacterSelvane& Player)
{
    FRotator Facing;
    if (const ACameraActor* Camera = Player.CurrentActiveCamera.Get())
    {
        const USceneComponent* CameraRoot = Camera->GetRootComponent();
        Facing = CameraRoot ? CameraRoot->GetComponentRotation() : FRotator();
    }
    else if (Player.AttachedCamera)
    {
        Facing = Player.AttachedCamera->GetComponentRotation();
    }
    else
    {
        return;
    }
    // The sphere copies the camera's rotation rather than aiming at its position. The text's half
    // turn then makes it face back: a camera yaw of 30 puts the text at 210.
    RootSphere->SetWorldRotation(Facing);
}
