/*
 * Builds rings of vertices, locates points against them and cuts two rings where they cross or
 * touch, as groundwork for measuring a shared area. Classify places a point against one edge,
 * EdgeType turns that into a ray crossing, and PointInPolygon counts the crossings.
 * PolygonContains reads the bounds and Inner that PreparePolygon sets, and samples edges only at
 * their ends and middles, so it relies on InsertJunctions having cut both rings first.
 * InsertJunctions marks meeting points with Index -1 and leaves Count, the bounds and Inner as
 * they were.
 */
#include "map/geometry/polygon.h"

#include "core/pointarray.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qm {

namespace {

int32_t liveVertices = 0;

// The tolerance is a square, not a circle: points 0.00009 apart in both x and y coincide although
// their distance is about 0.00013.
bool Coincide(tpolypoint a, tpolypoint b) {
    return std::fabs(a.X - b.X) < PolyEps && std::fabs(a.Y - b.Y) < PolyEps;
}

// The tolerance is a fraction of the segment's length: on a 100 metre edge it equals PolyEps, on a
// shorter one it is finer.
bool NearParam(double t, double at) {
    return std::fabs(t - at) <= PolyParamEps;
}

} // namespace

tpolyvertex::tpolyvertex(int32_t index, double x, double y) : Index(index), X(x), Y(y) {
    ++liveVertices;
}

tpolyvertex::~tpolyvertex() {
    --liveVertices;
}

int32_t tpolyvertex::LiveCount() {
    return liveVertices;
}

tpolyvertex* NewPolyVertex(int32_t index, double x, double y) {
    return new tpolyvertex(index, x, y);
}

tpolyvertex* CopyPolyVertex(const tpolyvertex& vertex) {
    return new tpolyvertex(vertex.Index, vertex.X, vertex.Y);
}

void tpolygon::RemoveVertex(tpolyvertex* v) {
    tpolyvertex* pred = v->Prev();
    Unlink(pred, v);
    // Reads v->Next() after Unlink, so v's own forward link has to survive that call. A vertex
    // alone in its ring is its own predecessor and leaves no neighbour to mend.
    if (pred != v) v->Next()->prev = pred;
    delete v;
}

tpolygon* PolygonFromArray(const tpointarray& points) {
    auto* polygon = new tpolygon;
    const int32_t n = points.Count;
    if (n >= 1) {
        tpolyvertex* last = NewPolyVertex(1, points.X[1], points.Y[1]);
        polygon->Append(last);
        // The loop includes the closing slot, so when vertex n is apart from vertex 1 the ring
        // ends with a copy of its first vertex, Index n + 1. Four corners thus give five vertices,
        // and the edge from last to first has no length.
        for (int32_t e = 2; e <= n + 1; ++e) {
            const double x = points.X[e], y = points.Y[e];
            if (std::fabs(x - last->X) > PolyEps || std::fabs(y - last->Y) > PolyEps) {
                last = NewPolyVertex(e, x, y);
                polygon->Append(last);
            }
        }
    }
    PreparePolygon(*polygon);
    return polygon;
}

// Resets every result first, so it can be run again on a changed ring; an empty ring keeps zero
// area and bounds, with Inner at the origin.
void PreparePolygon(tpolygon& polygon) {
    polygon.Count = 0;
    polygon.PolyArea = 0;
    polygon.MinX = polygon.MinY = polygon.MaxX = polygon.MaxY = 0;
    polygon.Inner = {};
    tpolyvertex* first = polygon.First();
    if (!first) return;

    std::vector<double> xs, ys;
    polygon.MinX = polygon.MaxX = first->X;
    polygon.MinY = polygon.MaxY = first->Y;
    double sum = 0;
    for (tpolyvertex* v = first; v; v = polygon.Next(v)) {
        const tpolyvertex* w = v->Next(); // the ring closes back to the first vertex
        polygon.MinX = std::min(polygon.MinX, v->X);
        polygon.MaxX = std::max(polygon.MaxX, v->X);
        polygon.MinY = std::min(polygon.MinY, v->Y);
        polygon.MaxY = std::max(polygon.MaxY, v->Y);
        // Adds up twice the signed area, whose sign depends on the ring's direction and is dropped
        // below. For the square (0,0), (2,0), (2,2), (0,2) only the right edge counts: (2 + 2) * 2
        // = 8, so the area is 4.
        sum += (v->X + w->X) * (w->Y - v->Y);
        xs.push_back(v->X);
        ys.push_back(v->Y);
        ++polygon.Count;
    }
    polygon.PolyArea = static_cast<float>(std::fabs(sum) / 2);

    if (polygon.Count == 3) {
        polygon.Inner = {(xs[0] + xs[1] + xs[2]) / 3, (ys[0] + ys[1] + ys[2]) / 3};
        return;
    }
    // The box centre is tried first and kept only when strictly inside; on the boundary or
    // outside, as it can be for an L shape, the scan line search follows.
    polygon.Inner = {(polygon.MinX + polygon.MaxX) / 2, (polygon.MinY + polygon.MaxY) / 2};
    if (PointInPolygon(polygon, polygon.Inner) == 0) return;
    // The interior point search by pairs and triples of vertices costs up to n^4 point
    // tests on slivers; a scan line between two vertex levels finds one in n log n.
    tpolypoint p;
    xs.push_back(xs[0]);
    ys.push_back(ys[0]);
    // When the search finds nothing, Inner stays at the box centre, which is then not an inside
    // point.
    if (FindInnerPoint(xs.data(), ys.data(), int32_t(xs.size()), p)) polygon.Inner = p;
}

