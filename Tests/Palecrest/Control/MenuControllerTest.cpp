/*
 * Checks that the menu controller turns a pair of float coordinates into a cursor position in the
 * viewport. The call travels from the controller to its local player, on to the viewport client
 * and then to the viewport, and the fixture builds that chain by hand. The tests read the result
 * back from the viewport, cut links out of the chain to see the call do nothing, and finally call
 * it through reflection.
 */
#include "Palecrest/Control/MenuController.h"
#include "Media/GameViewport.h"
#include "Support/WorldFixture.h"

#include <limits>

// Lets GoogleTest show both coordinates when a comparison of points fails.
void PrintTo(const FIntPoint& P, std::ostream* Os)
{
    *Os << "(" << P.X << ", " << P.Y << ")";
}

class MenuControllerTest : public WorldFixture
{
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        Menu = Spawn<AMenuController>();
        Client.reset(
            static_cast<UGameViewportClient*>(UGameViewportClient::StaticClass()->CreateObject("Client")));
        LocalPlayer.reset(
            static_cast<ULocalPlayer*>(ULocalPlayer::StaticClass()->CreateObject("LocalPlayer")));
        // The viewport is 1280 by 720 and sits at (200, 100) on the desktop, an offset the desktop
        // cursor test relies on.
        Client->CreateViewport({1280, 720}, {200, 100});
        LocalPlayer->ViewportClient = Client.get();
        Menu->Player = LocalPlayer.get();
    }
    // Needs a live client with a viewport, so tests that remove either must check before calling
    // it.
    FIntPoint Mouse() const
    {
        const FViewport* V = Client->GetViewport();
        return {V->GetMouseX(), V->GetMouseY()};
    }

    AMenuController* Menu = nullptr;
    // The fixture owns the client and the local player, so a test can free one while the
    // controller or the player still refers to it.
    std::unique_ptr<UGameViewportClient> Client;
    std::unique_ptr<ULocalPlayer> LocalPlayer;
};

TEST_F(MenuControllerTest, PlacesTheCursorAtTheTruncatedViewportPixel)
{
    constexpr int32 Max = std::numeric_limits<int32>::max();
    constexpr int32 Min = std::numeric_limits<int32>::min();
    const float NaN = std::numeric_limits<float>::quiet_NaN();
    const float Inf = std::numeric_limits<float>::infinity();
    struct FCase
    {
        float X, Y;
        FIntPoint Expected;
    };
    // Fractions are cut towards zero, so -0.5 gives 0 and -10.9 gives -10, where rounding down
    // would give -11. NaN becomes 0, and values beyond the 32-bit range, infinities included, stop
    // at its nearest end.
    const FCase Cases[] = {
        {100.7f, 200.2f, {100, 200}},   {-0.5f, 3.9f, {0, 3}},
        {-10.9f, 5000.5f, {-10, 5000}}, // outside the viewport: passed on unchanged
        {NaN, 12.f, {0, 12}},           {1e20f, -1e20f, {Max, Min}},
        {Inf, -Inf, {Max, Min}},
    };
    for (const FCase& Case : Cases)
    {
        Menu->SetMousePosition(Case.X, Case.Y);
        EXPECT_EQ(Mouse(), Case.Expected) << Case.X << ", " << Case.Y;
    }
}

TEST_F(MenuControllerTest, DesktopCursorFollowsFromTheViewportsPlaceWithoutOverflow)
{
    Menu->SetMousePosition(100.7f, 200.2f);
    EXPECT_EQ(Client->GetViewport()->GetDesktopCursor(), (FIntPoint{300, 300}));
    Menu->SetMousePosition(3e9f, -3e9f);
    // The viewport's place is added after the clamp to 32 bits. Max + 200 would overflow and is
    // held at Max, while Min + 100 still fits.
    EXPECT_EQ(Client->GetViewport()->GetDesktopCursor(),
              (FIntPoint{std::numeric_limits<int32>::max(), std::numeric_limits<int32>::min() + 100}));
}

TEST_F(MenuControllerTest, DoesNothingWithoutALocalPlayerClientOrViewport)
{
    struct FCase
    {
        const char* Name;
        // Works on the fixture's current objects through this, so it must run after the SetUp of
        // its own case.
        std::function<void()> Break;
    };
    const FCase Cases[] = {
        {"no local player", [this] { Menu->Player = nullptr; }},
        {"no viewport client", [this] { LocalPlayer->ViewportClient = nullptr; }},
        {"viewport client gone", [this] { Client.reset(); }},
        {"local player gone", [this] { LocalPlayer.reset(); }},
        {"no viewport", [this] { Client->DestroyViewport(); }},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        TearDown();
        SetUp();
        // This first move proves that the chain worked before it was cut, and leaves a known
        // position that the second move must not change.
        Menu->SetMousePosition(10.f, 20.f);
        ASSERT_EQ(Mouse(), (FIntPoint{10, 20}));
        Case.Break();
        // Where a freed object is left behind, the sanitizer build shows any use of it.
        Menu->SetMousePosition(500.f, 600.f);
        // Where the client or its viewport is gone there is no position left to read, and the case
        // only shows that the call returns.
        if (Client && Client->GetViewport())
        {
            EXPECT_EQ(Mouse(), (FIntPoint{10, 20}));
        }
    }
}

TEST_F(MenuControllerTest, ScriptsCallItThroughReflection)
{
    const FFunction* F = AMenuController::StaticClass()->FindFunction("SetMousePosition");
    ASSERT_NE(F, nullptr);
    EXPECT_TRUE(F->Has(FUNC_ScriptCallable));
    EXPECT_FALSE(F->Has(FUNC_Static));
    EXPECT_FALSE(F->Has(FUNC_Pure));
    // Script numbers arrive as doubles and end up truncated in the same way: 7.9 gives 7 and 8.1
    // gives 8.
    EXPECT_TRUE(F->Invoke(Menu, {7.9, 8.1}).bOk);
    EXPECT_EQ(Mouse(), (FIntPoint{7, 8}));
}
