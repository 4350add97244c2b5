// The assets the game ships, declared by path and class so that tools can check a level's asset
// paths before anything is loaded. A script class or level that names an asset adds it here.
#include "GameFramework/GameplayStatics.h"
#include "Palecrest/World/PhysicsText.h"

namespace PalecrestContent
{
namespace
{
struct FDeclaredAsset
{
    const char* Path;
    const char* Class;
};

const bool bAssetsDeclared = []
{
    static const FDeclaredAsset Catalogue[] = {
        {"/Game/AI/BB_Doctor", "UBlackboardData"},     {"/Game/AI/BT_Doctor", "UBehaviorTree"},
        {"/Game/FX/P_LightDash", "UParticleSystem"},   {"/Game/FX/P_DoubleJump", "UParticleSystem"},
        {"/Game/FX/P_AirSlam", "UParticleSystem"},     {"/Game/FX/P_DoctorArrival", "UParticleSystem"},
        {"/Game/Audio/S_Dash", "USoundBase"},          {"/Game/Audio/S_DoubleJump", "USoundBase"},
        {"/Game/Audio/S_AirSlam", "USoundBase"},       {"/Game/Audio/S_DoctorArrival", "USoundCue"},
        {"/Game/Audio/S_LightImpact1", "USoundCue"},   {"/Game/Audio/S_LightImpact2", "USoundCue"},
        {"/Game/Audio/S_LightImpact3", "USoundCue"},   {"/Game/Audio/S_HeavyImpact1", "USoundCue"},
        {"/Game/Audio/S_HeavyImpact2", "USoundCue"},   {"/Game/Audio/S_HeavyImpact3", "USoundCue"},
        {"/Game/Audio/S_DoctorBlow", "USoundCue"},     {"/Game/Audio/S_PlayerStruck", "USoundCue"},
        {APhysicsText::TextMaterialPath, "UMaterial"}, {APhysicsText::TextFontPath, "UFont"},
    };
    for (const FDeclaredAsset& A : Catalogue)
    {
        FAssets::Declare(A.Path, A.Class);
    }
    return true;
}();
} // namespace
} // namespace PalecrestContent
