/*
 * Runs the title, the pause menu, the loading screen and the fight as a stack of screens around
 * one shared FFrontEnd. An event becomes a menu input, the menu state answers with a request, and
 * Handle pops and pushes screens to carry it out. A chosen level passes through FLoadingView,
 * which calls BeginFight once its assets are streamed. The views own the front end, while it keeps
 * only a weak pointer to itself and a raw pointer to the fight, which has to be cleared when the
 * fight is popped.
 */
#include "Window/FrontEnd/FrontEndScreens.h"

#include "Audio/GameSounds.h"
#include "GameFramework/GameMode.h"
#include "LevelLoader/LevelFile.h"
#include "Media/GameViewport.h"
#include "Media/MoviePlayer.h"
#include "Movies/LoadingScreenMovie.h"
#include "Palecrest/Control/MenuController.h"
#include "Window/FrontEnd/MenuPalette.h"
#include "Window/WindowApp.h"
#include "World/World.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace PalecrestContent;

namespace
{
// A frame that took longer than this (a stall, a debugger) is played as this long.
constexpr double MaxMenuFrameSeconds = 0.1;

ImU32 ImColour(FRgba C)
{
    return IM_COL32(C.R, C.G, C.B, C.A);
}

void FillRect(FCanvas& Canvas, float X, float Y, float W, float H, FRgba Colour)
{
    Canvas.FillPolygon({{X, Y}, {X + W, Y}, {X + W, Y + H}, {X, Y + H}}, Colour);
}

// X is the left edge of the text, or its middle when bCentred is set, and Y is its top. The width
// limit of 1e6 is more than a line reaches, so the measured width is that of the whole text.
void Text(float X, float Y, float Size, FRgba Colour, const std::string& S, bool bCentred = false)
{
    ImFont* Font = ImGui::GetFont();
    if (bCentred)
    {
        X -= Font->CalcTextSizeA(Size, 1e6f, 0.f, S.c_str()).x / 2.f;
    }
    ImGui::GetForegroundDrawList()->AddText(Font, Size, ImVec2(X, Y), ImColour(Colour), S.c_str());
}
} // namespace

// ---------------------------------------------------------------------------------------------
// FFrontEnd

std::shared_ptr<FFrontEnd> FFrontEnd::Create(FWindowApp& App, FFrontEndSetup InSetup, std::ostream& Summary,
                                             std::ostream& Warnings, std::string& Error)
{
    std::shared_ptr<FFrontEnd> F(new FFrontEnd());
    // The private constructor rules out std::make_shared. Self is what later gives the views their
    // owning pointer; being weak, it does not keep the object alive by itself.
    F->Self = F;
    F->Setup = std::move(InSetup);
    F->SummaryOut = &Summary;
    F->WarningsOut = &Warnings;

    F->MenuWorld = std::make_unique<UWorld>();
    F->MenuWorld->bRecordEvents = false;
    F->MenuWorld->SetGameMode(MenuGameModeClass());
    F->MenuWorld->BeginPlay();

    F->ViewportClient.reset(static_cast<UGameViewportClient*>(
        UGameViewportClient::StaticClass()->CreateObject("GameViewportClient")));
    F->LocalPlayer.reset(
        static_cast<ULocalPlayer*>(ULocalPlayer::StaticClass()->CreateObject("LocalPlayer")));
    // The viewport client must exist by now, as this call asks it for its viewport. The viewport
    // in turn is made before the menus, which lay themselves out in it.
    F->SyncViewport(App);
    F->LocalPlayer->ViewportClient = F->ViewportClient.get();
    if (AMenuController* Controller = F->GetMenuController())
    {
        Controller->Player = F->LocalPlayer.get();
    }
    F->MenuState = std::make_unique<FFrontEndMenus>(F->GetMenuController(), F->Setup.Levels);
    // The menus' own sounds are heard from the first key; a level's come in behind its loading screen.
    for (const FSoundInfo& Info : GameSounds())
    {
        if (Info.bInterface)
        {
            LoadSound(Info.Path);
        }
    }

    F->Sound = std::make_shared<FSoundOutput>();
    if (!F->Sound->Open(F->Setup.AudioCapturePath, F->Setup.bAudioDevice, Warnings, Error))
    {
        return nullptr;
    }
    return F;
}

FFrontEnd::~FFrontEnd()
{
    Close();
    for (SDL_GameController* Pad : Pads)
    {
        SDL_GameControllerClose(Pad);
    }
}

