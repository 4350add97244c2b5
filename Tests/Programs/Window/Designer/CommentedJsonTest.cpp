// Saving an edited level over its file: what changed is written anew and everything else of the
// text, comments and layout, stays as it was; a text that cannot be followed is refused, never
// written wrong.
#include "Window/Designer/CommentedJson.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using Json = nlohmann::ordered_json;

// The sample holds a comment on its own line, a block comment after an actor, a comment at the end
// of a line, an object broken over two lines and a blank line, so that a rewrite which lays the
// text out anew shows up in the comparison. Floor, Gate and Pickup are actors 0, 1 and 2 in the
// edits below.
const char* const Level = R"({
  // The floor.
  "actors": [
    { "class": "ABlockingBox", "name": "Floor", "location": [0, 0, -50] /* under everything */ },
    // A gate and what it brings.
    { "class": "BP_SpawnLocation", "name": "Gate", "location": [0, 1600, 150],
      "properties": { "SpawnShape": "UBoxComponent" } },

    { "class": "BP_Pickup", "name": "Pickup", "location": [900, 900, 200] }
  ],
  "gameMode": { "class": "BP_PalecrestGameMode" } // last
}
)";

TEST(CommentedJson, WritesOnlyWhatChangedOverTheText)
{
    // The last argument tells the parser to skip comments; without it the first // in the text
    // would be a parse error and throw.
    const Json Before = Json::parse(Level, nullptr, true, true);
    struct FCase
    {
        const char* What;
        std::function<void(Json&)> Edit;
        const char* Expected;
    } const Cases[] = {
        {"nothing", [](Json&) {}, Level},
        {"a value",
         [](Json& D) {
             // The new numbers go in between the old brackets, and the line break before
             // "properties" has to survive because the expected text is compared whole.
             D["actors"][1]["location"] = {250, 1500, 150};
         },
         R"({
  // The floor.
  "actors": [
    { "class": "ABlockingBox", "name": "Floor", "location": [0, 0, -50] /* under everything */ },
    // A gate and what it brings.
    { "class": "BP_SpawnLocation", "name": "Gate", "location": [250, 1500, 150],
      "properties": { "SpawnShape": "UBoxComponent" } },

    { "class": "BP_Pickup", "name": "Pickup", "location": [900, 900, 200] }
  ],
  "gameMode": { "class": "BP_PalecrestGameMode" } // last
}
)"},
        {"a property given, one taken out",
         [](Json& D)
         {
             // The property given is joined to the end of its actor's line. The one taken out
             // takes along the comma and line break before it, so the gate closes on the line of
             // its location.
             D["actors"][2]["properties"] = {{"HealthRestored", 40}};
             D["actors"][1].erase("properties");
         },
         R"({
  // The floor.
  "actors": [
    { "class": "ABlockingBox", "name": "Floor", "location": [0, 0, -50] /* under everything */ },
    // A gate and what it brings.
    { "class": "BP_SpawnLocation", "name": "Gate", "location": [0, 1600, 150] },

    { "class": "BP_Pickup", "name": "Pickup", "location": [900, 900, 200], "properties": { "HealthRestored": 40 } }
  ],
  "gameMode": { "class": "BP_PalecrestGameMode" } // last
}
)"},
        {"the first and the last actor deleted, one placed",
         [](Json& D)
         {
             // Index 2 goes before index 0. The other way round, Gate and Pickup would move down
             // to 0 and 1 and there would be no index 2 left to erase. The comment after the floor
             // goes with it, while the one above the list stays.
             D["actors"].erase(2);
             D["actors"].erase(0);
             D["actors"].push_back({{"class", "BP_Spawner"}, {"name", "NewSpawner_1"}});
         },
         R"({
  // The floor.
  "actors": [
    // A gate and what it brings.
    { "class": "BP_SpawnLocation", "name": "Gate", "location": [0, 1600, 150],
      "properties": { "SpawnShape": "UBoxComponent" } },

    { "class": "BP_Spawner", "name": "NewSpawner_1" }
  ],
  "gameMode": { "class": "BP_PalecrestGameMode" } // last
}
)"},
    };
    for (const FCase& C : Cases)
    {
        Json After = Before;
        C.Edit(After);
        const std::optional<std::string> Text = RewriteKeepingComments(Level, Before, After);
        // The result is an optional, so a refusal has to end the test here, before the text is
        // read.
        ASSERT_TRUE(Text) << C.What;
        EXPECT_EQ(*Text, C.Expected) << C.What;
        // Reading the text back checks the data apart from the layout: the result must mean what
        // the edit asked for, not just look like the expected text.
        EXPECT_EQ(Json::parse(*Text, nullptr, true, true), After) << C.What;
    }
}

TEST(CommentedJson, RefusesATextItCannotFollow)
{
    const Json Before = Json::parse(Level, nullptr, true, true);
    Json After = Before;
    After["actors"][0]["location"] = {1, 2, 3};
    // The first text breaks off inside the list. The second is sound JSON but has no actors, so it
    // does not match Before and the edit to actor 0 has no place in it.
    EXPECT_FALSE(RewriteKeepingComments("{ \"actors\": [ ", Before, After)) << "not JSON";
    EXPECT_FALSE(RewriteKeepingComments("{ \"actors\": [] }", Before, After)) << "another document";
    // Actors reordered cannot be written by laying them over the text: refused, not written wrong.
    Json Reordered = Before;
    std::swap(Reordered["actors"][0], Reordered["actors"][2]);
    Reordered["actors"][0]["location"] = {1, 2, 3};
    EXPECT_FALSE(RewriteKeepingComments(Level, Before, Reordered));
}
} // namespace
