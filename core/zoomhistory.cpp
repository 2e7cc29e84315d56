#include "core/zoomhistory.h"

#include "core/realcanvas.h"

namespace qm {

tzoomstate::tzoomstate(trealcanvas& canvas)
    : ScaleX(canvas.ScaleX), ScaleY(canvas.ScaleY), OffsetX(canvas.OffsetX), OffsetY(canvas.OffsetY), canvas_(canvas) {}

void tzoomstate::Restore() {
    canvas_.SetTransform(ScaleX, ScaleY, OffsetX, OffsetY);
}

// Stepping the cursor over an entry goes through the history's own Undo and Redo: they
// restore that entry, which is the view on show at that moment, so the step changes
// nothing visible. The view on show is never recorded twice in a row, so every successful
// undo and redo shows another view.
void tzoomhistory::SaveView() {
    if (shown_ == AtCursor) Undo(); // the view is recorded already: the new record replaces it
    Add(new tzoomstate(canvas_));
    shown_ = NotSaved;
}

bool tzoomhistory::UndoZoom() {
    const int32_t earliest = shown_ == AtCursor ? 1 : 0;
    if (Current() < earliest) return false;
    if (shown_ == NotSaved) {
        Add(new tzoomstate(canvas_));
        shown_ = AtCursor;
    }
    if (shown_ == AtCursor) Undo(); // steps back over the view on show
    Undo();
    shown_ = Behind;
    return true;
}

bool tzoomhistory::RedoZoom() {
    switch (shown_) {
    case NotSaved:
        return false;
    case Behind:
        if (Current() + 2 > Count() - 1) return false;
        Redo(); // steps over the view on show
        break;
    case AtCursor:
        if (!CanRedo()) return false;
        break;
    }
    Redo();
    shown_ = AtCursor;
    return true;
}

} // namespace qm
