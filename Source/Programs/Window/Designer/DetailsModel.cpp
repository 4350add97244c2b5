/*
 * Lists the properties of one object, or of a class's defaults, as rows, and writes edits back.
 * Build walks the class's properties and resolves the path of a single value to learn its content,
 * type and right to edit, which AddValueRow turns into a row. Edits enter by SetText or Set, are
 * checked, applied to the live object or the class, and remembered in the caller's FTuning, which
 * is held by pointer and must outlive the model. Rows are a snapshot, rebuilt after an edit that
 * succeeds.
 */
#include "Window/Designer/DetailsModel.h"

#include "LevelLoader/TuningWriter.h"
#include "Object/PropertyPath.h"
#include "World/Actor.h"
#include "World/World.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>

const char* DetailWidgetName(EDetailWidget Widget)
{
    switch (Widget)
    {
    case EDetailWidget::Heading:
        return "heading";
    case EDetailWidget::Checkbox:
        return "checkbox";
    case EDetailWidget::WholeNumber:
        return "whole number";
    case EDetailWidget::Number:
        return "number";
    case EDetailWidget::Choice:
        return "choice";
    case EDetailWidget::Vector:
        return "vector";
    case EDetailWidget::Rotator:
        return "rotator";
    case EDetailWidget::Colour:
        return "colour";
    case EDetailWidget::Text:
        return "text";
    case EDetailWidget::ClassPicker:
        return "class picker";
    case EDetailWidget::ObjectPicker:
        return "object picker";
    case EDetailWidget::Plain:
        return "plain";
    }
    return "plain";
}

std::string EditAccessText(EEditAccess Access)
{
    switch (Access)
    {
    case EEditAccess::None:
        return "hidden from designers";
    case EEditAccess::Visible:
        return "visible only";
    case EEditAccess::DefaultsOnly:
        return "editable on class defaults only";
    case EEditAccess::Anywhere:
        return "editable anywhere";
    }
    return "hidden from designers";
}

namespace
{
EDetailWidget WidgetFor(EPropertyType Type)
{
    switch (Type)
    {
    case EPropertyType::Bool:
        return EDetailWidget::Checkbox;
    case EPropertyType::Integer:
        return EDetailWidget::WholeNumber;
    case EPropertyType::Float:
        return EDetailWidget::Number;
    case EPropertyType::Enum:
        return EDetailWidget::Choice;
    case EPropertyType::Vector:
        return EDetailWidget::Vector;
    case EPropertyType::Rotator:
        return EDetailWidget::Rotator;
    case EPropertyType::Color:
        return EDetailWidget::Colour;
    case EPropertyType::Name:
    case EPropertyType::String:
        return EDetailWidget::Text;
    case EPropertyType::Class:
        return EDetailWidget::ClassPicker;
    case EPropertyType::Object:
        return EDetailWidget::ObjectPicker;
    case EPropertyType::Struct:
    case EPropertyType::Array:
        return EDetailWidget::Heading;
    }
    return EDetailWidget::Plain;
}

std::string ShownValue(const FValue& V, const FEnum* Enum)
{
    // An enumeration's number is shown by name; a value held as something else falls through to
    // the plain text.
    if (Enum)
    {
        if (const int64* I = std::get_if<int64>(&V))
        {
            return Enum->NameOf(*I);
        }
    }
    return ValueToString(V);
}

// A default sub-object: what the object owns, reached through the property.
UObject* SubObjectOf(const FProperty& P, UObject* Object)
{
    if (!Object || P.Type != EPropertyType::Object || P.ArrayDim > 0 || !P.Get)
    {
        return nullptr;
    }
    const FValue V = P.Get(Object);
    UObject* const* Sub = std::get_if<UObject*>(&V);
    // Only an object whose outer is this one counts. A plain reference to another actor stays a
    // single row, and the walk in AddObjectRows goes down the chain of ownership instead of round
    // in a circle.
    return Sub && *Sub && (*Sub)->GetOuter() == Object ? *Sub : nullptr;
}
} // namespace