// SDL sends button events only for controllers that have been opened. One that fails to open is
// passed over, and the others are kept until the destructor closes them.
void FFrontEnd::OpenPad(int DeviceIndex)
{
    if (SDL_GameController* Pad = SDL_GameControllerOpen(DeviceIndex))
    {
        Pads.push_back(Pad);
    }
}

void FFrontEnd::SyncViewport(FWindowApp& App)
{
    const FWindowSize Size = App.Size();
    const FViewport* Current = ViewportClient->GetViewport();
    // Menus call this on every update, so an unchanged size returns early and keeps the present
    // viewport.
    if (Current && Current->GetSizeXY() == FIntPoint{Size.Width, Size.Height})
    {
        return;
    }
    int WindowX = 0, WindowY = 0;
    SDL_Window* Window = App.GetSdlWindow();
    if (Window)
    {
        SDL_GetWindowPosition(Window, &WindowX, &WindowY);
    }
    FViewport* Viewport = ViewportClient->CreateViewport({Size.Width, Size.Height}, {WindowX, WindowY});
    if (Window)
    {
        // Moving the cursor needs a real window, so off screen the hook is left as CreateViewport
        // made it.
        Viewport->PlatformMoveCursor = [Window](int32 X, int32 Y) { SDL_WarpMouseInWindow(Window, X, Y); };
    }
}

// Null when the menu world is not made yet or its first player controller is of another class, so
// callers have to check.
AMenuController* FFrontEnd::GetMenuController() const
{
    return MenuWorld ? dynamic_cast<AMenuController*>(MenuWorld->GetFirstPlayerController()) : nullptr;
}

bool FFrontEnd::Close(std::string* Error)
{
    // Without a sound output there is nothing to finish, which counts as success.
    return Sound ? Sound->Close(Error) : true;
}

void FFrontEnd::ShowTitle(FWindowApp& App)
{
    // The viewport is brought up to size first, so the title opens laid out for the window as it
    // is now.
    SyncViewport(App);
    MenuState->OpenTitle();
    App.Push(std::make_unique<FMenuView>(Self.lock(), false));
}

void FFrontEnd::StartDirect(FWindowApp& App)
{
    SyncViewport(App);
    // The difficulty given here has no effect: for a level played directly, FightSetup returns
    // Setup.Fight as it is and reads neither of its arguments.
    App.Push(
        std::make_unique<FLoadingView>(Self.lock(), Setup.Fight.Level.File, DifficultySettings::DS_EASY));
}

void FFrontEnd::OpenPause(FPlayScreen&, FWindowApp& App)
{
    // The fight holds the mouse for turning; the menu gives the pointer back before placing it.
    if (App.GetSdlWindow())
    {
        SDL_SetRelativeMouseMode(SDL_FALSE);
    }
    SyncViewport(App);
    MenuState->OpenPause(Setup.bDirect);
    App.Push(std::make_unique<FMenuView>(Self.lock(), true));
}

// Carrying out a request can take the calling menu off the stack, so a view makes this its last
// step for an event.
void FFrontEnd::Handle(const FMenuRequest& Request, FWindowApp& App)
{
    switch (Request.Kind)
    {
    case EMenuRequest::StartLevel:
        // The loading screen takes the title's place and BeginFight later puts the fight in its
        // place. The stack so holds a single screen until a pause menu goes over the fight.
        App.Pop();
        App.Push(std::make_unique<FLoadingView>(Self.lock(), Request.Level, Request.Difficulty));
        return;
    case EMenuRequest::Quit:
        // Quitting a fight (confirmed in its pause menu) prints its summary as it stands.
        if (Fight)
        {
            Fight->EndAsQuit();
        }
        App.Quit();
        return;
    case EMenuRequest::Resume:
        App.Pop();
        return;
    case EMenuRequest::Restart:
    {
        // The same fight screen is started again without a loading screen, so its callbacks and
        // its sound stay attached. If that fails, bFailed makes the program end with a failure
        // code.
        App.Pop();
        std::string Error;
        if (Fight && !Fight->Start(Error))
        {
            *WarningsOut << "palecrest: " << Error << "\n";
            bFailed = true;
            App.Quit();
        }
        return;
    }
    case EMenuRequest::BackToTitle:
        App.Pop(); // the pause menu
        App.Pop(); // the fight
        // The fight has just left the stack that owned it, so GetFight must not hand out its
        // pointer any longer.
        Fight = nullptr;
        ShowTitle(App);
        return;
    case EMenuRequest::None:
        return;
    }
}

