// Editing a level in place: a spawn location moved and saved gives a level `check` accepts with
// the new location (the Arena's comments cannot be kept, so the copy is named); each edit is
// checked at once, undone and redone; a duplicated gate and spawner play on the next start.
#include "Window/Designer/LevelEditor.h"

#include "Support/ProgramRun.h"
#include "palecrest/Commands.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
using ProgramRun::FProgramRun;
namespace fs = std::filesystem;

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
        return std::move(*E);
    }
    FProgramRun Palecrest(const std::vector<std::string>& Args)
    {
        return ProgramRun::Run(PALECREST_PROGRAM, Args, Dir);
    }
    std::string Level;
};

TEST_F(LevelEditorTest, MovedSpawnLocationSavesToALevelCheckAccepts)
{
    FLevelEditor Editor = Open();
    ASSERT_EQ(Editor.Move("NorthGate", FVector(250, 1500, 150)), "");
    EXPECT_EQ(Editor.Find("NorthGate")->Location, FVector(250, 1500, 150));
    EXPECT_TRUE(Editor.IsChanged());
    std::string Written, Note;
    ASSERT_EQ(Editor.Save(Written, Note), "");
    EXPECT_EQ(Written, (Dir / "Arena.edited.json").string()) << "the Arena has comments: a copy is written";
    EXPECT_NE(
        Note.find("has comments, which the editor cannot keep: the edited level is written to " + Written),
        std::string::npos)
        << Note;
    EXPECT_TRUE(ProgramRun::ReadFile(Level) == ProgramRun::ReadFile(PalecrestHost::DefaultLevelPath()))
        << "the original file is left as it was";

    const FProgramRun Check = Palecrest({"check", Written});
    ASSERT_EQ(Check.Exit, 0) << Check.Err;
    EXPECT_NE(Check.Out.find("NorthGate: BP_SpawnLocation at (250, 1500, 150), scaled (6, 3, 1)"),
              std::string::npos)
        << Check.Out;

    // The copy has no comments: saved again, it is written over itself.
    std::string Error;
    std::optional<FLevelEditor> Again = FLevelEditor::Open(Written, Error);
    ASSERT_TRUE(Again) << Error;
    ASSERT_EQ(Again->Move("SouthGate", FVector(0, -1500, 150)), "");
    ASSERT_EQ(Again->Save(Written, Note), "");
    EXPECT_EQ(Written, (Dir / "Arena.edited.json").string());
    EXPECT_EQ(Note, "");
}

TEST_F(LevelEditorTest, EditsAreCheckedAtOnceAndUndone)
{
    FLevelEditor Editor = Open();
    EXPECT_EQ(Editor.Error(), "");
    EXPECT_TRUE(Editor.Warnings().empty());

    // A spawn location over nothing: a warning, as `check` gives it.
    ASSERT_EQ(Editor.Move("NorthGate", FVector(0, 9000, 150)), "");
    ASSERT_EQ(Editor.Warnings().size(), 1u);
    EXPECT_NE(Editor.Warnings()[0].find("NorthGate"), std::string::npos) << Editor.Warnings()[0];
    // Deleting what a spawner names refuses the level; it is not saved until mended.
    ASSERT_EQ(Editor.Delete("EastGate"), "");
    EXPECT_NE(Editor.Error().find("EastGate"), std::string::npos) << Editor.Error();
    std::string Written, Note;
    EXPECT_NE(Editor.Save(Written, Note).find("not saved: "), std::string::npos);

    EXPECT_TRUE(Editor.Undo());
    EXPECT_EQ(Editor.Error(), "");
    EXPECT_TRUE(Editor.Find("EastGate"));
    EXPECT_TRUE(Editor.Undo());
    EXPECT_TRUE(Editor.Warnings().empty());
    EXPECT_EQ(Editor.Find("NorthGate")->Location, FVector(0, 1600, 150));
    EXPECT_FALSE(Editor.Undo()) << "nothing left to undo";
    EXPECT_TRUE(Editor.Redo());
    EXPECT_EQ(Editor.Find("NorthGate")->Location, FVector(0, 9000, 150));

    std::string Error;
    EXPECT_EQ(Editor.Place("UHealthComponent", FVector(), Error), "");
    EXPECT_EQ(Error, "\"UHealthComponent\" is not a class a level may place");
    EXPECT_EQ(Editor.Delete("Nobody"), "no actor named \"Nobody\" in " + Level);
    const std::string Placed = Editor.Place("BP_Spawner", FVector(0, 0, 100), Error);
    EXPECT_EQ(Placed, "NewSpawner_1");
    EXPECT_EQ(Editor.Error(), "");
    const std::vector<std::string>& Warned = Editor.Warnings();
    EXPECT_TRUE(std::any_of(Warned.begin(), Warned.end(),
                            [](const std::string& W) { return W.find("NewSpawner_1") != std::string::npos; }))
        << "a spawner without a class or a location is warned about";
}

TEST_F(LevelEditorTest, DuplicatedGateAndSpawnerPlayOnTheNextStart)
{
    FLevelEditor Editor = Open();
    std::string Error;
    const std::string Gate = Editor.Duplicate("WestGate", FVector(0, -800, 0), Error);
    ASSERT_EQ(Gate, "WestGate_2") << Error;
    const std::string Spawner = Editor.Duplicate("WestSpawner", FVector(0, -800, 0), Error);
    ASSERT_EQ(Spawner, "WestSpawner_2") << Error;
    ASSERT_EQ(Editor.SetProperty(Spawner, "WhereToSpawn", "\"WestGate_2\""), "");
    ASSERT_EQ(Editor.Error(), "");
    std::string Written, Note;
    ASSERT_EQ(Editor.Save(Written, Note), "");

    const auto Spawned = [&](const std::string& Path)
    {
        const FProgramRun R = Palecrest({"run", Path, "--seconds", "30", "--json"});
        EXPECT_EQ(R.Exit, 0) << R.Err;
        const auto J = nlohmann::json::parse(R.Out);
        return J["doctors"]["spawned"].get<int>();
    };
    EXPECT_GT(Spawned(Written), Spawned(Level)) << "the new spawner brings doctors in at its own gate";
}
} // namespace
