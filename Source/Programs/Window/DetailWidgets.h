// The details panel's widgets, one per kind of value, shared by the panel in `view` and `play` and
// by the level editor's: each draws a row's value and says what the person set this frame.
#pragma once
#include "Window/Designer/DetailsModel.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct FWidgetInput
{
    std::optional<FValue> Value;       // a value as the widget holds it
    std::optional<std::string> Text;   // a value as level files write it: a class by name, "null"
    std::optional<std::string> Object; // an object picked by name
    bool Any() const { return Value || Text || Object; }
};

// The row's widget (its label beside it); Choices gives an object picker's candidates when it opens.
FWidgetInput DrawValueWidget(const FDetailRow& Row, const std::function<std::vector<std::string>()>& Choices);

// A heading, or a value that cannot be edited here, as text.
void DrawRowText(const FDetailRow& Row);

// The tooltip of the last item: the path, type, description, why read-only, and any Extra line.
void DetailTooltip(const FDetailRow& Row, const std::string& Extra = {});
