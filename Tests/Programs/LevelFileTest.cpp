/*
 * Checks that a level file is either refused with an error naming the place, or turned into a
 * world with the actors, values and calls it describes. The refusals feed small JSON texts to
 * ParseLevel, or paths to LoadLevelFile, and compare the error text; the result then holds no
 * level. The good case goes on from parsing to SpawnLevel, the world's BeginPlay and
 * RunLevelStartCalls, in that order, and then reads the probe actor back. Level, Props and Calls
 * wrap a fragment in a complete level, so that a case shows only its own mistake.
 */
#include "LevelLoader/LevelFile.h"
#include "HostTestClasses.h"

#include "GameFramework/GameMode.h"
#include "GameFramework/PlayerStart.h"
#include "World/World.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// One row of the table of refusals: a text that must not load, and what the error must say about
// it.
struct FBadFile
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters and digits, as gtest requires of parameter names.
    const char* Case;
    std::string Text;
    std::vector<std::string> Expected; // fragments of the message, in order
};

// gtest finds this by argument-dependent lookup when it prints a parameter. Without it a failure
// would show the struct as raw bytes.
void PrintTo(const FBadFile& Bad, std::ostream* Os)
{
    *Os << Bad.Case;
}

// A probe with a floor and a player start beside it, for references.
std::string Level(const std::string& ProbeFields)
{
    // The probe comes first, so its place in messages is actors[0]. The comma is added only when
    // there are fields, since a trailing comma would make the JSON malformed and hide the mistake
    // under test.
    return R"({"actors": [
  {"class": "ALevelProbe", "name": "Probe")" +
           (ProbeFields.empty() ? "" : ", " + ProbeFields) + R"(},
  {"class": "ABlockingBox", "name": "Floor"},
  {"class": "APlayerStart", "name": "Start"}
]})";
}

// Puts the body in the probe's "properties" object: Props of "Count": 1.5 gives a level whose
// mistake lies at properties.Count of actors[0].
std::string Props(const std::string& Body)
{
    return Level(R"("properties": {)" + Body + "}");
}
// Puts the body in the probe's "calls" array, so a single call given here is calls[0] in messages.
std::string Calls(const std::string& Body)
{
    return Level(R"("calls": [)" + Body + "]");
}

class LevelFileRefuses : public ::testing::TestWithParam<FBadFile>
{
};

// Runs once for each row of the table instantiated below.
TEST_P(LevelFileRefuses, NamingTheFileThePlaceAndWhatWasExpected)
{
    const FBadFile& Bad = GetParam();
    const FLevelLoadResult Result = ParseLevel(Bad.Text, "Levels/Bad.json");
    ASSERT_FALSE(Result.Level.has_value());
    const std::string Message = Result.Error.ToString();
    // The search position moves forward only, so the fragments must appear in the listed order and
    // may not overlap.
    size_t From = 0;
    for (const std::string& Fragment : Bad.Expected)
    {
        const size_t At = Message.find(Fragment, From);
        EXPECT_NE(At, std::string::npos) << "missing: " << Fragment << "\nmessage: " << Message;
        // After a miss the position stays where it was, so the remaining fragments are still
        // looked for and one run reports each that is absent.
        From = At == std::string::npos ? From : At + Fragment.size();
    }
}

const std::string TextWithLines = "{\"actors\": [\n  {\"class\": \"ALevelProbe\",\n  }\n]}";
// The largest double is about 1.8e308, so 1e400 cannot be held even before it would be narrowed to
// a float.
const std::string HugeNumber = Level(R"("location": [1e400, 0, 0])");
const std::string TopArray = "[]";
const std::string NoActors = "{}";
// Lacks "actors" as well as having an unknown key. The unknown key is what must be reported,
// because it explains the absence and allows a suggestion.
const std::string TopTypo = R"({"actor": []})";
const std::string KillZNotANumber = R"({"killZ": "low", "actors": []})";
const std::string UnknownClass = R"({"actors": [{"class": "ALevelProbee", "name": "Probe"}]})";
// The actor has no name, so its place in the message is plain actors[0], without the quoted name
// that the probe's errors carry.
const std::string GameModeAsActor = R"({"actors": [{"class": "AGameMode"}]})";
const std::string ActorAsGameMode = R"({"gameMode": {"class": "ALevelProbe"}, "actors": []})";
const std::string ActorKeyTypo = Level(R"("rotaton": [0, 90, 0])");
const std::string RotationNotArray = Level(R"("rotation": 90)");
// The two actors differ in class, yet the name still clashes: names are unique over the whole
// level. The later one is blamed and the message points back to the earlier.
const std::string DuplicateName =
    R"({"actors": [{"class": "ABlockingBox", "name": "A"}, {"class": "APlayerStart", "name": "A"}]})";
