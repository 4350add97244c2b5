/*
 * Exposes the text, colour and size setters to script, gives the component its collision defaults
 * and guards its one material slot. SetMaterial and GetMaterial apply the same index test, so a
 * write to another element is dropped and a read of it gives null.
 */
#include "GameFramework/TextRenderComponent.h"

IMPLEMENT_CLASS(UMaterialInterface, EnginePackage) {}
IMPLEMENT_CLASS(UMaterial, EnginePackage) {}
IMPLEMENT_CLASS(UFont, EnginePackage) {}

IMPLEMENT_CLASS(UTextRenderComponent, EnginePackage)
{
    C.Function("SetText", &UTextRenderComponent::SetText, FUNC_ScriptCallable, {"Value"});
    C.Function("SetTextRenderColor", &UTextRenderComponent::SetTextRenderColor, FUNC_ScriptCallable,
               {"Value"});
    C.Function("SetWorldSize", &UTextRenderComponent::SetWorldSize, FUNC_ScriptCallable, {"Value"});
}

UTextRenderComponent::UTextRenderComponent()
{
    // Text is only drawn: nothing collides with it or overlaps it.
    CollisionEnabled = ECollisionEnabled::NoCollision;
    // Set as well as NoCollision, so enabling collision later still ignores each channel until its
    // response is changed.
    Responses.SetAllChannels(ECR_Ignore);
}

void UTextRenderComponent::SetMaterial(int32 ElementIndex, UMaterialInterface* NewMaterial)
{
    if (ElementIndex == 0)
    {
        Material = NewMaterial;
    }
}

UMaterialInterface* UTextRenderComponent::GetMaterial(int32 ElementIndex) const
{
    return ElementIndex == 0 ? Material.Get() : nullptr;
}
