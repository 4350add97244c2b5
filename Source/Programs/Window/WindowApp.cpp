/*
 * Owns the SDL window, the GL context, the renderer, the Dear ImGui context and the stack of
 * screens, and drives them. The two factories set up SDL, then InitGl, then InitImGui, and the
 * destructor takes things down in the reverse order. Run sends events and elapsed time to the top
 * screen and draws through DrawStack, while DrawOnce draws a single picture without events or
 * updates. Popped screens are kept aside until the frame has been drawn, so a screen can remove
 * itself from inside its own call. SavePng reads the drawn picture back and encodes it.
 */
#include "Window/WindowApp.h"

#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

#include "Serialization/WholeFile.h"

#include <chrono>
#include <cstdlib>

namespace
{
using Clock = std::chrono::steady_clock;

// The window draws at most this often; a software renderer has better things to do.
constexpr double MinFrameSeconds = 1.0 / 144.0;

// A variable that is set but empty counts as unset. This only looks at the environment; SDL can
// still fail to open the display afterwards.
bool HasDisplay()
{
    const char* Driver = std::getenv("SDL_VIDEODRIVER");
    const char* X = std::getenv("DISPLAY");
    const char* Wayland = std::getenv("WAYLAND_DISPLAY");
    return (Driver && *Driver) || (X && *X) || (Wayland && *Wayland);
}
} // namespace

std::unique_ptr<FWindowApp> FWindowApp::CreateOffscreen(FWindowSize Size, std::string& Error)
{
    std::unique_ptr<FWindowApp> App(new FWindowApp());
    // Set before InitGl and InitImGui, which both choose their setup by it; the destructor reads
    // it too.
    App->bOffscreen = true;
    // SDL's off-screen driver makes GL contexts through EGL on Mesa's software rasteriser when
    // there is no GPU, whatever SDL_VIDEODRIVER says: a picture needs no display.
    if (SDL_Init(0) != 0 || SDL_VideoInit("offscreen") != 0)
    {
        Error = std::string("cannot start SDL's off-screen video: ") + SDL_GetError();
        return nullptr;
    }
    // On an early return the destructor cleans up what was made so far, which works because the
    // handles start as null and bImGui as false.
    if (!App->InitGl("Palecrest", Size, SDL_WINDOW_HIDDEN, Error))
    {
        Error = "cannot make an off-screen picture: " + Error;
        return nullptr;
    }
    return App->InitImGui(Error) ? std::move(App) : nullptr;
}

std::unique_ptr<FWindowApp> FWindowApp::CreateWindow(const std::string& Title, FWindowSize Size,
                                                     std::string& Error)
{
    if (!HasDisplay())
    {
        Error = "no display: set DISPLAY or use --screenshot";
        return nullptr;
    }
    std::unique_ptr<FWindowApp> App(new FWindowApp());
    // The second call runs only if the first fails: without game controller support the window
    // still opens with video alone. The error reported is then that of the second attempt.
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0 && SDL_Init(SDL_INIT_VIDEO) != 0)
    {
        Error = std::string("no display: set DISPLAY or use --screenshot (") + SDL_GetError() + ")";
        return nullptr;
    }
    if (!App->InitGl(Title, Size, SDL_WINDOW_RESIZABLE, Error))
    {
        Error = "no display: set DISPLAY or use --screenshot (" + Error + ")";
        return nullptr;
    }
    return App->InitImGui(Error) ? std::move(App) : nullptr;
}

bool FWindowApp::InitGl(const std::string& Title, FWindowSize Size, Uint32 Flags, std::string& Error)
{
    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Window = SDL_CreateWindow(Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, Size.Width,
                              Size.Height, SDL_WINDOW_OPENGL | Flags);
    // A failed window leaves the context null too, so the one check below covers both failures,
    // and SDL_GetError still tells which it was.
    Context = Window ? SDL_GL_CreateContext(Window) : nullptr;
    if (!Context)
    {
        Error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        return false;
    }
    SDL_GL_MakeCurrent(Window, Context);
    // Drawing is paced by the loop, not by the display's refresh; a measurement counts drawing.
    SDL_GL_SetSwapInterval(bOffscreen ? 0 : 1);
    // The renderer is made only now because its GL calls need the context to be current.
    Renderer = std::make_unique<FGlRenderer>();
    if (!Renderer->Init(Error))
    {
        return false;
    }
    // The function is looked up at run time through SDL, and the name falls back to "unknown" if
    // either the lookup or the call gives null.
    const auto GetString = reinterpret_cast<const GLubyte* (*)(GLenum)>(SDL_GL_GetProcAddress("glGetString"));
    const GLubyte* Name = GetString ? GetString(GL_RENDERER) : nullptr;
    GlRendererName = Name ? reinterpret_cast<const char*>(Name) : "unknown";
    return true;
}