// A class name, an underscore and a number is the form the world gives to actors it names itself,
// so a placed actor may not take it.
const std::string SpawnedName = R"({"actors": [{"class": "ALevelProbe", "name": "ALevelProbe_0"}]})";
const std::string MisspeltProperty = Props(R"("Cont": 3)");
const std::string DefaultsOnly = Props(R"("Tuning": 3)");
const std::string VisibleOnly = Props(R"("Shown": 3)");
// Even an empty object is refused: the property's type is the reason, not anything inside the
// braces.
const std::string StructProperty = Props(R"("Stats": {})");
const std::string BoolAsString = Props(R"("bArmed": "yes")");
// Above the int32 maximum of 2147483647. The message must repeat the number as written, not a
// wrapped value.
const std::string IntTooBig = Props(R"("Count": 3000000000)");
// A fraction is refused rather than rounded or cut to 1.
const std::string IntFraction = Props(R"("Count": 1.5)");
// Stored without a check in a uint8, -1 would wrap to 255, a value that looks valid.
const std::string ByteNegative = Props(R"("Small": -1)");
// Fits a double but not a float, whose largest value is about 3.4e38, so this must be caught at
// the narrowing and not by the parser, unlike 1e400.
const std::string FloatTooBig = Props(R"("Speed": 1e39)");
const std::string VectorShort = Props(R"("Offset": [1, 2])");
const std::string VectorElement = Props(R"("Offset": [1, "a", 3])");
// Only the middle component is beyond 255, so the message must point at Tint[1] and not at the
// colour as a whole.
const std::string ColorComponent = Props(R"("Tint": [0, 300, 0])");
const std::string EnumTypo = Props(R"("Difficulty": "DS_HARDD")");
// The end marker is an enumerator but not a setting, so it is refused like a typo.
const std::string EnumEndMarker = Props(R"("Difficulty": "DS_MAX")");
const std::string MissingReference = Props(R"("Target": "Flor")");
// The actor exists, but Target holds an ABlockingBox and "Start" is an APlayerStart. A reference
// is checked for its class as well as its name.
const std::string WrongReference = Props(R"("Target": "Start")");
const std::string ClassNotActor = Props(R"("WhatToMake": "UBoxComponent")");
// A bare asset name is not enough; the good level further down gives a full path,
// /Game/FX/P_LevelTest.
const std::string AssetWithoutPath = Props(R"("Particle": "P_Spark")");
const std::string FunctionTypo = Calls(R"({"function": "SetDificulty", "args": ["DS_HARD"]})");
const std::string NotCallable = Calls(R"({"function": "NotForScripts"})");
// ReadCount writes through a non-const reference, and a level file has nowhere to receive the
// result, so the function is refused whatever arguments are given.
const std::string OutParameter = Calls(R"({"function": "ReadCount", "args": [1]})");
const std::string ArgumentCount = Calls(R"({"function": "SetDifficulty", "args": []})");
// Enums are given by name only. A number is refused even where an enumerator might have that
// value.
const std::string EnumByNumber = Calls(R"({"function": "SetDifficulty", "args": [2]})");
const std::string ArgumentReference = Calls(R"({"function": "AimAt", "args": ["Nowhere"]})");
// Arguments are held to the same ranges as properties: SetSmall takes a uint8, so 300 must not be
// cut to 44.
const std::string ByteArgument = Calls(R"({"function": "SetSmall", "args": [300]})");
const std::string ClassArgument = Calls(R"({"function": "MakeOne", "args": ["UBoxComponent"]})");

