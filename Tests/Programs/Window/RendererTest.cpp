// The game's camera as a player sees it, on screenshots of the real program: faces lit and
// shaded, shadows on the floor, a doctor's wind-up and the player's struck flash where the world
// puts them, and a doctor in the camera's way cut away so the player shows.
#include "Match/ReplayFile.h"
#include "Support/ProgramRun.h"
#include "Window/Palette.h"
#include "Window/SceneWorld.h"

#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb_image.h>

#include <algorithm>
#include <cmath>

namespace
{
namespace fs = std::filesystem;
using ProgramRun::FProgramRun;

constexpr int Width = 1280, Height = 720;

struct FPicture
{
    int W = 0, H = 0;
    std::vector<unsigned char> Pixels;

    FRgb At(int X, int Y) const
    {
        X = std::clamp(X, 0, W - 1);
        Y = std::clamp(Y, 0, H - 1);
        const size_t I = (static_cast<size_t>(Y) * static_cast<size_t>(W) + static_cast<size_t>(X)) * 3;
        return {Pixels[I], Pixels[I + 1], Pixels[I + 2]};
    }
};

FPicture Load(const fs::path& Path)
{
    FPicture P;
    int Channels = 0;
    if (unsigned char* Data = stbi_load(Path.c_str(), &P.W, &P.H, &Channels, 3))
    {
        P.Pixels.assign(Data, Data + static_cast<size_t>(P.W) * static_cast<size_t>(P.H) * 3);
        stbi_image_free(Data);
    }
    return P;
}

int Brightness(FRgb C)
{
    return C.R + C.G + C.B;
}

// The middle brightness of the 5x5 pixels round a point: a grid line or an edge does not decide.
int PatchBrightness(const FPicture& P, float X, float Y)
{
    std::vector<int> B;
    for (int Dy = -2; Dy <= 2; ++Dy)
    {
        for (int Dx = -2; Dx <= 2; ++Dx)
        {
            B.push_back(Brightness(P.At(static_cast<int>(X) + Dx, static_cast<int>(Y) + Dy)));
        }
    }
    std::nth_element(B.begin(), B.begin() + B.size() / 2, B.end());
    return B[B.size() / 2];
}

bool Near(FRgb A, FRgb B, int Tolerance)
{
    return std::abs(A.R - B.R) <= Tolerance && std::abs(A.G - B.G) <= Tolerance &&
           std::abs(A.B - B.B) <= Tolerance;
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

const FSnapActor* Doctor(const FFrameSnapshot& F)
{
    const auto It = std::find_if(F.Actors.begin(), F.Actors.end(),
                                 [](const FSnapActor& A) { return A.Doctor.has_value(); });
    return It == F.Actors.end() ? nullptr : &*It;
}

// One doctor before a player who stands still: it comes up, winds up and strikes every 0.8 s or so.
const char* const DuelLevel = R"({
  "description": "One doctor facing a player who stands still.",
  "gameMode": { "class": "BP_PalecrestGameMode" },
  "actors": [
    { "class": "ABlockingBox", "name": "Floor", "location": [0, 0, -50], "properties": { "BoxExtent": [2000, 2000, 50] } },
    { "class": "APlayerStart", "name": "PlayerStart", "location": [0, 0, 110], "rotation": [0, 0, 0] },
    { "class": "BP_Doctor", "name": "Facing", "location": [260, 120, 100], "rotation": [0, 225, 0] }
  ]
})";

class GameCamera : public ProgramRun::FScratchTest
{
protected:
    FProgramRun Palecrest(const std::vector<std::string>& Args)
    {
        return ProgramRun::Run(PALECREST_PROGRAM, Args, Dir, "SDL_VIDEODRIVER=dummy");
    }

