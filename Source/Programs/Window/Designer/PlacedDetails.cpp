/*
 * Joins two readings of one placed actor: the property rows of the actor the preview spawned, and
 * the texts the level file gives for the same paths. For builds the joined list once; the setters
 * look a path up in it to decide whether an edit may go on, then hand it to the level editor. They
 * leave the list as it is, so an edit's result shows only in a new For on a newly started preview.
 */
#include "Window/Designer/PlacedDetails.h"

#include "LevelLoader/TuningWriter.h"
#include "Window/Designer/LevelPreview.h"
#include "World/Actor.h"
#include "World/World.h"

#include <nlohmann/json.hpp>

#include <algorithm>

std::optional<FPlacedDetails> FPlacedDetails::For(FLevelEditor& Editor, FLevelPreview& Preview,
                                                  const std::string& Name)
{
    if (!Editor.Find(Name) || !Preview.IsStarted())
    {
        return std::nullopt;
    }
    AActor* Actor = Preview.Start().World().FindActorByName(Name);
    if (!Actor)
    {
        return std::nullopt;
    }
    // The model reads the actor as it started; its edits go to the file, never to this world.
    FTuning Unused;
    const FDetailsModel Model = FDetailsModel::ForInstance(Actor, Unused);
    FPlacedDetails Out;
    Out.Editor = &Editor;
    Out.ActorName = Name;
    Out.ActorClass = Actor->GetClass();
    const std::vector<std::pair<std::string, std::string>> Given = Editor.Properties(Name);
    for (const FDetailRow& Row : Model.Rows())
    {
        FPlacedRow Placed{Row, std::nullopt};
        // Paths are matched exactly; a row without a match keeps InFile empty, as its value
        // doesn't come from the file.
        const auto It =
            std::find_if(Given.begin(), Given.end(), [&](const auto& P) { return P.first == Row.Path; });
        if (It != Given.end())
        {
            Placed.InFile = It->second;
        }
        Out.AllRows.push_back(std::move(Placed));
    }
    return Out;
}

// The pointer is into AllRows and lasts no longer than it; null when no row has exactly this path.
const FPlacedRow* FPlacedDetails::Find(const std::string& Path) const
{
    const auto It =
        std::find_if(AllRows.begin(), AllRows.end(), [&](const FPlacedRow& R) { return R.Row.Path == Path; });
    return It == AllRows.end() ? nullptr : &*It;
}

std::string FPlacedDetails::Set(const std::string& Path, const FValue& Value)
{
    const FPlacedRow* Row = Find(Path);
    if (!Row)
    {
        return "no property " + Path + " on " + ActorName;
    }
    if (!Row->Row.bEditable)
    {
        return Row->Row.ReadOnlyReason;
    }
    return Editor->SetProperty(ActorName, Path, LevelValueText(Value, Row->Row.Enum));
}

std::string FPlacedDetails::SetText(const std::string& Path, const std::string& ValueText)
{
    const FPlacedRow* Row = Find(Path);
    if (!Row)
    {
        return "no property " + Path + " on " + ActorName;
    }
    if (!Row->Row.bEditable)
    {
        return Row->Row.ReadOnlyReason;
    }
    using Json = nlohmann::ordered_json;
    // With exceptions off, text that isn't JSON gives a discarded value and is then quoted as a
    // string: 12.5 goes on as typed, while WestGate gains its quotes.
    const Json Value = Json::parse(ValueText, nullptr, false);
    return Editor->SetProperty(ActorName, Path, Value.is_discarded() ? Json(ValueText).dump() : ValueText);
}

std::string FPlacedDetails::Clear(const std::string& Path)
{
    return Editor->ClearProperty(ActorName, Path);
}

std::vector<std::string> FPlacedDetails::ObjectChoices(const UClass* Required) const
{
    std::vector<std::string> Out;
    for (const FPlacedActor& A : Editor->Actors())
    {
        const UClass* C = FClassRegistry::Find(A.Class);
        // A null Required lets every registered class through; an actor whose class isn't
        // registered is left out either way.
        if (C && (!Required || C->IsChildOf(Required)))
        {
            Out.push_back(A.Name);
        }
    }
    return Out;
}