FDetailsModel FDetailsModel::ForInstance(UObject* Object, FTuning& Changes)
{
    FDetailsModel M;
    M.Which = ETab::Instance;
    M.Shown = Object;
    M.ShownClass = Object->GetClass();
    M.ShownName = Object->GetName();
    M.Changed = &Changes;
    M.Build();
    return M;
}

FDetailsModel FDetailsModel::ForDefaults(UClass* Class, FTuning& Changes)
{
    FDetailsModel M;
    M.Which = ETab::Defaults;
    M.ShownClass = Class;
    M.ShownName = Class->GetName();
    M.Changed = &Changes;
    M.Build();
    return M;
}

void FDetailsModel::Build()
{
    AllRows.clear();
    Root = Shown;
    if (Which == ETab::Defaults)
    {
        // Where the native class cannot be created no default object is asked for: Root stays
        // null, and paths are then resolved against the class.
        Root = ShownClass->GetNativeClass()->CanCreate()
                   ? const_cast<UObject*>(ShownClass->GetDefaultObject())
                   : nullptr;
    }
    AddObjectRows(ShownClass, Root, "", 0);
}

void FDetailsModel::Refresh()
{
    Build();
}

// The pointer is into AllRows and holds until the next Build, so a successful Set or a Refresh
// ends it. An unknown path gives null.
const FDetailRow* FDetailsModel::Find(const std::string& Path) const
{
    const auto It =
        std::find_if(AllRows.begin(), AllRows.end(), [&](const FDetailRow& R) { return R.Path == Path; });
    return It == AllRows.end() ? nullptr : &*It;
}

// An empty answer means the write may go ahead. The tab decides which writer is asked about, so a
// property may be refused on an instance and allowed on defaults. AddValueRow marks a row
// read-only by the same answer that Set turns an edit away with, which keeps the two in agreement.
std::string FDetailsModel::Refusal(const FPathTarget& Target, const std::string& Path) const
{
    const EPropertyWriter Writer =
        Which == ETab::Instance ? EPropertyWriter::Instance : EPropertyWriter::Defaults;
    if (std::string Refused = CheckWriteAccess(Target, Path, Writer); !Refused.empty())
    {
        return Refused + " (" + EditAccessReason(Target.Edit) + ")";
    }
    if (!Target.bSettable)
    {
        return Path + " (" + Target.TypeName + ") cannot be set by name";
    }
    return {};
}

void FDetailsModel::AddValueRow(FDetailRow Row, const FPathTarget& Target)
{
    Row.TypeName = Target.TypeName;
    Row.Description = Target.Description;
    Row.Enum = Target.Enum;
    Row.ObjectClass = Target.ObjectClass;
    Row.Widget = WidgetFor(Target.Type);
    // A path that does not resolve still gets its row, with the error as the reason, so that the
    // property does not vanish from the list.
    if (!Target.Ok())
    {
        Row.ReadOnlyReason = Target.Error;
        AllRows.push_back(std::move(Row));
        return;
    }
    Row.ReadOnlyReason = Refusal(Target, Row.Path);
    Row.bEditable = Row.ReadOnlyReason.empty();
    if (Target.Read)
    {
        Row.Value = Target.Read();
        Row.ValueText = ShownValue(Row.Value, Row.Enum);
    }
    // Overrides the widget picked by type: the value is still shown, but not in a control that
    // offers to change it.
    if (!Target.bSettable)
    {
        Row.Widget = EDetailWidget::Plain;
    }
    AllRows.push_back(std::move(Row));
}

FPathTarget FDetailsModel::Resolve(const std::string& Path) const
{
    // Paths are named from the shown actor (or defaults object), whatever depth a row is at.
    return Root ? ResolvePropertyPath(static_cast<const UObject*>(Root), Path)
                : ResolvePropertyPath(ShownClass, Path);
}

