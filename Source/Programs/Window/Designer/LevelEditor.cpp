/*
 * Holds a level file as one JSON document and changes that document in place, so that whatever an
 * edit does not touch keeps its content and key order. An edit finds its actor by name, copies the
 * whole document, changes it, then hands the copy to Edited, which stacks it for undo and checks
 * the result with the level parser. Undo and Redo swap whole documents and check again. Save
 * refuses a level whose last check failed, and otherwise lays the differences between SavedDoc and
 * Doc over SavedText.
 */
#include "Window/Designer/LevelEditor.h"

#include "GameFramework/GameMode.h"
#include "LevelLoader/TuningWriter.h"
#include "Window/Designer/CommentedJson.h"
#include "World/Actor.h"
#include "palecrest/Designer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{
using Json = nlohmann::ordered_json;

Json Triple(float X, float Y, float Z)
{
    const auto Tidy = [](float V) -> Json
    {
        // Widened before rounding, so that the file shows tidy decimals: 0.1f is 0.10000000149 as
        // a double and is written 0.1. A whole number below 1e9 loses its point, 412.0 becoming
        // 412.
        const double D = static_cast<double>(V);
        return std::floor(D) == D && std::fabs(D) < 1e9 ? Json(static_cast<int64_t>(D))
                                                        : Json(std::round(D * 100.0) / 100.0);
    };
    return Json::array({Tidy(X), Tidy(Y), Tidy(Z)});
}

FVector VectorOf(const Json& J, const FVector& Otherwise)
{
    // A single number stands for all three axes, so a scale of 2 reads as (2, 2, 2). Anything that
    // is neither a number nor three numbers, a missing key's null included, gives Otherwise.
    if (J.is_number())
    {
        const float S = J.get<float>();
        return FVector(S, S, S);
    }
    if (J.is_array() && J.size() == 3 && J[0].is_number() && J[1].is_number() && J[2].is_number())
    {
        return FVector(J[0].get<float>(), J[1].get<float>(), J[2].get<float>());
    }
    return Otherwise;
}

std::string ReadText(const std::string& Path)
{
    // Binary keeps line endings as they are in the file, since a save writes its edits over this
    // very text. A file that cannot be opened reads as empty, which Open then refuses as JSON.
    std::ifstream In(Path, std::ios::binary);
    std::ostringstream S;
    S << In.rdbuf();
    return S.str();
}
} // namespace

std::optional<FLevelEditor> FLevelEditor::Open(const std::string& Path, std::string& Error)
{
    const FLevelLoadResult Loaded = LoadLevelFile(Path);
    if (!Loaded.Level)
    {
        Error = Loaded.Error.ToString();
        return std::nullopt;
    }
    FLevelEditor E;
    E.FilePath = Path;
    const std::string Text = ReadText(Path);
    // The last two arguments turn exceptions off and let comments through.
    E.Doc = Json::parse(Text, nullptr, false, true);
    // The same text parsed with comments forbidden: when the parse above succeeds and this one
    // fails, comments are the reason.
    E.bHasComments = Json::parse(Text, nullptr, false, false).is_discarded();
    if (E.Doc.is_discarded() || !E.Doc.is_object())
    {
        Error = Path + ": cannot be read again as JSON";
        return std::nullopt;
    }
    E.SavedText = Text;
    E.SavedDoc = E.Doc;
    E.Recheck();
    return E;
}

// The pointer reaches into Doc, so it holds only until Doc is replaced or its actors list grows or
// shrinks. With duplicate names the first entry wins.
const Json* FLevelEditor::ActorJson(const std::string& Name) const
{
    const auto It = Doc.find("actors");
    if (It == Doc.end() || !It->is_array())
    {
        return nullptr;
    }
    for (const Json& A : *It)
    {
        if (A.is_object() && A.value("name", std::string()) == Name)
        {
            return &A;
        }
    }
    return nullptr;
}