// The cross product is compared with exactly zero, so only collinear points get past the first two
// tests. The order then matters: a point barely past q is 2, not 6. With p (0,0) and q (4,0), r at
// (-1,0) gives 3, (5,0) gives 2 and (1,0) gives 4.
int Classify(tpolypoint p, tpolypoint q, tpolypoint r) {
    const double ax = q.X - p.X, ay = q.Y - p.Y;
    const double bx = r.X - p.X, by = r.Y - p.Y;
    const double g = ax * by - ay * bx;
    if (g > 0) return 0;
    if (g < 0) return 1;
    if (ax * bx < 0 || ay * by < 0) return 3;
    if (bx * bx + by * by > ax * ax + ay * ay) return 2;
    if (std::fabs(bx) + std::fabs(by) <= PolyEps) return 5;
    if (std::fabs(q.X - r.X) + std::fabs(q.Y - r.Y) <= PolyEps) return 6;
    if (std::fabs(ax) + std::fabs(ay) > PolyEps) return 4;
    return 5;
}

// The height range leaves out the lower end and includes the upper one, so a ray through a vertex
// between two rising edges counts once. For p (1,1), the edge (2,0) to (2,1) counts and (2,1) to
// (2,2) does not.
int EdgeType(tpolypoint v, tpolypoint w, tpolypoint p) {
    switch (Classify(v, w, p)) {
    case 0:
        return (v.Y < p.Y && p.Y <= w.Y) ? 1 : 2;
    case 1:
        return (w.Y < p.Y && p.Y <= v.Y) ? 1 : 2;
    case 4:
    case 5:
    case 6:
        return 0;
    default:
        return 2;
    }
}

// A touched edge settles the result at once; otherwise an odd number of crossings means inside. An
// empty ring gives 1.
int PointInPolygon(const tpolygon& polygon, tpolypoint p) {
    bool parity = false;
    for (const tpolyvertex* v = polygon.First(); v; v = polygon.Next(v)) {
        switch (EdgeType(v->Point(), v->Next()->Point(), p)) {
        case 0:
            return 2;
        case 1:
            parity = !parity;
            break;
        default:
            break;
        }
    }
    return parity ? 0 : 1;
}

bool PolygonContains(const tpolygon& outer, const tpolygon& inner) {
    if (inner.MinX < outer.MinX || inner.MaxX > outer.MaxX || inner.MinY < outer.MinY || inner.MaxY > outer.MaxY)
        return false;
    if (PointInPolygon(outer, inner.Inner) == 1) return false;
    for (const tpolyvertex* v = inner.First(); v; v = inner.Next(v)) {
        const tpolyvertex* w = v->Next();
        if (PointInPolygon(outer, v->Point()) == 1) return false;
        // Both ends of an edge can lie on outer's boundary while the edge spans a notch in it; the
        // middle reveals that.
        if (PointInPolygon(outer, {(v->X + w->X) / 2, (v->Y + w->Y) / 2}) == 1) return false;
    }
    return true;
}

