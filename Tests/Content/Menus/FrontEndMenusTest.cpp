/*
 * Drives the front-end menus the way a player would, with key inputs and pointer moves, and checks
 * the entries shown, the cursor, the sound volumes and the request each input returns. The fixture
 * wires a menu controller to a local player, its viewport client and a 1280 by 720 viewport, so a
 * cursor move made by the menus can be read back from the viewport. Tests open a menu first, then
 * feed it inputs; a returned request tells the game what to do, while None means that the menus
 * handled the input themselves.
 */
#include "Menus/FrontEndMenus.h"
#include "Audio/GameSounds.h"
#include "Characters/ScriptClasses.h"
#include "Media/GameViewport.h"
#include "Media/SoundClass.h"
#include "Palecrest/Control/MenuController.h"
#include "Palecrest/Framework/PalecrestGameMode.h"
#include "Support/WorldFixture.h"

using namespace PalecrestContent;

// Holds the controller, viewport and menus that each test drives, with helpers that read the
// cursor and entry texts or send a run of key inputs.
class FrontEndMenusTest : public WorldFixture
{
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        Controller = Spawn<AMenuController>(MenuControllerClass());
        Client.reset(
            static_cast<UGameViewportClient*>(UGameViewportClient::StaticClass()->CreateObject("Client")));
        LocalPlayer.reset(
            static_cast<ULocalPlayer*>(ULocalPlayer::StaticClass()->CreateObject("LocalPlayer")));
        // The size puts the horizontal centre at 640, and the desktop offset of (300, 40) differs
        // from zero so that viewport and desktop coordinates cannot be mistaken for each other.
        Client->CreateViewport({1280, 720}, {300, 40});
        LocalPlayer->ViewportClient = Client.get();
        Controller->Player = LocalPlayer.get();
        Menus = std::make_unique<FFrontEndMenus>(
            Controller, std::vector<FLevelChoice>{{"Arena", "Levels/Arena.json", "The walled floor."},
                                                  {"Yard", "Levels/Yard.json", "A small yard."}});
    }
    void TearDown() override
    {
        // The sliders write to sound classes that outlive a test, so each volume goes back to 1
        // here; otherwise a test expecting "Master: 100%" would depend on which tests ran before
        // it.
        for (const FSoundClassInfo& Info : SoundClasses())
        {
            SoundClassAt(Info.Path)->Properties.Volume = 1.f;
        }
        WorldFixture::TearDown();
    }
    FIntPoint Cursor() const
    {
        const FViewport* V = Client->GetViewport();
        return {V->GetMouseX(), V->GetMouseY()};
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> Out;
        for (const FMenuEntry& E : Menus->Current().Entries)
        {
            Out.push_back(E.Text());
        }
        return Out;
    }
    // Sends the inputs in order and returns only the last one's request. Requests from earlier
    // inputs are dropped, so the input under test must come last.
    FMenuRequest Keys(std::initializer_list<EMenuInput> Inputs)
    {
        FMenuRequest Last;
        for (EMenuInput I : Inputs)
        {
            Last = Menus->Input(I);
        }
        return Last;
    }

    AMenuController* Controller = nullptr;
    std::unique_ptr<UGameViewportClient> Client;
    std::unique_ptr<ULocalPlayer> LocalPlayer;
    std::unique_ptr<FFrontEndMenus> Menus;
};