    void SetUp() override
    {
        FScratchTest::SetUp();
        Level = Write("duel.json", DuelLevel);
        const FProgramRun Run = Palecrest({"run", Level.string(), "--player", "idle", "--seconds", "3",
                                           "--replay", (Dir / "duel.jsonl").string()});
        ASSERT_EQ(Run.Exit, 0) << Run.Err;
        FReplayReadResult Read = ReadReplay((Dir / "duel.jsonl").string());
        ASSERT_TRUE(Read.Replay) << Read.Error;
        Replay = std::move(*Read.Replay);
    }

    FPicture Shot(double At, const std::string& Name)
    {
        const fs::path Png = Dir / Name;
        const FProgramRun Run = Palecrest({"view", (Dir / "duel.jsonl").string(), "--screenshot",
                                           Png.string(), "--at", std::to_string(At), "--camera", "game"});
        EXPECT_EQ(Run.Exit, 0) << Run.Err;
        return Load(Png);
    }

    FWorldCamera CameraAt(double At) const
    {
        const FFrameSnapshot& F = FrameAt(Replay, At);
        EXPECT_TRUE(F.Camera);
        return F.Camera ? WorldCameraOf(*F.Camera, Width, Height) : FWorldCamera{};
    }

    // The first time at or after From when the doctor is in State.
    double FirstTimeIn(EDoctorState State, double From) const
    {
        for (const FFrameSnapshot& F : Replay.Frames)
        {
            const FSnapActor* D = Doctor(F);
            if (F.Time >= From && D && D->Doctor->State == State)
            {
                return F.Time;
            }
        }
        ADD_FAILURE() << "the doctor is never in that state";
        return 0.0;
    }

    fs::path Level;
    FReplay Replay;
};

TEST_F(GameCamera, FacesAreLitAndShadedAndAShadowDarkensTheFloorUnderACharacter)
{
    const FPicture Picture = Shot(0.0, "start.png");
    ASSERT_EQ(Picture.W, Width);
    const FWorldCamera Camera = CameraAt(0.0);
    const FSnapActor* D = Doctor(FrameAt(Replay, 0.0));
    ASSERT_TRUE(D);
    // Across the doctor's chest, turned half toward the camera: the face toward the sun is the
    // brighter by far, the other in shade.
    const float Chest = D->Location.Z + 0.3f * D->Shape.HalfHeight;
    int Lit = 0, Shaded = 1 << 20;
    for (float Across = -30.f; Across <= 30.f; Across += 3.f)
    {
        float X = 0.f, Y = 0.f, Depth = 0.f;
        ASSERT_TRUE(Camera.Project(FVector(D->Location.X, D->Location.Y, Chest) + Camera.Right * Across, X, Y,
                                   Depth));
        const int B = PatchBrightness(Picture, X, Y);
        Lit = std::max(Lit, B);
        Shaded = std::min(Shaded, B);
    }
    EXPECT_GT(Lit, Shaded * 3 / 2) << "one figure shows a lit and a shaded face (" << Lit << " against "
                                   << Shaded << ")";

    // Later the player stands on the floor: the floor just by its feet is darker than the floor a
    // few metres to the side at the same distance.
    const double Landed = 1.0;
    const FPicture Standing = Shot(Landed, "standing.png");
    const FWorldCamera Later = CameraAt(Landed);
    const FSnapActor* Player = FrameAt(Replay, Landed).PlayerActor();
    ASSERT_TRUE(Player);
    const FVector Feet(Player->Location.X - 28.f, Player->Location.Y + 18.f, 0.f);
    float Sx = 0.f, Sy = 0.f, Fx = 0.f, Fy = 0.f, Depth = 0.f;
    ASSERT_TRUE(Later.Project(Feet, Sx, Sy, Depth));
    ASSERT_TRUE(Later.Project(Feet + FVector(0.f, 300.f, 0.f), Fx, Fy, Depth));
    const int Shadow = PatchBrightness(Standing, Sx, Sy), Floor = PatchBrightness(Standing, Fx, Fy);
    EXPECT_LT(Shadow * 10, Floor * 7) << "shadow " << Shadow << ", open floor " << Floor;
}