void FFrontEnd::TickMenus(double RealSeconds)
{
    // A stall of 2 s is played as 0.1 s, and a negative time as none.
    const double Dt = std::clamp(RealSeconds, 0.0, MaxMenuFrameSeconds);
    MenuWorld->Tick(static_cast<float>(Dt));
    // The log is heard before it is emptied, and emptied on every tick; otherwise a menu click
    // would start again with each frame.
    Sound->Hear(MenuWorld->EffectsLog, Dt);
    MenuWorld->EffectsLog.clear();
}

std::optional<FPlaySetup> FFrontEnd::FightSetup(const std::string& LevelPath, DifficultySettings Difficulty)
{
    // A level played directly was loaded and tuned beforehand, so its setup is returned as a copy
    // with nothing read from disk.
    if (Setup.bDirect)
    {
        return Setup.Fight;
    }
    FLevelLoadResult Loaded = LoadLevelFile(LevelPath);
    if (!Loaded.Level)
    {
        *WarningsOut << "palecrest: " << Loaded.Error.ToString() << "\n";
        return std::nullopt;
    }
    // The level and difficulty go into a copy, so Setup.Fight keeps the shared options unchanged
    // for the next fight.
    FPlaySetup S = Setup.Fight;
    S.Level = std::move(*Loaded.Level);
    // The difficulty is held both in the options and in the setup itself, and the two have to
    // agree.
    S.Options.Difficulty = DifficultyOptionName(Difficulty);
    S.Difficulty = DifficultyOptionName(Difficulty);
    return S;
}

void FFrontEnd::FightDidNotStart(const std::string& Error, FWindowApp& App)
{
    // Error is empty when FightSetup has already written its reason to the warnings, which keeps
    // an empty message from following it.
    if (!Error.empty())
    {
        *WarningsOut << "palecrest: " << Error << "\n";
    }
    if (Setup.bDirect)
    {
        // No title to go back to: the game ends, and says why.
        bFailed = true;
        App.Quit();
        return;
    }
    // The loading screen is already popped, so the title does not end up on top of it.
    ShowTitle(App);
}

void FFrontEnd::BeginFight(FWindowApp& App, const std::string& LevelPath, DifficultySettings Difficulty)
{
    App.Pop(); // the loading screen
    std::optional<FPlaySetup> S = FightSetup(LevelPath, Difficulty);
    if (!S)
    {
        FightDidNotStart({}, App);
        return;
    }
    S->bControlsAtStart = !bFoughtYet;
    bFoughtYet = true;
    auto Screen = std::make_unique<FPlayScreen>(std::move(*S), *SummaryOut);
    // The callbacks hold the front end weakly, so a fight does not keep it alive; once it is gone
    // they do nothing.
    const std::weak_ptr<FFrontEnd> Weak = Self;
    Screen->OnEscape = [Weak](FPlayScreen& P, FWindowApp& A)
    {
        if (auto F = Weak.lock())
        {
            F->OpenPause(P, A);
        }
    };
    // Escape on the end screen goes back to the title; with none behind a level played directly,
    // the end screen asks before it quits.
    if (!Setup.bDirect)
    {
        Screen->OnLeave = [Weak](FWindowApp& A)
        {
            if (auto F = Weak.lock())
            {
                A.Pop(); // the fight
                F->Fight = nullptr;
                F->ShowTitle(A);
            }
        };
    }
    FSoundOutput::Attach(*Screen, Sound);
    std::string Error;
    // The screen is not on the stack yet, so after a failure it is simply destroyed on return and
    // Fight keeps its old value.
    if (!Screen->Start(Error))
    {
        FightDidNotStart(Error, App);
        return;
    }
    // The raw pointer is taken before the move, which leaves Screen null.
    Fight = Screen.get();
    App.Push(std::move(Screen));
}

// ---------------------------------------------------------------------------------------------
// Menus

