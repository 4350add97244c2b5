/*
 * Starts a match session on the level with an idle player, then turns the navigation grid it built
 * into a picture: flat walkable runs marked by area, and notes on spawns that have no ground or
 * are cut off from the player. The session has to start first, since the grid, the snapshot and
 * the spawns are all read from it. If starting throws, the message is kept and no picture is made.
 */
#include "Window/Designer/LevelPreview.h"

#include "Navigation/NavigationSystem.h"
#include "World/World.h"

#include <algorithm>
#include <cmath>
#include <set>

FLevelPreview::FLevelPreview(const FLevel& Level)
{
    try
    {
        FMatchOptions Options;
        Options.Seconds = 1.0;
        Options.Player = EPlayerDriver::Idle;
        Options.bPlayerChosen = true;
        Options.bSnapshots = true;
        Session = std::make_unique<FMatchSession>(Level, Options);
        Session->Start();
    }
    catch (const std::exception& E)
    {
        // Dropping the half-started session makes Grid return null from then on.
        Session.reset();
        StartError = E.what();
        return;
    }
    PictureGrid();
}

FLevelPreview::~FLevelPreview() = default;

const FNavGrid* FLevelPreview::Grid() const
{
    const FNavigationSystem* Nav = Session ? Session->World().GetNavigationSystem() : nullptr;
    return Nav && Nav->GetGridAsBuilt().IsBuilt() ? &Nav->GetGridAsBuilt() : nullptr;
}

void FLevelPreview::PictureGrid()
{
    const FNavGrid* G = Grid();
    if (!G)
    {
        return;
    }
    const FNavigationSystem& Nav = *Session->World().GetNavigationSystem();
    const float Cell = G->GetConfig().CellSize;
    Picture.CellSize = Cell;
    uint32 PlayersArea = 0;
    for (const FSnapActor& A : Snapshot().Actors)
    {
        if (A.Player)
        {
            // Lowered by half the shape's height, from the actor's middle to its feet, to find the
            // cell it stands on.
            PlayersArea =
                G->RegionOf(Nav.CellNearAsBuilt(A.Location - FVector(0.f, 0.f, A.Shape.HalfHeight)));
        }
    }
    std::set<uint32> Areas;
    for (int Y = 0; Y < G->GetHeight(); ++Y)
    {
        // X has no step here: the body moves it past each run.
        for (int X = 0; X < G->GetWidth();)
        {
            const int First = Y * G->GetWidth() + X;
            const uint32 Area = G->RegionOf(First);
            const float Height = G->CellPoint(First).Z;
            int Last = First;
            // A run keeps to one area and one height, so that a ramp or a step shows.
            while (X + 1 < G->GetWidth() && G->RegionOf(Last + 1) == Area &&
                   std::fabs(G->CellPoint(Last + 1).Z - Height) < 1.f)
            {
                ++X;
                ++Last;
            }
            ++X;
            // Area 0 is ground that cannot be walked, so it is neither counted nor drawn.
            if (Area == 0)
            {
                continue;
            }
            Areas.insert(Area);
            Picture.WalkableCells += Last - First + 1;
            const FVector A = G->CellPoint(First), B = G->CellPoint(Last);
            // Cell points are treated as centres, so half a cell is added on each side: with cells
            // of 50, points at 25 to 125 make a run from 0 to 150.
            Picture.Runs.push_back(FNavRun{FVector(A.X - Cell * 0.5f, A.Y - Cell * 0.5f, Height),
                                           FVector(B.X + Cell * 0.5f, B.Y + Cell * 0.5f, Height), Height,
                                           Area, Area == PlayersArea && Area != 0});
        }
    }
    Picture.Areas = static_cast<int>(Areas.size());
    for (const FSnapLevel::FSpawn& S : Level().Spawns)
    {
        // This Cell is an index and hides the cell size above.
        const int Cell = Nav.CellNearAsBuilt(S.Location);
        if (Cell == FNavGrid::NoCell)
        {
            Picture.Notes.push_back(S.Name +
                                    " has no walkable ground near it: the doctors it brings in cannot "
                                    "find their way");
        }
        else if (PlayersArea != 0 && G->RegionOf(Cell) != PlayersArea)
        {
            // Skipped when PlayersArea is 0, as there is then no player's ground to compare with.
            Picture.Notes.push_back(S.Name +
                                    " stands on ground the player's start is not joined to both ways "
                                    "(drawn orange): the doctors it brings in may not reach the player");
        }
    }
}
