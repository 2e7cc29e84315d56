/*
 * Answers geometric questions about contours: where a label fits, where the centre of area lies,
 * whether two contours overlap and how much area they share, and which vertices go into a point
 * table. Inside tests go through ContourLocatePoint, whose result 0 is taken as inside. Shared
 * area is worked out from outer rings first, and the holes are corrected afterwards.
 * ContoursOverlap relies on the stored Bounds and inner points, so these must be current before
 * the call, while the area path recalculates bounds itself.
 */
#include "map/elements/contourops.h"

#include "core/collection.h"
#include "core/numtext.h"
#include "core/pointarray.h"
#include "core/pointregistry.h"
#include "core/textutil.h"
#include "map/elements/cadid.h"
#include "map/elements/contour.h"
#include "map/elements/contourgeom.h"
#include "map/elements/contourgroup.h"
#include "map/elements/line.h"
#include "map/geometry/polygon.h"
#include "map/geometry/polygraph.h"
#include "map/stringgrid.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace qm {

void FindLabelPoint(const tcontour& contour, float& x, float& y) {
    if (ContourLocatePoint(&contour, x, y) == 0) return;
    tsinglerect box = tsinglerect::EmptyRect();
    ContourBounds(contour, box);
    const float w = box.Right - box.Left, h = box.Bottom - box.Top;
    // Written as negated tests so that a NaN extent also ends here; the point then stays as it
    // came.
    if (!(w > 0) || !(h > 0)) return;
    // The grid points are counted, not summed: far from the origin a step of a narrow
    // contour may be too small to move a single on, and a sum would never reach the end.
    auto scan = [&](int steps, double x0, double y0) {
        const double dx = double(w) / steps, dy = double(h) / steps;
        // The finer scan starts half a step in, so its last index would pass the far edge and the
        // bound test ends it. With w = 200 the step is 2 and the start 1: i = 99 gives 199, i =
        // 100 would give 201.
        for (int i = 0; i <= steps && x0 + i * dx <= box.Right; ++i) {
            for (int j = 0; j <= steps && y0 + j * dy <= box.Bottom; ++j) {
                x = float(x0 + i * dx);
                y = float(y0 + j * dy);
                if (ContourLocatePoint(&contour, x, y) == 0) return true;
            }
        }
        return false;
    };
    if (scan(10, box.Left, box.Top)) return;
    scan(100, box.Left + w / 200.0, box.Top + h / 200.0);
}

void ContourCentroid(const tcontour& contour, float& x, float& y) {
    x = y = 0;
    if (contour.Linear) return;
    std::vector<tsinglepoint> points;
    for (const tlineref* ref = contour.Lines; ref; ref = ref->Next) {
        const tline& line = *ref->Line;
        const int32_t n = line.PointCount();
        for (int32_t k = 0; k < n; ++k) {
            const tsinglepoint p = line.Vertex(ref->Forward ? line.First + k : line.Last - k);
            // Neighbouring lines share their joint, which is kept once. The ring's closing point
            // is not next to its first one, so it stays and supplies the last edge.
            if (!points.empty() && points.back() == p) continue;
            points.push_back(p);
        }
    }
    if (points.empty()) return;
    // Measuring from the lowest corner keeps the products small and each y at or above 0, so the
    // sign of an edge's area depends on its x direction alone.
    double minX = points[0].x, minY = points[0].y;
    for (const tsinglepoint& p : points) {
        minX = std::min<double>(minX, p.x);
        minY = std::min<double>(minY, p.y);
    }
    double cx = 0, cy = 0, accumulated = 0;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const double x1 = points[i].x - minX, y1 = points[i].y - minY;
        const double x2 = points[i + 1].x - minX, y2 = points[i + 1].y - minY;
        const double g = (x2 - x1) / 2 * (y1 + y2);
        // A vertical edge, or one on the base line, has no area and would divide by zero below.
        if (g == 0) continue;
        // Rectangle under the lower end and the triangle above it.
        const double rect = (x2 - x1) * y1, tri = (x2 - x1) / 2 * (y2 - y1);
        // Centroids of the two parts weighted by their areas. The edge (0, 0)-(3, 3) has rect 0
        // and tri 4.5, which gives tx = 2 and ty = 1.
        const double tx = (rect * (x1 + x2) / 2 + tri * (x1 + 2 * x2) / 3) / g;
        const double ty = (rect * y1 / 2 + tri * (y2 + 2 * y1) / 3) / g;
        if (std::fabs(accumulated + g) > 0.0001) {
            cx = (cx * accumulated + tx * g) / (accumulated + g);
            cy = (cy * accumulated + ty * g) / (accumulated + g);
        }
        accumulated += g;
    }
    if (points.size() == 1) cx = cy = 0;
    x = static_cast<float>(cx + minX);
    y = static_cast<float>(cy + minY);
}

