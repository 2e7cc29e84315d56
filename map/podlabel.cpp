#include "map/podlabel.h"

#include "core/engine.h"
#include "core/realcanvas.h"
#include "core/strokedraw.h"
#include "map/contour.h"
#include "map/line.h"
#include "map/nomenclature.h"

#include <cmath>

namespace qm {

tlabelswitches& LabelSwitches() {
    static tlabelswitches switches;
    return switches;
}

namespace {

// The point at half the line's length.
tsinglepoint MiddleOf(const tline& line) {
    const double half = line.Length() / 2;
    double walked = 0;
    tsinglepoint p = line.FirstPoint();
    for (int32_t i = line.First + 1; i <= line.Last; ++i) {
        const tsinglepoint q = line.Vertex(i);
        const double len = std::hypot(double(q.x) - p.x, double(q.y) - p.y);
        if (len > 0 && walked + len >= half) {
            const double t = (half - walked) / len;
            return {float(p.x + t * (q.x - p.x)), float(p.y + t * (q.y - p.y))};
        }
        walked += len;
        p = q;
    }
    return p;
}

} // namespace

void DrawLineLinkLabel(trealcanvas& canvas, tline& line, std::optional<uint32_t> colour) {
    if (Engine().Rezhim == 0 || !LabelSwitches().PlotNomerB || !line.PodLink || line.PointCount() < 1) return;
    const double oldWidth = canvas.SetPenWidth(0.1);
    const tsinglepoint middle = MiddleOf(line);
    tlinelink& link = *line.PodLink;
    if (link.X == 0) {
        link.X = middle.x;
        link.Y = middle.y;
    }
    const uint32_t c = colour ? *colour : Nom().LineTypes[line.Type].Color;
    const double size = Nom().LabelSignSize * 2 / 3;
    DrawStrokeText(canvas, "+", c, middle.x, middle.y, size * 0.5, size * 0.5, 0.1, 1);
    if (link.Show)
        DrawStrokeText(canvas, "+" + link.OtdelNo + "/" + link.PodName, c, link.X, link.Y, size * 0.75, size * 0.75,
                       0.1, 1);
    canvas.SetPenWidth(oldWidth);
}

void DrawPodLabel(bool& stop, trealcanvas& canvas, tcontour& contour, uint32_t colour) {
    if (stop) return;
    contour.CalcBounds();
}

} // namespace qm
