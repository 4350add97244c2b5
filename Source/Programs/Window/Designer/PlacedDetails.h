// The level editor's details panel: the properties of a placed actor, as the level's start made it,
// shown with the details panel's rows (widget, access, description) and edited into the level
// file's entry for the actor, so that "Save level" writes them and undo and redo cover them. What
// the placed-instance rule forbids is shown read-only with its reason, as in play.
#pragma once
#include "Window/Designer/DetailsModel.h"
#include "Window/Designer/LevelEditor.h"

#include <optional>
#include <string>
#include <vector>

class FLevelPreview;

struct FPlacedRow
{
    FDetailRow Row;
    // The value the level file gives (as the file writes it), when it gives one.
    std::optional<std::string> InFile;
};

class FPlacedDetails
{
public:
    // The details of the placed actor Name, as the preview's start spawned it; empty when the
    // level does not place it or it is not in the started level.
    static std::optional<FPlacedDetails> For(FLevelEditor& Editor, FLevelPreview& Preview,
                                             const std::string& Name);

    const std::string& Name() const { return ActorName; }
    UClass* Class() const { return ActorClass; }
    const std::vector<FPlacedRow>& Rows() const { return AllRows; }
    const FPlacedRow* Find(const std::string& Path) const;

    // Writes a value into the level file's entry for the actor, as one edit; empty on success,
    // otherwise why not (read-only here, a value of the wrong type, one `check` refuses).
    std::string Set(const std::string& Path, const FValue& Value);
    // The same with the value as level files write it; a bare word is a name ("WestGate").
    std::string SetText(const std::string& Path, const std::string& ValueText);
    // Takes the value out of the file: the actor gets its class's again.
    std::string Clear(const std::string& Path);

    // A picker's candidates: the level's placed actors of the class, by name.
    std::vector<std::string> ObjectChoices(const UClass* Required) const;

private:
    FLevelEditor* Editor = nullptr;
    std::string ActorName;
    UClass* ActorClass = nullptr;
    std::vector<FPlacedRow> AllRows;
};
