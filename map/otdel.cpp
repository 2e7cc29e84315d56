/*
 * Owns a linked list of contours, unites their bounds and builds a display name from the number.
 */
#include "map/otdel.h"

#include "core/codepage.h"
#include "map/contour.h"

namespace qm {

totdel::totdel(std::string_view number) : Number(number.substr(0, 10)) {}

totdel::~totdel() {
    while (Pods) {
        tcontour* contour = Pods;
        // The next link is read before the delete, as it lies inside the contour being freed.
        Pods = contour->Next;
        delete contour;
    }
}

void totdel::CalcBounds() {
    // The first contour replaces the old bounds instead of joining them; an empty list leaves them
    // unchanged.
    bool first = true;
    for (tcontour* c = Pods; c; c = c->Next) {
        c->CalcBounds();
        if (first)
            Bounds = c->Bounds;
        else
            Bounds.Union(c->Bounds);
        first = false;
    }
}

void totdel::GetName(std::string& text) const {
    text = W1251("отдел ") + OemToAnsiStr(Number);
}

} // namespace qm