bool FWindowApp::InitImGui(std::string& Error)
{
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& Io = ImGui::GetIO();
    Io.IniFilename = nullptr; // panels start where the code puts them, every time
    ImGui::StyleColorsDark();
    ImGui::GetStyle().Alpha = 0.92f;
    // The SDL back end brings window input to the panels. Off screen it is left out, and DrawStack
    // supplies the size and time it would have given.
    if (!bOffscreen && !ImGui_ImplSDL2_InitForOpenGL(Window, Context))
    {
        Error = "cannot start the panels' window input";
        return false;
    }
    if (!ImGui_ImplOpenGL3_Init("#version 330 core"))
    {
        Error = "cannot start the panels' renderer";
        return false;
    }
    // Set only when both back ends have started, since the destructor shuts them down on the
    // strength of this flag.
    bImGui = true;
    return true;
}

// Order matters: screens go while the renderer and the panels still exist, and GL objects go
// before the context that holds them. The context is deleted before its window, and SDL is closed
// last.
FWindowApp::~FWindowApp()
{
    Screens.clear();
    Popped.clear();

    if (bImGui)
    {
        ImGui_ImplOpenGL3_Shutdown();
        if (!bOffscreen)
        {
            ImGui_ImplSDL2_Shutdown();
        }
        ImGui::DestroyContext();
    }
    Renderer.reset();
    if (Context)
    {
        SDL_GL_DeleteContext(Context);
    }
    if (Window)
    {
        SDL_DestroyWindow(Window);
    }
    SDL_Quit();
}

// Takes ownership. The new screen is on top at once, so events still waiting in the same poll
// already go to it.
void FWindowApp::Push(std::unique_ptr<FScreen> Screen)
{
    Screens.push_back(std::move(Screen));
}

void FWindowApp::Pop()
{
    if (!Screens.empty())
    {
        // The screen may be the one asking: it lives until the frame is over.
        Popped.push_back(std::move(Screens.back()));
        Screens.pop_back();
    }
}

// Asks SDL for the size in pixels on every call, so a resized window is taken up by the next frame
// without any stored size to update.
FWindowSize FWindowApp::Size() const
{
    FWindowSize S;
    SDL_GL_GetDrawableSize(Window, &S.Width, &S.Height);
    return S;
}

void FWindowApp::DrawStack()
{
    const auto Start = Clock::now();
    const FWindowSize S = Size();
    ImGuiIO& Io = ImGui::GetIO();
    ImGui_ImplOpenGL3_NewFrame();
    if (!bOffscreen)
    {
        ImGui_ImplSDL2_NewFrame();
    }
    else
    {
        // A fixed step of 1/60 s stands in for measured time, so the panels do not depend on how
        // fast pictures are drawn off screen.
        Io.DisplaySize = ImVec2(static_cast<float>(S.Width), static_cast<float>(S.Height));
        Io.DeltaTime = 1.f / 60.f;
    }
    ImGui::NewFrame();
    Renderer->BeginFrame(S.Width, S.Height);
    FCanvas Canvas(*Renderer, S.Width, S.Height);
    // From the lowest screen that covers the window up to the top.
    size_t First = Screens.size();
    // With a full screen, another full screen and an overlay on top, First goes from 3 to 2, then
    // stops at 1: the lowest screen is hidden and skipped. If all are overlays it ends at 0.
    while (First > 0)
    {
        --First;
        if (!Screens[First]->IsOverlay())
        {
            break;
        }
    }
    // Indexed, with the size read again each time, because a screen may push or pop while it
    // draws. One pushed here is drawn in this same frame.
    for (size_t I = First; I < Screens.size(); ++I)
    {
        Screens[I]->Draw(Canvas, *this);
    }
    // The canvas's pending 2D drawing must reach GL before the panels do, or it would cover them.
    Renderer->Flush2D();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    DrawSeconds = std::chrono::duration<double>(Clock::now() - Start).count();
}

// Overwrites the time taken by DrawStack when presenting, so that it includes the swap and the
// wait for the renderer.
void FWindowApp::DrawOnce(bool bPresent)
{
    const auto Start = Clock::now();
    DrawStack();
    if (bPresent)
    {
        SDL_GL_SwapWindow(Window);
        // Off screen nothing waits for the picture: wait here, so the time is the picture's.
        Renderer->Finish();
        DrawSeconds = std::chrono::duration<double>(Clock::now() - Start).count();
    }
    Popped.clear();
}

