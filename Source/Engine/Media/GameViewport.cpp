/*
 * Keeps a viewport's mouse position and the matching desktop point in step, and lets a viewport
 * client own its viewport.
 */
#include "Media/GameViewport.h"

#include "Core/Math.h"

FViewport::FViewport(FIntPoint InSize, FIntPoint InDesktopOrigin)
    : Size(InSize), DesktopOrigin(InDesktopOrigin), DesktopCursor(InDesktopOrigin)
{
}

void FViewport::SetMouse(int32 X, int32 Y)
{
    Mouse = {X, Y};
    DesktopCursor = {FMath::AddSaturating(DesktopOrigin.X, X), FMath::AddSaturating(DesktopOrigin.Y, Y)};
    if (PlatformMoveCursor)
    {
        PlatformMoveCursor(X, Y);
    }
}

IMPLEMENT_CLASS(UGameViewportClient, EnginePackage) {}

FViewport* UGameViewportClient::CreateViewport(FIntPoint Size, FIntPoint DesktopOrigin)
{
    // Destroys any earlier viewport, so pointers to it from this method or GetViewport become
    // invalid.
    Viewport = std::make_unique<FViewport>(Size, DesktopOrigin);
    return Viewport.get();
}

IMPLEMENT_CLASS(ULocalPlayer, EnginePackage) {}
