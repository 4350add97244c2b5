// Editing a level in the top-down view, as level editors do: a click selects an actor, a drag
// moves it (W), turns it (E) or scales it (R); Ctrl-D duplicates, Delete deletes, Ctrl-Z and
// Ctrl-Y undo and redo, Ctrl-S saves. A panel places new actors of any placeable class, edits the
// selected one's transform and shows what `check` says of the level after every edit. The view
// is the level's start, played again after each edit, so what is drawn is what would play.
#pragma once
#include "Window/Designer/LevelEditor.h"
#include "Window/FightView.h"
#include "Window/Screen.h"

#include <memory>
#include <optional>
#include <string>

class FMatchSession;

class FEditScreen : public FScreen
{
public:
    explicit FEditScreen(FLevelEditor Editor);
    ~FEditScreen() override;

    FLevelEditor& Editor() { return LevelEditor; }
    void Select(const std::string& Name) { Selected = Name; }
    // The status line: what the last action did or why it was refused.
    const std::string& Status() const { return StatusText; }
    // Saves (Ctrl-S); empty on success, otherwise why not.
    std::string Save();

    void HandleEvent(const SDL_Event& Event, FWindowApp& App) override;
    void Update(double RealSeconds, FWindowApp& App) override;
    void Draw(FCanvas& Canvas, FWindowApp& App) override;

private:
    enum class ETool : uint8
    {
        Move,
        Rotate,
        Scale,
    };
    void Rebuild();
    void DrawPanel(FWindowApp& App);
    FTopDownView View(FWindowApp& App) const;

    FLevelEditor LevelEditor;
    std::unique_ptr<FMatchSession> Start; // the level's start, for drawing
    std::string StartError;
    FFightView FightView;
    std::string Selected;
    ETool Tool = ETool::Move;
    bool bDragging = false;
    float DragFromX = 0.f, DragFromY = 0.f;
    std::optional<FPlacedActor> DragStart;
    std::string StatusText;
    int PlaceChoice = 0;
};
