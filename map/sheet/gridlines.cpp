/*
 * Computes where grid crosses, graticule lines and sheet names fall and hands them to a sink,
 * which decides what becomes of them. Grid positions are worked out in absolute coordinates and
 * turned into stored ones by taking off x0 and y0 just before they are handed over. The graticule
 * may also lie in another coordinate system than the map: the view is converted into the grid's
 * system, the nodes are stepped through there, and each node is converted back. Both walks ask for
 * a stop as they go, so a cancelled one leaves the sink with part of the grid.
 */
#include "map/sheet/gridlines.h"

#include "core/realcanvas.h"
#include "geo/coordtrans.h"
#include "map/elements/text.h"
#include "map/nomenclature/nomenclature.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

// The canvas may be null, as for a walk that just makes elements; then the flag alone can stop it.
bool Stopped(bool& cancel, trealcanvas* canvas) {
    return cancel || (canvas && canvas->CheckInter());
}

// The most crosses one walk makes.
constexpr double MaxGridCrosses = 1e6;

bool NearWhole(double v) {
    return std::fabs(v - std::round(v)) <= 0.01;
}

} // namespace

void GridCrosses(bool& cancel, trealcanvas* canvas, const tsinglerect& box, double x0, double y0, float scale,
                 tgridsink& sink) {
    // Crosses stand 10 cm of paper apart with arms of 1.5 mm: at scale 10000 that is s = 1000 and
    // r = 15.
    const double s = scale * 0.1;
    const double r = scale * 0.0015;
    // Written as a negation so that a scale that is not a number is refused too; a step of 0 would
    // never leave the loops.
    if (!(s > 0)) return;
    // A box that would take more crosses than any map has (an extent stretched by a
    // damaged element far out) gets none rather than crosses without end.
    const double rows = (double(box.Bottom) - box.Top) / s + 2, columns = (double(box.Right) - box.Left) / s + 2;
    if (!(rows * columns <= MaxGridCrosses)) return;
    bool eastwards = true;
    // Rows lie on whole multiples of s in absolute coordinates. With y0 = 0, s = 1000 and Top =
    // 1234 the walk starts at 1000, a little outside the box.
    for (double y = std::trunc((box.Top + y0) / s) * s - y0; y <= box.Bottom; y += s) {
        auto cross = [&](double x) {
            sink.Polyline(7, {{float(x - r), float(y)}, {float(x + r), float(y)}});
            sink.Polyline(7, {{float(x), float(y - r)}, {float(x), float(y + r)}});
        };
        if (eastwards) {
            for (double x = std::trunc((box.Left + x0) / s) * s - x0; x <= box.Right; x += s) {
                if (Stopped(cancel, canvas)) return;
                cross(x);
            }
        } else {
            // Starts one step too far and comes back to the last multiple inside the box: for
            // Right = 2500, s = 1000 and x0 = 0 it goes from 3000 to 2000. Westward rows alternate
            // with eastward ones, so a row begins near the end of the one before.
            double x = std::trunc((box.Right + x0) / s) * s - x0 + s;
            while (x > box.Right)
                x -= s;
            for (; x >= box.Left; x -= s) {
                if (Stopped(cancel, canvas)) return;
                cross(x);
            }
        }
        eastwards = !eastwards;
    }
}

uint8_t GraticuleLineType(double c) {
    // The coarsest test comes first: a value that is whole in sixtieths is whole in the finer
    // divisions too, and would otherwise get their line type.
    if (NearWhole(c * 60)) return 10;
    if (NearWhole(c * 360)) return 9;
    if (NearWhole(c * 3600)) return 8;
    return 11;
}

// Blocks of 60 km hold 15 by 15 sheets of 4 km, numbered from the north-west, and the node is the
// north-west corner of the sheet it names. For n = 4625000, e = 165000: g, h, l and m are all 1, k
// = 1 - 15 + 226 = 212, and the name is " B2-212". The caller keeps n and e at or above 4560000
// and 100000.
std::string SheetNameAt(double n, double e) {
    int g = static_cast<int>(std::trunc((n - 4560000) / 60000));
    const int h = static_cast<int>(std::trunc((e - 100000) / 60000));
    if (h >= 9) return {};
    const int l = static_cast<int>(std::trunc((n - 4560000 - 60000.0 * g) / 4000));
    const int m = static_cast<int>(std::trunc((e - 100000 - 60000.0 * h) / 4000));
    int k = m - 15 * l + 226;
    // On a block's southern edge (l = 0) the sheet below belongs to the block to the south: n =
    // 4620000, e = 100000 gives k = 226, which becomes sheet 1 of row A. South of the first row
    // there is no sheet.
    if (k > 225) {
        if (g - 1 < 0) return {};
        --g;
        k -= 225;
    }
    std::string name = " ";
    name += static_cast<char>('A' + g);
    name += static_cast<char>('1' + h);
    name += "-" + std::to_string(k);
    return name;
}

