// The window as a person sees it: screenshots with the actors' colours where the world puts them,
// the live window under a virtual display played by synthetic keys, and a headless host that
// never loads the window system.
#include "Match/ReplayFile.h"
#include "Support/ProgramRun.h"
#include "Window/Palette.h"
#include "Window/TopDownView.h"
#include "palecrest/Commands.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

namespace
{
namespace fs = std::filesystem;
using ProgramRun::FProgramRun;

struct FImage
{
    int Width = 0, Height = 0;
    std::vector<unsigned char> Pixels;

    FRgb At(int X, int Y) const
    {
        const size_t I = (static_cast<size_t>(Y) * static_cast<size_t>(Width) + static_cast<size_t>(X)) * 3;
        return {Pixels[I], Pixels[I + 1], Pixels[I + 2]};
    }
};

FImage LoadPng(const fs::path& Path)
{
    FImage Image;
    int Channels = 0;
    unsigned char* Data = stbi_load(Path.c_str(), &Image.Width, &Image.Height, &Channels, 3);
    if (Data)
    {
        Image.Pixels.assign(Data,
                            Data + static_cast<size_t>(Image.Width) * static_cast<size_t>(Image.Height) * 3);
        stbi_image_free(Data);
    }
    return Image;
}

bool Close(FRgb A, FRgb B, int Tolerance = 24)
{
    return std::abs(A.R - B.R) <= Tolerance && std::abs(A.G - B.G) <= Tolerance &&
           std::abs(A.B - B.B) <= Tolerance;
}

// A lit solid shows its colour darker or brighter: the same colour up to a factor.
bool ShadeOf(FRgb Pixel, FRgb Colour)
{
    const float Sum = static_cast<float>(Pixel.R + Pixel.G + Pixel.B);
    const float Want = static_cast<float>(Colour.R + Colour.G + Colour.B);
    if (Sum < 30.f)
    {
        return false;
    }
    const float K = Want / Sum;
    return Close({static_cast<uint8>(std::min(255.f, Pixel.R * K)),
                  static_cast<uint8>(std::min(255.f, Pixel.G * K)),
                  static_cast<uint8>(std::min(255.f, Pixel.B * K))},
                 Colour, 30);
}

// Some pixel within Radius of (X, Y) is close to Colour.
bool ColourNear(const FImage& Image, float X, float Y, FRgb Colour, int Radius = 3)
{
    for (int Dy = -Radius; Dy <= Radius; ++Dy)
    {
        for (int Dx = -Radius; Dx <= Radius; ++Dx)
        {
            const int Px = static_cast<int>(std::lround(X)) + Dx, Py = static_cast<int>(std::lround(Y)) + Dy;
            if (Px >= 0 && Py >= 0 && Px < Image.Width && Py < Image.Height &&
                Close(Image.At(Px, Py), Colour))
            {
                return true;
            }
        }
    }
    return false;
}

const FFrameSnapshot& FrameAt(const FReplay& Replay, double Seconds)
{
    const FFrameSnapshot* Best = &Replay.Frames.front();
    for (const FFrameSnapshot& F : Replay.Frames)
    {
        Best = F.Time <= Seconds + 1e-9 ? &F : Best;
    }
    return *Best;
}

FRgb ColourOf(const FSnapActor& A)
{
    if (A.Player)
    {
        return A.Player->bLightForm ? Palette::PlayerLight : Palette::PlayerHuman;
    }
    return Palette::DoctorColour(A.Doctor->State);
}

// Checks that the player and every doctor standing clear of the others and of the panels show in
// their colours where the view maps them; returns how many doctors were checked.
int ExpectActorsWhereTheWorldPutsThem(const FImage& Image, const FFrameSnapshot& Frame, float UpYaw)
{
    const FSnapActor* Player = Frame.PlayerActor();
    EXPECT_TRUE(Player);
    if (!Player)
    {
        return 0;
    }
    FTopDownView View;
    View.Centre = Player->Location;
    View.UpYaw = UpYaw;
    View.Width = Image.Width;
    View.Height = Image.Height;
    View.Scale = FTopDownView::ScaleFor(Image.Width, Image.Height, 1.f);
    int Doctors = 0;
    for (const FSnapActor& A : Frame.Actors)
    {
        if (!A.Player && !(A.Doctor && A.Doctor->State != EDoctorState::Dead))
        {
            continue;
        }
        float X = 0.f, Y = 0.f;
        View.ToScreen(A.Location, X, Y);
        const bool bOnScreen = X > 20.f && Y > 20.f && X < Image.Width - 20.f && Y < Image.Height - 80.f;
        // The panels in the top corners, and the one at the bottom right (who plays, the view),
        // which reaches above the strip left out at the bottom.
        const bool bUnderHud = (X < 270.f && Y < 150.f) || (X > Image.Width - 320.f && Y < 120.f) ||
                               (X > Image.Width - 300.f && Y > Image.Height - 140.f);
        const bool bCrowded =
            std::any_of(Frame.Actors.begin(), Frame.Actors.end(),
                        [&](const FSnapActor& O)
                        {
                            return &O != &A && (O.Doctor || O.Player || O.Text) &&
                                   FVector::Dist(O.Location, A.Location) < 3.f * A.Shape.Radius;
                        });
        if (!bOnScreen || bUnderHud || bCrowded)
        {
            EXPECT_FALSE(A.Player && (!bOnScreen || bUnderHud)) << "the view follows the player";
            continue;
        }
        EXPECT_TRUE(ColourNear(Image, X, Y, ColourOf(A))) << A.Name << " at " << X << ", " << Y;
        Doctors += A.Doctor ? 1 : 0;
    }
    return Doctors;
}

class Window : public ProgramRun::FScratchTest
{
protected:
    FProgramRun Palecrest(const std::vector<std::string>& Args)
    {
        return ProgramRun::Run(PALECREST_PROGRAM, Args, Dir, "SDL_VIDEODRIVER=dummy");
    }