FLevelEditor::Json* FLevelEditor::ActorJson(const std::string& Name)
{
    return const_cast<Json*>(static_cast<const FLevelEditor*>(this)->ActorJson(Name));
}

std::vector<FPlacedActor> FLevelEditor::Actors() const
{
    std::vector<FPlacedActor> Out;
    const auto It = Doc.find("actors");
    // A level without actors gives an empty list. Either way the loop runs over a temporary copy,
    // which the range-for keeps alive.
    for (const Json& A : It == Doc.end() ? Json::array() : *It)
    {
        if (!A.is_object())
        {
            continue;
        }
        FPlacedActor P;
        P.Name = A.value("name", std::string());
        P.Class = A.value("class", std::string());
        P.Location = VectorOf(A.value("location", Json()), FVector());
        const FVector R = VectorOf(A.value("rotation", Json()), FVector());
        // The file's order is pitch, yaw, roll, the same order Rotate writes back.
        P.Rotation = FRotator(R.X, R.Y, R.Z);
        P.Scale = VectorOf(A.value("scale", Json()), FVector(1.f, 1.f, 1.f));
        Out.push_back(std::move(P));
    }
    return Out;
}

// Returns a copy, so a caller such as a drag can hold it while the document changes.
std::optional<FPlacedActor> FLevelEditor::Find(const std::string& Name) const
{
    for (FPlacedActor& A : Actors())
    {
        if (A.Name == Name)
        {
            return A;
        }
    }
    return std::nullopt;
}

// Call it after Doc has changed, with the document as it was before: the check reads Doc as it now
// stands. A new edit drops the redo steps, which followed from a state that no longer comes next.
void FLevelEditor::Edited(Json Before)
{
    UndoStack.push_back(std::move(Before));
    RedoStack.clear();
    bChanged = true;
    Recheck();
}

// Must follow every change to Doc, because Save and SetProperty rely on Checked matching it. A
// refused level empties Checked and the warnings and sets CheckError, but the document stays as
// edited.
void FLevelEditor::Recheck()
{
    const FLevelLoadResult Parsed = ParseLevel(Doc.dump(), FilePath);
    Checked = Parsed.Level;
    CheckError = Parsed.Level ? std::string() : Parsed.Error.ToString();
    CheckWarnings = Parsed.Level ? PalecrestHost::LevelWarnings(*Parsed.Level) : std::vector<std::string>{};
}

std::string FLevelEditor::Move(const std::string& Name, const FVector& Location)
{
    Json* A = ActorJson(Name);
    if (!A)
    {
        return "no actor named \"" + Name + "\" in " + FilePath;
    }
    // Copied before the write below, since this copy is the undo step.
    Json Before = Doc;
    (*A)["location"] = Triple(Location.X, Location.Y, Location.Z);
    Edited(std::move(Before));
    return {};
}

std::string FLevelEditor::Rotate(const std::string& Name, const FRotator& Rotation)
{
    Json* A = ActorJson(Name);
    if (!A)
    {
        return "no actor named \"" + Name + "\" in " + FilePath;
    }
    Json Before = Doc;
    (*A)["rotation"] = Triple(Rotation.Pitch, Rotation.Yaw, Rotation.Roll);
    Edited(std::move(Before));
    return {};
}

std::string FLevelEditor::Scale(const std::string& Name, const FVector& Scale)
{
    Json* A = ActorJson(Name);
    if (!A)
    {
        return "no actor named \"" + Name + "\" in " + FilePath;
    }
    Json Before = Doc;
    (*A)["scale"] = Triple(Scale.X, Scale.Y, Scale.Z);
    Edited(std::move(Before));
    return {};
}

