// The front end as a person meets it: `palecrest play` with no level, through the real window
// program. Off screen for pictures (SDL's dummy video needs no display), under Xvfb for the
// cursor the menus place, and with SDL's disk audio driver standing in for a sound card.
#ifdef PALECREST_WINDOW_PROGRAM
#include "Media/WaveFile.h"
#include "Menus/FrontEndMenus.h"
#include "Movies/LoadingScreenMovie.h"

#include <gtest/gtest.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace PalecrestContent;

namespace
{
struct FRun
{
    int Exit = -1;
    std::string Out;
    std::string Err;
};

struct FPicture
{
    int W = 0, H = 0;
    std::vector<unsigned char> Rgba;
    FColor At(int X, int Y) const
    {
        const size_t I = (static_cast<size_t>(Y) * W + X) * 4;
        return {Rgba[I], Rgba[I + 1], Rgba[I + 2], 255};
    }
};

std::string Quoted(const std::string& S)
{
    std::string Out = "'";
    for (char C : S)
    {
        Out += C == '\'' ? std::string("'\\''") : std::string(1, C);
    }
    return Out + "'";
}

std::string ReadAll(const fs::path& P)
{
    std::ifstream In(P, std::ios::binary);
    std::ostringstream S;
    S << In.rdbuf();
    return S.str();
}

bool Near(FColor A, FColor B)
{
    return std::abs(A.R - B.R) + std::abs(A.G - B.G) + std::abs(A.B - B.B) <= 12;
}

// Where the window's menus put their entries: the menus' own layout in a 1280x720 viewport.
FMenuRect EntryRect(int I)
{
    const FFrontEndMenus Layout(nullptr, {});
    return Layout.EntryRect(I);
}
} // namespace

class FrontEndWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Dir = fs::temp_directory_path() / ("palecrest-frontend-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(Dir);
        fs::create_directories(Dir);
    }
    void TearDown() override { fs::remove_all(Dir); }

    FRun Play(const std::vector<std::string>& Args, const std::string& Prefix = "SDL_AUDIODRIVER=dummy")
    {
        std::string Command = Prefix + " " + Quoted(PALECREST_WINDOW_PROGRAM) + " play";
        for (const std::string& A : Args)
        {
            Command += " " + Quoted(A);
        }
        Command +=
            " >" + Quoted((Dir / "out").string()) + " 2>" + Quoted((Dir / "err").string()) + " </dev/null";
        const int Status = std::system(Command.c_str());
        return {WIFEXITED(Status) ? WEXITSTATUS(Status) : -1, ReadAll(Dir / "out"), ReadAll(Dir / "err")};
    }
    FPicture Load(const fs::path& Png)
    {
        FPicture P;
        int N = 0;
        unsigned char* Data = stbi_load(Png.string().c_str(), &P.W, &P.H, &N, 4);
        if (Data)
        {
            P.Rgba.assign(Data, Data + static_cast<size_t>(P.W) * P.H * 4);
            stbi_image_free(Data);
        }
        return P;
    }
    fs::path Dir;
};

TEST_F(FrontEndWindowTest, TitleMenuIsDrawnWithItsEntriesAndTheFirstSelected)
{
    const fs::path Png = Dir / "title.png";
    const FRun Run = Play({"--screenshot", Png.string()});
    ASSERT_EQ(Run.Exit, 0) << Run.Err;
    EXPECT_NE(Run.Out.find("screen: menu PALECREST, selected Arena"), std::string::npos) << Run.Out;
    const FPicture P = Load(Png);
    ASSERT_EQ(P.W, 1280);
    // Arena, Difficulty, Options, Quit: the first in the selection's colour, the rest plain, and
    // the gap under the last one is background.
    const FColor Selected{235, 225, 160, 255}, Entry{50, 60, 96, 255}, Background{18, 20, 34, 255};
    for (int I = 0; I < 4; ++I)
    {
        const FMenuRect R = EntryRect(I);
        EXPECT_TRUE(Near(P.At(R.X + 6, R.Y + 6), I == 0 ? Selected : Entry)) << "entry " << I;
    }
    const FMenuRect Below = EntryRect(4);
    EXPECT_TRUE(Near(P.At(Below.X + 6, Below.Y + Below.H - 4), Background));
    // The labels are drawn: the selected entry's middle row holds dark text pixels.
    int Dark = 0;
    const FMenuRect First = EntryRect(0);
    for (int X = First.X; X < First.X + First.W; ++X)
    {
        Dark += P.At(X, First.Y + First.H / 2).R < 120 ? 1 : 0;
    }
    EXPECT_GT(Dark, 5);
}

