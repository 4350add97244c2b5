// APhysicsText: a short-lived piece of floating combat text (a damage or heal number) that is a
// physical object. It is launched with a random velocity, falls under an extra downward force,
// bounces off static level geometry, passes through characters, turns to face the player's
// camera and destroys itself when its life span ends. Its kind picks one of four presets.
#pragma once
#include "Collision/PrimitiveComponent.h"
#include "GameFramework/TextRenderComponent.h"
#include "Palecrest/Combat/CombatTypes.h"
#include "World/Actor.h"

#include <array>
#include <string>

class ACharacterSelvane;

class APhysicsText : public AActor
{
    DECLARE_CLASS(APhysicsText, AActor)
    APhysicsText();

    static constexpr const char* TextMaterialPath =
        "/Game/Materials_Textures/Material/Text_EmissiveRoboto.Text_EmissiveRoboto";
    static constexpr const char* TextFontPath = "/Engine/EngineFonts/RobotoDistanceField";

    // One preset per TextType, indexed by its number.
    static const std::array<FPhysicsTextInfo, 4> PhysicsTextPresets;

    bool ShouldFaceCamera = true;
    // Strength of the extra downward force, in multiples of the world's gravity.
    float GravityScalar = 150.f;
    FVector LaunchVelocityMin{-100.f, -100.f, 500.f};
    FVector LaunchVelocityMax{100.f, 100.f, 1000.f};
    // Root and physics body.
    USphereComponent* RootSphere = nullptr;
    UTextRenderComponent* Text = nullptr;

    // Applies the text, its look and the preset of its kind; a kind out of range keeps the
    // current preset. Null material or font are passed on to the text as they are.
    void InitializePhysicsText(const std::string& NewText, UMaterial* FontMaterial, UFont* NewFont,
                               TextType NewType);
    // A random velocity change from the current launch range.
    void LaunchPhysicsText();

    void Tick(float DeltaSeconds) override;

    const FPhysicsTextInfo& GetTextInfo() const { return TextInfo; }
    ACharacterSelvane* GetPlayerCharacter() const { return PlayerCharacter.Get(); }

private:
    void FaceCamera(const ACharacterSelvane& Player);

    // Found on the first tick and kept; weak, so a destroyed player is never used and is looked
    // up again.
    TWeakObjectPtr<ACharacterSelvane> PlayerCharacter;
    FPhysicsTextInfo TextInfo;
};
