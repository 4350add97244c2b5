// Editing a level in place: the placed actors moved, turned, scaled, duplicated, deleted and new
// ones placed, each edit checked at once as `check` checks the file (errors and warnings), with
// undo and redo, and saved. The file is edited as JSON and saved by writing only what changed
// over its text, so that its comments stay.
#pragma once
#include "LevelLoader/LevelFile.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

struct FPlacedActor
{
    std::string Name;
    std::string Class;
    FVector Location;
    FRotator Rotation;
    FVector Scale{1.f, 1.f, 1.f};
};

class FLevelEditor
{
public:
    // Opens a level file (it must be a valid level); empty with Error set otherwise.
    static std::optional<FLevelEditor> Open(const std::string& Path, std::string& Error);

    const std::string& Path() const { return FilePath; }
    std::vector<FPlacedActor> Actors() const;
    std::optional<FPlacedActor> Find(const std::string& Name) const;

    // Each edit is one step of undo; empty on success, otherwise why it was refused (no such
    // actor, a class that cannot be placed).
    std::string Move(const std::string& Name, const FVector& Location);
    std::string Rotate(const std::string& Name, const FRotator& Rotation);
    std::string Scale(const std::string& Name, const FVector& Scale);
    // The copy's name ("NorthGate_2"), or empty with Error set.
    std::string Duplicate(const std::string& Name, const FVector& Offset, std::string& Error);
    std::string Delete(const std::string& Name);
    // A property of a placed actor, the value written as in level files ("\"NorthGate\"", "[1, 2, 3]").
    // A value that would make a valid level one `check` refuses is refused, with check's reason.
    std::string SetProperty(const std::string& Name, const std::string& Property,
                            const std::string& ValueText);
    // Takes a property out of the actor's entry: it goes back to its class's value.
    std::string ClearProperty(const std::string& Name, const std::string& Property);
    // The properties the file gives a placed actor: path and value as the file writes it.
    std::vector<std::pair<std::string, std::string>> Properties(const std::string& Name) const;
    std::string Place(const std::string& ClassName, const FVector& Location, std::string& Error);
    bool Undo();
    bool Redo();
    bool CanUndo() const { return !UndoStack.empty(); }
    bool CanRedo() const { return !RedoStack.empty(); }
    bool IsChanged() const { return bChanged; }

    // The level as `check` reads it now: the checked level, or the error that refuses it, and its
    // warnings.
    const std::optional<FLevel>& Level() const { return Checked; }
    const std::string& Error() const { return CheckError; }
    const std::vector<std::string>& Warnings() const { return CheckWarnings; }

    // Writes the level over its file, only the edited values written anew so that the file's
    // comments and layout stay. Should its text not be followed, a file with comments is left as
    // it was and the level goes to "<name>.edited.json" beside it. Empty on success (Written names
    // the file, Note says that the comments were kept or why a copy was written), otherwise why
    // not; a level that `check` refuses is not written.
    std::string Save(std::string& Written, std::string& Note);

    // The classes a level may place.
    static std::vector<std::string> PlaceableClasses();

private:
    using Json = nlohmann::ordered_json;
    Json* ActorJson(const std::string& Name);
    const Json* ActorJson(const std::string& Name) const;
    void Edited(Json Before);
    void Recheck();
    std::string UniqueName(const std::string& Base, int First) const;

    std::string FilePath;
    bool bHasComments = false;
    Json Doc;
    // The file as it was read or last saved over, which a save lays the edits over.
    std::string SavedText;
    Json SavedDoc;
    std::vector<Json> UndoStack;
    std::vector<Json> RedoStack;
    bool bChanged = false;
    std::optional<FLevel> Checked;
    std::string CheckError;
    std::vector<std::string> CheckWarnings;
};