TEST_F(FrontEndMenusTest, EveryMenuThatOpensPutsTheCursorOnItsFirstEntry)
{
    const auto ExpectCursorOnFirst = [&](const char* When)
    {
        const FIntPoint Centre = Menus->EntryRect(0).Centre();
        EXPECT_EQ(Cursor().X, Centre.X) << When;
        EXPECT_EQ(Cursor().Y, Centre.Y) << When;
        // The desktop cursor follows: the viewport sits at (300, 40) on the desktop.
        EXPECT_EQ(Client->GetViewport()->GetDesktopCursor().X, 300 + Centre.X) << When;
    };
    Menus->OpenTitle();
    ExpectCursorOnFirst("title");
    // Moves the cursor away first, so the next check can pass only if opening the menu moved it
    // back.
    Controller->SetMousePosition(5.f, 5.f);
    Keys({EMenuInput::Down, EMenuInput::Down, EMenuInput::Down, EMenuInput::Confirm}); // Options
    ASSERT_EQ(Menus->Current().Title, FFrontEndMenus::OptionsTitle);
    ExpectCursorOnFirst("options");
    Controller->SetMousePosition(5.f, 5.f);
    Keys({EMenuInput::Back});
    EXPECT_EQ(Menus->Current().Title, FFrontEndMenus::TitleTitle);
    ExpectCursorOnFirst("back on the title");
    Controller->SetMousePosition(5.f, 5.f);
    Menus->OpenPause();
    ExpectCursorOnFirst("pause");

    // The first entry is centred in the viewport's width.
    EXPECT_EQ(Menus->EntryRect(0).Centre().X, 640);
}

TEST_F(FrontEndMenusTest, TitleChoosesALevelAndDifficultyThatTheStartedGameModeTakes)
{
    Menus->OpenTitle();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Arena", "Yard", "Difficulty: Easy", "Options", "Quit"}));
    EXPECT_EQ(Menus->Current().Entries[0].Detail, "The walled floor.");

    // Two Downs reach entry 2, the difficulty row, where Right changes the value instead of the
    // selection.
    Keys({EMenuInput::Down, EMenuInput::Down, EMenuInput::Right, EMenuInput::Right, EMenuInput::Right});
    EXPECT_EQ(Texts()[2], "Difficulty: Hard") << "stops at the last choice";
    // Two Ups go from entry 2 back to entry 0, so Confirm starts Arena, and the difficulty chosen
    // on the other row travels in the same request.
    const FMenuRequest Start = Keys({EMenuInput::Up, EMenuInput::Up, EMenuInput::Confirm});
    EXPECT_EQ(Start.Kind, EMenuRequest::StartLevel);
    EXPECT_EQ(Start.Level, "Levels/Arena.json");
    EXPECT_EQ(Start.Difficulty, DifficultySettings::DS_HARD);
    EXPECT_FALSE(Menus->IsOpen()) << "starting a level closes the menus";

    EXPECT_STREQ(DifficultyOptionName(Start.Difficulty), "hard");

    // Up from the first entry wraps to Quit.
    Menus->OpenTitle();
    EXPECT_EQ(Keys({EMenuInput::Up, EMenuInput::Confirm}).Kind, EMenuRequest::Quit);
}

TEST_F(FrontEndMenusTest, OptionsSlidersChangeTheirSoundClassAtOnce)
{
    Menus->OpenTitle();
    Menus->OpenOptions();
    // The steps below are counted from full volume, so a different start makes the rest
    // meaningless.
    ASSERT_EQ(Texts().front(), "Master: 100%");
    USoundClass* Master = SoundClassAt(SoundClasses()[0].Path);
    USoundClass* Effects = SoundClassAt(SoundClasses()[1].Path);

    // Each Left takes a tenth: three of them bring 1.0 to 0.7.
    Keys({EMenuInput::Left, EMenuInput::Left, EMenuInput::Left});
    EXPECT_FLOAT_EQ(Master->Properties.Volume, 0.7f);
    // Four tenths up from 0.7 would be 1.1, so the last step has to be cut at 1.
    Keys({EMenuInput::Right, EMenuInput::Right, EMenuInput::Right, EMenuInput::Right});
    EXPECT_FLOAT_EQ(Master->Properties.Volume, 1.f) << "a slider stops at full volume";
    // Ten steps reach silence from full volume; the two extra ones press against the lower end.
    for (int I = 0; I < 12; ++I)
    {
        Keys({EMenuInput::Left});
    }
    // Compared exactly, because taking 0.1 away repeatedly in floating point can leave a tiny
    // remainder that would still be audible as a value above zero.
    EXPECT_EQ(Master->Properties.Volume, 0.f) << "and at silence, exactly";
    EXPECT_EQ(Texts().front(), "Master: 0%");

    // A click on a slider takes the value at the click's place.
    const FMenuRect R = Menus->EntryRect(1);
    // Half of the entry's width stands for a volume of 0.5, and the click also selects the entry.
    Menus->PointerClicked(R.X + R.W / 2, R.Y + 1);
    EXPECT_FLOAT_EQ(Effects->Properties.Volume, 0.5f);
    EXPECT_EQ(Menus->Current().Selected, 1);

    // Reopened, the sliders show what the classes hold.
    Keys({EMenuInput::Back});
    Menus->OpenOptions();
    EXPECT_EQ(Texts()[1], "Effects: 50%");
}