// The rows pair the texts above with fragments of their messages. Most leave out the file name and
// list only the parts that matter, so wording between fragments may change freely. The lambda at
// the end names each test after its row's Case.
INSTANTIATE_TEST_SUITE_P(
    BadFiles, LevelFileRefuses,
    ::testing::Values(
        FBadFile{"MalformedJson", TextWithLines, {"Levels/Bad.json: line 3, column 3: malformed JSON"}},
        FBadFile{
            "NumberBeyondAnyRange",
            HugeNumber,
            {"Levels/Bad.json: actors[0].location[0]: the number 1e400 is out of range (beyond a double)"}},
        FBadFile{"TopLevelNotAnObject", TopArray, {"Levels/Bad.json: top level: expected an object"}},
        FBadFile{"NoActors", NoActors, {"top level: expected the key \"actors\""}},
        FBadFile{"TopLevelTypo", TopTypo, {"actor: unknown key \"actor\" (did you mean \"actors\"?)"}},
        FBadFile{
            "KillHeightNotANumber", KillZNotANumber, {"killZ: expected a number, got the string \"low\""}},
        FBadFile{
            "UnknownClass",
            UnknownClass,
            {"actors[0] \"Probe\": class: no class named \"ALevelProbee\"", "did you mean \"ALevelProbe\"?"}},
        FBadFile{"GameModeAmongActors", GameModeAsActor, {"actors[0]: class:", "under \"gameMode\""}},
        FBadFile{"GameModeOfAnotherClass",
                 ActorAsGameMode,
                 {"gameMode: class: \"ALevelProbe\" is not an AGameModeBase"}},
        FBadFile{"ActorKeyTypo",
                 ActorKeyTypo,
                 {"actors[0] \"Probe\": rotaton: unknown key", "did you mean \"rotation\"?"}},
        FBadFile{"RotationNotAnArray",
                 RotationNotArray,
                 {"actors[0] \"Probe\": rotation: expected an array of three numbers [pitch, yaw, roll]"}},
        FBadFile{"DuplicateName", DuplicateName, {"actors[1]: name:", "already used by actors[0]"}},
        FBadFile{"NameOfASpawnedActor", SpawnedName, {"actors[0]: name:", "given to spawned actors"}},
        FBadFile{"MisspeltProperty",
                 MisspeltProperty,
                 {"Levels/Bad.json: actors[0] \"Probe\": properties.Cont: no property named \"Cont\" on "
                  "ALevelProbe",
                  "(did you mean \"Count\"?)"}},
        FBadFile{"PropertyOnDefaultsOnly",
                 DefaultsOnly,
                 {"properties.Tuning: Tuning is not editable on placed instances (it is set on class "
                  "defaults only)"}},
        FBadFile{"PropertyShownReadOnly", VisibleOnly, {"properties.Shown:", "shown read-only"}},
        FBadFile{"StructProperty", StructProperty, {"Stats (AttackStatsStruct) cannot be given"}},
        FBadFile{"BoolAsString", BoolAsString, {"properties.bArmed: expected true or false", "\"yes\""}},
        FBadFile{"IntegerOutOfRange",
                 IntTooBig,
                 {"properties.Count: expected a whole number from -2147483648 to 2147483647 (int32), got "
                  "3000000000"}},
        FBadFile{"IntegerWithFraction", IntFraction, {"properties.Count:", "got the number 1.5"}},
        FBadFile{"NegativeByte", ByteNegative, {"properties.Small:", "from 0 to 255 (uint8), got -1"}},
        FBadFile{"FloatOutOfRange", FloatTooBig, {"properties.Speed:", "within the range of a float"}},
        FBadFile{"VectorTooShort", VectorShort, {"properties.Offset: expected an array of three numbers"}},
        FBadFile{"VectorElementNotANumber", VectorElement, {"properties.Offset[1]: expected a number"}},
        FBadFile{"ColorComponentTooLarge", ColorComponent, {"properties.Tint[1]:", "from 0 to 255"}},
        FBadFile{"EnumValueTypo",
                 EnumTypo,
                 {"properties.Difficulty: expected one of DS_EASY, DS_NORMAL, DS_HARD (DifficultySettings)",
                  "(did you mean \"DS_HARD\"?)"}},
        FBadFile{"EnumEndMarker", EnumEndMarker, {"properties.Difficulty: expected one of", "\"DS_MAX\""}},
        FBadFile{"ReferenceToMissingActor",
                 MissingReference,
                 {"properties.Target: no actor named \"Flor\" in this level", "(did you mean \"Floor\"?)"}},
        FBadFile{"ReferenceToActorOfWrongClass",
                 WrongReference,
                 {"properties.Target: \"Start\" is an APlayerStart; expected an ABlockingBox"}},
        FBadFile{"ClassOutsideTheRequiredBase",
                 ClassNotActor,
                 {"properties.WhatToMake: \"UBoxComponent\" is not an AActor"}},
        FBadFile{"AssetWithoutPath",
                 AssetWithoutPath,
                 {"properties.Particle: expected the path of a UParticleSystem asset"}},
        FBadFile{
            "UnknownFunction",
            FunctionTypo,
            {"calls[0].function: no function named \"SetDificulty\"", "(did you mean \"SetDifficulty\"?)"}},
        FBadFile{"FunctionNotScriptCallable", NotCallable, {"NotForScripts is not callable from scripts"}},
        FBadFile{"FunctionWithOutputParameter", OutParameter, {"output parameter Out"}},
        FBadFile{"WrongArgumentCount",
                 ArgumentCount,
                 {"calls[0].args: SetDifficulty(DifficultySettings Setting) takes 1 argument(s), got 0"}},
        FBadFile{
            "EnumArgumentByNumber",
            EnumByNumber,
            {"calls[0].args[0] (Setting): expected one of DS_EASY, DS_NORMAL, DS_HARD", "got the number 2"}},
        FBadFile{"ArgumentReferenceToMissingActor",
                 ArgumentReference,
                 {"calls[0].args[0] (At): no actor named \"Nowhere\""}},
        FBadFile{"ByteArgumentOutOfRange",
                 ByteArgument,
                 {"calls[0].args[0] (Value): expected a whole number from 0 to 255 (uint8), got 300"}},
        FBadFile{"ClassArgumentOutsideTheRequiredBase",
                 ClassArgument,
                 {"calls[0].args[0] (What): \"UBoxComponent\" is not an AActor"}}),
    [](const ::testing::TestParamInfo<FBadFile>& Info) { return std::string(Info.param.Case); });

