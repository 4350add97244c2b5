/*
 * Draws one row of a details panel with ImGui and turns what the person does into an FWidgetInput.
 * DrawValueWidget picks a helper by the row's widget kind; the helper copies the row's value into
 * a local, lets ImGui edit that copy, and returns an empty input unless something was changed or
 * picked. Nothing is written back to the row, so the caller has to apply the result.
 */
#include "Window/DetailWidgets.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
// Reads a number held as either a double or an int64; a value of another type counts as 0 instead
// of throwing.
double AsNumber(const FValue& V)
{
    if (const double* D = std::get_if<double>(&V))
    {
        return *D;
    }
    if (const int64* I = std::get_if<int64>(&V))
    {
        return static_cast<double>(*I);
    }
    return 0.0;
}

FWidgetInput Checkbox(const FDetailRow& Row)
{
    bool B = std::holds_alternative<bool>(Row.Value) && std::get<bool>(Row.Value);
    return ImGui::Checkbox(Row.Label.c_str(), &B) ? FWidgetInput{FValue(B), {}, {}} : FWidgetInput{};
}

FWidgetInput WholeNumber(const FDetailRow& Row)
{
    // The clamp comes before the cast because converting an out-of-range double to int is
    // undefined: 3000000000 is shown as 2147483647.
    int I = static_cast<int>(std::clamp(AsNumber(Row.Value), -2147483648.0, 2147483647.0));
    return ImGui::InputInt(Row.Label.c_str(), &I, 1, 10, ImGuiInputTextFlags_EnterReturnsTrue)
               ? FWidgetInput{FValue(static_cast<int64>(I)), {}, {}}
               : FWidgetInput{};
}

FWidgetInput Number(const FDetailRow& Row)
{
    float F = static_cast<float>(AsNumber(Row.Value));
    // Steps of 0 leave out the plus and minus buttons, and the Enter flag holds the result back
    // until the number is finished.
    return ImGui::InputFloat(Row.Label.c_str(), &F, 0.f, 0.f, "%.3f", ImGuiInputTextFlags_EnterReturnsTrue)
               ? FWidgetInput{FValue(static_cast<double>(F)), {}, {}}
               : FWidgetInput{};
}

FWidgetInput Choice(const FDetailRow& Row)
{
    FWidgetInput Out;
    if (ImGui::BeginCombo(Row.Label.c_str(), Row.ValueText.c_str()))
    {
        // The result is the entry's index as an int64, so picking the third name gives 2. A row
        // without an Enum opens an empty list.
        for (size_t I = 0; Row.Enum && I < Row.Enum->Values.size(); ++I)
        {
            if (ImGui::Selectable(Row.Enum->Values[I].c_str(), Row.ValueText == Row.Enum->Values[I]))
            {
                Out.Value = static_cast<int64>(I);
            }
        }
        ImGui::EndCombo();
    }
    return Out;
}

FWidgetInput Triple(const FDetailRow& Row)
{
    float V[3] = {0.f, 0.f, 0.f};
    if (const FVector* Vec = std::get_if<FVector>(&Row.Value))
    {
        V[0] = Vec->X, V[1] = Vec->Y, V[2] = Vec->Z;
    }
    else if (const FRotator* R = std::get_if<FRotator>(&Row.Value))
    {
        V[0] = R->Pitch, V[1] = R->Yaw, V[2] = R->Roll;
    }
    ImGui::SetNextItemWidth(220.f);
    if (!ImGui::InputFloat3(Row.Label.c_str(), V, "%.1f", ImGuiInputTextFlags_EnterReturnsTrue))
    {
        return {};
    }
    // The widget kind, not the type found in the value, decides what is returned; a rotator keeps
    // the order pitch, yaw, roll used to fill V.
    return {Row.Widget == EDetailWidget::Vector ? FValue(FVector(V[0], V[1], V[2]))
                                                : FValue(FRotator(V[0], V[1], V[2])),
            {},
            {}};
}

FWidgetInput Colour(const FDetailRow& Row)
{
    FColor C;
    if (const FColor* Got = std::get_if<FColor>(&Row.Value))
    {
        C = *Got;
    }
    float F[4] = {C.R / 255.f, C.G / 255.f, C.B / 255.f, C.A / 255.f};
    if (!ImGui::ColorEdit4(Row.Label.c_str(), F))
    {
        return {};
    }
    // Rounding, not truncating, brings an untouched channel back to its own byte; 0.5 gives 127.5,
    // which becomes 128.
    const auto Byte = [](float X)
    { return static_cast<uint8>(std::lround(std::clamp(X, 0.f, 1.f) * 255.f)); };
    return {FValue(FColor(Byte(F[0]), Byte(F[1]), Byte(F[2]), Byte(F[3]))), {}, {}};
}

