/*
 * Answers geometric questions about a contour by walking the lines it references: what lies inside
 * it, how far it extends, how long its boundary is and which vertices form its ring. Point tests
 * end in ContourLocatePoint, which takes the vertices from WalkBoundary and classes each edge with
 * SegmentClass. ContourLabelPoint uses that test to choose InnerX and InnerY, and
 * ContourInsideContour reads them, so the inner point has to be current before containment is
 * asked.
 */
#include "map/elements/contourgeom.h"

#include "core/mapobject.h"
#include "core/pointarray.h"
#include "core/pointregistry.h"
#include "core/realcanvas.h"
#include "geo/coordsys.h"
#include "map/elements/contour.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/geometry/polygon.h"

#include <cmath>
#include <vector>

namespace qm {

namespace {

// Walks the vertices of the contour's boundary in travel order, starting with the first
// point of the first reference, calling visit(point, point number) for each.
template <class Visit> void WalkBoundary(const tcontour& contour, Visit&& visit) {
    // The last point of one line and the first of the next are both visited, so a shared node
    // comes twice and the visitor has to deal with the repeat.
    for (const tlineref* ref = contour.Lines; ref; ref = ref->Next) {
        const tline& line = *ref->Line;
        if (ref->Forward) {
            for (int32_t i = line.First; i <= line.Last; ++i)
                visit(line.Vertex(i), i);
        } else {
            for (int32_t i = line.Last; i >= line.First; --i)
                visit(line.Vertex(i), i);
        }
    }
}

// Class of p against the segment a -> b with the tolerance of the contour tests.
int SegmentClass(tsinglepoint a, tsinglepoint b, tsinglepoint p) {
    // With y upward, 0 is left of a -> b and 1 right of it; collinear points give 3 behind a, 2
    // beyond b, 5 at a, 6 at b and 4 between. The 0.001 tolerance applies only at the end points.
    // For a = (0,0), b = (10,0), p = (12,0) the cross product is 0 and 144 > 100 gives 2.
    const double bx = double(b.x) - a.x, by = double(b.y) - a.y;
    const double px = double(p.x) - a.x, py = double(p.y) - a.y;
    const double cross = bx * py - by * px;
    if (cross > 0) return 0;
    if (cross < 0) return 1;
    if (bx * px < 0 || by * py < 0) return 3;
    if (px * px + py * py > bx * bx + by * by) return 2;
    if (std::fabs(px) + std::fabs(py) < 0.001) return 5;
    if (std::fabs(double(b.x) - p.x) + std::fabs(double(b.y) - p.y) < 0.001) return 6;
    return 4;
}

} // namespace

int ContourLocatePoint(const tcontour* contour, float x, float y) {
    if (!contour || contour->Linear || !contour->Lines) return 1;
    // The box is built afresh from the lines, so the answer does not depend on the stored Bounds
    // being current.
    tsinglerect bounds = contour->Bounds;
    ContourBounds(*contour, bounds);
    if (!bounds.Contains(x, y)) return 1;
    const tsinglepoint p{x, y};
    bool started = false, parity = false, onBorder = false;
    tsinglepoint start{}, current{};
    auto step = [&](tsinglepoint next) {
        // A step of at most 0.001 is skipped without moving current, so tiny steps add up to one
        // edge and the chain stays unbroken.
        if (std::fabs(next.x - current.x) + std::fabs(next.y - current.y) <= 0.001f) return;
        switch (SegmentClass(current, next, p)) {
        case 0:
            // Counts the edges that cross the ray from p towards greater x. The lower end is
            // excluded and the upper included, so a boundary passing through a vertex at p's
            // height counts once and a horizontal edge never does. In a counter-clockwise square
            // from 0 to 10, p = (5,5) toggles only on the edge (10,0) to (10,10) and is inside.
            if (current.y < p.y && p.y <= next.y) parity = !parity;
            break;
        case 1:
            if (next.y < p.y && p.y <= current.y) parity = !parity;
            break;
        case 4:
        case 5:
        case 6:
            onBorder = true;
            break;
        default:
            break;
        }
        current = next;
    };
    WalkBoundary(*contour, [&](tsinglepoint q, int32_t) {
        if (onBorder) return;
        if (!started) {
            start = current = q;
            started = true;
            return;
        }
        step(q);
    });
    // Adds the edge from the last vertex back to the start; when the walk has already closed, step
    // skips it as too short.
    if (!onBorder && started) step(start);
    if (onBorder) return 2;
    return parity ? 0 : 1;
}

bool ContourContainsPoint(const tcontour* contour, float x, float y) {
    return ContourLocatePoint(contour, x, y) != 1;
}

bool LineInsideContour(const tline& line, const tcontour& contour) {
    tsinglerect bounds = contour.Bounds;
    ContourBounds(contour, bounds);
    if (!bounds.ContainsRect(line.Bounds)) return false;
    if (line.HasContour(&contour)) return true;
    for (int32_t i = line.First; i <= line.Last; ++i) {
        const tsinglepoint p = line.Vertex(i);
        if (ContourLocatePoint(&contour, p.x, p.y) == 1) return false;
    }
    return true;
}

bool ContourInsideContour(const tcontour& a, const tcontour& b) {
    // Reads the stored Bounds of both contours and the inner point of a, which must be computed
    // beforehand. The inner point must be strictly inside, because LineInsideContour also accepts
    // lines that run along the border of b.
    if (!b.Bounds.ContainsRect(a.Bounds)) return false;
    if (ContourLocatePoint(&b, a.InnerX, a.InnerY) != 0) return false;
    for (const tlineref* ref = a.Lines; ref; ref = ref->Next)
        if (!LineInsideContour(*ref->Line, b)) return false;
    return true;
}

void ContourBounds(const tcontour& contour, tsinglerect& rect) {
    const tlineref* ref = contour.Lines;
    if (!ref) return;
    rect = ref->Line->Bounds;
    for (ref = ref->Next; ref; ref = ref->Next)
        rect.Union(ref->Line->Bounds);
}

void PodBounds(const tcontour& contour, tsinglerect& rect) {
    ContourBounds(contour, rect);
    // Parts of one sub-compartment must be adjacent in the chain, as the loop stops at the first
    // other name. Since part starts as rect, a contour without lines adds nothing.
    for (const tcontour* c = contour.Next; c && c->Name == contour.Name; c = c->Next) {
        tsinglerect part = rect;
        ContourBounds(*c, part);
        rect.Union(part);
    }
}

void OtdelBounds(const totdel& otdel, tsinglerect& rect) {
    if (!otdel.Pods) {
        rect = {otdel.X - 100, otdel.Y - 100, otdel.X + 100, otdel.Y + 100};
        return;
    }
    bool first = true;
    for (const tcontour* c = otdel.Pods; c; c = c->Next) {
        // ContourBounds would leave part unset for a contour without lines. If no contour has
        // lines, rect keeps the caller's value.
        if (!c->Lines) continue;
        tsinglerect part;
        ContourBounds(*c, part);
        if (first)
            rect = part;
        else
            rect.Union(part);
        first = false;
    }
}

bool ObjectInView(const trealcanvas& canvas, tmapobject& object) {
    object.CalcBounds();
    return object.Bounds.Overlaps(canvas.WorldRect);
}

int DetectRectCoordSystem(const tsinglerect& rect, double x0, double y0) {
    const int zone = Zone1970OfPoint(rect.Left + x0, rect.Top + y0);
    if (zone != 0) return zone;
    return Zone1970OfPoint(rect.Right + x0, rect.Bottom + y0);
}

float ContourPerimeter(const tcontour& contour) {
    double sum = 0;
    for (const tlineref* ref = contour.Lines; ref; ref = ref->Next)
        sum += ref->Line->Length();
    return static_cast<float>(sum);
}

void ContourLabelPoint(tcontour& contour, tsinglerect& bounds) {
    ContourBounds(contour, bounds);
    const tsinglepoint centre = bounds.Center();
    contour.InnerX = centre.x;
    contour.InnerY = centre.y;
    // The centre is preferred, then the label point; the ring is built only when neither is
    // strictly inside, as can happen with a C-shaped contour.
    if (ContourLocatePoint(&contour, centre.x, centre.y) == 0) return;
    if (ContourLocatePoint(&contour, contour.LabelX, contour.LabelY) == 0) {
        contour.InnerX = contour.LabelX;
        contour.InnerY = contour.LabelY;
        return;
    }
    tpointarray* ring = nullptr;
    if (!ContourToPointArray(contour, ring, false)) {
        contour.InnerX = contour.InnerY = 0;
        return;
    }
    // A scan line between two vertex levels finds an inner point in n log n; trying pairs
    // and triples of vertices would cost up to n^4 point tests on a large contour.
    std::vector<double> xs(ring->X.begin() + 1, ring->X.begin() + ring->Count + 1);
    std::vector<double> ys(ring->Y.begin() + 1, ring->Y.begin() + ring->Count + 1);
    delete ring;
    tpolypoint p;
    if (FindInnerPoint(xs.data(), ys.data(), int32_t(xs.size()), p)) {
        const float px = float(p.X), py = float(p.Y);
        // Narrowing to single can shift the point onto the border, so it is tested again. If it
        // fails, the centre set above stays as the inner point.
        if (ContourLocatePoint(&contour, px, py) == 0) {
            contour.InnerX = px;
            contour.InnerY = py;
        }
    }
}

bool ContourToPointArray(const tcontour& contour, tpointarray*& points, bool withNumbers) {
    points = nullptr;
    if (!contour.Lines || contour.Linear) return false;
    int32_t count = 0;
    bool any = false;
    tsinglepoint last{};
    WalkBoundary(contour, [&](tsinglepoint q, int32_t) {
        if (any && q.x == last.x && q.y == last.y) return;
        any = true;
        last = q;
        ++count;
    });
    if (count == 0 || count + 1 > tpointarray::MaxCapacity) return false;
    auto* array = new tpointarray(count + 1, withNumbers);
    any = false;
    WalkBoundary(contour, [&](tsinglepoint q, int32_t n) {
        if (any && q.x == last.x && q.y == last.y) return;
        any = true;
        last = q;
        array->Append(q.x, q.y, withNumbers ? static_cast<float>(n) : 0.0f);
    });
    // A closed walk ends on its first point, which is dropped here. A square of four two-point
    // lines gives 8 visits and 5 points without repeats, hence a capacity of 6; Count falls to 4,
    // slot 0 gets the fourth point and slot 5 the first.
    while (array->Count > 1 && array->X[array->Count] == array->X[1] && array->Y[array->Count] == array->Y[1])
        --array->Count;
    const int32_t n = array->Count;
    auto copySlot = [&](int32_t to, int32_t from) {
        array->X[to] = array->X[from];
        array->Y[to] = array->Y[from];
        if (withNumbers) array->Extra[to] = array->Extra[from];
    };
    copySlot(0, n);
    copySlot(n + 1, 1);
    // The direction is copied from the contour's Orientation, not derived from the ring.
    array->CounterClockwise = contour.Orientation != 0;
    points = array;
    return true;
}

} // namespace qm