// Gives one row per field and goes no deeper: a field that is itself a struct stays one row.
void FDetailsModel::AddStructRows(const FStruct& Struct, const std::string& At, int Depth)
{
    for (const FStructField& F : Struct.Fields)
    {
        FDetailRow Row;
        Row.Path = At + "." + F.Name;
        Row.Label = F.Name;
        Row.Depth = Depth;
        // Resolved in a statement of its own: as an argument beside std::move(Row) it could be
        // evaluated after Row.Path had been moved away.
        const FPathTarget Target = Resolve(Row.Path);
        AddValueRow(std::move(Row), Target);
    }
}

// Lists the array's heading, then its elements by index. A plain element is a single row; a struct
// element gets a heading copied from the array's, with its fields below. For an array P at depth 0
// the rows are P, then P[0] at depth 1, then P[0].F at depth 2.
void FDetailsModel::AddArrayRows(const FProperty& P, const FDetailRow& Head)
{
    AllRows.push_back(Head);
    for (int32 I = 0; I < P.ArrayDim; ++I)
    {
        const std::string At = Head.Path + "[" + std::to_string(I) + "]";
        if (P.Struct)
        {
            FDetailRow Element = Head;
            Element.Path = At;
            Element.Label = "[" + std::to_string(I) + "]";
            Element.Depth = Head.Depth + 1;
            Element.TypeName = P.Struct->Name;
            AllRows.push_back(std::move(Element));
            AddStructRows(*P.Struct, At, Head.Depth + 2);
            continue;
        }
        FDetailRow Row;
        Row.Path = At;
        Row.Label = "[" + std::to_string(I) + "]";
        Row.Depth = Head.Depth + 1;
        const FPathTarget Target = Resolve(At);
        AddValueRow(std::move(Row), Target);
    }
}

// Prefix is empty for the shown object and ends in a dot below it, so a property F of sub-object P
// gets the path P.F, which Resolve can follow from the root.
void FDetailsModel::AddObjectRows(const UClass* Class, UObject* Object, const std::string& Prefix, int Depth)
{
    for (const FProperty* P : Class->AllProperties())
    {
        const std::string Path = Prefix + P->Name;
        FDetailRow Head;
        Head.Path = Path;
        Head.Label = P->Name;
        Head.Depth = Depth;
        Head.TypeName = P->TypeName;
        Head.Description = P->Description;
        Head.Widget = EDetailWidget::Heading;
        // A heading has no value to edit; its reason tells the access the property was declared
        // with.
        Head.ReadOnlyReason = EditAccessText(P->Edit);
        // Tested first, as an array of structs has both a length and a struct and must be listed
        // by element.
        if (P->ArrayDim > 0)
        {
            AddArrayRows(*P, Head);
        }
        else if (P->Struct)
        {
            AllRows.push_back(Head);
            AddStructRows(*P->Struct, Path, Depth + 1);
        }
        else if (UObject* Sub = SubObjectOf(*P, Object))
        {
            Head.TypeName = P->TypeName + " (" + Sub->GetClass()->GetName() + " sub-object)";
            AllRows.push_back(Head);
            AddObjectRows(Sub->GetClass(), Sub, Path + ".", Depth + 1);
        }
        else
        {
            FDetailRow Row;
            Row.Path = Path;
            Row.Label = P->Name;
            Row.Depth = Depth;
            const FPathTarget Target = Resolve(Path);
            AddValueRow(std::move(Row), Target);
        }
    }
}

// Returns an empty text on success and the reason otherwise. A failed edit returns before
// Remember, so neither the recorded changes nor the rows are touched. On an instance the live
// object is written at once; on defaults the value goes to the class.
std::string FDetailsModel::Set(const std::string& Path, const FValue& Value)
{
    if (Which == ETab::Instance)
    {
        const FPathTarget Target = ResolvePropertyPath(static_cast<const UObject*>(Shown), Path);
        if (!Target.Ok())
        {
            return Target.Error;
        }
        if (std::string Refused = Refusal(Target, Path); !Refused.empty())
        {
            return Refused;
        }
        if (std::string Failed = SetPropertyByPath(Shown, Path, Value, EPropertyWriter::Instance);
            !Failed.empty())
        {
            return Failed;
        }
    }
    else
    {
        const FPathTarget Target = ResolvePropertyPath(ShownClass, Path);
        if (!Target.Ok())
        {
            return Target.Error;
        }
        if (std::string Refused = Refusal(Target, Path); !Refused.empty())
        {
            return Refused;
        }
        // Checked on a scratch object first, so that a bad value never reaches the class.
        std::unique_ptr<UObject> Probe(ShownClass->CreateObject());
        if (Probe)
        {
            if (std::string Failed = SetPropertyByPath(Probe.get(), Path, Value, EPropertyWriter::Defaults);
                !Failed.empty())
            {
                return Failed;
            }
        }
        ShownClass->SetTunedValue(Path, Value);
    }
    Remember(Path, Value);
    // Comes last because it throws the old rows away: Path and Value may be references into one of
    // them.
    Build();
    return {};
}