bool SegmentCross(tpolypoint a, tpolypoint b, tpolypoint c, tpolypoint d, tpolypoint& point, double& t, double& u,
                  bool& touching) {
    t = -1;
    u = -1;
    touching = false;
    // Coinciding ends are settled before any division and get exact parameters 0 or 1, which lead
    // InsertJunctions to its end-to-end branch.
    if (Coincide(a, c)) {
        point = a;
        t = u = 0;
        return false;
    }
    if (Coincide(a, d)) {
        point = a;
        t = 0;
        u = 1;
        return false;
    }
    if (Coincide(b, c)) {
        point = b;
        t = 1;
        u = 0;
        return false;
    }
    if (Coincide(b, d)) {
        point = b;
        t = u = 1;
        return false;
    }
    const double abx = b.X - a.X, aby = b.Y - a.Y;
    const double cdx = d.X - c.X, cdy = d.Y - c.Y;
    const double det = abx * cdy - aby * cdx;
    // Parallel segments leave t and u at -1. The distance is taken to the endless line through
    // a-b, so touching can be set for segments that do not overlap; InsertFoot sorts those out by
    // the foot's parameter.
    if (std::fabs(det) <= PolyParallel) {
        tpolypoint foot;
        double s;
        touching = SegmentFoot(a, b, c, foot, s) <= PolyEps;
        return false;
    }
    const double acx = c.X - a.X, acy = c.Y - a.Y;
    // Solves a + t * ab = c + u * cd. For a (0,0), b (4,0), c (1,-1), d (1,1), det is 8, t = 2 / 8
    // = 0.25 and u = 4 / 8 = 0.5, so the point is (1,0).
    t = (acx * cdy - acy * cdx) / det;
    u = (acx * aby - acy * abx) / det;
    point = {a.X + t * abx, a.Y + t * aby};
    return t > 0 && t < 1 && u > 0 && u < 1;
}

double SegmentFoot(tpolypoint p1, tpolypoint p2, tpolypoint point, tpolypoint& foot, double& t) {
    const double dx = p2.X - p1.X, dy = p2.Y - p1.Y;
    const double l2 = dx * dx + dy * dy;
    if (l2 < 1e-10) {
        t = 0;
        foot = p1;
    } else {
        t = ((point.X - p1.X) * dx + (point.Y - p1.Y) * dy) / l2;
        foot = {p1.X + t * dx, p1.Y + t * dy};
    }
    return std::hypot(point.X - foot.X, point.Y - foot.Y);
}

namespace {

// Puts a junction at point after v in ring, unless the point coincides with an end of the
// edge v -> v.Next, in which case that end becomes the junction. True when a vertex was
// inserted.
bool SplitEdge(tpolygon& ring, tpolyvertex* v, tpolypoint point) {
    tpolyvertex* w = v->Next();
    if (Coincide(point, v->Point())) {
        v->Index = -1;
        return false;
    }
    if (Coincide(point, w->Point())) {
        w->Index = -1;
        return false;
    }
    ring.InsertAfter(v, NewPolyVertex(-1, point.X, point.Y));
    return true;
}

// Whether the boxes of two segments, grown by the coincidence tolerance, are apart: no
// crossing, touching or foot can then join them.
bool BoxesApart(tpolypoint a, tpolypoint b, tpolypoint c, tpolypoint d) {
    const double m = 2 * PolyEps;
    return std::max(a.X, b.X) + m < std::min(c.X, d.X) || std::max(c.X, d.X) + m < std::min(a.X, b.X) ||
           std::max(a.Y, b.Y) + m < std::min(c.Y, d.Y) || std::max(c.Y, d.Y) + m < std::min(a.Y, b.Y);
}

// The foot of q on the edge v -> v.Next goes into ring after v when it falls strictly
// inside the edge.
void InsertFoot(tpolygon& ring, tpolyvertex* v, tpolypoint q) {
    tpolypoint foot;
    double s;
    SegmentFoot(v->Point(), v->Next()->Point(), q, foot, s);
    if (s > 0 && s < 1) SplitEdge(ring, v, foot);
}

} // namespace

void InsertJunctions(tpolygon& a, tpolygon& b) {
    // A new vertex goes in right after p or r, so both loops come to it next and test the rest of
    // the split edge in its turn.
    for (tpolyvertex* p = a.First(); p; p = a.Next(p)) {
        for (tpolyvertex* r = b.First(); r; r = b.Next(r)) {
            // Edges are read afresh for every pair: an insertion shortens the current edge.
            const tpolyvertex* pn = p->Next();
            const tpolyvertex* rn = r->Next();
            if (BoxesApart(p->Point(), pn->Point(), r->Point(), rn->Point())) continue;
            tpolypoint point;
            double t, u;
            bool touching;
            if (SegmentCross(p->Point(), pn->Point(), r->Point(), rn->Point(), point, t, u, touching)) {
                SplitEdge(a, p, point);
                SplitEdge(b, r, point);
                continue;
            }
            if (touching) {
                const tpolypoint r0 = r->Point(), r1 = rn->Point();
                const tpolypoint p0 = p->Point(), p1 = pn->Point();
                // A split shortens the edge at once, so a foot farther along may be passed over
                // here. On an edge from 0 to 10 with feet at 3 and 7, 3 goes in, and 7 then has
                // parameter 7/3 on the piece 0 to 3.
                InsertFoot(a, p, r0);
                InsertFoot(a, p, r1);
                InsertFoot(b, r, p0);
                InsertFoot(b, r, p1);
                continue;
            }
            if (t == -1 && u == -1) continue; // parallel, apart
            const bool tInside = t > 0 && t<1, uInside = u> 0 && u < 1;
            const bool tEnd = NearParam(t, 0) || NearParam(t, 1), uEnd = NearParam(u, 0) || NearParam(u, 1);
            // An end of one edge lies within the other, and only the other is split. The touching
            // vertex becomes a junction in a later pair, where it coincides with the new vertex.
            if (tInside && uEnd) {
                SplitEdge(a, p, point);
            } else if (uInside && tEnd) {
                SplitEdge(b, r, point);
            } else if (tEnd && uEnd) {
                tpolyvertex* pv = NearParam(t, 0) ? p : p->Next();
                tpolyvertex* rv = NearParam(u, 0) ? r : r->Next();
                pv->Index = -1;
                rv->Index = -1;
            }
        }
    }
}

