// The window: an SDL window with an OpenGL 3.3 core context (hidden, on SDL's off-screen video
// driver, for screenshots and measurements with no display), the renderer, Dear ImGui on top, and
// a stack of screens driven by one loop. Drawing is decoupled from the game's frames:
// the top screen is told how much real time passed and steps its own clock.
#pragma once
#include "Window/Render/Renderer.h"
#include "Window/Screen.h"

#include <string>
#include <vector>

struct FWindowSize
{
    int Width = 1280;
    int Height = 720;
};

// Rows of RGBA pixels as a PNG file, written whole or not at all; false with the path and the
// reason in Error.
bool WritePng(const std::string& Path, int Width, int Height, const unsigned char* Rgba, std::string& Error);

// Begins the Dear ImGui window Name as a bar across the bottom of a window of Size, as tall as
// what it holds (the replay's timeline, the branch's); ImGui::End() closes it.
void BeginBottomBar(const char* Name, FWindowSize Size);

class FWindowApp
{
public:
    // Off-screen: draws into a hidden window of the given size, no display needed.
    static std::unique_ptr<FWindowApp> CreateOffscreen(FWindowSize Size, std::string& Error);
    // On screen: a resizable window. Fails with "no display: ..." when there is none.
    static std::unique_ptr<FWindowApp> CreateWindow(const std::string& Title, FWindowSize Size,
                                                    std::string& Error);
    ~FWindowApp();

    void Push(std::unique_ptr<FScreen> Screen);
    void Pop();
    FScreen* Top() const { return Screens.empty() ? nullptr : Screens.back().get(); }
    void Quit() { bQuit = true; }
    bool IsQuitting() const { return bQuit; }

    // Runs until Quit or the window is closed.
    void Run();
    // Draws one picture of the stack (no events) and keeps it for SavePng; with bPresent it is
    // also presented, and the drawing time counts until the picture is done.
    void DrawOnce(bool bPresent = false);
    // The last drawn picture as a PNG; false with Error set when it cannot be written.
    bool SavePng(const std::string& Path, std::string& Error) const;

    FWindowSize Size() const;
    bool IsOffscreen() const { return bOffscreen; }
    // The window itself (null off screen), for screens that move the cursor or place things.
    SDL_Window* GetSdlWindow() const { return bOffscreen ? nullptr : Window; }
    // What the GL driver is ("llvmpipe (LLVM 15.0.6, 256 bits)"), for measurements.
    std::string RendererName() const { return GlRendererName; }
    // Seconds the last drawing took (scene and panels; presenting too when asked).
    double LastDrawSeconds() const { return DrawSeconds; }
    double FramesPerSecond() const { return MeasuredFps; }

private:
    FWindowApp() = default;
    bool InitGl(const std::string& Title, FWindowSize Size, Uint32 Flags, std::string& Error);
    bool InitImGui(std::string& Error);
    void DrawStack();

    SDL_Window* Window = nullptr;
    SDL_GLContext Context = nullptr;
    std::unique_ptr<FGlRenderer> Renderer;
    bool bOffscreen = false;
    std::string GlRendererName;
    std::vector<std::unique_ptr<FScreen>> Screens;
    std::vector<std::unique_ptr<FScreen>> Popped; // freed after the frame that popped them
    bool bQuit = false;
    bool bImGui = false;
    double DrawSeconds = 0.0;
    double MeasuredFps = 0.0;
};