TEST_F(GameCamera, TheDoctorsWindUpRaisesItsArmAndThePlayersStruckFlashFollowsTheBlow)
{
    // The doctor stands pressing the player, then winds up where it stands.
    const double WindUp = FirstTimeIn(EDoctorState::WindingUp, 1.5) + 0.05;
    const double Pressing = WindUp - 0.3;
    const FSnapActor* Before = Doctor(FrameAt(Replay, Pressing));
    const FSnapActor* During = Doctor(FrameAt(Replay, WindUp));
    ASSERT_TRUE(Before && During);
    ASSERT_EQ(Before->Doctor->State, EDoctorState::Aggressive);
    ASSERT_EQ(During->Doctor->State, EDoctorState::WindingUp);
    ASSERT_LT(FVector::Dist(Before->Location, During->Location), 1.f) << "the same place, the same view";

    // Above its head on its right side: sky while it presses, its arm while it winds up.
    const auto ArmPixels = [&](const FPicture& P, const FSnapActor& A, const FWorldCamera& Camera)
    {
        const float Yaw = A.Yaw * FMath::Pi / 180.f;
        const FVector Right(-std::sin(Yaw), std::cos(Yaw), 0.f);
        const FRgb Sky{34, 38, 50};
        int Count = 0;
        for (float Side = 15.f; Side <= 65.f; Side += 5.f)
        {
            for (float Up = 10.f; Up <= 70.f; Up += 5.f)
            {
                float X = 0.f, Y = 0.f, Depth = 0.f;
                const FVector At = A.Location + Right * Side + FVector(0.f, 0.f, A.Shape.HalfHeight + Up);
                if (Camera.Project(At, X, Y, Depth))
                {
                    Count += Near(P.At(static_cast<int>(X), static_cast<int>(Y)), Sky, 14) ? 0 : 1;
                }
            }
        }
        return Count;
    };
    EXPECT_LE(ArmPixels(Shot(Pressing, "pressing.png"), *Before, CameraAt(Pressing)), 2);
    EXPECT_GE(ArmPixels(Shot(WindUp, "winding.png"), *During, CameraAt(WindUp)), 10) << "of 143 points";

    // The frame after the blow lands the player burns red, and so do the screen's edges.
    double Struck = 0.0;
    for (size_t I = 1; I < Replay.Frames.size() && Struck == 0.0; ++I)
    {
        const FSnapActor* Was = Replay.Frames[I - 1].PlayerActor();
        const FSnapActor* Now = Replay.Frames[I].PlayerActor();
        Struck = Was && Now && Now->Health < Was->Health ? Replay.Frames[I].Time : 0.0;
    }
    ASSERT_GT(Struck, 0.0) << "the doctor's blow lands";
    const auto FlashPixels = [](const FPicture& P)
    {
        int Count = 0;
        for (int Y = 200; Y < 520; Y += 4)
        {
            for (int X = 540; X < 740; X += 4)
            {
                Count += Near(P.At(X, Y), Palette::StruckFlash, 40) ? 1 : 0;
            }
        }
        return Count;
    };
    const FPicture After = Shot(Struck + 1.0 / 60.0, "struck.png");
    const FPicture Calm = Shot(Struck - 0.25, "calm.png");
    EXPECT_GT(FlashPixels(After), 60);
    EXPECT_EQ(FlashPixels(Calm), 0);
    const FRgb EdgeAfter = After.At(4, Height / 2), EdgeCalm = Calm.At(4, Height / 2);
    EXPECT_GT(EdgeAfter.R, EdgeAfter.G + 80) << "a red vignette at the screen's edge";
    EXPECT_LT(EdgeCalm.R, EdgeCalm.G + 40);
}

