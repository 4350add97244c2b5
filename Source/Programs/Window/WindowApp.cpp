#include "Window/WindowApp.h"

#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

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
    if (SDL_Init(0) != 0)
    {
        Error = std::string("cannot start SDL: ") + SDL_GetError();
        return nullptr;
    }
    App->Surface = SDL_CreateRGBSurfaceWithFormat(0, Size.Width, Size.Height, 32, SDL_PIXELFORMAT_RGBA32);
    App->Renderer = App->Surface ? SDL_CreateSoftwareRenderer(App->Surface) : nullptr;
    if (!App->Renderer)
    {
        Error = std::string("cannot make an off-screen picture: ") + SDL_GetError();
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
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0 && SDL_Init(SDL_INIT_VIDEO) != 0)
    {
        Error = std::string("no display: set DISPLAY or use --screenshot (") + SDL_GetError() + ")";
        return nullptr;
    }
    App->Window = SDL_CreateWindow(Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, Size.Width,
                                   Size.Height, SDL_WINDOW_RESIZABLE);
    App->Renderer = App->Window ? SDL_CreateRenderer(App->Window, -1, 0) : nullptr;
    if (!App->Renderer)
    {
        Error = std::string("no display: set DISPLAY or use --screenshot (") + SDL_GetError() + ")";
        return nullptr;
    }
    return App->InitImGui(Error) ? std::move(App) : nullptr;
}

bool FWindowApp::InitImGui(std::string& Error)
{
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& Io = ImGui::GetIO();
    Io.IniFilename = nullptr; // panels start where the code puts them, every time
    ImGui::StyleColorsDark();
    ImGui::GetStyle().Alpha = 0.92f;
    if (Window && !ImGui_ImplSDL2_InitForSDLRenderer(Window))
    {
        Error = "cannot start the panels' window input";
        return false;
    }
    if (!ImGui_ImplSDLRenderer_Init(Renderer))
    {
        Error = "cannot start the panels' renderer";
        return false;
    }
    bImGui = true;
    return true;
}

FWindowApp::~FWindowApp()
{
    Screens.clear();
    Popped.clear();
    if (bImGui)
    {
        ImGui_ImplSDLRenderer_Shutdown();
        if (Window)
        {
            ImGui_ImplSDL2_Shutdown();
        }
        ImGui::DestroyContext();
    }
    if (Renderer)
    {
        SDL_DestroyRenderer(Renderer);
    }
    if (Surface)
    {
        SDL_FreeSurface(Surface);
    }
    if (Window)
    {
        SDL_DestroyWindow(Window);
    }
    SDL_Quit();
}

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

FWindowSize FWindowApp::Size() const
{
    FWindowSize S;
    if (Surface)
    {
        S = {Surface->w, Surface->h};
    }
    else
    {
        SDL_GetRendererOutputSize(Renderer, &S.Width, &S.Height);
    }
    return S;
}

void FWindowApp::DrawStack()
{
    const auto Start = Clock::now();
    const FWindowSize S = Size();
    ImGuiIO& Io = ImGui::GetIO();
    ImGui_ImplSDLRenderer_NewFrame();
    if (Window)
    {
        ImGui_ImplSDL2_NewFrame();
    }
    else
    {
        Io.DisplaySize = ImVec2(static_cast<float>(S.Width), static_cast<float>(S.Height));
        Io.DeltaTime = 1.f / 60.f;
    }
    ImGui::NewFrame();
    FCanvas Canvas(Renderer, S.Width, S.Height);
    // From the lowest screen that covers the window up to the top.
    size_t First = Screens.size();
    while (First > 0)
    {
        --First;
        if (!Screens[First]->IsOverlay())
        {
            break;
        }
    }
    for (size_t I = First; I < Screens.size(); ++I)
    {
        Screens[I]->Draw(Canvas, *this);
    }
    ImGui::Render();
    ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
    SDL_RenderFlush(Renderer);
    DrawSeconds = std::chrono::duration<double>(Clock::now() - Start).count();
}

void FWindowApp::DrawOnce()
{
    DrawStack();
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
        while (SDL_PollEvent(&Event))
        {
            if (Window)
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
        const double Dt = std::chrono::duration<double>(Now - Last).count();
        Last = Now;
        if (FScreen* Screen = Top())
        {
            Screen->Update(Dt, *this);
        }
        if (Screens.empty())
        {
            break;
        }
        DrawStack();
        SDL_RenderPresent(Renderer);
        Popped.clear();

        Elapsed += Dt;
        ++FpsFrames;
        if (Elapsed - FpsWindowStart >= 0.5)
        {
            MeasuredFps = FpsFrames / (Elapsed - FpsWindowStart);
            FpsWindowStart = Elapsed;
            FpsFrames = 0;
        }
        const double Spent = std::chrono::duration<double>(Clock::now() - Now).count();
        if (Spent < MinFrameSeconds)
        {
            SDL_Delay(static_cast<Uint32>((MinFrameSeconds - Spent) * 1000.0));
        }
    }
}

bool WritePng(const std::string& Path, int Width, int Height, const unsigned char* Rgba, std::string& Error)
{
    // Encoded in memory first, so that the file is written whole or not at all.
    std::vector<unsigned char> Png;
    const auto Append = [](void* Context, void* Data, int Size)
    {
        auto* Bytes = static_cast<std::vector<unsigned char>*>(Context);
        Bytes->insert(Bytes->end(), static_cast<unsigned char*>(Data),
                      static_cast<unsigned char*>(Data) + Size);
    };
    if (!stbi_write_png_to_func(Append, &Png, Width, Height, 4, Rgba, Width * 4))
    {
        Error = Path + ": cannot encode the PNG picture";
        return false;
    }
    return WriteWholeFile(Path, Png.data(), Png.size(), Error);
}

bool FWindowApp::SavePng(const std::string& Path, std::string& Error) const
{
    const FWindowSize S = Size();
    std::vector<unsigned char> Pixels(static_cast<size_t>(S.Width) * static_cast<size_t>(S.Height) * 4);
    if (SDL_RenderReadPixels(Renderer, nullptr, SDL_PIXELFORMAT_RGBA32, Pixels.data(), S.Width * 4) != 0)
    {
        Error = std::string("cannot read the picture back: ") + SDL_GetError();
        return false;
    }
    // The picture is opaque whatever the panels blended into it.
    for (size_t I = 3; I < Pixels.size(); I += 4)
    {
        Pixels[I] = 255;
    }
    return WritePng(Path, S.Width, S.Height, Pixels.data(), Error);
}
