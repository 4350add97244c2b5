/*
 * Begin queues the level's sounds with a streaming request apiece, Tick loads one queued sound per
 * frame, and Finish drains the rest before it releases the splash. The queue Pending and the index
 * Next carry the state between calls: entries before Next have been loaded and their requests
 * completed.
 */
#include "Menus/LevelLoadSequence.h"

#include "Audio/GameSounds.h"
#include "GameFramework/GameplayStatics.h"
#include "Media/MoviePlayer.h"
#include "Media/StreamingManager.h"
#include "Palecrest/Framework/LevelLoadingUtility.h"

namespace PalecrestContent
{
void FLevelLoadSequence::Begin()
{
    ULevelLoadingUtility::InitializeLevelLoadSplash();
    Pending.clear();
    Next = 0;
    for (const FSoundInfo& Info : GameSounds())
    {
        const USoundBase* Sound = SoundAt(Info.Path);
        // A sound that SoundAt does not find is still queued, since only an existing wave counts
        // as loaded.
        if (Info.bInterface || (Sound && Sound->Wave))
        {
            continue;
        }
        // Finished from here once the sound is made, not by the streaming clock.
        Pending.push_back({Info.Path, FStreamingManager::Get().RequestStreaming(Info.Path, -1.f)});
    }
}

void FLevelLoadSequence::StreamOne()
{
    if (IsStreamed())
    {
        return;
    }
    const FPending& P = Pending[Next++];
    LoadSound(P.Sound);
    FStreamingManager::Get().CompleteRequest(P.Request);
}

void FLevelLoadSequence::Tick(float DeltaSeconds)
{
    GetMoviePlayer().Tick(DeltaSeconds);
    FStreamingManager::Get().UpdateResourceStreaming(DeltaSeconds);
    StreamOne();
}

float FLevelLoadSequence::GetProgress() const
{
    // An empty queue reports 1 instead of dividing by zero; 1 of 4 sounds gives 0.25.
    return Pending.empty() ? 1.f : static_cast<float>(Next) / static_cast<float>(Pending.size());
}

void FLevelLoadSequence::Finish(float Timeout)
{
    while (!IsStreamed())
    {
        StreamOne();
    }
    ULevelLoadingUtility::ReleaseSplashScreen(Timeout);
    GetMoviePlayer().SetLoadingComplete();
}
} // namespace PalecrestContent