TEST_F(GameCamera, AViewedReplayShowsTheBlendedPoseThePlayShowed)
{
    // A frame or three into the wind-up the arm is on its way up: viewing the replay there (a jump
    // from its start) draws the doctor as playing the level drew it at that frame.
    // A frame whose time reads exactly in the replay's six decimals (every third at 60 frames a
    // second), so that both commands take that frame.
    const double WindUp = FirstTimeIn(EDoctorState::WindingUp, 1.5);
    double At = 0.0;
    for (const FFrameSnapshot& F : Replay.Frames)
    {
        At = At == 0.0 && F.Time > WindUp + 1e-6 && F.Frame % 3 == 0 ? F.Time : At;
    }
    ASSERT_LT(At, WindUp + 3.5 / 60.0);
    const std::string AtText = std::to_string(At);
    const fs::path Viewed = Dir / "viewed.png", Played = Dir / "played.png";
    for (const auto& [Command, Png] : {std::pair{"view", Viewed}, {"play", Played}})
    {
        const std::string What =
            std::string(Command) == "view" ? (Dir / "duel.jsonl").string() : Level.string();
        std::vector<std::string> Args = {Command, What,   "--screenshot", Png.string(),
                                         "--at",  AtText, "--camera",     "game"};
        if (std::string(Command) == "play")
        {
            Args.insert(Args.end(), {"--player", "idle"});
        }
        const FProgramRun Run = Palecrest(Args);
        ASSERT_EQ(Run.Exit, 0) << Command << ": " << Run.Err;
    }
    const FPicture View = Load(Viewed), Play = Load(Played);
    ASSERT_EQ(Play.W, View.W);
    const FSnapActor* D = Doctor(FrameAt(Replay, At));
    ASSERT_TRUE(D);
    float X = 0.f, Y = 0.f, Depth = 0.f;
    ASSERT_TRUE(CameraAt(At).Project(D->Location, X, Y, Depth));
    int Differ = 0, Points = 0;
    for (int Dy = -260; Dy <= 120; Dy += 2)
    {
        for (int Dx = -120; Dx <= 120; Dx += 2)
        {
            const int Px = static_cast<int>(X) + Dx, Py = static_cast<int>(Y) + Dy;
            Differ += Near(View.At(Px, Py), Play.At(Px, Py), 2) ? 0 : 1;
            ++Points;
        }
    }
    // The replay keeps places to a few decimals: an edge pixel or two may fall the other way.
    EXPECT_LE(Differ, 20) << "of " << Points << " points round the doctor";
}

TEST_F(GameCamera, ADoctorBetweenTheCameraAndThePlayerIsCutAwaySoThePlayerShows)
{
    const fs::path Between = Write("between.json", R"({
  "description": "A doctor standing between the follow camera and the player.",
  "gameMode": { "class": "BP_PalecrestGameMode" },
  "actors": [
    { "class": "ABlockingBox", "name": "Floor", "location": [0, 0, -50], "properties": { "BoxExtent": [2000, 2000, 50] } },
    { "class": "APlayerStart", "name": "PlayerStart", "location": [0, 0, 110], "rotation": [0, 0, 0] },
    { "class": "BP_Doctor", "name": "InTheWay", "location": [-170, 0, 100], "rotation": [0, 0, 0] }
  ]
})");
    const fs::path Png = Dir / "between.png";
    const FProgramRun Run = Palecrest({"play", Between.string(), "--player", "idle", "--screenshot",
                                       Png.string(), "--at", "0", "--camera", "game"});
    ASSERT_EQ(Run.Exit, 0) << Run.Err;
    const FPicture Picture = Load(Png);
    // The player's torso fills the middle of the picture, in its own blue through the faint doctor.
    int Blue = 0, Points = 0;
    for (int Y = 250; Y <= 340; Y += 10)
    {
        for (int X = 600; X <= 680; X += 10)
        {
            const FRgb C = Picture.At(X, Y);
            Blue += C.B > C.R + 60 && C.B > C.G + 20 ? 1 : 0;
            ++Points;
        }
    }
    EXPECT_GE(Blue, Points * 8 / 10) << Blue << " of " << Points << " points show the player";
}
} // namespace
