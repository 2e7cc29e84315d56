#include "core/undo.h"

namespace qm {

tundohistory::tundohistory(int32_t depth) : tcollection(10, 10) {
    SetDepth(depth);
}

int32_t tundohistory::Add(tundoaction* action) {
    while (Count() - 1 > current_)
        AtFree(Count() - 1);
    while (Count() > 0 && Count() >= depth_)
        DropOldest();
    Insert(action);
    current_ = Count() - 1;
    return current_;
}

bool tundohistory::Undo() {
    if (current_ < 0) return false;
    ActionAt(current_)->Undo();
    --current_;
    return true;
}

bool tundohistory::Redo() {
    if (!CanRedo()) return false;
    ++current_;
    ActionAt(current_)->Redo();
    return true;
}

void tundohistory::Clear() {
    while (Count() > 0)
        AtFree(Count() - 1);
    current_ = -1;
}

void tundohistory::SetDepth(int32_t n) {
    // A negative depth (a mistyped setting) would keep Add dropping forever; it counts as 0.
    depth_ = n <= 0 ? NoLimit : n;
}

void tundohistory::DropOldest() {
    if (Count() == 0) return;
    AtFree(0);
    // Action 0 was done when current >= 0; every later action moved down one place.
    if (current_ >= 0) --current_;
}

void tundogroup::Undo() {
    for (int32_t i = members_.Count() - 1; i >= 0; --i)
        static_cast<tundoaction*>(members_.At(i))->Undo();
}

void tundogroup::Redo() {
    for (int32_t i = 0; i < members_.Count(); ++i)
        static_cast<tundoaction*>(members_.At(i))->Redo();
}

} // namespace qm