// A key given twice is refused with its place: which of the two values was meant cannot be known.
TEST(LevelFile, KeysGivenTwiceAreRefusedWithTheirPlace)
{
    struct FCase
    {
        const char* Text;
        const char* Expected;
    };
    // The expected texts are whole messages. In the first, the repeated key is in the second
    // actor, hence actors[1]; in the second it is at the top level, so no place precedes it.
    // ALevelProbe has no property "Amount", yet the repetition is what must be reported, so it is
    // found before properties are looked up on the class.
    const FCase Cases[] = {
        {R"({"actors": [{"class": "ABlockingBox", "name": "Floor"},
            {"class": "ALevelProbe", "location": [1, 0, 0], "location": [2, 0, 0]}]})",
         "Twice.json: actors[1]: the key \"location\" is given twice"},
        {R"({"description": "a", "actors": [], "description": "b"})",
         "Twice.json: the key \"description\" is given twice"},
        {R"({"actors": [{"class": "ALevelProbe", "properties": {"Amount": 1, "Amount": 2}}]})",
         "Twice.json: actors[0].properties: the key \"Amount\" is given twice"},
    };
    for (const FCase& C : Cases)
    {
        const FLevelLoadResult Refused = ParseLevel(C.Text, "Twice.json");
        EXPECT_FALSE(Refused.Level.has_value()) << C.Expected;
        EXPECT_EQ(Refused.Error.ToString(), C.Expected);
    }
    // Tuning files follow the same rule. The dot belongs to the key's text, so the place ends at
    // BP_Doctor and the dotted key is quoted whole.
    const FTuningLoadResult Tuning = ParseTuning(
        R"({"defaults": {"BP_Doctor": {"AttackStats.AttackDamage": 6, "AttackStats.AttackDamage": 60}}})",
        "T.json");
    EXPECT_FALSE(Tuning.Tuning.has_value());
    EXPECT_EQ(Tuning.Error.ToString(),
              "T.json: defaults.BP_Doctor: the key \"AttackStats.AttackDamage\" is given twice");
}

