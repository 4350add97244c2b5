// What the level editor shows of the level as it stands after each edit: the level's start played
// (so what is drawn is what would play), and the walkable grid its doctors find their way on,
// built from the start's static geometry. The grid comes as runs of walkable cells along its
// rows, each run in one walkable area, so that the editor can draw it without a shape per cell and
// colour the areas that cannot be walked to from the player's start.
#pragma once
#include "LevelLoader/LevelFile.h"
#include "Match/Match.h"

#include <memory>
#include <string>
#include <vector>

class FNavGrid;

struct FNavRun
{
    FVector From; // the first cell's near corner on the floor plan
    FVector To;   // the last cell's far corner
    float Height = 0.f;
    uint32 Area = 0;       // the grid's region: cells joined by walking both ways
    bool bPlayers = false; // the area the player starts in
};

struct FNavPicture
{
    float CellSize = 0.f;
    int WalkableCells = 0;
    int Areas = 0;
    std::vector<FNavRun> Runs;
    // What a designer moving things about would want to know: spawn locations with no walkable
    // ground near them, or on ground cut off from the player's start.
    std::vector<std::string> Notes;
};

class FLevelPreview
{
public:
    // Plays the level's start; Error() says why it could not start.
    explicit FLevelPreview(const FLevel& Level);
    ~FLevelPreview();
    FLevelPreview(const FLevelPreview&) = delete;
    FLevelPreview& operator=(const FLevelPreview&) = delete;

    bool IsStarted() const { return Session != nullptr; }
    const std::string& Error() const { return StartError; }
    FMatchSession& Start() { return *Session; }
    const FSnapLevel& Level() const { return Session->Level(); }
    const FFrameSnapshot& Snapshot() const { return Session->Snapshot(); }
    // The started world's grid (no cells when the level did not start).
    const FNavGrid* Grid() const;
    const FNavPicture& Navigation() const { return Picture; }

private:
    void PictureGrid();

    std::unique_ptr<FMatchSession> Session;
    std::string StartError;
    FNavPicture Picture;
};
