// Editing a level in the top-down view, as level editors do: a click selects an actor, a drag
// moves it (W), turns it (E) or scales it (R); Ctrl-D duplicates, Delete deletes, Ctrl-Z and
// Ctrl-Y undo and redo, Ctrl-S saves. A panel places new actors of any placeable class, edits the
// selected one's transform and properties and shows what `check` says of the level after every
// edit. The view is the level's start, played again after each edit, with the walkable grid over
// it, so what is drawn is what would play.
#pragma once
#include "Window/Designer/EditGesture.h"
#include "Window/Designer/LevelEditor.h"
#include "Window/Designer/LevelPreview.h"
#include "Window/FightView.h"
#include "Window/Screen.h"

#include <memory>
#include <optional>
#include <string>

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
    // The level's start as drawn, with its walkable grid.
    const FLevelPreview& Preview() const { return *LevelPreview; }

    void HandleEvent(const SDL_Event& Event, FWindowApp& App) override;
    void Update(double RealSeconds, FWindowApp& App) override;
    void Draw(FCanvas& Canvas, FWindowApp& App) override;

    bool bShowNavigation = true;

private:
    void Rebuild();
    // The keyboard's edits; true when the key was one of them.
    bool HandleKey(const SDL_KeyboardEvent& Key, FWindowApp& App);
    bool HandleMouse(const SDL_Event& Event, FWindowApp& App);
    void DrawNavigation(FWindowApp& App) const;
    void DrawPanel(FWindowApp& App);
    void DrawToolbar();
    void DrawPlace(FWindowApp& App);
    void DrawSelected();
    void DrawProperties(const std::string& Name);
    void DrawCheck();
    FTopDownView View(FWindowApp& App) const;

    FLevelEditor LevelEditor;
    std::unique_ptr<FLevelPreview> LevelPreview;
    FFightView FightView;
    std::string Selected;
    EEditTool Tool = EEditTool::Move;
    FEditGesture Gesture;
    std::string StatusText;
    int PlaceChoice = 0;
};