TEST(LevelFile, MissingFileIsRefusedWithItsPath)
{
    const FLevelLoadResult Result = LoadLevelFile("/nonexistent/Levels/Nowhere.json");
    ASSERT_FALSE(Result.Level.has_value());
    // The words in brackets are the system's own text for a missing file, so the reader learns why
    // the open failed and not only that it did.
    EXPECT_EQ(
        Result.Error.ToString(),
        "/nonexistent/Levels/Nowhere.json: cannot open the file (No such file or directory); expected a "
        "readable level file (.json)");
}

// Only a regular file of bounded size is read: a device would be read forever, a pipe with no
// writer would block, and a directory is no malformed JSON.
TEST(LevelFile, ReadsOnlyRegularFilesOfBoundedSize)
{
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path Dir = fs::temp_directory_path() / ("palecrest-levelfile-" + std::to_string(getpid()));
    fs::create_directories(Dir);
    const fs::path Fifo = Dir / "pipe.json";
    ASSERT_EQ(mkfifo(Fifo.c_str(), 0600), 0);
    // The file must exist before it can be resized, so it is created empty first.
    const fs::path Huge = Dir / "huge.json";
    std::ofstream(Huge).close();
    fs::resize_file(Huge, MaxLevelFileBytes + 1); // sparse: no disk is spent

    // Each row holds a path and the message after it. The size of the last is one byte over the
    // limit: 64 * 1024 * 1024 + 1 = 67108865.
    const std::pair<fs::path, std::string> Cases[] = {
        {Dir, ": is a directory; expected a level file (.json)"},
        {Fifo, ": is a pipe (FIFO); expected a level file (.json)"},
        {"/dev/zero", ": is a device; expected a level file (.json)"},
        {Huge, ": the file is 67108865 bytes; a level file is at most 64 MiB"},
    };
    for (const auto& [Path, Expected] : Cases)
    {
        const FLevelLoadResult Result = LoadLevelFile(Path.string());
        ASSERT_FALSE(Result.Level.has_value()) << Path;
        EXPECT_EQ(Result.Error.ToString(), Path.string() + Expected);
    }
    fs::remove_all(Dir);
}

// Depth opening brackets, then as many closing ones: Nested(3) is [[[]]], a valid array three
// levels deep.
std::string Nested(size_t Depth)
{
    return std::string(Depth, '[') + std::string(Depth, ']');
}

// Nesting is bounded wherever it happens, with the place where it went too deep; brackets inside
// strings and comments are text, not nesting.
TEST(LevelFile, NestingDeeperThanTheBoundIsRefusedWithItsPlace)
{
    const std::string Deep = Nested(70000);
    struct FCase
    {
        const char* Case;
        std::string Text;
        std::string Expected;
    };
    const std::string TooDeep = "arrays and objects nested deeper than 256 levels; expected a level file";
    const FCase Cases[] = {
        // The 256th bracket inside the top-level object is the 257th level.
        {"InsideAMember", R"({"description": )" + Deep + R"(, "actors": []})",
         "line 1, column 272: " + TooDeep},
        {"TheWholeFile", Deep, "line 1, column 257: " + TooDeep},
        {"OnALaterLine", "{\n\"actors\": [],\n\"description\": " + Deep + "}",
         "line 3, column 271: " + TooDeep},
        {"AtTheBound", R"({"description": )" + Nested(255) + R"(, "actors": []})",
         "description: expected a string, got an array of 1"},
        {"BracketsInStringsAndComments",
         "// " + std::string(300, '[') + "\n/* " + std::string(300, '{') + " */\n" + R"({"description": ")" +
             std::string(300, '[') + R"(", "actors": {}})",
         "actors: expected an array of actors, got an object"},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Case);
        const FLevelLoadResult Result = ParseLevel(Case.Text, "Deep.json");
        ASSERT_FALSE(Result.Level.has_value());
        EXPECT_EQ(Result.Error.ToString(), "Deep.json: " + Case.Expected);
    }
}