// Wraps the text in a one-value tuning document and lets the tuning parser make the FValue, so
// typed values follow the same rules as loaded ones. Typing 12.5 gives a JSON number; typing Red
// is no JSON and becomes the string Red.
std::string FDetailsModel::SetText(const std::string& Path, const std::string& ValueText)
{
    using Json = nlohmann::ordered_json;
    // The text is read as in tuning files; a bare word (an enumeration value, a class) is a name.
    Json Value;
    try
    {
        Value = Json::parse(ValueText);
    }
    catch (const Json::exception&)
    {
        Value = ValueText;
    }
    Json Doc = {{"defaults", Json::object()}};
    if (Which == ETab::Defaults)
    {
        Doc["defaults"][ShownClass->GetName()][Path] = Value;
    }
    else
    {
        Doc["instances"][ShownName] = {{"class", ShownClass->GetName()}, {"properties", {{Path, Value}}}};
    }
    const FTuningLoadResult Parsed = ParseTuning(Doc.dump(), "the value");
    if (!Parsed.Tuning)
    {
        return Parsed.Error.Message;
    }
    return Set(Path, Which == ETab::Defaults ? Parsed.Tuning->Entries.front().Value
                                             : Parsed.Tuning->Instances.front().Value);
}

// Keeps one entry per path: a second edit of the same property overwrites the value in place and
// adds nothing to the list. Instances are matched by actor name, defaults by class.
void FDetailsModel::Remember(const std::string& Path, const FValue& Value)
{
    if (Which == ETab::Instance)
    {
        auto& List = Changed->Instances;
        const auto It = std::find_if(List.begin(), List.end(),
                                     [&](const FInstanceTunedValue& V)
                                     { return V.Actor == ShownName && V.Path == Path; });
        if (It != List.end())
        {
            It->Value = Value;
            return;
        }
        List.push_back(FInstanceTunedValue{ShownName, ShownClass, Path, Value, ShownName + "." + Path});
        return;
    }
    auto& List = Changed->Entries;
    const auto It =
        std::find_if(List.begin(), List.end(),
                     [&](const FTunedValue& V) { return V.Class == ShownClass && V.Path == Path; });
    if (It != List.end())
    {
        It->Value = Value;
        return;
    }
    List.push_back(FTunedValue{ShownClass, Path, Value, ShownName + "." + Path, "the details panel"});
}

// A null Required lets all registered classes through. The names are sorted, unlike those of
// ObjectChoices, which keep the world's order.
std::vector<std::string> FDetailsModel::ClassChoices(const UClass* Required)
{
    std::vector<std::string> Out;
    for (const UClass* C : FClassRegistry::All())
    {
        if (!Required || C->IsChildOf(Required))
        {
            Out.push_back(C->GetName());
        }
    }
    std::sort(Out.begin(), Out.end());
    return Out;
}

std::vector<std::string> FDetailsModel::ObjectChoices(const UWorld& World, const UClass* Required)
{
    std::vector<std::string> Out;
    for (const AActor* A : World.GetActors())
    {
        // A null slot in the actor list is passed over before its class is asked for.
        if (A && (!Required || A->GetClass()->IsChildOf(Required)))
        {
            Out.push_back(A->GetName());
        }
    }
    return Out;
}