bool ContoursOverlap(tcontour& a, tcontour& b, bool bothWays, bool& same) {
    same = false;
    if (!a.Bounds.Overlaps(b.Bounds)) return false;
    // Equal bounds are only a hint. The lines must be shared in both directions, as one contour's
    // lines could be a part of the other's.
    if (a.Bounds.Equals(b.Bounds)) {
        bool all = true;
        for (const tlineref* ref = a.Lines; ref && all; ref = ref->Next)
            all = ref->Line->HasContour(&b);
        for (const tlineref* ref = b.Lines; ref && all; ref = ref->Next)
            all = ref->Line->HasContour(&a);
        if (all) {
            same = true;
            return true;
        }
    }
    // Finds a contour lying wholly within the other, where no boundaries cross.
    if (ContourLocatePoint(&a, b.InnerX, b.InnerY) == 0 || ContourLocatePoint(&b, a.InnerX, a.InnerY) == 0) return true;
    for (const tlineref* ref = a.Lines; ref; ref = ref->Next)
        if (ref->Line->EntersContour(b)) return true;
    // EntersContour has already looked for crossings from a's side; this pass adds the vertices of
    // b that lie inside a.
    if (bothWays)
        for (const tlineref* ref = b.Lines; ref; ref = ref->Next)
            if (ref->Line->EntersContour(a)) return true;
    return false;
}

namespace {

std::unique_ptr<tpolygon> OuterPolygon(const tcontour& contour) {
    tpointarray* ring = nullptr;
    if (!ContourToPointArray(contour, ring, false)) return nullptr;
    ring->Simplify(0.1);
    std::unique_ptr<tpolygon> polygon(PolygonFromArray(*ring));
    delete ring;
    return polygon;
}

// The area shared by the outer boundaries of a and b.
double OuterSharedArea(tcontour& a, tcontour& b) {
    // Bounds are refreshed before the quick rejection, which would otherwise trust values from
    // before an edit.
    a.CalcBounds();
    b.CalcBounds();
    if (!a.Bounds.Overlaps(b.Bounds)) return 0;
    std::unique_ptr<tpolygon> pa = OuterPolygon(a), pb = OuterPolygon(b);
    if (!pa || !pb) return 0;
    return SharedPolygonArea(*pa, *pb);
}

std::vector<tcontour*> Holes(const tcontour& contour) {
    std::vector<tcontour*> holes;
    if (contour.InnerContours)
        for (tbaseobject* item : contour.InnerContours->Items())
            holes.push_back(static_cast<tcontour*>(item));
    return holes;
}

} // namespace

// Inclusion and exclusion over the holes. If the outer rings share 100, a's hole takes 20, b's
// hole takes 30 and the two holes share 5, the result is 100 - 20 - 30 + 5 = 55. The holes of one
// contour must not overlap each other.
double ContourSharedArea(tcontour& a, const std::vector<tcontour*>& holesA, tcontour& b,
                         const std::vector<tcontour*>& holesB) {
    const double s = OuterSharedArea(a, b);
    if (s <= 0) return s;
    double area = s;
    for (tcontour* h : holesA)
        area -= OuterSharedArea(b, *h);
    for (tcontour* k : holesB)
        area -= OuterSharedArea(a, *k);
    for (tcontour* h : holesA)
        for (tcontour* k : holesB)
            area += OuterSharedArea(*h, *k);
    return area;
}