// A name of a megabyte is cut in the message and gets no suggestion (whose cost grows with the
// square of its length); a cut never splits a character.
TEST(LevelFile, LongNamesAreCutInMessagesAndNotSuggestedFor)
{
    // 11 bytes of a real class name and 1048576 more make the 1048587 bytes that the message must
    // state.
    std::string LongClass = "ALevelProbe" + std::string(1 << 20, 'e');
    std::string Accented;
    for (int I = 0; I < 100; ++I)
    {
        // Each character is two bytes in UTF-8, so the name is 200 bytes long and the 48 bytes
        // shown are 24 whole characters.
        Accented += "\xc3\xa9"; // é
    }
    // The long text is in turn a class name, a property name and a string value. The property name
    // appears twice in its message, in the place and in the complaint, and must be cut in both.
    const std::pair<std::string, std::string> Cases[] = {
        {R"({"actors": [{"class": ")" + LongClass + R"("}]})",
         "actors[0]: class: no class named \"ALevelProbeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee...\" (1048587 "
         "bytes); expected an actor class"},
        {Props("\"" + Accented + "\": 1"), "properties.\"" + Accented.substr(0, 48) +
                                               "...\" (200 bytes): no property named \"" +
                                               Accented.substr(0, 48) + "...\" (200 bytes) on ALevelProbe"},
        {Props("\"bArmed\": \"" + std::string(5000, 'y') + "\""),
         "properties.bArmed: expected true or false (bool), got the string \"" + std::string(48, 'y') +
             "...\" (5000 bytes)"},
    };
    for (const auto& [Text, Expected] : Cases)
    {
        const FLevelLoadResult Result = ParseLevel(Text, "Long.json");
        ASSERT_FALSE(Result.Level.has_value());
        const std::string Message = Result.Error.ToString();
        // Only the start of the message is printed on failure, so a message that was not cut would
        // not flood the log with a megabyte.
        EXPECT_NE(Message.find(Expected), std::string::npos) << Message.substr(0, 400);
        EXPECT_LT(Message.size(), 400u);
        EXPECT_EQ(Message.find("did you mean"), std::string::npos);
    }
}

