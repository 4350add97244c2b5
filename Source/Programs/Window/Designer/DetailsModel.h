// The details panel as a model: an actor (or a class's defaults) shown the way `classes` lists it,
// every reflected property, struct field, array element and default sub-object with its type, its
// description, the widget that edits it and whether the access rules let the panel edit it here,
// with the reason when not. Edits are checked, applied and remembered as a tuning, so that what
// was changed can be saved or played again as a branch. The window draws it; tests drive it.
#pragma once
#include "LevelLoader/LevelFile.h"
#include "Object/PropertyPath.h"

#include <string>
#include <vector>

class UWorld;

enum class EDetailWidget : uint8
{
    Heading, // a struct, an array or a sub-object: its rows follow, one level deeper
    Checkbox,
    WholeNumber,
    Number,
    Choice, // an enumeration's values
    Vector,
    Rotator,
    Colour,
    Text,
    ClassPicker,
    ObjectPicker,
    Plain, // shown as text only: a value no widget edits by name
};

const char* DetailWidgetName(EDetailWidget Widget);

struct FDetailRow
{
    std::string Path;  // as tuning files name it: "HealthComponent.MaxHealthAllowed"
    std::string Label; // the last step: "MaxHealthAllowed", "[1]", "AttackStart"
    int Depth = 0;
    std::string TypeName;
    std::string Description;
    EDetailWidget Widget = EDetailWidget::Plain;
    bool bEditable = false;
    std::string ReadOnlyReason; // why not, when not editable
    FValue Value;
    std::string ValueText;
    const FEnum* Enum = nullptr;
    UClass* ObjectClass = nullptr; // pickers: what the value must be
};

class FDetailsModel
{
public:
    enum class ETab : uint8
    {
        Instance, // a placed or spawned actor during play: the placed-instance rule
        Defaults, // a class's defaults, for what is made from now on: the class-defaults rule
    };

    // The details of an actor in a running world. Changes receives what is changed (it outlives
    // the model: a panel makes a model each frame, the changes stay).
    static FDetailsModel ForInstance(UObject* Object, FTuning& Changes);
    // The defaults of a class (a tuning).
    static FDetailsModel ForDefaults(UClass* Class, FTuning& Changes);

    ETab Tab() const { return Which; }
    UClass* Class() const { return ShownClass; }
    // The actor's name, or the class's for the defaults tab.
    const std::string& Name() const { return ShownName; }
    const std::vector<FDetailRow>& Rows() const { return AllRows; }
    const FDetailRow* Find(const std::string& Path) const;
    // Reads every value again (the fight has moved on).
    void Refresh();

    // Sets one value by path; empty on success, otherwise why it was refused (the access rule, a
    // value of the wrong type). The instance tab writes the actor, the defaults tab the class's
    // tuned values (what is made from now on).
    std::string Set(const std::string& Path, const FValue& Value);
    // The same, with the value written as in level files ("60", "DS_HARD", "[1, 2, 3]").
    std::string SetText(const std::string& Path, const std::string& ValueText);

    // What was changed here, as a tuning: defaults entries or instance values.
    const FTuning& Changes() const { return *Changed; }

    // The candidates of a picker: class names that fit, or the world's actors that fit.
    static std::vector<std::string> ClassChoices(const UClass* Required);
    static std::vector<std::string> ObjectChoices(const UWorld& World, const UClass* Required);

private:
    void Build();
    void AddObjectRows(const UClass* Class, UObject* Object, const std::string& Prefix, int Depth);
    void AddArrayRows(const FProperty& Property, const FDetailRow& Head);
    void AddStructRows(const FStruct& Struct, const std::string& At, int Depth);
    FPathTarget Resolve(const std::string& Path) const;
    void AddValueRow(FDetailRow Row, const FPathTarget& Target);
    std::string Refusal(const FPathTarget& Target, const std::string& Path) const;
    void Remember(const std::string& Path, const FValue& Value);

    ETab Which = ETab::Instance;
    UObject* Shown = nullptr;
    UObject* Root = nullptr; // what paths are named from: the actor, or the class's defaults object
    UClass* ShownClass = nullptr;
    std::string ShownName;
    std::vector<FDetailRow> AllRows;
    FTuning* Changed = nullptr;
};

// "editable anywhere", "editable on class defaults only", "visible only", "hidden".
std::string EditAccessText(EEditAccess Access);
