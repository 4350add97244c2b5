/*
 * Runs the menus as a stack of screens in which the last one is shown and takes input. The title
 * and pause menus clear the stack and become its bottom, while options and the quit question are
 * pushed on top and popped by Back. Keys enter through Input and the pointer through PointerMoved
 * and PointerClicked; both ways meet in Step, which changes a value, and Activate, which confirms
 * an entry. Volume changes take effect at once, whereas starting a level, resuming or quitting is
 * returned as a request for the caller to act on. The chosen difficulty lives outside the screens,
 * so it outlasts them.
 */
#include "Menus/FrontEndMenus.h"

#include "Audio/GameSounds.h"
#include "GameFramework/GameMode.h"
#include "GameFramework/GameplayStatics.h"
#include "Object/ScriptClass.h"
#include "Palecrest/Control/MenuController.h"
#include "Palecrest/Framework/GameOptionsFunctionLibrary.h"
#include "Palecrest/Observation/DifficultyNames.h"
#include "World/World.h"

#include <algorithm>
#include <cmath>

namespace PalecrestContent
{
namespace
{
constexpr int32 EntryWidth = 520;
constexpr int32 EntryHeight = 44;
constexpr int32 EntrySpacing = 56;
constexpr float SliderStep = 0.1f;

// The position in this list is cast to and from DifficultySettings, so the order must follow the
// enum's values.
const char* const DifficultyNames[] = {"Easy", "Normal", "Hard"};

// Slider values stay on whole steps, so stepping down from 0.3 reaches 0 and not -1e-8.
float SnapToStep(float Value)
{
    // NaN and infinities become full volume before the clamp, since clamping cannot be relied on
    // to order a NaN.
    const float Clamped = FMath::Clamp(std::isfinite(Value) ? Value : 1.f, 0.f, 1.f);
    return std::round(Clamped / SliderStep) * SliderStep;
}

FMenuEntry Button(std::string Label, EMenuRequest Request)
{
    FMenuEntry E;
    E.Label = std::move(Label);
    E.Request = Request;
    return E;
}

FMenuEntry OptionsButton()
{
    FMenuEntry E;
    E.Label = "Options";
    E.bOpensOptions = true;
    return E;
}
} // namespace

UClass* MenuControllerClass()
{
    // The function's static registers the class on the first call and hands back the same one
    // afterwards, so the order in which callers arrive does not matter.
    static UClass* Class =
        FScriptClassBuilder("BP_MenuController", AMenuController::StaticClass()).Register();
    return Class;
}

UClass* MenuGameModeClass()
{
    static UClass* Class = FScriptClassBuilder("BP_MenuGameMode", AGameMode::StaticClass())
                               .Construct(ForClass<AGameMode>(
                                   [](AGameMode& GM)
                                   {
                                       GM.DefaultPawnClass = nullptr;
                                       GM.PlayerControllerClass = MenuControllerClass();
                                   }))
                               .Register();
    return Class;
}

namespace
{
// The comma expression calls both functions while statics are initialised, which registers the
// classes before anyone asks for them by name.
const bool bMenuClassesRegistered = (MenuControllerClass(), MenuGameModeClass(), true);
}

std::string FMenuEntry::Text() const
{
    switch (Kind)
    {
    case EKind::Choice:
        // An index outside Choices leaves the part after the colon empty instead of reading past
        // the list.
        return Label + ": " +
               (Choice >= 0 && Choice < static_cast<int32>(Choices.size()) ? Choices[Choice] : "");
    case EKind::Slider:
        return Label + ": " + std::to_string(static_cast<int>(std::lround(Value * 100.f))) + "%";
    default:
        return Label;
    }
}

FFrontEndMenus::FFrontEndMenus(AMenuController* InController, std::vector<FLevelChoice> InLevels)
    : Controller(InController), Levels(std::move(InLevels))
{
}

void FFrontEndMenus::OpenTitle()
{
    FMenuScreen S;
    S.Title = TitleTitle;
    for (const FLevelChoice& L : Levels)
    {
        FMenuEntry E = Button(L.Name, EMenuRequest::StartLevel);
        E.Detail = L.Description;
        E.Target = L.Path;
        S.Entries.push_back(std::move(E));
    }
    FMenuEntry D;
    D.Kind = FMenuEntry::EKind::Choice;
    D.Label = "Difficulty";
    D.Choices.assign(std::begin(DifficultyNames), std::end(DifficultyNames));
    // Taken from the stored difficulty, so a title menu opened again shows the last choice and not
    // the first.
    D.Choice = static_cast<int32>(Difficulty);
    D.Detail = "How many doctors press you at once.";
    S.Entries.push_back(std::move(D));
    S.Entries.push_back(OptionsButton());
    S.Entries.push_back(Button("Quit", EMenuRequest::Quit));
    Stack.clear();
    Open(std::move(S));
}

void FFrontEndMenus::OpenPause(bool bLeaveQuits)
{
    FMenuScreen S;
    S.Title = PauseTitle;
    FMenuEntry Leave = Button("Back to title", EMenuRequest::BackToTitle);
    if (bLeaveQuits)
    {
        // The request is None because this entry only opens the question; the Quit request comes
        // from the entry in that second screen.
        Leave = Button("Quit", EMenuRequest::None);
        Leave.bOpensQuitConfirm = true;
    }
    S.Entries = {Button("Resume", EMenuRequest::Resume), Button("Restart", EMenuRequest::Restart),
                 OptionsButton(), std::move(Leave)};
    // The pause screen has to be the bottom of the stack, as IsPauseMenu looks at the first
    // screen's title, even while options lie over it.
    Stack.clear();
    Open(std::move(S));
}

void FFrontEndMenus::OpenQuitConfirm()
{
    FMenuScreen S;
    S.Title = QuitTitle;
    FMenuEntry Back;
    Back.Label = "Back";
    Back.bClosesMenu = true;
    // Back first: a second Enter does not quit by accident.
    S.Entries = {std::move(Back), Button("Quit", EMenuRequest::Quit)};
    S.Entries[1].Detail = "The fight ends here; its summary is printed as it stands.";
    Open(std::move(S));
}

void FFrontEndMenus::OpenOptions()
{
    FMenuScreen S;
    S.Title = OptionsTitle;
    for (const FSoundClassInfo& Info : SoundClasses())
    {
        FMenuEntry E;
        E.Kind = FMenuEntry::EKind::Slider;
        E.Label = Info.Label;
        E.Target = Info.Path;
        const USoundClass* Class = SoundClassAt(Info.Path);
        // Read from the sound class each time the options open, so the sliders show the volumes in
        // force; a class that is not found shows as 100%.
        E.Value = SnapToStep(Class ? Class->Properties.Volume : 1.f);
        E.Detail = "Left and right change the volume; it is kept until the game closes.";
        S.Entries.push_back(std::move(E));
    }
    FMenuEntry Back;
    Back.Label = "Back";
    Back.bClosesMenu = true;
    S.Entries.push_back(std::move(Back));
    Open(std::move(S));
}

void FFrontEndMenus::Close()
{
    Stack.clear();
}

void FFrontEndMenus::Open(FMenuScreen Screen)
{
    Screen.Selected = 0;
    Stack.push_back(std::move(Screen));
    PlaceCursorOnFirstEntry();
}

void FFrontEndMenus::PlaceCursorOnFirstEntry()
{
    // The controller is held weakly and may be gone. The menu still opens then, only without
    // moving the cursor.
    AMenuController* C = Controller.Get();
    if (!C || Stack.empty() || Current().Entries.empty())
    {
        return;
    }
    const FIntPoint At = EntryRect(0).Centre();
    C->SetMousePosition(static_cast<float>(At.X), static_cast<float>(At.Y));
}

FIntPoint FFrontEndMenus::GetViewportSize() const
{
    const AMenuController* C = Controller.Get();
    const ULocalPlayer* LP = C ? C->Player.Get() : nullptr;
    const UGameViewportClient* Client = LP ? LP->ViewportClient.Get() : nullptr;
    const FViewport* V = Client ? Client->GetViewport() : nullptr;
    // Any missing link from controller to viewport ends here, so layout and hit tests always have
    // a size to work with.
    return V ? V->GetSizeXY() : FIntPoint{1280, 720};
}

FMenuRect FFrontEndMenus::EntryRect(int32 I) const
{
    const FIntPoint Size = GetViewportSize();
    FMenuRect R;
    R.W = std::min(EntryWidth, Size.X);
    R.H = EntryHeight;
    R.X = (Size.X - R.W) / 2;
    // In a 1280 by 720 viewport X is (1280 - 520) / 2 = 380 and the first entry starts at Y 216,
    // the third at 216 + 2 * 56 = 328. Entries are 44 high and 56 apart, so 12 pixels between them
    // belong to no entry.
    R.Y = Size.Y * 3 / 10 + I * EntrySpacing;
    return R;
}

FMenuRequest FFrontEndMenus::Input(EMenuInput Key)
{
    if (Stack.empty() || Current().Entries.empty())
    {
        return {};
    }
    FMenuScreen& S = Top();
    const int32 N = static_cast<int32>(S.Entries.size());
    switch (Key)
    {
    case EMenuInput::Up:
    case EMenuInput::Down:
        // Selection wraps round. Up adds N - 1 instead of subtracting 1 to keep the remainder from
        // going negative: with five entries, Up from 0 gives 4.
        S.Selected = (S.Selected + (Key == EMenuInput::Up ? N - 1 : 1)) % N;
        PlayMenuSound("/Game/Audio/S_MenuMove");
        return {};
    case EMenuInput::Left:
    case EMenuInput::Right:
        Step(S.Entries[S.Selected], Key == EMenuInput::Left ? -1 : 1);
        return {};
    case EMenuInput::Confirm:
        return Activate(S.Entries[S.Selected]);
    case EMenuInput::Back:
        // Back uncovers the screen beneath if there is one. At the bottom it resumes a paused
        // fight, and on the title it does nothing.
        if (Stack.size() > 1)
        {
            Stack.pop_back();
            PlaceCursorOnFirstEntry();
            return {};
        }
        if (IsPauseMenu())
        {
            Close();
            FMenuRequest Resume;
            Resume.Kind = EMenuRequest::Resume;
            return Resume;
        }
        return {};
    }
    return {};
}

void FFrontEndMenus::Step(FMenuEntry& Entry, int32 Direction)
{
    if (Entry.Kind == FMenuEntry::EKind::Choice && !Entry.Choices.empty())
    {
        const int32 N = static_cast<int32>(Entry.Choices.size());
        // Choices stop at their ends, unlike the selection, which wraps: Left on the first stays
        // there.
        Entry.Choice = std::clamp(Entry.Choice + Direction, 0, N - 1);
        // Stored at once, because later requests take the difficulty from this member and not from
        // the entry.
        Difficulty = static_cast<DifficultySettings>(Entry.Choice);
        PlayMenuSound("/Game/Audio/S_MenuMove");
    }
    else if (Entry.Kind == FMenuEntry::EKind::Slider)
    {
        Entry.Value = SnapToStep(Entry.Value + SliderStep * static_cast<float>(Direction));
        UGameOptionsFunctionLibrary::ModifySoundClassVolume(SoundClassAt(Entry.Target), Entry.Value);
        // Heard at the new volume, so the player hears what they chose.
        PlayMenuSound("/Game/Audio/S_MenuMove");
    }
}

FMenuRequest FFrontEndMenus::Activate(FMenuEntry& Entry)
{
    // Played before the branches below, some of which remove the screen that holds Entry.
    PlayMenuSound("/Game/Audio/S_MenuConfirm");
    if (Entry.bOpensOptions)
    {
        OpenOptions();
        return {};
    }
    if (Entry.bOpensQuitConfirm)
    {
        OpenQuitConfirm();
        return {};
    }
    if (Entry.bClosesMenu)
    {
        // Goes through Input so that a Back entry and the Back key follow the same rules. The pop
        // destroys Entry, which must not be touched afterwards.
        return Input(EMenuInput::Back);
    }
    if (Entry.Kind != FMenuEntry::EKind::Button)
    {
        // Confirming a choice or slider moves it one step forward, and at its upper end it stays
        // put.
        Step(Entry, 1);
        return {};
    }
    FMenuRequest R;
    R.Kind = Entry.Request;
    // Copied before Close below, which clears the stack and Entry with it.
    R.Level = Entry.Target;
    R.Difficulty = Difficulty;
    // Quit leaves the menu open for the caller to deal with, while every other real request closes
    // all the screens first.
    if (R.Kind != EMenuRequest::None && R.Kind != EMenuRequest::Quit)
    {
        Close();
    }
    return R;
}

void FFrontEndMenus::PointerMoved(int32 X, int32 Y)
{
    if (Stack.empty())
    {
        return;
    }
    for (int32 I = 0; I < static_cast<int32>(Current().Entries.size()); ++I)
    {
        // Only a change of selection counts, so moving about within one entry does not repeat the
        // sound.
        if (EntryRect(I).Contains(X, Y) && Top().Selected != I)
        {
            Top().Selected = I;
            PlayMenuSound("/Game/Audio/S_MenuMove");
        }
    }
}

FMenuRequest FFrontEndMenus::PointerClicked(int32 X, int32 Y)
{
    if (Stack.empty())
    {
        return {};
    }
    for (int32 I = 0; I < static_cast<int32>(Current().Entries.size()); ++I)
    {
        const FMenuRect R = EntryRect(I);
        if (!R.Contains(X, Y))
        {
            continue;
        }
        Top().Selected = I;
        FMenuEntry& E = Top().Entries[I];
        if (E.Kind == FMenuEntry::EKind::Slider)
        {
            // Dividing by the width less one lets the last pixel reach 1: at width 520, offset 519
            // gives 100%, and offset 415 gives 0.7996, which snaps to 80%. The max avoids dividing
            // by zero in a viewport one pixel wide.
            E.Value = SnapToStep(static_cast<float>(X - R.X) / static_cast<float>(std::max(1, R.W - 1)));
            UGameOptionsFunctionLibrary::ModifySoundClassVolume(SoundClassAt(E.Target), E.Value);
            PlayMenuSound("/Game/Audio/S_MenuMove");
            return {};
        }
        if (E.Kind == FMenuEntry::EKind::Choice)
        {
            // The left half steps back, the right half forward.
            Step(E, X < R.X + R.W / 2 ? -1 : 1);
            return {};
        }
        // Returning here also ends the loop, which matters because Activate may have pushed or
        // removed screens.
        return Activate(E);
    }
    return {};
}

void FFrontEndMenus::PlayMenuSound(const char* Path) const
{
    UGameplayStatics::PlaySoundAtLocation(Controller.Get(), SoundAt(Path), FVector());
}

const char* DifficultyOptionName(DifficultySettings Difficulty)
{
    // The leading :: picks the global function; without it this one would call itself. The global
    // table below needs it too, as this namespace has its own DifficultyNames.
    const char* Name = ::DifficultyOptionName(Difficulty);
    // A difficulty without a name falls back to the table's first option, so callers do not get
    // null from a failed lookup.
    return Name ? Name : ::DifficultyNames[0].Option;
}
} // namespace PalecrestContent