std::optional<EMenuInput> MenuInputFor(const SDL_Event& E)
{
    // The repeat flag is not looked at, so a held key that SDL repeats counts as a new input each
    // time and moves on through the entries.
    if (E.type == SDL_KEYDOWN)
    {
        switch (E.key.keysym.sym)
        {
        case SDLK_UP:
        case SDLK_w:
            return EMenuInput::Up;
        case SDLK_DOWN:
        case SDLK_s:
            return EMenuInput::Down;
        case SDLK_LEFT:
        case SDLK_a:
            return EMenuInput::Left;
        case SDLK_RIGHT:
        case SDLK_d:
            return EMenuInput::Right;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
        case SDLK_SPACE:
            return EMenuInput::Confirm;
        case SDLK_ESCAPE:
        case SDLK_BACKSPACE:
            return EMenuInput::Back;
        default:
            return std::nullopt;
        }
    }
    // Both Back and Start on a gamepad stand for Back, like B. Stick movement gives no menu input.
    if (E.type == SDL_CONTROLLERBUTTONDOWN)
    {
        switch (E.cbutton.button)
        {
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return EMenuInput::Up;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return EMenuInput::Down;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return EMenuInput::Left;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return EMenuInput::Right;
        case SDL_CONTROLLER_BUTTON_A:
            return EMenuInput::Confirm;
        case SDL_CONTROLLER_BUTTON_B:
        case SDL_CONTROLLER_BUTTON_BACK:
        case SDL_CONTROLLER_BUTTON_START:
            return EMenuInput::Back;
        default:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

void FMenuView::HandleEvent(const SDL_Event& E, FWindowApp& App)
{
    FFrontEndMenus& Menus = FrontEnd->Menus();
    if (E.type == SDL_CONTROLLERDEVICEADDED)
    {
        // For this event type SDL gives a device index in which, the number SDL_GameControllerOpen
        // expects, and not the instance id that other controller events carry.
        FrontEnd->OpenPad(E.cdevice.which);
        return;
    }
    if (E.type == SDL_MOUSEMOTION)
    {
        Menus.PointerMoved(E.motion.x, E.motion.y);
        return;
    }
    if (E.type == SDL_MOUSEBUTTONDOWN && E.button.button == SDL_BUTTON_LEFT)
    {
        // A click can carry a request, unlike a movement of the pointer, which has no result to
        // handle.
        FrontEnd->Handle(Menus.PointerClicked(E.button.x, E.button.y), App);
        return;
    }
    if (const auto Input = MenuInputFor(E))
    {
        FrontEnd->Handle(Menus.Input(*Input), App);
    }
}

void FMenuView::Update(double RealSeconds, FWindowApp& App)
{
    // A resize is taken in before the menu world ticks, so pointer positions and entry rectangles
    // refer to the same window size.
    FrontEnd->SyncViewport(App);
    FrontEnd->TickMenus(RealSeconds);
}

void FMenuView::Draw(FCanvas& Canvas, FWindowApp&)
{
    FFrontEndMenus& Menus = FrontEnd->Menus();
    // Current() is used only while a menu is open. Returning before the clear leaves the canvas as
    // it was.
    if (!Menus.IsOpen())
    {
        return;
    }
    const FMenuScreen& Screen = Menus.Current();
    const int32 N = static_cast<int32>(Screen.Entries.size());
    const float W = static_cast<float>(Canvas.GetWidth());
    const FMenuRect First = Menus.EntryRect(0);
    if (bOverlay)
    {
        // The panel reaches 40 pixels past the entries on each side, 110 above the first and 90
        // below the last (200 in all), which takes in the title and the detail line. The max keeps
        // the index at 0 for a screen without entries.
        const FMenuRect Last = Menus.EntryRect(std::max(0, N - 1));
        FillRect(Canvas, static_cast<float>(First.X - 40), static_cast<float>(First.Y - 110),
                 static_cast<float>(First.W + 80), static_cast<float>(Last.Y + Last.H - First.Y + 200),
                 MenuPalette::PausePanel);
    }
    else
    {
        Canvas.Clear(MenuPalette::Background);
    }
    Text(W / 2.f, static_cast<float>(First.Y - 90), 48.f, MenuPalette::Text, Screen.Title, true);
    for (int32 I = 0; I < N; ++I)
    {
        const FMenuEntry& E = Screen.Entries[I];
        const FMenuRect R = Menus.EntryRect(I);
        const bool bSelected = I == Screen.Selected;
        FillRect(Canvas, static_cast<float>(R.X), static_cast<float>(R.Y), static_cast<float>(R.W),
                 static_cast<float>(R.H), bSelected ? MenuPalette::Selected : MenuPalette::Entry);
        // The bar fills the lowest 8 pixels of the entry: with an entry 400 wide, a value of 0.25
        // draws 100. Clamping keeps it inside the entry whatever the value.
        if (E.Kind == FMenuEntry::EKind::Slider)
        {
            // The fill under the label shows the volume from 0 (left) to full (right).
            FillRect(Canvas, static_cast<float>(R.X), static_cast<float>(R.Y + R.H - 8),
                     static_cast<float>(R.W) * std::clamp(E.Value, 0.f, 1.f), 8.f, MenuPalette::SliderFill);
        }
        Text(static_cast<float>(R.X + R.W / 2), static_cast<float>(R.Y + 10), 24.f,
             bSelected ? MenuPalette::SelectedText : MenuPalette::Text, E.Text(), true);
    }
    // The range test guards the index and also covers an empty screen, for which N - 1 below would
    // be -1.
    if (Screen.Selected >= 0 && Screen.Selected < N && !Screen.Entries[Screen.Selected].Detail.empty())
    {
        const FMenuRect Last = Menus.EntryRect(N - 1);
        Text(W / 2.f, static_cast<float>(Last.Y + Last.H + 30), 20.f, MenuPalette::Text,
             Screen.Entries[Screen.Selected].Detail, true);
    }
}

// ---------------------------------------------------------------------------------------------
// Loading

FLoadingView::FLoadingView(std::shared_ptr<FFrontEnd> InFrontEnd, std::string InLevelPath,
                           DifficultySettings InDifficulty)
    : FrontEnd(std::move(InFrontEnd)), LevelPath(std::move(InLevelPath)), Difficulty(InDifficulty)
{
    // Streaming begins as soon as the view is made, before it is first drawn.
    Load.Begin();
}

void FLoadingView::Update(double RealSeconds, FWindowApp& App)
{
    // The menu world keeps ticking during loading, so the sound of the click that chose the level
    // is still heard.
    FrontEnd->TickMenus(RealSeconds);
    if (!bShown)
    {
        // The screen is drawn before loading goes on, so it is seen even when nothing is left to
        // stream.
        return;
    }
    Load.Tick(static_cast<float>(std::clamp(RealSeconds, 0.0, MaxMenuFrameSeconds)));
    if (Load.IsStreamed())
    {
        // The load is finished before the fight is built. BeginFight comes last because it takes
        // this view off the stack.
        Load.Finish();
        FrontEnd->BeginFight(App, LevelPath, Difficulty);
    }
}

void FLoadingView::Draw(FCanvas& Canvas, FWindowApp&)
{
    // Lets the next Update go on with loading; until this first draw, Update only ticks the menus.
    bShown = true;
    const FMoviePlayer& Player = GetMoviePlayer();
    const auto& Movies = Player.GetLoadingScreenAttributes().MoviePaths;
    // The card is drawn only while a movie is playing whose first path is a content movie;
    // otherwise the screen is just the background colour. The empty test has to come before
    // front().
    const bool bCard = Player.IsMovieCurrentlyPlaying() && !Movies.empty() && IsContentMovie(Movies.front());
    const FLoadingCardFrame Frame = LoadingCardFrame(Player.GetPlayedSeconds(), Load.GetProgress());
    const auto Rgba = [](FColor C) { return FRgba{C.R, C.G, C.B, C.A}; };
    Canvas.Clear(Rgba(Frame.Background));
    if (!bCard)
    {
        return;
    }
    const float W = static_cast<float>(Canvas.GetWidth());
    const float H = static_cast<float>(Canvas.GetHeight());
    Text(W / 2.f, H * 0.3f, 48.f, MenuPalette::Text, Frame.Title, true);
    Text(W / 2.f, H * 0.3f + 64.f, 24.f, MenuPalette::Text, Frame.Caption, true);
    const FPoint2 Centre{W / 2.f, H * 0.62f};
    for (int32 I = 0; I < FLoadingCardFrame::NumDots; ++I)
    {
        // The angle runs clockwise from the top, as Y grows downwards: dot 0 has sine 0 and cosine
        // 1 and lies 48 pixels above the centre, and a quarter turn lies 48 to its right.
        const float A = 2.f * std::numbers::pi_v<float> * static_cast<float>(I) / FLoadingCardFrame::NumDots;
        const bool bLit = I == Frame.LitDot;
        Canvas.FillCircle({Centre.X + 48.f * std::sin(A), Centre.Y - 48.f * std::cos(A)}, bLit ? 11.f : 8.f,
                          Rgba(bLit ? Frame.LitDotColour : Frame.Dot));
    }
    // The whole track is drawn first and the progress over it. On a canvas 1280 wide it starts at
    // 384 and is 512 long, so a progress of 0.5 lights 256.
    FillRect(Canvas, W * 0.3f, H * 0.8f, W * 0.4f, 6.f, Rgba(Frame.Dot));
    FillRect(Canvas, W * 0.3f, H * 0.8f, W * 0.4f * Frame.Progress, 6.f, Rgba(Frame.LitDotColour));
}
