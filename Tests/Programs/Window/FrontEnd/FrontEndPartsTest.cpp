/*
 * Checks two parts of the front end on their own: that the audio mixer produces sound at the pace
 * of game time whatever the frame rate, and that the level finder sorts a folder's files into
 * playable and refused levels.
 */
#include "Window/FrontEnd/FrameAudio.h"
#include "Window/FrontEnd/LevelList.h"
#include "World/World.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

TEST(FrameAudioTest, EveryFrameRateKeepsTheSoundInTimeWithTheGame)
{
    struct FCase
    {
        double Fps;
        int Frames;
    };
    // At 60 and 1000 fps a frame is a whole number of samples (800 and 48); at 144 and 7 it is not
    // (333.33 and 6857.14). Dropping the fraction each frame would lose about 480 samples over the
    // 1440 frames at 144 fps.
    for (const FCase C : {FCase{60.0, 600}, FCase{144.0, 1440}, FCase{7.0, 70}, FCase{1000.0, 10000}})
    {
        FFrameAudio Audio(48000);
        size_t Delivered = 0;
        Audio.SetOutput([&](const int16*, size_t Count) { Delivered += Count; });
        for (int F = 0; F < C.Frames; ++F)
        {
            Audio.Frame({}, {}, {}, 1.0 / C.Fps);
        }
        // Ten seconds of game are ten seconds of sound, to the sample.
        EXPECT_NEAR(static_cast<double>(Audio.GetSamplesMixed()), 480000.0, 1.0) << C.Fps;
        // The output counts left and right values separately, the mixer counts them as one.
        EXPECT_EQ(Delivered, Audio.GetSamplesMixed() * 2) << C.Fps;
    }
}

TEST(LevelListTest, OffersTheLevelsThatLoadWithTheirDescriptionsAndTellsTheRest)
{
    const auto Folder = std::filesystem::temp_directory_path() / ("palecrest_level_list_test_" + std::to_string(getpid()));
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directories(Folder);
    // The unnamed stream closes at the end of its statement, so the file is complete before
    // FindLevels reads it.
    std::ofstream(Folder / "B_Yard.json")
        << R"({"description": "A yard.", "gameMode": {"class": "AGameMode"}, "actors": []})";
    std::ofstream(Folder / "A_Broken.json") << R"({"actors": [ {"class": "NoSuchClass"} ]})";
    std::ofstream(Folder / "notes.txt") << "not a level";

    const FLevelList List = FindLevels(Folder.string());
    ASSERT_EQ(List.Levels.size(), 1u);
    EXPECT_EQ(List.Levels[0].Name, "B_Yard");
    EXPECT_EQ(List.Levels[0].Description, "A yard.");
    ASSERT_EQ(List.Refused.size(), 1u);
    EXPECT_NE(List.Refused[0].File.find("A_Broken.json"), std::string::npos);

    const FLevelList Game = FindLevels(std::string(PALECREST_CONTENT_DIR) + "/Levels");
    ASSERT_FALSE(Game.Levels.empty());
    EXPECT_EQ(Game.Levels[0].Name, "Arena");
    EXPECT_FALSE(Game.Levels[0].Description.empty());

    // Cleans up and also sets up the last check, which needs the folder gone.
    std::filesystem::remove_all(Folder);
    EXPECT_EQ(FindLevels(Folder.string()).Refused.size(), 1u) << "a missing folder is told, not skipped";
}
