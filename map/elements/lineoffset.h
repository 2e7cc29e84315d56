// The polyline offset to the left of a line (to the right for a negative offset), with
// the corners where neighbouring shifted segments meet. Shared by the parallel line and
// the double-line painter.
#pragma once

#include "core/geometry.h"
#include "map/elements/line.h"

#include <cmath>

namespace qm {

// Calls emit(x, y) for every point of the offset polyline, first to last: the first
// vertex shifted by the first segment's offset vector, at each inner vertex the meeting
// point of the two shifted segments (the shifted vertex itself when the cross product of
// the two offset vectors is at most 0.1 in absolute value), and the last vertex shifted by
// the last segment's offset vector. Zero-length segments are passed over. Nothing when
// every vertex coincides with the first. The offset vector of a segment (dx, dy) of
// length L is (-offset dy / L, offset dx / L).
template <class Emit> void OffsetPolyline(const tline& line, double offset, Emit&& emit) {
    if (line.PointCount() < 1) return;
    const tsinglepoint p0 = line.FirstPoint();
    int32_t i = line.First;
    while (i <= line.Last && line.Vertex(i) == p0)
        ++i;
    if (i > line.Last) return;
    tsinglepoint b = line.Vertex(i);
    double dx = double(b.x) - p0.x, dy = double(b.y) - p0.y;
    double len = std::hypot(dx, dy);
    double ox = -offset * dy / len, oy = offset * dx / len;
    emit(p0.x + ox, p0.y + oy);
    // The previous shifted segment starts at (sx, sy) and runs along (dx, dy).
    double sx = p0.x + ox, sy = p0.y + oy;
    for (int32_t j = i + 1; j <= line.Last; ++j) {
        const tsinglepoint c = line.Vertex(j);
        if (c == b) continue;
        const double ex = double(c.x) - b.x, ey = double(c.y) - b.y;
        const double elen = std::hypot(ex, ey);
        const double nx = -offset * ey / elen, ny = offset * ex / elen;
        double cx = b.x + ox, cy = b.y + oy;
        if (std::fabs(ox * ny - oy * nx) > 0.1) {
            // s + t d = (b + n) + u e
            const double det = dx * ey - dy * ex;
            if (det != 0) {
                const double t = ((b.x + nx - sx) * ey - (b.y + ny - sy) * ex) / det;
                cx = sx + t * dx;
                cy = sy + t * dy;
            }
        }
        emit(cx, cy);
        sx = b.x + nx;
        sy = b.y + ny;
        dx = ex;
        dy = ey;
        ox = nx;
        oy = ny;
        b = c;
    }
    emit(b.x + ox, b.y + oy);
}

} // namespace qm