    // A headless run of the Arena with its replay read back.
    FReplay ArenaReplay(const std::string& Seconds)
    {
        const fs::path Path = Dir / "arena.jsonl";
        const FProgramRun Run = Palecrest({"run", "--seconds", Seconds, "--replay", Path.string()});
        EXPECT_EQ(Run.Exit, 0) << Run.Err;
        FReplayReadResult Read = ReadReplay(Path.string());
        EXPECT_TRUE(Read.Replay) << Read.Error;
        return Read.Replay ? std::move(*Read.Replay) : FReplay{};
    }
};

TEST_F(Window, ViewScreenshotShowsTheActorsWhereTheirReplayedLocationsMap)
{
    const FReplay Replay = ArenaReplay("14");
    ASSERT_FALSE(Replay.Frames.empty());
    const fs::path Png = Dir / "top.png";
    const FProgramRun Run = Palecrest({"view", (Dir / "arena.jsonl").string(), "--screenshot", Png.string(),
                                       "--at", "12.5", "--size", "1000x640"});
    ASSERT_EQ(Run.Exit, 0) << Run.Err;
    const FImage Image = LoadPng(Png);
    ASSERT_EQ(Image.Width, 1000);
    ASSERT_EQ(Image.Height, 640);
    const FFrameSnapshot& Frame = FrameAt(Replay, 12.5);
    // Turned with the control: its forward points up the screen.
    EXPECT_GE(ExpectActorsWhereTheWorldPutsThem(Image, Frame, Frame.PlayerActor()->Player->ControlYaw), 2);
}

// The level editor tints the ground the doctors walk on: green where they can walk to the player's
// start and back, orange where the ground is cut off from it (the platform with its ramp moved away).
TEST_F(Window, EditorTintsTheWalkableGroundByWhetherItJoinsThePlayersStart)
{
    const auto PlatformPixel = [&](const std::vector<std::string>& Edits)
    {
        const fs::path Png = Dir / "edit.png";
        std::vector<std::string> Args = {"edit", "Arena", "--size", "1280x720", "--screenshot", Png.string()};
        Args.insert(Args.end(), Edits.begin(), Edits.end());
        const FProgramRun Run = Palecrest(Args);
        EXPECT_EQ(Run.Exit, 0) << Run.Err;
        const FImage Image = LoadPng(Png);
        // North up at the editor's zoom, centred on the player's start.
        FTopDownView View;
        View.Width = 1280;
        View.Height = 720;
        View.Scale = FTopDownView::ScaleFor(1280, 720, 0.5f);
        View.UpYaw = 90.f;
        View.Centre = FVector(0, 0, 110);
        float X = 0.f, Y = 0.f;
        View.ToScreen(FVector(760, 760, 120), X, Y); // on the platform, clear of its pickup
        return Image.Width == 1280 ? Image.At(static_cast<int>(X), static_cast<int>(Y)) : FRgb{};
    };
    const FRgb Joined = PlatformPixel({}), Cut = PlatformPixel({"--move", "Ramp=-900,-1500,42"});
    EXPECT_GT(Cut.R, Joined.R + 20) << "cut off, the platform is tinted orange";
    EXPECT_LT(Cut.G, Joined.G) << "joined, it is tinted green";
}

// Designers check navigation by the paths a replay carries: drawn when the replay has them, and
// nowhere to be seen when it has not.
TEST_F(Window, ReplayedPathsAreDrawnOnlyWhenTheReplayCarriesThem)
{
    auto PathPixels = [&](const std::vector<std::string>& Extra)
    {
        const fs::path Replay = Dir / "paths.jsonl";
        std::vector<std::string> Args = {"run", "--seconds", "5", "--replay", Replay.string()};
        Args.insert(Args.end(), Extra.begin(), Extra.end());
        const FProgramRun Run = Palecrest(Args);
        EXPECT_EQ(Run.Exit, 0) << Run.Err;
        const fs::path Png = Dir / "paths.png";
        const FProgramRun View =
            Palecrest({"view", Replay.string(), "--screenshot", Png.string(), "--at", "4"});
        EXPECT_EQ(View.Exit, 0) << View.Err;
        const FImage Image = LoadPng(Png);
        int Count = 0;
        for (int Y = 0; Y < Image.Height; ++Y)
        {
            for (int X = 0; X < Image.Width; ++X)
            {
                Count += Close(Image.At(X, Y), Palette::Path, 30) ? 1 : 0;
            }
        }
        return Count;
    };
    EXPECT_GT(PathPixels({"--debug", "paths"}), 15);
    EXPECT_LT(PathPixels({}), 5);
}

TEST_F(Window, TheGameCameraShowsThePlayerAtTheCentre)
{
    ArenaReplay("6");
    const fs::path Png = Dir / "camera.png";
    const FProgramRun Run = Palecrest({"view", (Dir / "arena.jsonl").string(), "--screenshot", Png.string(),
                                       "--at", "5", "--camera", "game"});
    ASSERT_EQ(Run.Exit, 0) << Run.Err;
    const FImage Image = LoadPng(Png);
    ASSERT_EQ(Image.Width, 1280);
    // The follow camera sits on its boom behind the player, looking at it.
    int Hits = 0;
    for (int Dy = -20; Dy <= 20; Dy += 10)
    {
        for (int Dx = -10; Dx <= 10; Dx += 10)
        {
            Hits += ShadeOf(Image.At(640 + Dx, 360 + Dy), Palette::PlayerHuman) ? 1 : 0;
        }
    }
    EXPECT_GE(Hits, 12) << "of 15 points around the centre";
    // The floor it stands on reaches the bottom of the picture, though most of it lies far off
    // the screen and behind the camera.
    int Floor = 0;
    for (int X = 40; X < 1280; X += 80)
    {
        const FRgb Pixel = Image.At(X, 640);
        Floor +=
            ShadeOf(Pixel, Palette::GeometryShade(0.f)) && !Close(Pixel, Palette::Background, 12) ? 1 : 0;
    }
    EXPECT_GE(Floor, 8) << "of 16 points along the bottom";
    // And the corner is not the player.
    EXPECT_FALSE(ShadeOf(Image.At(5, 5), Palette::PlayerHuman));
}

// Live play draws the same world the headless run plays: at two times the actors stand where the
// run's replay puts them (north up).
TEST_F(Window, PlayScreenshotsFollowTheWorld)
{
    const FReplay Replay = ArenaReplay("10");
    int Doctors = 0;
    for (const char* At : {"6", "9.5"})
    {
        SCOPED_TRACE(At);
        const fs::path Png = Dir / (std::string("play-") + At + ".png");
        const FProgramRun Run = Palecrest({"play", "Arena", "--player", "auto", "--seconds", "10",
                                           "--screenshot", Png.string(), "--at", At, "--north-up"});
        ASSERT_EQ(Run.Exit, 0) << Run.Err;
        const FImage Image = LoadPng(Png);
        ASSERT_EQ(Image.Width, 1280);
        ASSERT_EQ(Image.Height, 720);
        Doctors += ExpectActorsWhereTheWorldPutsThem(Image, FrameAt(Replay, std::stod(At)), 90.f);
    }
    EXPECT_GE(Doctors, 2);
}

// A bot's replay names its player and each frame's intent, and view shows both in the corner panel
// at the bottom right: the same replay with those two taken out draws the same picture everywhere
// else.
TEST_F(Window, ViewOfABotsReplayNamesThePlayerAndItsIntent)
{
    const fs::path Bot = Dir / "bot.jsonl";
    const FProgramRun Played =
        Palecrest({"run", "--player", "bot:survivor:expert", "--seconds", "4", "--replay", Bot.string()});
    ASSERT_EQ(Played.Exit, 0) << Played.Err;
    std::istringstream In(ProgramRun::ReadFile(Bot));
    std::ofstream Plain(Dir / "plain.jsonl", std::ios::binary);
    std::string Line;
    bool bHeader = true, bIntents = false;
    while (std::getline(In, Line))
    {
        nlohmann::json J = nlohmann::json::parse(Line);
        if (bHeader)
        {
            ASSERT_EQ(J.value("player", ""), "bot:survivor:expert") << Line.substr(0, 300);
            J.erase("player");
        }
        bIntents = bIntents || J.contains("intent");
        J.erase("intent");
        Plain << J.dump() << "\n";
        bHeader = false;
    }
    Plain.close();
    ASSERT_TRUE(bIntents) << "the bot's replay carries its intent";

    const auto Shot = [&](const fs::path& Replay, const std::string& Name)
    {
        const fs::path Png = Dir / Name;
        const FProgramRun Run = Palecrest(
            {"view", Replay.string(), "--screenshot", Png.string(), "--at", "3.5", "--size", "1200x700"});
        EXPECT_EQ(Run.Exit, 0) << Run.Err;
        return LoadPng(Png);
    };
    const FImage Named = Shot(Bot, "named.png");
    const FImage Unnamed = Shot(Dir / "plain.jsonl", "unnamed.png");
    ASSERT_EQ(Named.Width, 1200);
    ASSERT_EQ(Unnamed.Width, 1200);
    int InCorner = 0, Elsewhere = 0;
    for (int Y = 0; Y < Named.Height; ++Y)
    {
        for (int X = 0; X < Named.Width; ++X)
        {
            if (!Close(Named.At(X, Y), Unnamed.At(X, Y), 0))
            {
                ++(X >= Named.Width * 2 / 3 && Y >= Named.Height / 2 ? InCorner : Elsewhere);
            }
        }
    }
    EXPECT_GT(InCorner, 200) << "the player and its intent are written in the bottom right corner";
    EXPECT_EQ(Elsewhere, 0);
}

TEST_F(Window, ArgumentsAndDisplayErrors)
{
    ArenaReplay("1");
    const std::string Replay = (Dir / "arena.jsonl").string();
    const std::string Png = (Dir / "x.png").string();
    struct FCase
    {
        std::vector<std::string> Args;
        std::string Environment;
        std::string Message;
    };
    const FCase Cases[] = {
        {{"view", Replay},
         "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER",
         "no display: set DISPLAY or use --screenshot"},
        {{"play", "Arena", "--seconds", "1"},
         "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER",
         "no display: set DISPLAY or use --screenshot"},
        {{"view", Replay, "--screenshot", Png, "--size", "big"}, "", "--size big: expected WIDTHxHEIGHT"},
        {{"view", Replay, "--screenshot", Png, "--at", "30"},
         "",
         "--at 30 is after the replay's end at 1.00 s"},
        {{"play", "Arena", "--seconds", "2", "--screenshot", Png, "--at", "5"},
         "",
         "--at 5 is after the fight's end"},
        {{"view", (Dir / "none.jsonl").string()}, "", "none.jsonl: cannot read the file"},
        // Checked before the level's loading card, in a window or off screen.
        {{"play", "Arena", "--replay", "/nonexistent-dir/r.jsonl", "--keys", "1s", "--screenshot", Png},
         "",
         "--replay /nonexistent-dir/r.jsonl: cannot write the file (No such file or directory)"},
        {{"play", "Arena", "--record", "/nonexistent-dir/k.jsonl"},
         "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER",
         "--record /nonexistent-dir/k.jsonl: cannot write the file"},
        {{"view", Replay, "--screenshot", "/nonexistent-dir/x.png"},
         "",
         "--screenshot /nonexistent-dir/x.png: cannot write the file (No such file or directory)"},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Args[0] + " " + C.Message);
        const FProgramRun Run = ProgramRun::Run(PALECREST_PROGRAM, C.Args, Dir, C.Environment);
        EXPECT_EQ(Run.Exit, 2);
        EXPECT_NE(Run.Err.find(C.Message), std::string::npos) << Run.Err;
    }
}