TEST_F(FrontEndWindowTest, KeysChooseTheArenaOnHardThroughTheLoadingScreen)
{
    // Chosen, the level's loading card is up before any frame of the fight.
    const fs::path Loading = Dir / "loading.png";
    FRun Run =
        Play({"--screenshot", Loading.string(), "--keys", "down,right,right,up,enter", "--player", "auto"});
    ASSERT_EQ(Run.Exit, 0) << Run.Err;
    EXPECT_NE(Run.Out.find("screen: loading"), std::string::npos) << Run.Out;
    const FPicture P = Load(Loading);
    const FLoadingCardFrame Card = LoadingCardFrame(0.0, 0.f);
    EXPECT_TRUE(Near(P.At(10, 10), Card.Background));
    // The lit dot of the ring, at its top.
    EXPECT_TRUE(Near(P.At(640, static_cast<int>(720 * 0.62f) - 48), Card.LitDotColour));

    // Played on, the fight runs with the hard pair in the game mode's record.
    Run = Play({"--screenshot", (Dir / "fight.png").string(), "--keys", "down,right,right,up,enter,2s",
                "--player", "auto"});
    ASSERT_EQ(Run.Exit, 0) << Run.Err;
    EXPECT_NE(Run.Out.find("screen: fight"), std::string::npos) << Run.Out;
    EXPECT_NE(Run.Out.find("screen: fight Arena, difficulty hard, aggressive limit 8, attacking 8"),
              std::string::npos)
        << Run.Out;

    // Escape in the fight opens the pause menu; back to the title from there.
    Run =
        Play({"--screenshot", (Dir / "pause.png").string(), "--keys", "enter,1s,escape", "--player", "auto"});
    EXPECT_NE(Run.Out.find("screen: menu PAUSED, selected Resume"), std::string::npos) << Run.Out;
    Run = Play({"--screenshot", (Dir / "back.png").string(), "--keys", "enter,1s,escape,up,enter", "--player",
                "auto"});
    EXPECT_NE(Run.Out.find("screen: menu PALECREST"), std::string::npos) << Run.Out;
    Run = Play({"--screenshot", (Dir / "x.png").string(), "--keys", "enter,sideways"});
    EXPECT_EQ(Run.Exit, 2);
    EXPECT_NE(Run.Err.find("\"sideways\""), std::string::npos) << Run.Err;
}

// A level played directly is met as from the title: its loading card first, then Escape opens the
// same pause menu, whose last entry quits the game, only once that is confirmed.
TEST_F(FrontEndWindowTest, ALevelPlayedDirectlyHasTheLoadingCardAndThePauseMenuWithQuitAfterAsking)
{
    const fs::path Loading = Dir / "loading.png";
    FRun Run = Play({"Arena", "--player", "auto", "--keys", "0.02s", "--screenshot", Loading.string()});
    ASSERT_EQ(Run.Exit, 0) << Run.Err;
    EXPECT_NE(Run.Out.find("screen: loading"), std::string::npos) << Run.Out;
    const FPicture P = Load(Loading);
    EXPECT_TRUE(Near(P.At(10, 10), LoadingCardFrame(0.0, 0.f).Background));

    struct FCase
    {
        const char* Keys;
        const char* Screen;
    };
    const FCase Cases[] = {
        {"1s,escape", "screen: menu PAUSED, selected Resume"},
        {"1s,escape,up", "screen: menu PAUSED, selected Quit"},
        {"1s,escape,down,down,enter", "screen: menu OPTIONS, selected Master"},
        {"1s,escape,escape", "screen: fight Arena"},
        // Quit asks, with Back first; Back (or Escape) returns to the pause menu.
        {"1s,escape,up,enter", "screen: menu QUIT THE GAME?, selected Back"},
        {"1s,escape,up,enter,enter", "screen: menu PAUSED"},
        {"1s,escape,up,enter,down,enter", "screen: none (quit)"},
    };
    for (const FCase& C : Cases)
    {
        Run = Play({"Arena", "--player", "auto", "--keys", C.Keys, "--screenshot", (Dir / "p.png").string()});
        EXPECT_EQ(Run.Exit, 0) << C.Keys << ": " << Run.Err;
        EXPECT_NE(Run.Out.find(C.Screen), std::string::npos) << C.Keys << ": " << Run.Out;
    }
}

