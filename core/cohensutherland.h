// Cohen-Sutherland clipping of a segment to a rectangle (y up: Top is the smaller y), as
// the world canvas and the fill code use it in double and in single precision. Private to
// core.
#pragma once

#include <cmath>
#include <utility>

namespace qm::detail {

// Outcodes: 1 above Bottom, else 2 below Top; plus 4 right of Right, else 8 left of Left.
// An end outside is moved onto the edge of its lowest code bit; the moving end is always
// made the first, so the ends may come back exchanged. False when nothing is visible or
// no decision is reached within maxSteps moves. An end that is not a finite number, or a
// move whose products overflow T (ends far beyond any map), also counts as invisible:
// outcodes of such values would pass a segment as visible that has no place to be drawn.
template <typename T> bool CohenSutherland(T left, T top, T right, T bottom, T& x1, T& y1, T& x2, T& y2, int maxSteps) {
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return false;
    auto code = [&](T x, T y) {
        int c = 0;
        if (y > bottom)
            c = 1;
        else if (y < top)
            c = 2;
        if (x > right)
            c |= 4;
        else if (x < left)
            c |= 8;
        return c;
    };
    int c1 = code(x1, y1);
    int c2 = code(x2, y2);
    for (int step = 0;; ++step) {
        if ((c1 | c2) == 0) return true;
        if (c1 & c2) return false;
        if (step == maxSteps) return false;
        if (c1 == 0) {
            std::swap(x1, x2);
            std::swap(y1, y2);
            std::swap(c1, c2);
        }
        if (c1 & 1) {
            x1 += (x2 - x1) * (bottom - y1) / (y2 - y1);
            y1 = bottom;
        } else if (c1 & 2) {
            x1 += (x2 - x1) * (top - y1) / (y2 - y1);
            y1 = top;
        } else if (c1 & 4) {
            y1 += (y2 - y1) * (right - x1) / (x2 - x1);
            x1 = right;
        } else {
            y1 += (y2 - y1) * (left - x1) / (x2 - x1);
            x1 = left;
        }
        if (!std::isfinite(x1) || !std::isfinite(y1)) return false;
        c1 = code(x1, y1);
    }
}

} // namespace qm::detail
