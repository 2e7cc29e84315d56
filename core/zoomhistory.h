// The views of a world canvas for zoom undo and redo: an undo history of depth 100 whose
// actions are saved views. A view is the canvas's four transformation numbers; restoring
// one recomputes the world rect from the device rect, so a view keeps its scale and
// position even when the device rect has changed since it was saved.
#pragma once

#include "core/undo.h"

namespace qm {

class trealcanvas;

class tzoomstate : public tundoaction {
public:
    // Saves the view canvas shows now.
    explicit tzoomstate(trealcanvas& canvas);

    // Both put the saved view back.
    void Redo() override { Restore(); }
    void Undo() override { Restore(); }

    float ScaleX, ScaleY, OffsetX, OffsetY;

private:
    void Restore();
    trealcanvas& canvas_;
};

class tzoomhistory : public tundohistory {
public:
    static constexpr int32_t ZoomDepth = 100;

    explicit tzoomhistory(trealcanvas& canvas) : tundohistory(ZoomDepth), canvas_(canvas) {}

    // Records the view shown now (the canvas is about to change it); drops the redo views
    // and keeps at most 100.
    void SaveView();
    // Back to the view before the one on show, which is kept first so that RedoZoom
    // returns to it. False, with nothing changed, when there is no earlier view.
    bool UndoZoom();
    // Forward to the view after the one on show. False, with nothing changed, when there
    // is none.
    bool RedoZoom();

private:
    // Where the view on show stands in the history.
    enum tshown {
        NotSaved, // a view not recorded yet: the newest entry is the view before it
        Behind,   // after an undo: the entry after the cursor
        AtCursor, // after a redo: the entry at the cursor
    };

    trealcanvas& canvas_;
    tshown shown_ = NotSaved;
};

} // namespace qm