void GeoGraticule(bool& cancel, trealcanvas& canvas, int32_t coordSystem, double x0, double y0, double sx, double sy,
                  tgraticulecache& cache, int32_t maxSteps, tgridsink& sink) {
    if (!Nom().PlotIsekNet || x0 < 100000 || !(sx > 0) || !(sy > 0)) return;
    // A cache not filled yet (the first drawing of a window) is filled here as well.
    if (coordSystem != cache.CachedSystem || !cache.Record) {
        cache.CachedSystem = coordSystem;
        // A map in system 8 gets its grid in 8, and other maps get theirs in 9. In both of these
        // systems the map needs no conversion, so the record is not consulted.
        const int target = coordSystem == 8 ? 8 : 9;
        cache.Record = ValidCoordSys(coordSystem) ? &ProjectionTable().Record(coordSystem, target) : nullptr;
    }
    const int target = cache.CachedSystem == 8 ? 8 : 9;
    const bool same = cache.CachedSystem == target;
    const tcoordtrans* record = cache.Record;
    if (!same && (!record || !record->Defined())) return;

    // The view in the grid's system.
    double e1 = canvas.WorldRect.Left + x0, n1 = canvas.WorldRect.Top + y0;
    double e2 = canvas.WorldRect.Right + x0, n2 = canvas.WorldRect.Bottom + y0;
    if (!same) {
        // Transform takes and returns the northing before the easting.
        double tn1, te1, tn2, te2;
        if (!record->Transform(n1, e1, tn1, te1) || !record->Transform(n2, e2, tn2, te2)) return;
        e1 = te1, n1 = tn1, e2 = te2, n2 = tn2;
    }
    double lowE = std::floor(std::min(e1, e2) / sx) * sx, lowN = std::floor(std::min(n1, n2) / sy) * sy;
    if (lowE < 100000) lowE = 100000;
    if (lowN < 4560000) lowN = 4560000;
    // The loops run one step beyond the high values, so a step is taken off the limits here and
    // the last node stays at or below 640000 and 4920000.
    const double highE = std::min(std::max(e1, e2), 640000 - sx);
    const double highN = std::min(std::max(n1, n2), 4920000 - sy);
    if (maxSteps > 0 && ((highE - lowE) / sx > maxSteps || (highN - lowN) / sy > maxSteps)) return;

    // A node of the grid in stored coordinates of the map.
    auto node = [&](double n, double e, tsinglepoint& p) {
        double mn = n, me = e;
        if (!same && !record->TransformBack(n, e, mn, me)) return false;
        p = {static_cast<float>(me - x0), static_cast<float>(mn - y0)};
        return true;
    };
    std::vector<tsinglepoint> points;
    for (double n = lowN; n <= highN + sy; n += sy) {
        if (Stopped(cancel, &canvas)) return;
        const uint8_t type = GraticuleLineType(n);
        points.clear();
        for (double e = lowE; e <= highE + sx; e += sx) {
            tsinglepoint p;
            // A node that cannot be converted back is left out, and the line then joins its
            // neighbours directly.
            if (!node(n, e, p)) continue;
            points.push_back(p);
            // Names are handed over in this pass alone; the column pass visits the same nodes and
            // would repeat them.
            if (target == 8 || type == 8) continue;
            const std::string name = SheetNameAt(n, e);
            if (!name.empty()) sink.SheetName(p.x, p.y, name);
        }
        sink.Polyline(type, points);
    }
    for (double e = lowE; e <= highE + sx; e += sx) {
        if (Stopped(cancel, &canvas)) return;
        const uint8_t type = GraticuleLineType(e);
        points.clear();
        for (double n = lowN; n <= highN + sy; n += sy) {
            tsinglepoint p;
            if (node(n, e, p)) points.push_back(p);
        }
        sink.Polyline(type, points);
    }
}

} // namespace qm
