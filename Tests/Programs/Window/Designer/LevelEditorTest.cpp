// Editing a level in place: a spawn location moved and saved gives a level `check` accepts with
// the new location, the file's comments kept and nothing else of it rewritten; each edit is
// checked at once, undone and redone; a duplicated gate and spawner play on the next start. The
// walkable grid follows the geometry; placed actors' properties are edited into the file; the
// mouse drags by the tool in hand.
#include "Window/Designer/LevelEditor.h"
#include "Window/Designer/EditGesture.h"
#include "Window/Designer/LevelPreview.h"
#include "Window/Designer/PlacedDetails.h"

#include "Navigation/NavGrid.h"

#include "Support/ProgramRun.h"
#include "palecrest/Commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace
{
using ProgramRun::FProgramRun;
using ProgramRun::Lines;
namespace fs = std::filesystem;

// Each test edits its own copy of the default level, so a save goes over the copy and the game's
// level stays available for comparison.
class LevelEditorTest : public ProgramRun::FScratchTest
{
protected:
    void SetUp() override
    {
        FScratchTest::SetUp();
        Level = (Dir / "Arena.json").string();
        fs::copy_file(PalecrestHost::DefaultLevelPath(), Level);
    }
    FLevelEditor Open()
    {
        std::string Error;
        std::optional<FLevelEditor> E = FLevelEditor::Open(Level, Error);
        EXPECT_TRUE(E) << Error;
        // The editor is moved out of the optional, since returning what the optional holds would
        // otherwise copy it.
        return std::move(*E);
    }
    FProgramRun Palecrest(const std::vector<std::string>& Args)
    {
        return ProgramRun::Run(PALECREST_PROGRAM, Args, Dir);
    }
    std::string Level;
};

// Keeps whole lines that hold a comment, in their order. Comparing two such lists therefore also
// checks the data that shares a line with a comment, and notices a comment that was moved, doubled
// or lost.
std::vector<std::string> CommentLines(const std::string& Text)
{
    std::vector<std::string> Out;
    for (const std::string& L : Lines(Text))
    {
        if (L.find("//") != std::string::npos)
        {
            Out.push_back(L);
        }
    }
    return Out;
}

TEST_F(LevelEditorTest, MovedSpawnLocationSavesOverTheFileWithItsComments)
{
    // Read before anything is saved, since the save goes over this very file.
    const std::string Was = ProgramRun::ReadFile(Level);
    FLevelEditor Editor = Open();
    // Move answers with a text that says why it was refused, and sets the new location in the open
    // level at once; the file changes only on Save.
    ASSERT_EQ(Editor.Move("NorthGate", FVector(250, 1500, 150)), "");
    EXPECT_EQ(Editor.Find("NorthGate")->Location, FVector(250, 1500, 150));
    EXPECT_TRUE(Editor.IsChanged());
    std::string Written, Note;
    // Save fills both strings: the path it wrote to and a note for the user. The note tells
    // whether the comments could be kept, so it is compared whole.
    ASSERT_EQ(Editor.Save(Written, Note), "");
    EXPECT_EQ(Written, Level);
    EXPECT_EQ(Note, "saved " + Level + ", its comments kept");

    // One line changed: the gate's, and on it only its location.
    const std::vector<std::string> A = Lines(Was), B = Lines(ProgramRun::ReadFile(Level));
    // The lines are paired by index below, which works only if the save neither added nor took out
    // a line.
    ASSERT_EQ(A.size(), B.size());
    std::vector<std::pair<std::string, std::string>> Changed;
    for (size_t I = 0; I < A.size(); ++I)
    {
        if (A[I] != B[I])
        {
            Changed.emplace_back(A[I], B[I]);
        }
    }
    ASSERT_EQ(Changed.size(), 1u);
    // The expected line is built from the old one by replacing its location alone, so a change in
    // spacing or in another value on that line fails the test. The brackets are escaped because
    // they would otherwise mean a set of characters.
    EXPECT_EQ(Changed[0].second,
              std::regex_replace(Changed[0].first, std::regex(R"(\[0, 1600, 150\])"), "[250, 1500, 150]"));

    // The separate program reads the file from disk, so the check does not rest on what the editor
    // holds in memory.
    const FProgramRun Check = Palecrest({"check", Written});
    ASSERT_EQ(Check.Exit, 0) << Check.Err;
    EXPECT_NE(Check.Out.find("NorthGate: BP_SpawnLocation at (250, 1500, 150), scaled (6, 3, 1)"),
              std::string::npos)
        << Check.Out;

    // Actors taken out, copied, placed and given properties: the comments all stay.
    ASSERT_EQ(Editor.Delete("Ramp"), "");
    ASSERT_EQ(Editor.Delete("CentreLight"), "");
    std::string Error;
    // Duplicate and Place return the name of the new actor, so a failure is told through Error
    // instead. Names are made from what is at hand: WestGate gives WestGate_2, and BP_Pickup gives
    // NewPickup_1.
    ASSERT_EQ(Editor.Duplicate("WestGate", FVector(0, -800, 0), Error), "WestGate_2") << Error;
    ASSERT_EQ(Editor.Place("BP_Pickup", FVector(0, 500, 100), Error), "NewPickup_1") << Error;
    // The value is JSON text: 40 is a number as it stands, while a name would need quotes inside
    // the string.
    ASSERT_EQ(Editor.SetProperty("PlatformPickup", "HealthRestored", "40"), "");
    // This is the second save from the same editor, over the text that the first one wrote, so the
    // comments have to come through two rewrites.
    ASSERT_EQ(Editor.Save(Written, Note), "");
    const std::string Now = ProgramRun::ReadFile(Level);
    // Compared with the text from before both saves. The order counts as well, so the comments
    // around the deleted actors must stay where they were among the others.
    EXPECT_EQ(CommentLines(Now), CommentLines(Was));
    const FProgramRun Again = Palecrest({"check", Level});
    ASSERT_EQ(Again.Exit, 0) << Again.Err;
    for (const char* Has : {"WestGate_2: BP_SpawnLocation", "NewPickup_1: BP_Pickup"})
    {
        EXPECT_NE(Again.Out.find(Has), std::string::npos) << Again.Out;
    }
    // The colon limits the search to the line that `check` prints for an actor of this name.
    EXPECT_EQ(Again.Out.find("Ramp:"), std::string::npos);
    // A new editor reads the file, which shows that the property was written and that it is the
    // one property this actor is given.
    std::optional<FLevelEditor> Read = FLevelEditor::Open(Level, Error);
    ASSERT_TRUE(Read) << Error;
    EXPECT_EQ(Read->Properties("PlatformPickup"),
              (std::vector<std::pair<std::string, std::string>>{{"HealthRestored", "40"}}));
}

TEST_F(LevelEditorTest, EditsAreCheckedAtOnceAndUndone)
{
    FLevelEditor Editor = Open();
    // The untouched level has no error and no warning, so whatever appears further down comes from
    // the edits.
    EXPECT_EQ(Editor.Error(), "");
    EXPECT_TRUE(Editor.Warnings().empty());

    // A spawn location over nothing: a warning, as `check` gives it.
    ASSERT_EQ(Editor.Move("NorthGate", FVector(0, 9000, 150)), "");
    // A warning leaves the level usable, whereas an error below keeps it from being saved. The
    // move itself was accepted.
    ASSERT_EQ(Editor.Warnings().size(), 1u);
    EXPECT_NE(Editor.Warnings()[0].find("NorthGate"), std::string::npos) << Editor.Warnings()[0];
    // Deleting what a spawner names refuses the level; it is not saved until mended.
    ASSERT_EQ(Editor.Delete("EastGate"), "");
    // The deletion succeeds as an edit and the level as a whole is then in error, because a
    // spawner still names the gate. This lets a designer pass through a broken state and mend it
    // with the next edit.
    EXPECT_NE(Editor.Error().find("EastGate"), std::string::npos) << Editor.Error();
    std::string Written, Note;
    EXPECT_NE(Editor.Save(Written, Note).find("not saved: "), std::string::npos);

    // Two edits were made, the move and the deletion. The first undo brings EastGate back, the
    // second puts NorthGate back at y 1600 and the third finds nothing; the refused save did not
    // count as a step.
    EXPECT_TRUE(Editor.Undo());
    EXPECT_EQ(Editor.Error(), "");
    EXPECT_TRUE(Editor.Find("EastGate"));
    EXPECT_TRUE(Editor.Undo());
    EXPECT_TRUE(Editor.Warnings().empty());
    EXPECT_EQ(Editor.Find("NorthGate")->Location, FVector(0, 1600, 150));
    EXPECT_FALSE(Editor.Undo()) << "nothing left to undo";
    // Redo takes up the edit that was undone last, so the move returns first and the deletion is
    // still waiting.
    EXPECT_TRUE(Editor.Redo());
    EXPECT_EQ(Editor.Find("NorthGate")->Location, FVector(0, 9000, 150));

    std::string Error;
    // The class exists but may not stand in a level on its own. The reason comes through Error,
    // because the return value is kept for the new actor's name.
    EXPECT_EQ(Editor.Place("UHealthComponent", FVector(), Error), "");
    EXPECT_EQ(Error, "\"UHealthComponent\" is not a class a level may place");
    EXPECT_EQ(Editor.Delete("Nobody"), "no actor named \"Nobody\" in " + Level);
    const std::string Placed = Editor.Place("BP_Spawner", FVector(0, 0, 100), Error);
    EXPECT_EQ(Placed, "NewSpawner_1");
    EXPECT_EQ(Editor.Error(), "");
    // Searched and not counted: the redo left NorthGate over nothing, so its warning may stand in
    // the list beside the new spawner's.
    const std::vector<std::string>& Warned = Editor.Warnings();
    EXPECT_TRUE(std::any_of(Warned.begin(), Warned.end(),
                            [](const std::string& W) { return W.find("NewSpawner_1") != std::string::npos; }))
        << "a spawner without a class or a location is warned about";
}

TEST_F(LevelEditorTest, DuplicatedGateAndSpawnerPlayOnTheNextStart)
{
    FLevelEditor Editor = Open();
    std::string Error;
    // The gate is copied before the spawner is pointed at it, because a level in which a spawner
    // names an absent actor is in error.
    const std::string Gate = Editor.Duplicate("WestGate", FVector(0, -800, 0), Error);
    ASSERT_EQ(Gate, "WestGate_2") << Error;
    const std::string Spawner = Editor.Duplicate("WestSpawner", FVector(0, -800, 0), Error);
    ASSERT_EQ(Spawner, "WestSpawner_2") << Error;
    // Sets the copied spawner to the copied gate. The name is JSON text, hence the inner quotes.
    ASSERT_EQ(Editor.SetProperty(Spawner, "WhereToSpawn", "\"WestGate_2\""), "");
    ASSERT_EQ(Editor.Error(), "");
    std::string Written, Note;
    ASSERT_EQ(Editor.Save(Written, Note), "");

    // Plays a level without a window for 30 seconds and reads the count of doctors from the JSON
    // result. Both calls use the same options, so the level is what differs between the two runs.
    const auto Spawned = [&](const std::string& Path)
    {
        const FProgramRun R = Palecrest({"run", Path, "--seconds", "30", "--json"});
        EXPECT_EQ(R.Exit, 0) << R.Err;
        const auto J = nlohmann::json::parse(R.Out);
        return J["doctors"]["spawned"].get<int>();
    };
    // The default level serves as the measure, which works because the edits were made to a copy.
    // The exact counts are left open; one more spawner must simply bring more doctors.
    EXPECT_GT(Spawned(Written), Spawned(PalecrestHost::DefaultLevelPath()))
        << "the new spawner brings doctors in at its own gate";
}

TEST_F(LevelEditorTest, WalkableGridFollowsTheGeometryAsItIsEdited)
{
    FLevelEditor Editor = Open();
    // Turns a point on the floor plan into the number of the region its cell belongs to. Two
    // points can be walked between when their numbers are equal, so the numbers are compared and
    // not checked for a value.
    const auto AreaAt = [](const FLevelPreview& P, float X, float Y)
    { return P.Grid()->RegionOf(P.Grid()->CellAt(X, Y)); };
    const auto HeightAt = [](const FLevelPreview& P, float X, float Y)
    { return P.Grid()->CellPoint(P.Grid()->CellAt(X, Y)).Z; };
    // The player's region is read at the origin of the floor plan and taken from the same preview
    // as the point compared with it, since region numbers of two separate grids need not match.
    const auto PlayersArea = [&](const FLevelPreview& P) { return AreaAt(P, 0.f, 0.f); };

    // A preview is built from the level as it is at that moment. The test makes a new one after
    // each set of edits and keeps this one as the state to compare with.
    const FLevelPreview Before(*Editor.Level());
    ASSERT_TRUE(Before.IsStarted()) << Before.Error();
    // The helpers above follow the grid pointer without a check, so it is asserted before they are
    // used.
    ASSERT_NE(Before.Grid(), nullptr);
    EXPECT_NEAR(HeightAt(Before, 900.f, 900.f), 120.f, 1.f) << "the platform's top";
    EXPECT_EQ(AreaAt(Before, 900.f, 900.f), PlayersArea(Before))
        << "the ramp joins the platform to the floor";
    // The message is built only when the expectation fails, and then there is a first note to
    // read.
    EXPECT_TRUE(Before.Navigation().Notes.empty()) << Before.Navigation().Notes.front();
    // Finds the first rectangle of walkable ground that covers a point, its edges included, or the
    // end of the list if there is none. The result points into the preview, which has to outlive
    // it.
    const auto RunOver = [](const FLevelPreview& P, float X, float Y)
    {
        const std::vector<FNavRun>& Runs = P.Navigation().Runs;
        return std::find_if(Runs.begin(), Runs.end(),
                            [&](const FNavRun& R)
                            { return R.From.X <= X && X <= R.To.X && R.From.Y <= Y && Y <= R.To.Y; });
    };
    // Checked against the end first, because the next line reads the run that was found.
    ASSERT_NE(RunOver(Before, 900.f, 900.f), Before.Navigation().Runs.end());
    EXPECT_TRUE(RunOver(Before, 900.f, 900.f)->bPlayers);

    // Without the ramp the platform is ground of its own, and a gate moved up there is pointed out.
    ASSERT_EQ(Editor.Delete("Ramp"), "");
    // The platform's top is at 120, so 270 puts the gate 150 above it, the same height at which
    // NorthGate stands over the floor.
    ASSERT_EQ(Editor.Move("EastGate", FVector(900, 900, 270)), "");
    const FLevelPreview Cut(*Editor.Level());
    EXPECT_NE(AreaAt(Cut, 900.f, 900.f), PlayersArea(Cut));
    // Taking the ramp away splits one joined area in two, hence exactly one more than before.
    EXPECT_EQ(Cut.Navigation().Areas, Before.Navigation().Areas + 1);
    EXPECT_FALSE(RunOver(Cut, 900.f, 900.f)->bPlayers) << "drawn as cut off";
    // One note and no more: the other gates still stand on ground joined to the player's start and
    // must not be pointed out.
    ASSERT_EQ(Cut.Navigation().Notes.size(), 1u);
    EXPECT_NE(Cut.Navigation().Notes[0].find("EastGate stands on ground the player's start is not joined to"),
              std::string::npos)
        << Cut.Navigation().Notes[0];

    // The platform moved: the grid is built from where the boxes are now.
    ASSERT_TRUE(Editor.Undo() && Editor.Undo());
    // The two undos have brought back the gate's place and the ramp, so the platform is the only
    // thing that differs from the level at the start. It moves to the opposite corner at z 60 and
    // its top is at 120 there, which the two heights below check.
    ASSERT_EQ(Editor.Move("Platform", FVector(-900, -900, 60)), "");
    const FLevelPreview Moved(*Editor.Level());
    EXPECT_NEAR(HeightAt(Moved, 900.f, 900.f), 0.f, 1.f) << "the floor where the platform was";
    EXPECT_NEAR(HeightAt(Moved, -900.f, -900.f), 120.f, 1.f);
}

TEST_F(LevelEditorTest, PlacedActorPropertiesAreEditedIntoTheFileWithUndo)
{
    FLevelEditor Editor = Open();
    // Held in an optional so that it can be replaced further down by a preview of the saved level.
    std::optional<FLevelPreview> Preview(std::in_place, *Editor.Level());
    // The details bring two sources together: the editor for what the file gives an actor, and the
    // preview for the started actor with its values and access.
    std::optional<FPlacedDetails> Spawner = FPlacedDetails::For(Editor, *Preview, "NorthSpawner");
    ASSERT_TRUE(Spawner);
    const FPlacedRow* Where = Spawner->Find("WhereToSpawn");
    ASSERT_NE(Where, nullptr);
    EXPECT_EQ(Where->Row.Widget, EDetailWidget::ObjectPicker);
    EXPECT_TRUE(Where->Row.bEditable);
    // InFile is the JSON text as it stands in the file, quotes included. It is absent for a
    // property that the file leaves out, which is different from one given with some value.
    EXPECT_EQ(Where->InFile, "\"NorthGate\"");
    EXPECT_EQ(Spawner->Find("LaunchStrength")->InFile, std::nullopt) << "the file does not give it";
    const std::vector<std::string> Gates = Spawner->ObjectChoices(Where->Row.ObjectClass);
    // The whole list is compared, so the order of the gates counts, and so does the absence of
    // actors of other classes.
    EXPECT_EQ(Gates, (std::vector<std::string>{"NorthGate", "SouthGate", "EastGate", "WestGate"}))
        << "the picker offers the level's spawn locations";
    // The player exists in the started preview but has no entry in the level file, so there is
    // nothing an edit could be written to.
    EXPECT_FALSE(FPlacedDetails::For(Editor, *Preview, "BP_Selvane_0"))
        << "the player is not placed by the level";

    // What the placed-instance rule forbids, or the loader refuses, leaves the file as it was.
    const auto Forbidden = std::find_if(
        Spawner->Rows().begin(), Spawner->Rows().end(),
        [](const FPlacedRow& R) { return !R.Row.bEditable && R.Row.Widget != EDetailWidget::Heading; });
    ASSERT_NE(Forbidden, Spawner->Rows().end());
    EXPECT_EQ(Spawner->SetText(Forbidden->Row.Path, "1"), Forbidden->Row.ReadOnlyReason);
    EXPECT_NE(Spawner->SetText("LaunchStrength", "\"far\"").find("expected a number"), std::string::npos);
    // This text is well formed and names no actor in the level, so the refusal comes from checking
    // the level with the new value in it.
    EXPECT_NE(Spawner->SetText("WhereToSpawn", "NoSuchGate").find("NoSuchGate"), std::string::npos);
    // A refused value must not leave a step behind, or the user's next undo would seem to do
    // nothing.
    EXPECT_FALSE(Editor.CanUndo()) << "a refused value is no edit";
    EXPECT_EQ(Editor.Error(), "");

    ASSERT_EQ(Spawner->SetText("WhereToSpawn", "WestGate"), "");
    // Three accepted edits follow one another and make three steps of undo. The picker's plain
    // name is written to the file with quotes, and the typed 250.0 keeps its decimal part.
    ASSERT_EQ(Spawner->Set("LaunchStrength", 250.0), "");
    ASSERT_EQ(Spawner->Clear("SpecialEffect"), "");
    // Asks the editor anew on each call, so it shows the state after the latest edit or undo. The
    // text "(none)" stands for a property that the file does not give.
    const auto Given = [&](const std::string& Path)
    {
        for (const auto& [P, V] : Editor.Properties("NorthSpawner"))
        {
            if (P == Path)
            {
                return V;
            }
        }
        return std::string("(none)");
    };
    EXPECT_EQ(Given("WhereToSpawn"), "\"WestGate\"");
    EXPECT_EQ(Given("LaunchStrength"), "250.0");
    EXPECT_EQ(Given("SpecialEffect"), "(none)");
    // Steps come back in reverse order: first the cleared effect, then the launch strength, then
    // the gate. A single redo after that sets only the gate again, and this is the state that gets
    // saved.
    ASSERT_TRUE(Editor.Undo());
    EXPECT_EQ(Given("SpecialEffect"), "\"ArrivalEffect\"") << "undo puts a cleared value back";
    ASSERT_TRUE(Editor.Undo() && Editor.Undo());
    EXPECT_EQ(Given("WhereToSpawn"), "\"NorthGate\"");
    ASSERT_TRUE(Editor.Redo());
    EXPECT_EQ(Given("WhereToSpawn"), "\"WestGate\"");

    // Saved, the level plays with the spawner at its new gate.
    std::string Written, Note;
    ASSERT_EQ(Editor.Save(Written, Note), "");
    std::string Error;
    std::optional<FLevelEditor> Again = FLevelEditor::Open(Written, Error);
    ASSERT_TRUE(Again) << Error;
    // This destroys the preview that Spawner was made from, so Spawner is not used from here on.
    Preview.emplace(*Again->Level());
    const std::optional<FPlacedDetails> Saved = FPlacedDetails::For(*Again, *Preview, "NorthSpawner");
    ASSERT_TRUE(Saved);
    // Row.ValueText is read from the actor that was started, without quotes, whereas InFile would
    // only repeat the text of the file.
    EXPECT_EQ(Saved->Find("WhereToSpawn")->Row.ValueText, "WestGate") << "the started spawner has the value";
}

TEST_F(LevelEditorTest, MouseDragEditsByTheToolInHand)
{
    FLevelEditor Editor = Open();
    FTopDownView View;
    View.Centre = FVector(0, 0, 0);
    View.UpYaw = 90.f;
    View.Scale = 0.25f;
    // The gate's place on screen comes from the same view that the gesture uses, so the drags
    // below are given relative to where the gate is drawn.
    float GateX = 0.f, GateY = 0.f;
    View.ToScreen(Editor.Find("NorthGate")->Location, GateX, GateY);

    FEditGesture Gesture;
    std::string Status;
    // A press on what the level does not place selects nothing and edits nothing.
    EXPECT_EQ(Gesture.Press(Editor, "BP_Selvane_0", GateX, GateY), "");
    // The pointer travels 50 pixels, far enough to count as a drag; nothing is edited because the
    // press took hold of nothing.
    EXPECT_FALSE(Gesture.Release(Editor, EEditTool::Move, View, GateX + 50.f, GateY, Status));
    // A click selects only.
    EXPECT_EQ(Gesture.Press(Editor, "NorthGate", GateX, GateY), "NorthGate");
    // Two pixels of travel still count as a click, so a slightly unsteady hand does not move an
    // actor or leave a step of undo.
    EXPECT_FALSE(Gesture.Release(Editor, EEditTool::Move, View, GateX + 2.f, GateY, Status));
    EXPECT_FALSE(Editor.CanUndo());

    // Moved, the gate follows the pointer: it is drawn where the pointer was let go.
    Gesture.Press(Editor, "NorthGate", GateX + 5.f, GateY + 5.f);
    // The press is 5 pixels off the gate's point both ways and the release is at 85 and 45, a
    // travel of 80 and 40. The gate moves by the travel and keeps its distance from the pointer;
    // it does not jump to it.
    ASSERT_TRUE(Gesture.Release(Editor, EEditTool::Move, View, GateX + 85.f, GateY + 45.f, Status)) << Status;
    EXPECT_EQ(Status, "edited NorthGate");
    float NowX = 0.f, NowY = 0.f;
    View.ToScreen(Editor.Find("NorthGate")->Location, NowX, NowY);
    // Measured on screen through the same view, so the check covers the way from pixels to the
    // world and back. Half a pixel is allowed for rounding.
    EXPECT_NEAR(NowX, GateX + 80.f, 0.5f);
    EXPECT_NEAR(NowY, GateY + 40.f, 0.5f);
    EXPECT_EQ(Editor.Find("NorthGate")->Location.Z, 150.f) << "a move on the floor plan keeps the height";

    // Turning gives half a degree for each pixel: 60 gives 30 and -90 gives -45. Scaling
    // multiplies by e to the power of pixels / 200: about 139 pixels double (6, 3, 1) to (12, 6,
    // 2), and about -220 bring it to a third, (2, 1, 1/3). The factor therefore stays above zero
    // however far the pointer goes to the left.
    struct FCase
    {
        EEditTool Tool;
        float DragX;
        FRotator Rotation;
        FVector Scale;
    } const Cases[] = {
        {EEditTool::Rotate, 60.f, FRotator(0, 30, 0), FVector(6, 3, 1)},
        {EEditTool::Rotate, -90.f, FRotator(0, -45, 0), FVector(6, 3, 1)},
        {EEditTool::Scale, 200.f * std::log(2.f), FRotator(), FVector(12, 6, 2)},
        {EEditTool::Scale, -200.f * std::log(3.f), FRotator(), FVector(2, 1, 1.f / 3.f)},
    };
    for (const FCase& C : Cases)
    {
        // The file is not saved in this test, so opening it again gives each case the gate as it
        // was, with no turn and scale (6, 3, 1), and an undo list of its own.
        std::optional<FLevelEditor> Fresh = Open();
        FEditGesture G;
        G.Press(*Fresh, "NorthGate", 100.f, 100.f);
        // The pointer also goes down by 30 pixels, which must have no effect: these two tools go
        // by the sideways travel.
        ASSERT_TRUE(G.Release(*Fresh, C.Tool, View, 100.f + C.DragX, 130.f, Status)) << Status;
        // A copy of the actor after the drag; the undo below then changes the editor's and not
        // this one.
        const FPlacedActor A = *Fresh->Find("NorthGate");
        EXPECT_NEAR(A.Rotation.Yaw, C.Rotation.Yaw, 0.01f) << "drag " << C.DragX;
        EXPECT_NEAR(A.Scale.X, C.Scale.X, 0.01f) << "drag " << C.DragX;
        EXPECT_NEAR(A.Scale.Y, C.Scale.Y, 0.01f) << "drag " << C.DragX;
        EXPECT_NEAR(A.Scale.Z, C.Scale.Z, 0.01f) << "drag " << C.DragX;
        EXPECT_EQ(A.Location, FVector(0, 1600, 150)) << "turning and scaling leave the place";
        ASSERT_TRUE(Fresh->Undo());
        EXPECT_EQ(Fresh->Find("NorthGate")->Scale, FVector(6, 3, 1)) << "one drag is one step of undo";
    }
}
} // namespace
