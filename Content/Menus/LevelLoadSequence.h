// What the menus do around starting a level: put up the loading splash, bring the level's
// sounds in one loading-screen frame at a time (each a streaming request until it is in), then
// release the splash once streaming is done; the movie ends by itself when loading completes.
#pragma once
#include "Core/CoreTypes.h"

#include <string>
#include <vector>

namespace PalecrestContent
{
class FLevelLoadSequence
{
public:
    // InitializeLevelLoadSplash, and a streaming request for each sound of the level not yet in.
    void Begin();
    // One loading-screen frame: the movie's clock runs and one more asset comes in.
    void Tick(float DeltaSeconds);
    bool IsStreamed() const { return Next >= Pending.size(); }
    float GetProgress() const;
    // Brings in whatever is left, then ReleaseSplashScreen(Timeout) and tells the movie player
    // that loading has completed.
    void Finish(float Timeout = 0.f);

private:
    void StreamOne();

    struct FPending
    {
        std::string Sound;
        uint64 Request = 0;
    };
    std::vector<FPending> Pending;
    size_t Next = 0;
};
} // namespace PalecrestContent