std::string FLevelEditor::SetProperty(const std::string& Name, const std::string& Property,
                                      const std::string& ValueText)
{
    Json* A = ActorJson(Name);
    if (!A)
    {
        return "no actor named \"" + Name + "\" in " + FilePath;
    }
    // The text must be JSON by itself: 60 and "DS_HARD" in quotes parse, a bare DS_HARD does not.
    const Json Value = Json::parse(ValueText, nullptr, false, true);
    if (Value.is_discarded())
    {
        return ValueText + " is not a value as level files write them";
    }
    // Read before the change. Only a level that was valid can refuse a value; one already broken
    // takes the edit, so that it can be mended a step at a time.
    const bool bWasValid = Checked.has_value();
    Json Before = Doc;
    (*A)["properties"][Property] = Value;
    if (bWasValid && !ParseLevel(Doc.dump(), FilePath).Level)
    {
        // A widget's value the loader refuses is not an edit: the level stays as it was.
        const std::string Why = ParseLevel(Doc.dump(), FilePath).Error.ToString();
        // Puts the old document back without touching the undo or redo steps. A points into the
        // replaced document from here on and must not be used.
        Doc = std::move(Before);
        return Why;
    }
    Edited(std::move(Before));
    return {};
}

std::string FLevelEditor::ClearProperty(const std::string& Name, const std::string& Property)
{
    Json* A = ActorJson(Name);
    if (!A)
    {
        return "no actor named \"" + Name + "\" in " + FilePath;
    }
    const auto Props = A->find("properties");
    if (Props == A->end() || !Props->is_object() || !Props->contains(Property))
    {
        return Name + " has no " + Property + " in " + FilePath;
    }
    Json Before = Doc;
    Props->erase(Property);
    // The last property takes the empty "properties" object with it, leaving the entry like one
    // that never had any.
    if (Props->empty())
    {
        A->erase("properties");
    }
    Edited(std::move(Before));
    return {};
}

std::vector<std::pair<std::string, std::string>> FLevelEditor::Properties(const std::string& Name) const
{
    std::vector<std::pair<std::string, std::string>> Out;
    const Json* A = ActorJson(Name);
    if (!A)
    {
        return Out;
    }
    const auto Props = A->find("properties");
    if (Props == A->end() || !Props->is_object())
    {
        return Out;
    }
    // Each key is a whole property path, dots included, not a nest of objects.
    for (const auto& [Path, Value] : Props->items())
    {
        Out.emplace_back(Path, Value.dump());
    }
    return Out;
}

// Counts up from First until no actor has the name: with NorthGate_2 taken, Base "NorthGate" and
// First 2 give NorthGate_3. It ends because the actors are finite in number.
std::string FLevelEditor::UniqueName(const std::string& Base, int First) const
{
    for (int N = First;; ++N)
    {
        const std::string Name = Base + "_" + std::to_string(N);
        if (!ActorJson(Name))
        {
            return Name;
        }
    }
}

std::string FLevelEditor::Duplicate(const std::string& Name, const FVector& Offset, std::string& Error)
{
    const Json* A = ActorJson(Name);
    if (!A)
    {
        Error = "no actor named \"" + Name + "\" in " + FilePath;
        return {};
    }
    Json Before = Doc;
    // A full copy, so class, rotation, scale and properties come along. It also has to be taken
    // before the push_back below, which may move the list's entries and leave A dangling.
    Json Copy = *A;
    const std::string NewName = UniqueName(Name, 2);
    Copy["name"] = NewName;
    const FVector At = VectorOf(Copy.value("location", Json()), FVector()) + Offset;
    Copy["location"] = Triple(At.X, At.Y, At.Z);
    Doc["actors"].push_back(std::move(Copy));
    Edited(std::move(Before));
    return NewName;
}

std::string FLevelEditor::Delete(const std::string& Name)
{
    Json& List = Doc["actors"];
    for (size_t I = 0; I < List.size(); ++I)
    {
        // Returns right after the erase, so the shifted indices are never walked.
        if (List[I].is_object() && List[I].value("name", std::string()) == Name)
        {
            Json Before = Doc;
            List.erase(I);
            Edited(std::move(Before));
            return {};
        }
    }
    return "no actor named \"" + Name + "\" in " + FilePath;
}

