/*
 * Measures how sub-compartment contours lie to one another: distances, shared ground and nesting.
 * PodOverlapArea samples a grid and uses the point distance to spare itself full tests, while
 * PodCover gets its areas from ContourSharedArea and sorts the contours it meets into overlapping,
 * surrounding and inner ones. Comparing bounds first keeps far contours out of the line work.
 * PodCover and BuildContourTree also refresh bounds, areas or shapes of the document's contours as
 * they go.
 */
#include "map/forest/checkgeom.h"

#include "core/textutil.h"
#include "map/elements/contour.h"
#include "map/elements/contourgeom.h"
#include "map/elements/contourgroup.h"
#include "map/elements/contourops.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/elements/podlinks.h"
#include "map/forest/afile.h"

#include <algorithm>
#include <cmath>

namespace qm {

float PointToContourDistance(const tcontour& contour, const tsinglerect& box, float tolerance, float x, float y) {
    tsinglerect grown = box;
    grown.Grow(tolerance, tolerance);
    if (!grown.Contains(x, y)) return 1e30f;
    // 1e30 stands for no distance found; a contour without lines gives it too, so callers can take
    // a minimum without a special case.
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
            // The best distance so far is also the growth of b's box, so once it is 3, a vertex 5
            // to the side of the box is dismissed without measuring a line. Just the vertices of a
            // are tried, so swapping a and b can change the result.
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
    // Written as a negation so that a NaN step is refused along with zero and negative ones, which
    // would keep the grid from advancing.
    if (r.Empty() || !(step > 0)) return;
    const double width = double(r.Right) - r.Left, height = double(r.Bottom) - r.Top;
    // Bounds stretched far by a damaged vertex would need a grid without end: the steps
    // grow along the longer side until the grid has at most MaxOverlapCells points.
    double stepX = step, stepY = step;
    // An overlap of 4000 by 1000 at step 1 has 4000000 cells: stepX doubles to 2 and then to 4,
    // which leaves 1000 by 1000, and the loop stops.
    while (std::ceil(width / stepX) * std::ceil(height / stepY) > MaxOverlapCells) {
        if (width / stepX >= height / stepY)
            stepX *= 2;
        else
            stepY *= 2;
    }
    // The grid starts half a step in, or in the middle of an overlap narrower than the step, so
    // that a sliver still gets a point: a width of 0.4 at step 1 is sampled 0.2 from its left
    // edge.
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
            // No boundary of a or b runs closer to the last tested point than clearance, so a
            // point nearer than that lies on the same side of both. With a clearance of 5 and a
            // step of 1, the next four points of the column reuse lastInside. The distance is
            // taken from the tested point, not from the previous grid point.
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
    // A hit counts as a full cell even where the cell sticks out of the overlap: 0.4 by 10 at step
    // 1 gives ten hits, thus 10, and the last cap brings that down to 4.
    area = std::min({double(count) * stepX * stepY, double(a.GrossArea), double(b.GrossArea), width * height});
}

namespace {

bool NamesPod(const tpodlink& link, const std::string& otdelNo, const std::string& name) {
    return TrimSpaces(link.OtdelNo) == TrimSpaces(otdelNo) && TrimSpaces(link.PodName) == TrimSpaces(name);
}

bool SamePodName(const tcontour& a, const tcontour& b) {
    return TrimSpaces(a.OtdelNo) == TrimSpaces(b.OtdelNo) && TrimSpaces(a.Name) == TrimSpaces(b.Name);
}

// Asked through the lines of fresh, whose lists need to name other but not fresh itself.
bool SharesLine(const tcontour& fresh, const tcontour& other) {
    for (const tlineref* ref = fresh.Lines; ref; ref = ref->Next)
        if (ref->Line->HasContour(&other)) return true;
    return false;
}

} // namespace

// The passes depend on one another: contours sharing ground are first counted as covered or set
// aside as surrounding or inner, then the surrounding ones are ranked, and last the inner ones are
// judged by their cut links against the Enclosing just chosen.
tpodcover PodCover(tafile& document, tcontour& fresh, float minArea, const std::vector<tcontour*>& leaving) {
    tpodcover cover;
    std::vector<tcontour*> all, cutOuts;
    for (tbaseobject* item : document.Otdels->Items())
        for (tcontour* c = static_cast<totdel*>(item)->Pods; c; c = c->Next)
            if (c != &fresh && !c->Linear && c->Lines &&
                std::find(leaving.begin(), leaving.end(), c) == leaving.end()) {
                all.push_back(c);
                if (c->CutLink) cutOuts.push_back(c);
            }
    fresh.CalcBounds();
    if (!fresh.GrossArea) fresh.CalcArea();
    // The cut-outs named by the contour that lie in it.
    auto holes = [&](tcontour& c) {
        std::vector<tcontour*> inside;
        for (tcontour* q : cutOuts)
            if (q != &c && NamesPod(*q->CutLink, c.OtdelNo, c.Name)) {
                q->CalcBounds();
                // The link gives just a compartment number and a name, which several contours may
                // carry; lying inside c settles which of them q is a hole of.
                if (ContourInsideContour(*q, c)) inside.push_back(q);
            }
        return inside;
    };
    const std::vector<tcontour*> freshHoles = holes(fresh);
    std::vector<tcontour*> enclosing, inside;
    auto covers = [&](tcontour* c, double area) {
        // The first contour is taken whatever its area; after that a larger share is needed, so of
        // equal ones the earlier stays.
        if (!cover.Covered || area > cover.CoveredArea) {
            cover.Covered = c;
            cover.CoveredArea = area;
        }
    };
    for (tcontour* c : all) {
        tsinglerect box = tsinglerect::EmptyRect();
        ContourBounds(*c, box);
        if (!box.Overlaps(fresh.Bounds)) continue;
        c->CalcBounds();
        if (!c->GrossArea) c->CalcArea();
        const double shared = ContourSharedArea(fresh, freshHoles, *c, holes(*c));
        // With holes taken out, a contour whose existing hole already holds fresh shares no ground
        // with it and drops out here instead of becoming Enclosing.
        if (!(shared > minArea)) continue;
        // An island: a hole of the sub-compartment around it, or one around an island.
        if (!SharesLine(fresh, *c) && !SamePodName(fresh, *c)) {
            if (ContourInsideContour(fresh, *c)) {
                enclosing.push_back(c);
                continue;
            }
            if (ContourInsideContour(*c, fresh)) {
                inside.push_back(c);
                continue;
            }
        }
        covers(c, shared);
    }
    // Nested islands take nothing off one another's: any but the smallest around it is an
    // overlap that was there before, which the new contour would repeat.
    std::stable_sort(enclosing.begin(), enclosing.end(), [](const tcontour* a, const tcontour* b) {
        return std::fabs(a->GrossArea) < std::fabs(b->GrossArea);
    });
    // With surrounding contours of 100, 500 and 2000, the one of 100 becomes Enclosing and the
    // other two are reported as covered.
    for (size_t k = 0; k < enclosing.size(); ++k) {
        if (k == 0)
            cover.Enclosing = enclosing[0];
        else
            covers(enclosing[k], ContourSharedArea(fresh, freshHoles, *enclosing[k], holes(*enclosing[k])));
    }
    // Inside, a contour cut out of nothing, or of the one around the new contour, is to be cut
    // out of the new one; one cut out of such a one (or of one of those, and so on) stays as
    // it is; any other lies over.
    auto listed = [](const std::vector<tcontour*>& list, const tcontour* c) {
        return std::find(list.begin(), list.end(), c) != list.end();
    };
    std::vector<tcontour*> kept;
    for (tcontour* c : inside)
        if (!c->CutLink || (cover.Enclosing && NamesPod(*c->CutLink, cover.Enclosing->OtdelNo, cover.Enclosing->Name)))
            cover.Inside.push_back(c);
    // Passes repeat until one adds nothing, since a link may name a contour later in the list. Say
    // A is in Inside, B is cut out of A, C out of B, and C stands before B: the first pass keeps
    // B, the second C.
    for (bool more = true; more;) {
        more = false;
        for (tcontour* c : inside) {
            if (listed(cover.Inside, c) || listed(kept, c)) continue;
            // CutLink is set here: inner contours without one went into cover.Inside above and
            // have just been skipped.
            auto holds = [&](const tcontour* q) { return NamesPod(*c->CutLink, q->OtdelNo, q->Name); };
            if (std::any_of(cover.Inside.begin(), cover.Inside.end(), holds) ||
                std::any_of(kept.begin(), kept.end(), holds)) {
                kept.push_back(c);
                more = true;
            }
        }
    }
    for (tcontour* c : inside)
        if (!listed(cover.Inside, c) && !listed(kept, c)) covers(c, std::fabs(c->GrossArea));
    // An overlap overrules the nesting, so a caller gets either Covered or the cut-out results,
    // not both.
    if (cover.Covered) {
        cover.Enclosing = nullptr;
        cover.Inside.clear();
    }
    return cover;
}

void BuildContourTree(tafile& document, tcontourtree& tree) {
    // Shapes come first because the tree is ordered by bounds, which must not change once a
    // contour is in it.
    document.CalcContourShapes();
    for (tbaseobject* item : document.Otdels->Items())
        for (tcontour* c = static_cast<totdel*>(item)->Pods; c; c = c->Next)
            if (!c->Linear) InsertContourInTree(tree, c);
}

} // namespace qm