void ContourIntersectionArea(tcontour& a, tcontour& b, double& area) {
    area = 0;
    // An Area of 0 is taken as not yet calculated.
    if (a.Area == 0) a.CalcArea();
    if (b.Area == 0) b.CalcArea();
    if (&a == &b) {
        area = a.Area;
        return;
    }
    area = ContourSharedArea(a, Holes(a), b, Holes(b));
}

int32_t CountParcels(const tline& line, bool& mixed) {
    mixed = false;
    int32_t count = 0;
    // -1 means that no parcel has been met yet, so the first one sets the district to compare
    // with.
    int64_t seen = -1;
    for (const tlistnode* node = line.Contours; node; node = node->Next) {
        const tcontour& c = *node->Element;
        if (!IsImot(c) || (c.TypeChar != ' ' && c.TypeChar != '0')) continue;
        ++count;
        const int64_t district = CadIdRajon(ContourCadNumber(c));
        if (c.InnerRefs) {
            for (int32_t k = 0; k < c.InnerRefs->Count(); ++k) {
                // Padding to ten characters puts the district in the first four: "51234567"
                // becomes two blanks and the digits, and the cut leaves 51.
                const std::string key = PadLeftSpaces(c.InnerRefs->Item(k)->Second, 10).substr(0, 4);
                if (StrToInt64Trim(key) != district) mixed = true;
                ++count;
            }
        }
        if (seen < 0)
            seen = district;
        else if (seen != district)
            mixed = true;
    }
    return count;
}

// Fills one row per ring point below the heading row: row number, point number, Y, then X. Points
// numbered 0 are left out unless all is set, and blank empties both coordinate columns. Without a
// ring the grid is not touched.
void tcontour::PointsToGrid(tstringgrid& grid, bool all, bool blank, double originX, double originY) {
    tpointarray* ring = nullptr;
    if (!Lines || !ContourToPointArray(*this, ring, true)) return;
    std::unique_ptr<tpointarray> owned(ring);
    ring->Simplify(0.1);
    const tpointregistry& registry = *Lines->Line->Registry;
    auto pointNumber = [&](int32_t i) {
        float x, y;
        int32_t data;
        registry.GetPointData(int32_t(ring->Extra[i]), x, y, data);
        return data;
    };
    // The rows are counted by the same rule that the filling loop applies; the two tests must stay
    // alike, or the row count would not fit.
    int32_t rows = 0;
    for (int32_t i = 1; i <= ring->Count; ++i)
        if (all || pointNumber(i) != 0) ++rows;
    grid.SetRowCount(rows + 1);
    grid.SetColWidth(0, grid.TextWidth(grid.Cell(0, 0)) + 2);
    grid.SetColWidth(1, grid.TextWidth(grid.Cell(1, 0)) + 6);
    grid.SetColWidth(2, grid.TextWidth("0000000.0000") + 6);
    grid.SetColWidth(3, grid.TextWidth("0000000.0000") + 6);
    int32_t row = 0;
    for (int32_t i = 1; i <= ring->Count; ++i) {
        const int32_t number = pointNumber(i);
        if (!all && number == 0) continue;
        ++row;
        grid.SetCell(0, row, IntToStrW(row, 5));
        // The row keeps the registry index, which leads from a grid row back to its point.
        grid.SetRowObject(row, int32_t(ring->Extra[i]));
        grid.SetCell(1, row, IntToStrW(number, 8));
        grid.SetCell(2, row, blank ? std::string() : DoubleToStrW(ring->Y[i] + originY, 10, 2));
        grid.SetCell(3, row, blank ? std::string() : DoubleToStrW(ring->X[i] + originX, 10, 2));
    }
}

} // namespace qm