// The window system is the window program's alone: a headless run never loads it.
TEST_F(Window, RunNeverLoadsTheWindowSystem)
{
    const FProgramRun Run =
        ProgramRun::Run(PALECREST_PROGRAM, {"run", "--seconds", "0.1"}, Dir, "LD_DEBUG=libs");
    ASSERT_EQ(Run.Exit, 0) << Run.Err;
    EXPECT_NE(Run.Err.find("libc.so"), std::string::npos) << "the loader's report is read";
    EXPECT_EQ(Run.Err.find("libSDL2"), std::string::npos);

    const FProgramRun View = ProgramRun::Run(PALECREST_PROGRAM, {"view", "--help"}, Dir, "LD_DEBUG=libs");
    EXPECT_NE(View.Err.find("libSDL2"), std::string::npos) << "the window program does load it";
}

// ---------------------------------------------------------------------------------------------
// Under a virtual display

bool HasCommand(const char* Name)
{
    return std::system((std::string("command -v ") + Name + " >/dev/null 2>&1").c_str()) == 0;
}

class LiveWindow : public ProgramRun::FScratchTest
{
protected:
    void SetUp() override
    {
        FScratchTest::SetUp();
        if (!HasCommand("Xvfb") || !HasCommand("xdotool"))
        {
            GTEST_SKIP() << "Xvfb and xdotool are needed (scripts/lib.sh installs them)";
        }
        // A free display: the first whose lock file is absent and that Xvfb accepts.
        for (int N = 90 + getpid() % 400; N < 1000 && Display.empty(); N += 7)
        {
            if (fs::exists("/tmp/.X" + std::to_string(N) + "-lock"))
            {
                continue;
            }
            const std::string D = ":" + std::to_string(N);
            const std::string Start = "Xvfb " + D +
                                      " -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 & echo $! >" +
                                      ProgramRun::ShellQuoted((Dir / "xvfb.pid").string());
            if (std::system(Start.c_str()) != 0)
            {
                continue;
            }
            for (int Try = 0; Try < 50; ++Try)
            {
                if (std::system(("DISPLAY=" + D + " xdotool getmouselocation >/dev/null 2>&1").c_str()) == 0)
                {
                    Display = D;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            if (Display.empty())
            {
                StopXvfb();
            }
        }
        ASSERT_FALSE(Display.empty()) << "no free display for Xvfb";
    }

    void TearDown() override
    {
        StopXvfb();
        FScratchTest::TearDown();
    }

    void StopXvfb()
    {
        const std::string Pid = ProgramRun::ReadFile(Dir / "xvfb.pid");
        if (!Pid.empty())
        {
            const pid_t Id = static_cast<pid_t>(std::stol(Pid));
            kill(Id, SIGTERM);
            fs::remove(Dir / "xvfb.pid");
        }
    }

    // Runs a shell script on the display, with SDL's software renderer (as on a machine without a
    // graphics driver). The system libraries behind a real window (the X library, which SDL loads
    // and unloads itself, and the session bus) keep memory to the end that the leak checker
    // cannot tell from a leak; leaks stay checked in the off-screen tests, which run the same
    // window code without them.
    int OnDisplay(const std::string& Script)
    {
        const std::string Environment =
            "DISPLAY=" + Display +
            " SDL_RENDER_DRIVER=software ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:detect_leaks=0\"";
        return std::system((Environment + " bash -c " + ProgramRun::ShellQuoted(Script)).c_str());
    }

    std::string Display;
};

// A person plays in a real window: keys pressed on the display walk the player and strike; the
// recording of them, played headless, gives the same summary and the same replay.
TEST_F(LiveWindow, PlayedKeysRecordedAndReplayedHeadless)
{
    const std::string Program = ProgramRun::ShellQuoted(PALECREST_PROGRAM);
    const std::string Record = ProgramRun::ShellQuoted((Dir / "keys.jsonl").string());
    const std::string LiveReplay = ProgramRun::ShellQuoted((Dir / "live.jsonl").string());
    const std::string Out = ProgramRun::ShellQuoted((Dir / "play.txt").string());
    const std::string Err = ProgramRun::ShellQuoted((Dir / "play-err.txt").string());
    // The fight has begun (its loading card gone) once it has opened the recording, as a file
    // beside keys.jsonl that takes that name when the fight ends.
    const std::string FightBegun = "ls " + ProgramRun::ShellQuoted(Dir.string()) + "/.keys.jsonl.*.part";
    // The window takes the pointer's keyboard focus (no window manager): the pointer goes into it.
    // The script waits for what it needs (the window, the fight, the summary), however slowly the
    // machine runs; only the key's hold and the gaps between presses are timed.
    const int Status =
        OnDisplay(Program + " play Arena --seconds 6 --size 400x300 --record " + Record + " --replay " +
                  LiveReplay + " >" + Out + " 2>" + Err +
                  " & P=$!\n"
                  "W=$(timeout 60 xdotool search --sync --name Palecrest | head -1)\n"
                  "[ -n \"$W\" ] || { kill $P; exit 3; }\n"
                  "for i in $(seq 600); do " +
                  FightBegun + " >/dev/null 2>&1 && break; sleep 0.1; done\n" + FightBegun +
                  " >/dev/null 2>&1 || { kill $P; exit 4; }\n"
                  "xdotool mousemove --window $W 200 150\n"
                  "sleep 0.5; xdotool keydown w; sleep 1.5; xdotool keyup w\n"
                  "sleep 2; xdotool click 1; sleep 0.4; xdotool click 1\n"
                  "for i in $(seq 1200); do grep -q 'wall time' " +
                  Out +
                  " && break; sleep 0.1; done\n"
                  // Escape on the end screen asks first; a second one quits.
                  "xdotool key --window $W Escape; sleep 0.3; xdotool key --window $W Escape; wait $P");
    ASSERT_EQ(Status, 0) << "exit 3: no window; exit 4: the fight did not begin\n"
                         << ProgramRun::ReadFile(Dir / "play-err.txt");
    const std::string Played = ProgramRun::ReadFile(Dir / "play.txt");
    ASSERT_NE(Played.find("end: time limit"), std::string::npos) << Played;

    const std::string Keys = ProgramRun::ReadFile(Dir / "keys.jsonl");
    EXPECT_NE(Keys.find(R"("key":"W","event":"pressed")"), std::string::npos) << Keys;
    EXPECT_NE(Keys.find(R"("key":"LeftMouseButton","event":"pressed")"), std::string::npos) << Keys;

    const FReplayReadResult Live = ReadReplay((Dir / "live.jsonl").string());
    ASSERT_TRUE(Live.Replay) << Live.Error;
    const FSnapActor* First = Live.Replay->Frames.front().PlayerActor();
    const FSnapActor* Last = Live.Replay->Frames.back().PlayerActor();
    ASSERT_TRUE(First && Last);
    EXPECT_GT(FVector::Dist(First->Location, Last->Location), 200.f) << "W walked the player";

    const fs::path Headless = Dir / "headless.jsonl";
    const FProgramRun Run = ProgramRun::Run(
        PALECREST_PROGRAM, {"run", "--inputs", (Dir / "keys.jsonl").string(), "--replay", Headless.string()},
        Dir);
    ASSERT_EQ(Run.Exit, 0) << Run.Err;
    EXPECT_EQ(ProgramRun::WithoutWallTime(Run.Out), ProgramRun::WithoutWallTime(Played));
    EXPECT_EQ(ProgramRun::ReadFile(Headless), ProgramRun::ReadFile(Dir / "live.jsonl"));
}
} // namespace
