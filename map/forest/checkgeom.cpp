#include "map/forest/checkgeom.h"

#include "map/elements/contour.h"
#include "map/elements/contourgeom.h"
#include "map/elements/contourgroup.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/forest/afile.h"

#include <algorithm>
#include <cmath>

namespace qm {

float PointToContourDistance(const tcontour& contour, const tsinglerect& box, float tolerance, float x, float y) {
    tsinglerect grown = box;
    grown.Grow(tolerance, tolerance);
    if (!grown.Contains(x, y)) return 1e30f;
    float best = 1e30f;
    bool first = true;
    tsinglepoint foot;
    int32_t segment = 0;
    for (const tlineref* ref = contour.Lines; ref; ref = ref->Next) {
        const float d = ref->Line->DistanceToPoint({x, y}, first ? tolerance : best, foot, segment);
        first = false;
        best = std::min(best, d);
    }
    return best;
}

float ContourDistance(const tcontour& a, const tcontour& b, float tolerance) {
    tsinglerect grown = a.Bounds;
    grown.Grow(tolerance, tolerance);
    if (!grown.Overlaps(b.Bounds)) return 1e30f;
    float best = 1e30f;
    for (const tlineref* ref = a.Lines; ref; ref = ref->Next) {
        const tline& line = *ref->Line;
        for (int32_t i = line.First; i <= line.Last; ++i) {
            const tsinglepoint p = line.Vertex(i);
            best = std::min(best, PointToContourDistance(b, b.Bounds, best, p.x, p.y));
        }
    }
    return best;
}

namespace {

// The most grid points of one overlap estimate.
constexpr double MaxOverlapCells = 1e6;

} // namespace

void PodOverlapArea(const tcontour& a, const tcontour& b, double& area, float step) {
    tsinglerect r = a.Bounds;
    r.Intersect(b.Bounds);
    area = 0;
    if (r.Empty() || !(step > 0)) return;
    const double width = double(r.Right) - r.Left, height = double(r.Bottom) - r.Top;
    // Bounds stretched far by a damaged vertex would need a grid without end: the steps
    // grow along the longer side until the grid has at most MaxOverlapCells points.
    double stepX = step, stepY = step;
    while (std::ceil(width / stepX) * std::ceil(height / stepY) > MaxOverlapCells) {
        if (width / stepX >= height / stepY)
            stepX *= 2;
        else
            stepY *= 2;
    }
    const double hx = std::min(width, stepX) / 2, hy = std::min(height, stepY) / 2;
    int64_t count = 0;
    bool tested = false, lastInside = false;
    double lastX = 0, lastY = 0, clearance = 0;
    for (int64_t i = 0;; ++i) {
        const double x = r.Left + hx + double(i) * stepX;
        if (!(x < r.Right)) break;
        for (int64_t j = 0;; ++j) {
            const double y = r.Top + hy + double(j) * stepY;
            if (!(y < r.Bottom)) break;
            if (!tested || std::hypot(x - lastX, y - lastY) >= clearance) {
                const float fx = float(x), fy = float(y);
                lastInside = ContourLocatePoint(&a, fx, fy) == 0 && ContourLocatePoint(&b, fx, fy) == 0;
                clearance = std::min(PointToContourDistance(a, a.Bounds, 1e30f, fx, fy),
                                     PointToContourDistance(b, b.Bounds, 1e30f, fx, fy));
                lastX = x;
                lastY = y;
                tested = true;
            }
            if (lastInside) ++count;
        }
    }
    area = std::min({double(count) * stepX * stepY, double(a.GrossArea), double(b.GrossArea), width * height});
}

void BuildContourTree(tafile& document, tcontourtree& tree) {
    document.CalcContourShapes();
    for (tbaseobject* item : document.Otdels->Items())
        for (tcontour* c = static_cast<totdel*>(item)->Pods; c; c = c->Next)
            if (!c->Linear) InsertContourInTree(tree, c);
}

} // namespace qm
