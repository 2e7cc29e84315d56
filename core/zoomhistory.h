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

    // Records the view shown now; drops the redo views and keeps at most 100.
    void SaveView();
    // Back to the view before; the view shown now is kept first so that RedoZoom returns
    // to it. False, with nothing changed, when there is no earlier view.
    bool UndoZoom();
    // Forward to the view shown before the last UndoZoom. False when there is none.
    bool RedoZoom();
    bool Undone() const { return undone_; }

private:
    trealcanvas& canvas_;
    bool undone_ = false;
};

} // namespace qm