std::string FLevelEditor::Place(const std::string& ClassName, const FVector& Location, std::string& Error)
{
    const std::vector<std::string> Classes = PlaceableClasses();
    if (std::find(Classes.begin(), Classes.end(), ClassName) == Classes.end())
    {
        Error = "\"" + ClassName + "\" is not a class a level may place";
        return {};
    }
    Json Before = Doc;
    // Names of the form CLASS_<number> are the world's own for what it spawns: "NewSpawner_1".
    std::string Base = ClassName.rfind("BP_", 0) == 0 ? ClassName.substr(3) : ClassName;
    // The A goes only when a capital follows: "ASpawner" becomes "Spawner", while "Arena" stays
    // whole. The cast is needed because isupper is undefined for negative char values.
    if (Base.size() > 1 && Base[0] == 'A' && std::isupper(static_cast<unsigned char>(Base[1])))
    {
        Base = Base.substr(1);
    }
    const std::string Name = UniqueName("New" + Base, 1);
    // The three pairs become one JSON object. Rotation and scale are left out, which Actors reads
    // as zero and (1, 1, 1).
    Doc["actors"].push_back(
        {{"class", ClassName}, {"name", Name}, {"location", Triple(Location.X, Location.Y, Location.Z)}});
    Edited(std::move(Before));
    return Name;
}

bool FLevelEditor::Undo()
{
    if (UndoStack.empty())
    {
        return false;
    }
    // The current document moves to the other stack before the older one takes its place. Edited
    // is not used here, as it would clear the redo steps.
    RedoStack.push_back(std::move(Doc));
    Doc = std::move(UndoStack.back());
    UndoStack.pop_back();
    bChanged = true;
    Recheck();
    return true;
}

bool FLevelEditor::Redo()
{
    if (RedoStack.empty())
    {
        return false;
    }
    UndoStack.push_back(std::move(Doc));
    Doc = std::move(RedoStack.back());
    RedoStack.pop_back();
    bChanged = true;
    Recheck();
    return true;
}

std::string FLevelEditor::Save(std::string& Written, std::string& Note)
{
    if (!Checked)
    {
        return "not saved: " + CheckError;
    }
    Written = FilePath;
    Note.clear();
    // Only what was edited is written anew: the file's comments and layout stay as they are.
    std::optional<std::string> Text = RewriteKeepingComments(SavedText, SavedDoc, Doc);
    // Without a rewritten text, a file that has comments is spared and "Arena.json" goes to
    // "Arena.edited.json". A file without comments is simply written whole from Doc.
    if (!Text && bHasComments)
    {
        std::filesystem::path Copy(FilePath);
        Copy.replace_extension(".edited.json");
        Written = Copy.string();
        Note = FilePath +
               " has comments, and the editor could not follow its text to keep them: the edited " +
               "level is written to " + Written + " and the file is left as it was";
    }
    else if (Text && bHasComments)
    {
        Note = "saved " + FilePath + ", its comments kept";
    }
    if (std::string Why = WriteFileWhole(Written, Text ? *Text : Doc.dump(2) + "\n"); !Why.empty())
    {
        return Why;
    }
    // The base for the next save moves on only when the file itself was written. After a copy,
    // SavedText and SavedDoc must still describe the untouched file.
    if (Written == FilePath)
    {
        SavedText = Text ? *Text : Doc.dump(2) + "\n";
        SavedDoc = Doc;
    }
    bChanged = false;
    return {};
}

std::vector<std::string> FLevelEditor::PlaceableClasses()
{
    std::vector<std::string> Out;
    for (UClass* C : FClassRegistry::All())
    {
        // Game modes are actors too, so they are ruled out by name, as are classes whose native
        // class cannot be created.
        if (C->IsChildOf(AActor::StaticClass()) && !C->IsChildOf(AGameModeBase::StaticClass()) &&
            C->GetNativeClass()->CanCreate())
        {
            Out.push_back(C->GetName());
        }
    }
    std::sort(Out.begin(), Out.end());
    return Out;
}
