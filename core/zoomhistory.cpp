#include "core/zoomhistory.h"

#include "core/realcanvas.h"

namespace qm {

tzoomstate::tzoomstate(trealcanvas& canvas)
    : ScaleX(canvas.ScaleX), ScaleY(canvas.ScaleY), OffsetX(canvas.OffsetX), OffsetY(canvas.OffsetY),
      canvas_(canvas) {}

void tzoomstate::Restore() {
    canvas_.SetTransform(ScaleX, ScaleY, OffsetX, OffsetY);
}

void tzoomhistory::SaveView() {
    Add(new tzoomstate(canvas_));
    undone_ = false;
}

// Stepping the cursor over an entry goes through the history's own Undo and Redo: they
// restore that entry, which is the view on show at that moment, so the step changes
// nothing visible.
bool tzoomhistory::UndoZoom() {
    if (!CanUndo()) return false;
    if (Current() == Count() - 1) {
        SaveView();
        Undo(); // steps back over the view just saved
    }
    const bool restored = Undo();
    if (restored) undone_ = true;
    return restored;
}

bool tzoomhistory::RedoZoom() {
    if (undone_) Redo(); // steps over the view the last undo restored
    undone_ = false;
    return Redo();
}

} // namespace qm