void FWindowApp::Run()
{
    auto Last = Clock::now();
    double FpsWindowStart = 0.0;
    int FpsFrames = 0;
    double Elapsed = 0.0;
    while (!bQuit && !Screens.empty())
    {
        SDL_Event Event;
        // All waiting events are handled before the update. A quit event is kept from the screens,
        // and the current pass still updates and draws before the loop ends.
        while (SDL_PollEvent(&Event))
        {
            if (!bOffscreen)
            {
                ImGui_ImplSDL2_ProcessEvent(&Event);
            }
            if (Event.type == SDL_QUIT)
            {
                bQuit = true;
            }
            else if (FScreen* Screen = Top())
            {
                Screen->HandleEvent(Event, *this);
            }
        }
        const auto Now = Clock::now();
        // Spans the whole previous pass, including its delay, so the screens' clocks keep up with
        // real time.
        const double Dt = std::chrono::duration<double>(Now - Last).count();
        Last = Now;
        if (FScreen* Screen = Top())
        {
            Screen->Update(Dt, *this);
        }
        // An event or the update may have popped the last screen, which leaves nothing to draw.
        if (Screens.empty())
        {
            break;
        }
        DrawStack();
        SDL_GL_SwapWindow(Window);
        Popped.clear();

        Elapsed += Dt;
        ++FpsFrames;
        // Averaged over at least half a second to keep the figure steady: 36 frames in 0.6 s give
        // 60.
        if (Elapsed - FpsWindowStart >= 0.5)
        {
            MeasuredFps = FpsFrames / (Elapsed - FpsWindowStart);
            FpsWindowStart = Elapsed;
            FpsFrames = 0;
        }
        const double Spent = std::chrono::duration<double>(Clock::now() - Now).count();
        if (Spent < MinFrameSeconds)
        {
            // The cast drops the fraction of a millisecond: with 2 ms spent of about 6.94, the
            // delay asked for is 4 ms.
            SDL_Delay(static_cast<Uint32>((MinFrameSeconds - Spent) * 1000.0));
        }
    }
}

void BeginBottomBar(const char* Name, FWindowSize Size)
{
    // The pivot (0, 1) places the bar's bottom left corner, so it grows upwards. In a 1280 by 720
    // window that corner is at (8, 712) and the bar is 1264 wide; the height of 0 fits it to its
    // contents.
    ImGui::SetNextWindowPos(ImVec2(8.f, static_cast<float>(Size.Height) - 8.f), ImGuiCond_Always,
                            ImVec2(0.f, 1.f));
    ImGui::SetNextWindowSize(ImVec2(static_cast<float>(Size.Width) - 16.f, 0.f), ImGuiCond_Always);
    ImGui::Begin(Name, nullptr,
                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                     ImGuiWindowFlags_NoTitleBar);
}

bool WritePng(const std::string& Path, int Width, int Height, const unsigned char* Rgba, std::string& Error)
{
    // Encoded in memory first, so that the file is written whole or not at all.
    std::vector<unsigned char> Png;
    // The encoder may deliver its output in several pieces, so each is added to the end of the
    // bytes gathered so far.
    const auto Append = [](void* Context, void* Data, int Size)
    {
        auto* Bytes = static_cast<std::vector<unsigned char>*>(Context);
        Bytes->insert(Bytes->end(), static_cast<unsigned char*>(Data),
                      static_cast<unsigned char*>(Data) + Size);
    };
    // Four channels with Width * 4 bytes per row: the rows must be packed with no padding between
    // them.
    if (!stbi_write_png_to_func(Append, &Png, Width, Height, 4, Rgba, Width * 4))
    {
        Error = Path + ": cannot encode the PNG picture";
        return false;
    }
    return WriteWholeFile(Path, Png.data(), Png.size(), Error);
}

// Needs a picture drawn beforehand, and a window that has kept its size since, as the size is
// asked for again here.
bool FWindowApp::SavePng(const std::string& Path, std::string& Error) const
{
    const FWindowSize S = Size();
    std::vector<unsigned char> Pixels;
    if (!Renderer->ReadPixels(S.Width, S.Height, Pixels))
    {
        Error = "cannot read the picture back from the OpenGL driver";
        return false;
    }
    // The picture is opaque whatever the panels blended into it.
    for (size_t I = 3; I < Pixels.size(); I += 4)
    {
        Pixels[I] = 255;
    }
    return WritePng(Path, S.Width, S.Height, Pixels.data(), Error);
}