// Returns 0 within the tolerance, which is how the overlay graph merges junctions of two rings.
// For (1,5) against (1.00005,3) x counts as equal and y decides: 1.
int CompareVertex(tpolypoint a, tpolypoint b) {
    if (b.X - PolyEps > a.X) return -1;
    if (std::fabs(a.X - b.X) > PolyEps) return 1;
    if (b.Y - PolyEps > a.Y) return -1;
    if (std::fabs(a.Y - b.Y) < PolyEps) return 0;
    return 1;
}

// Leaves point untouched when it returns false.
bool FindInnerPoint(const double* xs, const double* ys, int32_t n, tpolypoint& point) {
    if (n < 3) return false;
    double twiceArea = 0;
    for (int32_t i = 0; i + 1 < n; ++i)
        twiceArea += (xs[i] + xs[i + 1]) * (ys[i + 1] - ys[i]);
    twiceArea += (xs[n - 1] + xs[0]) * (ys[0] - ys[n - 1]);
    if (twiceArea == 0) {
        // A ring that folds onto itself may still hold inside parts (a figure eight); only
        // a ring without any vertical extent certainly holds none.
        bool flat = true;
        for (int32_t i = 1; i < n && flat; ++i)
            flat = ys[i] == ys[0];
        if (flat) return false;
    }

    std::vector<double> levels(ys, ys + n);
    std::sort(levels.begin(), levels.end());
    levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
    if (levels.size() < 2) return false;
    const double centre = (levels.front() + levels.back()) / 2;
    // Bands between neighbouring levels, nearest to the centre first.
    std::vector<size_t> bands(levels.size() - 1);
    for (size_t i = 0; i < bands.size(); ++i)
        bands[i] = i;
    // For levels 0, 1 and 4 the centre is 2 and the bands' middles are 0.5 and 2.5, so the upper
    // band is tried first. Equal distances keep the lower band first.
    std::stable_sort(bands.begin(), bands.end(), [&](size_t i, size_t j) {
        return std::fabs((levels[i] + levels[i + 1]) / 2 - centre) <
               std::fabs((levels[j] + levels[j + 1]) / 2 - centre);
    });
    std::vector<double> cross;
    for (size_t band : bands) {
        const double y = (levels[band] + levels[band + 1]) / 2;
        cross.clear();
        for (int32_t i = 0; i < n; ++i) {
            const int32_t j = i + 1 < n ? i + 1 : 0;
            const double y1 = ys[i], y2 = ys[j];
            // Skips edges with both ends on one side of the line, horizontal ones included, so y2
            // - y1 below is not zero. The empty closing edge of a chain with first == last drops
            // out too.
            if ((y1 < y) == (y2 < y)) continue;
            cross.push_back(xs[i] + (y - y1) / (y2 - y1) * (xs[j] - xs[i]));
        }
        std::sort(cross.begin(), cross.end());
        double best = 0;
        // Sorted crossings alternately enter and leave the ring, so pairs are inside and the gaps
        // between pairs are not. Crossings at 0, 1, 3 and 6 give widths 1 and 3, hence x = 4.5.
        for (size_t k = 0; k + 1 < cross.size(); k += 2) {
            if (cross[k + 1] - cross[k] > best) {
                best = cross[k + 1] - cross[k];
                point = {(cross[k] + cross[k + 1]) / 2, y};
            }
        }
        // Where the ring folds onto itself all widths in a band can be zero; the next band is then
        // tried.
        if (best > 0) return true;
    }
    return false;
}

} // namespace qm
