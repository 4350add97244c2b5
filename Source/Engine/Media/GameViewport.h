// The game's window as the simulation sees it: FViewport (a size in pixels, where it sits on the
// desktop, and the mouse position inside it), UGameViewportClient (the game's side of a
// viewport) and ULocalPlayer (a player at this machine, with the viewport client it plays in).
// Headless runs keep the desktop cursor as a value; nothing reaches an operating system.
#pragma once
#include "Object/Reflection.h"

#include <functional>
#include <memory>

struct FIntPoint
{
    int32 X = 0;
    int32 Y = 0;
    constexpr bool operator==(const FIntPoint& O) const { return X == O.X && Y == O.Y; }
};

class FViewport
{
public:
    explicit FViewport(FIntPoint InSize = {1280, 720}, FIntPoint InDesktopOrigin = {});

    FIntPoint GetSizeXY() const { return Size; }
    FIntPoint GetDesktopOrigin() const { return DesktopOrigin; }

    // Places the mouse at a point in viewport pixels ((0, 0) is the top-left corner). The point
    // is kept as given, also outside the viewport; the desktop cursor moves to the matching
    // desktop point, saturated to the desktop's integer range.
    void SetMouse(int32 X, int32 Y);
    int32 GetMouseX() const { return Mouse.X; }
    int32 GetMouseY() const { return Mouse.Y; }
    FIntPoint GetDesktopCursor() const { return DesktopCursor; }
    // Moves the operating system's cursor, for a viewport that is a real window; headless
    // viewports have none and keep the cursor as a value only.
    std::function<void(int32 X, int32 Y)> PlatformMoveCursor;

private:
    FIntPoint Size;
    FIntPoint DesktopOrigin;
    FIntPoint Mouse;
    FIntPoint DesktopCursor;
};

class UGameViewportClient : public UObject
{
    DECLARE_CLASS(UGameViewportClient, UObject)

    // The viewport this client draws into; none for a client with no window.
    FViewport* GetViewport() const { return Viewport.get(); }
    // Makes the client's viewport, replacing any earlier one.
    FViewport* CreateViewport(FIntPoint Size = {1280, 720}, FIntPoint DesktopOrigin = {});
    void DestroyViewport() { Viewport.reset(); }

private:
    std::unique_ptr<FViewport> Viewport;
};

class ULocalPlayer : public UObject
{
    DECLARE_CLASS(ULocalPlayer, UObject)

    TWeakObjectPtr<UGameViewportClient> ViewportClient;
};