FWidgetInput Picker(const FDetailRow& Row, const std::function<std::vector<std::string>()>& Choices)
{
    FWidgetInput Out;
    if (!ImGui::BeginCombo(Row.Label.c_str(), Row.ValueText.c_str()))
    {
        return Out;
    }
    // A class name goes out in Text and an object name in Object, which the level editor's panel
    // puts in quotes. Picking "none" gives the text null for both kinds.
    const bool bClass = Row.Widget == EDetailWidget::ClassPicker;
    if (ImGui::Selectable("none", Row.ValueText == "none"))
    {
        Out.Text = "null";
    }
    // Built only while the list is open. An empty Choices gives no names, since calling an empty
    // std::function would throw.
    const std::vector<std::string> Names = bClass ? FDetailsModel::ClassChoices(Row.ObjectClass)
                                                  : (Choices ? Choices() : std::vector<std::string>{});
    for (const std::string& Name : Names)
    {
        if (ImGui::Selectable(Name.c_str(), Row.ValueText == Name))
        {
            (bClass ? Out.Text : Out.Object) = Name;
        }
    }
    ImGui::EndCombo();
    return Out;
}

FWidgetInput Text(const FDetailRow& Row)
{
    char Buffer[256];
    std::string Shown = Row.ValueText;
    // Takes off one surrounding pair of quotes, so "Boss" is edited as Boss. The size check keeps
    // a lone quote from counting as both ends.
    if (Shown.size() >= 2 && Shown.front() == '"' && Shown.back() == '"')
    {
        Shown = Shown.substr(1, Shown.size() - 2);
    }
    std::snprintf(Buffer, sizeof(Buffer), "%s", Shown.c_str());
    return ImGui::InputText(Row.Label.c_str(), Buffer, sizeof(Buffer), ImGuiInputTextFlags_EnterReturnsTrue)
               ? FWidgetInput{FValue(std::string(Buffer)), {}, {}}
               : FWidgetInput{};
}
} // namespace

FWidgetInput DrawValueWidget(const FDetailRow& Row, const std::function<std::vector<std::string>()>& Choices)
{
    // Holds for the next item only; Triple replaces it with 220 for its three fields.
    ImGui::SetNextItemWidth(150.f);
    switch (Row.Widget)
    {
    case EDetailWidget::Checkbox:
        return Checkbox(Row);
    case EDetailWidget::WholeNumber:
        return WholeNumber(Row);
    case EDetailWidget::Number:
        return Number(Row);
    case EDetailWidget::Choice:
        return Choice(Row);
    case EDetailWidget::Vector:
    case EDetailWidget::Rotator:
        return Triple(Row);
    case EDetailWidget::Colour:
        return Colour(Row);
    case EDetailWidget::ClassPicker:
    case EDetailWidget::ObjectPicker:
        return Picker(Row, Choices);
    case EDetailWidget::Text:
    case EDetailWidget::Heading:
    case EDetailWidget::Plain:
        break;
    }
    return Text(Row);
}

void DrawRowText(const FDetailRow& Row)
{
    if (Row.Widget == EDetailWidget::Heading)
    {
        ImGui::TextColored(ImVec4(0.7f, 0.8f, 1.f, 1.f), "%s  %s", Row.Label.c_str(), Row.TypeName.c_str());
    }
    else
    {
        ImGui::TextDisabled("%s = %s", Row.Label.c_str(), Row.ValueText.c_str());
    }
}

void DetailTooltip(const FDetailRow& Row, const std::string& Extra)
{
    // ImGui answers for the item drawn last, so call this straight after the row's widget, before
    // any button beside it.
    if (!ImGui::IsItemHovered())
    {
        return;
    }
    std::string Tip = Row.Path + " (" + Row.TypeName + ")";
    if (!Row.Description.empty())
    {
        Tip += "\n" + Row.Description;
    }
    if (!Row.bEditable && !Row.ReadOnlyReason.empty())
    {
        Tip += "\nread-only: " + Row.ReadOnlyReason;
    }
    if (!Extra.empty())
    {
        Tip += "\n" + Extra;
    }
    ImGui::SetTooltip("%s", Tip.c_str());
}