// Without a sound device the game plays silent and says so in one line of its own; the sound
// library's own complaints are not passed on.
TEST_F(FrontEndWindowTest, NoSoundDeviceIsSaidOnceInOneLine)
{
    std::ofstream(Dir / "empty.conf").flush();
    const std::string NoAlsaDevice =
        "SDL_AUDIODRIVER=alsa ALSA_CONFIG_PATH=" + Quoted((Dir / "empty.conf").string());
    struct FCase
    {
        std::vector<std::string> Args;
        std::string Environment;
    };
    const FCase Cases[] = {
        {{"Arena", "--player", "auto", "--keys", "0.5s"}, NoAlsaDevice},
        {{"--keys", "enter,0.5s", "--player", "auto"}, NoAlsaDevice},
        {{"Arena", "--player", "auto", "--keys", "0.5s"}, "SDL_AUDIODRIVER=none"},
    };
    for (const FCase& C : Cases)
    {
        std::vector<std::string> Args = C.Args;
        Args.insert(Args.end(), {"--screenshot", (Dir / "p.png").string()});
        const FRun Run = Play(Args, C.Environment);
        EXPECT_EQ(Run.Exit, 0) << Run.Err;
        EXPECT_EQ(std::count(Run.Err.begin(), Run.Err.end(), '\n'), 1) << C.Environment << ":\n" << Run.Err;
        EXPECT_EQ(Run.Err.rfind("palecrest: no sound device (", 0), 0u) << Run.Err;
        EXPECT_NE(Run.Err.find("playing silent"), std::string::npos) << Run.Err;
    }
}

TEST_F(FrontEndWindowTest, OpeningAMenuMovesTheRealCursorToItsFirstEntry)
{
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
    {
        GTEST_SKIP() << "xvfb-run is not installed";
    }
    const FIntPoint First = EntryRect(0).Centre();
    const std::string Expected = "cursor: " + std::to_string(First.X) + " " + std::to_string(First.Y) + "\n";
    // The title at start, then the options opened from it and the pause menu over a fight.
    // Displays are searched from a number of this process's own, so runs side by side do not race
    // for the same one.
    // The system's X and D-Bus libraries keep allocations to the end, which the sanitizer build's
    // leak check would count against the program.
    const std::string XvfbRun = "ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy xvfb-run -a -n " +
                                std::to_string(1000 + getpid() % 3000);
    for (const char* Keys : {"1s", "down,down,enter,0.2s", "enter,1s,escape"})
    {
        const FRun Run = Play({"--keys", Keys, "--player", "auto"}, XvfbRun);
        ASSERT_EQ(Run.Exit, 0) << Keys << ": " << Run.Err;
        EXPECT_NE(Run.Out.find(Expected), std::string::npos) << Keys << ": " << Run.Out;
    }
}

TEST_F(FrontEndWindowTest, SoundOfTheMenusAndTheFightReachesTheCaptureAndTheDevice)
{
    const fs::path Wav = Dir / "heard.wav";
    const fs::path Raw = Dir / "device.raw";
    const FRun Run = Play({"--screenshot", (Dir / "p.png").string(), "--keys", "down,up,enter,4s", "--player",
                           "auto", "--audio-capture", Wav.string()},
                          "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + Quoted(Raw.string()));
    ASSERT_EQ(Run.Exit, 0) << Run.Err;
    FWaveFileData Heard;
    std::string Error;
    ASSERT_TRUE(ReadWaveFile(Wav.string(), Heard, &Error)) << Error;
    // About four seconds of frames (and a little for the keys), at 48 kHz stereo.
    EXPECT_NEAR(static_cast<double>(Heard.Samples.size()) / (48000.0 * 2), 4.0, 0.3);
    // The menu's clicks open the capture; the fight's sounds follow the loading screen.
    const auto Loud = [&](double From, double To)
    {
        int Peak = 0;
        for (size_t I = static_cast<size_t>(From * 96000);
             I < static_cast<size_t>(To * 96000) && I < Heard.Samples.size(); ++I)
        {
            Peak = std::max(Peak, std::abs(static_cast<int>(Heard.Samples[I])));
        }
        return Peak;
    };
    EXPECT_GT(Loud(0.0, 0.1), 1000) << "menu clicks";
    EXPECT_GT(Loud(0.3, 4.0), 1000) << "the fight";
    // SDL's disk driver wrote what the device was given.
    EXPECT_TRUE(fs::exists(Raw));
    EXPECT_GT(fs::file_size(Raw), 0u);

    const FRun Bad = Play({"--audio-capture", (Dir / "no" / "such" / "x.wav").string(), "--screenshot",
                           (Dir / "q.png").string()});
    EXPECT_EQ(Bad.Exit, 2);
    EXPECT_NE(Bad.Err.find("--audio-capture"), std::string::npos) << Bad.Err;
}
#endif
