// UTextRenderComponent: a piece of text placed in the world (text, colour, world size,
// alignment, a material per element and a font). It has no collision of its own. UMaterial and
// UFont are the named assets it draws with.
#pragma once
#include "Collision/PrimitiveComponent.h"

#include <string>

class UMaterialInterface : public UObject
{
    DECLARE_CLASS(UMaterialInterface, UObject)
};
class UMaterial : public UMaterialInterface
{
    DECLARE_CLASS(UMaterial, UMaterialInterface)
};
class UFont : public UObject
{
    DECLARE_CLASS(UFont, UObject)
};

enum EHorizTextAlignment : uint8
{
    EHTA_Left,
    EHTA_Center,
    EHTA_Right,
};

enum EVerticalTextAlignment : uint8
{
    EVRTA_TextTop,
    EVRTA_TextCenter,
    EVRTA_TextBottom,
    EVRTA_QuadTop,
};

class UTextRenderComponent : public UPrimitiveComponent
{
    DECLARE_CLASS(UTextRenderComponent, UPrimitiveComponent)
    UTextRenderComponent();

    void SetText(const std::string& Value) { Text = Value; }
    const std::string& GetText() const { return Text; }
    void SetTextRenderColor(const FColor& Value) { TextRenderColor = Value; }
    FColor GetTextRenderColor() const { return TextRenderColor; }
    void SetWorldSize(float Value) { WorldSize = Value; }
    float GetWorldSize() const { return WorldSize; }
    void SetHorizontalAlignment(EHorizTextAlignment Value) { HorizontalAlignment = Value; }
    EHorizTextAlignment GetHorizontalAlignment() const { return HorizontalAlignment; }
    void SetVerticalAlignment(EVerticalTextAlignment Value) { VerticalAlignment = Value; }
    EVerticalTextAlignment GetVerticalAlignment() const { return VerticalAlignment; }
    void SetFont(UFont* Value) { Font = Value; }
    UFont* GetFont() const { return Font.Get(); }

    // Text has one material element, 0; null removes its override and other indexes are ignored.
    void SetMaterial(int32 ElementIndex, UMaterialInterface* NewMaterial);
    // The override of that element, or null when it has none.
    UMaterialInterface* GetMaterial(int32 ElementIndex) const;
    int32 GetNumMaterials() const { return 1; }

private:
    std::string Text = "Text";
    FColor TextRenderColor = FColor::White();
    float WorldSize = 26.f;
    EHorizTextAlignment HorizontalAlignment = EHTA_Left;
    EVerticalTextAlignment VerticalAlignment = EVRTA_TextBottom;
    TWeakObjectPtr<UFont> Font;
    TWeakObjectPtr<UMaterialInterface> Material;
};
