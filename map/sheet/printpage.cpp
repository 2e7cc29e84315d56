/*
 * Works out the map rectangle that a printed page covers, from the frame's bounds and scale.
 */
#include "map/sheet/printpage.h"

#include "map/sheet/ramka.h"

namespace qm {

tsinglerect PrintPageRect(tramka& frame, double pageWidthMm, double pageHeightMm) {
    frame.CalcBounds();
    if (!(frame.scale > 0)) return {0, 0, 0, 0};
    // Millimetres of paper to metres: 200 mm at scale 10000 are 2000 m.
    const double w = pageWidthMm * frame.scale / 1000, h = pageHeightMm * frame.scale / 1000;
    const tsinglerect& b = frame.Bounds;
    double west, south;
    if (frame.center) {
        west = (double(b.Left) + b.Right) / 2 - w / 2;
        south = (double(b.Top) + b.Bottom) / 2 - h / 2;
    } else {
        west = double(b.Left) - frame.p0x;
        // Bottom is the northern edge here, so the page's height is taken off to reach its south
        // side.
        south = double(b.Bottom) + frame.p0y - h;
    }
    return {float(west), float(south), float(west + w), float(south + h)};
}

} // namespace qm
