#include "core/fillstyle.h"

#include "core/codepage.h"
#include "core/cohensutherland.h"
#include "core/collection.h"
#include "core/engine.h"
#include "core/pointarray.h"
#include "core/realcanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>
#include <vector>

namespace qm {

void InitFillStyle(tfillstyle& style) {
    style = tfillstyle{};
}

const std::array<std::string, 3>& FillKindNames() {
    static const std::array<std::string, 3> names = {W1251("Щриховка"), W1251("Двойна щриховка"), W1251("Запълване")};
    return names;
}

uint32_t LightenColor(uint32_t colour, double p) {
    auto channel = [p](uint32_t c) -> uint32_t {
        const double v = std::nearbyint(255 - p / 100 * (255 - double(c)));
        return uint32_t(std::clamp(v, 0.0, 255.0));
    };
    return (colour & 0xFF000000u) | channel(colour & 0xFF) | channel((colour >> 8) & 0xFF) << 8 |
           channel((colour >> 16) & 0xFF) << 16;
}

void DrawColorLine(trealcanvas& canvas, uint32_t colour, double x1, double y1, double x2, double y2) {
    canvas.SetPenColor(colour);
    canvas.Line(x1, y1, x2, y2);
}

bool ClipLineToRect(const tsinglerect& rect, float& x1, float& y1, float& x2, float& y2) {
    return detail::CohenSutherland<float>(rect.Left, rect.Top, rect.Right, rect.Bottom, x1, y1, x2, y2, 11);
}

namespace {

// The most hatch lines one pass draws.
constexpr double kMaxHatchLines = 100000;

struct tcrossing {
    double along; // position along the hatch line
    double x, y;
};

} // namespace

// Hatch lines run at `angle`; each is the set of points whose projection on the normal
// (angle + 90) is l. A line is drawn between the 1st and 2nd, 3rd and 4th, ... crossing
// with the ring edges, in order along the line. Every crossing is kept, however jagged the
// outline, so the pairs never run outside the area.
void HatchRings(std::span<const tpointarray* const> rings, trealcanvas& canvas, uint32_t colour, double angle,
                double spacing) {
    canvas.SetPenColor(colour);
    // Exact for the quarter turns, so that lines along the edges of upright rectangles
    // fall the same way on every machine.
    double normal = std::fmod(angle + 90, 360.0);
    if (normal < 0) normal += 360;
    double cs, sn;
    if (normal == 0 || normal == 90 || normal == 180 || normal == 270) {
        const int quarter = int(normal) / 90;
        cs = quarter == 0 ? 1 : quarter == 2 ? -1 : 0;
        sn = quarter == 1 ? 1 : quarter == 3 ? -1 : 0;
    } else {
        cs = std::cos(normal * std::numbers::pi / 180);
        sn = std::sin(normal * std::numbers::pi / 180);
    }
    auto project = [cs, sn](double x, double y) { return x * cs + y * sn; };

    std::vector<std::vector<double>> projections(rings.size());
    double pmin = INFINITY, pmax = -INFINITY;
    for (size_t r = 0; r < rings.size(); ++r) {
        const tpointarray& ring = *rings[r];
        if (ring.Count <= 0) continue;
        std::vector<double>& p = projections[r];
        p.resize(size_t(ring.Count) + 2);
        for (int32_t i = 0; i <= ring.Count + 1; ++i) {
            p[size_t(i)] = project(ring.X[i], ring.Y[i]);
            pmin = std::min(pmin, p[size_t(i)]);
            pmax = std::max(pmax, p[size_t(i)]);
        }
    }
    const tsinglerect& view = canvas.WorldRect;
    const double corners[4] = {project(view.Left, view.Top), project(view.Right, view.Top),
                               project(view.Right, view.Bottom), project(view.Left, view.Bottom)};
    const double vmin = *std::min_element(corners, corners + 4);
    const double vmax = *std::max_element(corners, corners + 4);

    const double step = spacing * Engine().CurrentScale / 1000; // millimetres on the map to world units
    if (!(step > 0) || !(pmin <= pmax)) return;
    const double low = std::max(pmin, vmin);
    const double high = std::min(pmax, vmax);
    // Line k lies at k * step. More lines than any device has units across cannot be told
    // apart: a spacing that would need more (a damaged style, an extreme zoom) draws every
    // stride-th line, still on multiples of the step, so a pass stays bounded.
    const double first = std::ceil(low / step);
    const double last = std::floor(high / step);
    if (!(first <= last)) return;
    const double stride = std::max(1.0, std::ceil((last - first + 1) / kMaxHatchLines));
    const auto lineCount = static_cast<int64_t>((last - first) / stride) + 1;

    std::vector<tcrossing> crossings;
    for (int64_t line = 0; line < lineCount; ++line) {
        const double v = (first + double(line) * stride) * step;
        if (!(v <= high)) break;
        crossings.clear();
        for (size_t r = 0; r < rings.size(); ++r) {
            const tpointarray& ring = *rings[r];
            const std::vector<double>& p = projections[r];
            for (int32_t i = 2; i <= ring.Count + 1; ++i) {
                const double a = p[size_t(i - 1)], b = p[size_t(i)];
                if (!((a <= v && v < b) || (b <= v && v < a))) continue;
                const double t = (v - a) / (b - a);
                const double x = ring.X[i - 1] + t * (double(ring.X[i]) - ring.X[i - 1]);
                const double y = ring.Y[i - 1] + t * (double(ring.Y[i]) - ring.Y[i - 1]);
                crossings.push_back({y * cs - x * sn, x, y});
            }
        }
        std::sort(crossings.begin(), crossings.end(),
                  [](const tcrossing& l, const tcrossing& r) { return l.along < r.along; });
        for (size_t i = 0; i + 1 < crossings.size(); i += 2)
            canvas.Line(crossings[i].x, crossings[i].y, crossings[i + 1].x, crossings[i + 1].y);
        if (canvas.CheckInter()) return;
    }
}

void DrawFilledRings(std::span<const tpointarray* const> rings, trealcanvas& canvas, const tfillstyle& style) {
    if (rings.empty()) return;
    switch (style.Kind) {
    case ftHatch:
    case ftCrossHatch:
        canvas.SetPenWidth(double(style.PenWidth) * Engine().CurrentScale / 1000);
        HatchRings(rings, canvas, style.Color, style.Angle, style.Spacing);
        if (style.Kind == ftCrossHatch) HatchRings(rings, canvas, style.Color, style.Angle + 90.0, style.Spacing);
        break;
    case ftFill: {
        // The outer ring, then each hole followed by a bridge back to the outer ring's last
        // point; alternate filling leaves the holes empty.
        const tpointarray& outer = *rings[0];
        if (outer.Count <= 0) break;
        std::vector<tsinglepoint> points;
        for (int32_t i = 1; i <= outer.Count + 1; ++i)
            points.push_back({outer.X[i], outer.Y[i]});
        const tsinglepoint bridge = points.back();
        for (size_t r = 1; r < rings.size(); ++r) {
            const tpointarray& hole = *rings[r];
            if (hole.Count <= 0) continue;
            for (int32_t i = 1; i <= hole.Count + 1; ++i)
                points.push_back({hole.X[i], hole.Y[i]});
            points.push_back(bridge);
        }
        canvas.SetPenColor(style.Color);
        canvas.FillPolygon(style.BrushStyle, points, style.Color, style.Bitmap);
        break;
    }
    }
}

void DrawFilledRings(const tcollection& rings, trealcanvas& canvas, const tfillstyle& style) {
    std::vector<const tpointarray*> list;
    list.reserve(size_t(rings.Count()));
    for (tbaseobject* item : rings.Items())
        list.push_back(static_cast<const tpointarray*>(item));
    DrawFilledRings(list, canvas, style);
}

} // namespace qm