// The world names spawned actors <Class>_<n>; only that form is kept from placed actors.
TEST(LevelFile, NamesEndingInAnUnderscoreOrAWordAreAccepted)
{
    // Each name misses the reserved form in one way: nothing after the underscore, a word after
    // it, a digit followed by a letter, or no class before it.
    for (const char* Name : {"Gate_", "ABlockingBox_", "ABlockingBox_North", "ABlockingBox_1a", "_7"})
    {
        const std::string Text =
            std::string(R"({"actors": [{"class": "ABlockingBox", "name": ")") + Name + R"("}]})";
        const FLevelLoadResult Result = ParseLevel(Text, "Names.json");
        EXPECT_TRUE(Result.Level.has_value()) << Name << ": " << Result.Error.ToString();
    }
}

// Everything a level can say, with a reference to an actor placed after the one that names it.
TEST(LevelFile, SpawnsActorsWithTheirValuesReferencesAndStartCalls)
{
    // The values differ from the probe's defaults where those are shown, so a property that was
    // skipped would be noticed. Target names "Floor", which comes later in the list, so references
    // can be resolved only once the actors are known. The player start has no name, to show the
    // one it is given.
    const std::string Text = R"(// Comments are allowed.
{
  "gameMode": {"class": "AGameMode"},
  "actors": [
    {"class": "ALevelProbe", "name": "Probe", "location": [1, 2, 3], "rotation": [0, 90, 0], "scale": 2,
     "properties": {"Count": -5, "Small": 255, "Speed": 2.5, "bArmed": true, "Offset": [4, 5, 6],
                    "Facing": [10, 20, 30], "Tint": [1, 2, 3], "Label": "hello", "Marker": "Mark",
                    "Difficulty": "DS_HARD", "Target": "Floor", "WhatToMake": "ABlockingBox",
                    "Particle": "/Game/FX/P_LevelTest"},
     "calls": [{"function": "SetDifficulty", "args": ["DS_NORMAL"]}, {"function": "AimAt", "args": ["Floor"]}]},
    {"class": "ABlockingBox", "name": "Floor", "location": [0, 0, -50], "properties": {"BoxExtent": [500, 400, 50]}},
    {"class": "APlayerStart"}
  ]
})";
    const FLevelLoadResult Result = ParseLevel(Text, "Good.json");
    ASSERT_TRUE(Result.Level.has_value()) << Result.Error.ToString();

    UWorld World;
    // Spawned.Actors keeps the order of the file, which the indexes below rely on.
    const FSpawnedLevel Spawned = SpawnLevel(*Result.Level, World);
    World.BeginPlay();
    // The calls act on the spawned actors, after the world has begun play, and find them through
    // Spawned.
    RunLevelStartCalls(*Result.Level, Spawned);

    ASSERT_EQ(Spawned.Actors.size(), 3u);
    auto* Probe = dynamic_cast<ALevelProbe*>(Spawned.Actors[0]);
    auto* Floor = dynamic_cast<ABlockingBox*>(Spawned.Actors[1]);
    // A cast gives null if the actor is of another class, so this must stop the test before either
    // pointer is used.
    ASSERT_TRUE(Probe && Floor);
    EXPECT_EQ(World.GetAuthGameMode(), Spawned.GameMode);
    EXPECT_EQ(Probe->GetName(), "Probe");
    EXPECT_EQ(Probe->GetActorLocation(), FVector(1.f, 2.f, 3.f));
    // Rotations are written pitch, yaw, roll, so the 90 in the middle is the yaw.
    EXPECT_FLOAT_EQ(Probe->GetActorRotation().Yaw, 90.f);
    // A single number for "scale" applies to all three axes.
    EXPECT_EQ(Probe->GetActorScale3D(), FVector(2.f, 2.f, 2.f));

    EXPECT_EQ(Probe->Count, -5);
    EXPECT_EQ(Probe->Small, 255);
    EXPECT_FLOAT_EQ(Probe->Speed, 2.5f);
    EXPECT_TRUE(Probe->bArmed);
    EXPECT_EQ(Probe->Offset, FVector(4.f, 5.f, 6.f));
    EXPECT_EQ(Probe->Facing, FRotator(10.f, 20.f, 30.f));
    EXPECT_EQ(Probe->Tint, FColor(1, 2, 3));
    EXPECT_EQ(Probe->Label, "hello");
    EXPECT_EQ(Probe->Marker, FName("Mark"));
    // The start call passed DS_NORMAL, but the probe only records that call; the field must still
    // hold the value from "properties".
    EXPECT_EQ(Probe->Difficulty, DifficultySettings::DS_HARD);
    EXPECT_EQ(Probe->Target.Get(), Floor);
    EXPECT_EQ(Probe->WhatToMake.Get(), ABlockingBox::StaticClass());
    ASSERT_NE(Probe->Particle, nullptr);
    // The particle's name is the full path from the file, not just its last part.
    EXPECT_EQ(Probe->Particle->GetName(), "/Game/FX/P_LevelTest");
    // The log shows that both calls ran, in file order, with the enum and the reference converted.
    // The outer parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(Probe->Calls, (std::vector<std::string>{"SetDifficulty DS_NORMAL", "AimAt Floor"}));

    // Placed values are in before the actor registers its components.
    EXPECT_EQ(Floor->GetBox()->GetUnscaledBoxExtent(), FVector(500.f, 400.f, 50.f));
    // The unnamed actor gets its class name and a number from 0, the form that placed names may
    // not use.
    EXPECT_EQ(Spawned.Actors[2]->GetName(), "APlayerStart_0");
}

TEST(LevelFile, EveryShippedLevelIsValid)
{
    // The content folder is compiled in as a macro, so the test does not depend on the directory
    // it is run from.
    const std::filesystem::path Levels = std::filesystem::path(PALECREST_CONTENT_DIR) / "Levels";
    int Checked = 0;
    for (const auto& Entry : std::filesystem::directory_iterator(Levels))
    {
        if (Entry.path().extension() == ".json")
        {
            const FLevelLoadResult Result = LoadLevelFile(Entry.path().string());
            // Does not stop at the first bad level, so one run lists them all.
            EXPECT_TRUE(Result.Level.has_value()) << Result.Error.ToString();
            ++Checked;
        }
    }
    // Without this an empty folder would pass with nothing checked.
    EXPECT_GT(Checked, 0) << "no level files in " << Levels;
}
} // namespace