TEST_F(FrontEndMenusTest, PauseMenuResumesRestartsOrLeavesAndPointerPicksEntries)
{
    Menus->OpenPause();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Resume", "Restart", "Options", "Back to title"}));
    EXPECT_EQ(Keys({EMenuInput::Back}).Kind, EMenuRequest::Resume) << "Escape again resumes";
    EXPECT_FALSE(Menus->IsOpen());

    struct FCase
    {
        int32 Entry;
        EMenuRequest Expected;
    };
    // Options, entry 2, has no case here; the other three each end the pause menu with a request
    // of their own.
    for (const FCase C : {FCase{0, EMenuRequest::Resume}, FCase{1, EMenuRequest::Restart},
                          FCase{3, EMenuRequest::BackToTitle}})
    {
        // Reopened for each case, since the click of the case before has already been answered.
        Menus->OpenPause();
        const FMenuRect R = Menus->EntryRect(C.Entry);
        // Hovering alone selects the entry; the click after it, at the same point, returns the
        // request.
        Menus->PointerMoved(R.X + 3, R.Y + 3);
        EXPECT_EQ(Menus->Current().Selected, C.Entry);
        EXPECT_EQ(Menus->PointerClicked(R.X + 3, R.Y + 3).Kind, C.Expected) << C.Entry;
    }
    Menus->OpenPause();
    const FMenuRect Gap = Menus->EntryRect(0);
    // One pixel left of the rectangle is already outside, and such a click leaves the menu open.
    EXPECT_EQ(Menus->PointerClicked(Gap.X - 1, Gap.Y).Kind, EMenuRequest::None) << "beside the entries";
    EXPECT_TRUE(Menus->IsOpen());
}

// With no title behind the fight (a level played directly), leaving is quitting the game: the
// pause menu's last entry asks first, Back first so a second Enter does not quit.
TEST_F(FrontEndMenusTest, PauseMenuOfALevelPlayedDirectlyQuitsOnlyOnceAsked)
{
    Menus->OpenPause(true);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Resume", "Restart", "Options", "Quit"}));
    // Up from Resume wraps to Quit, and confirming it only opens the question, hence no request
    // yet.
    EXPECT_EQ(Keys({EMenuInput::Up, EMenuInput::Confirm}).Kind, EMenuRequest::None);
    EXPECT_EQ(Menus->Current().Title, FFrontEndMenus::QuitTitle);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Back", "Quit"}));
    EXPECT_EQ(Cursor(), Menus->EntryRect(0).Centre());
    EXPECT_EQ(Keys({EMenuInput::Confirm}).Kind, EMenuRequest::None);
    EXPECT_TRUE(Menus->IsPauseMenu()) << "Back returns to the pause menu";
    EXPECT_EQ(Menus->Current().Title, FFrontEndMenus::PauseTitle);
    // A single Confirm opens the question again, which relies on the pause menu still having Quit
    // selected after Back.
    Keys({EMenuInput::Confirm});
    EXPECT_EQ(Keys({EMenuInput::Back}).Kind, EMenuRequest::None) << "Escape is Back too";
    EXPECT_EQ(Menus->Current().Title, FFrontEndMenus::PauseTitle);
    // Confirm opens the question with Back selected, Down moves to Quit and the second Confirm
    // accepts it.
    EXPECT_EQ(Keys({EMenuInput::Confirm, EMenuInput::Down, EMenuInput::Confirm}).Kind, EMenuRequest::Quit);
}
