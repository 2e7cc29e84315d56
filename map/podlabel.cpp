/*
 * Draws two kinds of stroked label: a "+" with an optional text on a line, and a name over an area
 * for a contour. Both read the shared switches and take their sizes and colours from the
 * nomenclature. The contour label fills one shared fraction object just before drawing it, so
 * nothing may rely on that object's contents between calls. Positions and areas found on the way
 * are stored back in the link or contour for later drawings.
 */
#include "map/podlabel.h"

#include "core/engine.h"
#include "core/numtext.h"
#include "core/realcanvas.h"
#include "core/strokedraw.h"
#include "core/textutil.h"
#include "map/afile.h"
#include "map/contour.h"
#include "map/drob.h"
#include "map/line.h"
#include "map/nomenclature.h"
#include "map/otdel.h"
#include "map/tablelinks.h"

#include <cmath>

namespace qm {

tlabelswitches& LabelSwitches() {
    static tlabelswitches switches;
    return switches;
}

namespace {

// The point at half the line's length.
tsinglepoint MiddleOf(const tline& line) {
    // Walks the segments until half the length falls inside one, then interpolates there. For
    // (0,0), (10,0), (10,30) half is 20: the first segment covers 10, the second gives t = (20 -
    // 10) / 30 and the point (10,10).
    const double half = line.Length() / 2;
    double walked = 0;
    tsinglepoint p = line.FirstPoint();
    for (int32_t i = line.First + 1; i <= line.Last; ++i) {
        const tsinglepoint q = line.Vertex(i);
        const double len = std::hypot(double(q.x) - p.x, double(q.y) - p.y);
        // Repeated vertices give a length of 0, which must not reach the division below.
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
    // X of 0 counts as not placed yet. The middle is then stored in the link, so later drawings
    // put the label at the same spot, while the "+" follows the middle of the line.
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

tdrob& PodFraction() {
    static tdrob fraction(1);
    return fraction;
}

void DrawPodLabel(bool& stop, trealcanvas& canvas, tcontour& contour, uint32_t colour) {
    if (stop) return;
    contour.CalcBounds();
    const EngineContext& engine = Engine();
    const tnomenclature& nom = Nom();
    if (!nom.ShowStarLabels && !contour.Name.empty() && contour.Name[0] == '*') return;
    if (!contour.Bounds.Overlaps(canvas.ClipRect)) return;
    if (!InScaleRange(engine.DefaultScaleRanges[vkPodNumbers], engine.CurrentScaleIndex)) return;

    tdrob& fraction = PodFraction();
    fraction.X = contour.LabelX;
    fraction.Y = contour.LabelY;
    fraction.Numerator = contour.Name;
    double area = contour.GrossArea;
    if (nom.PlotLeso) {
        // DbArea of 0 means not read yet, and the whole chain of owners must exist before the
        // table is asked. The table answers in hectares: 2.5 is kept as 25000.
        if (contour.DbArea == 0 && contour.Owner && contour.Owner->Owner && contour.Owner->Owner->PodTable) {
            double hectares;
            if (contour.Owner->Owner->PodTable->ProjectArea(contour.OtdelNo, contour.Name, hectares))
                contour.DbArea = static_cast<float>(hectares * 10000);
        }
        area = contour.DbArea;
    }
    const tlabelswitches& switches = LabelSwitches();
    // With the default switches an area of 23400 is divided to 2.34, printed as 2.3 and shown as
    // "2,3".
    std::string denominator = TrimSpaces(DoubleToStrW(area / switches.AreaDivisor, 1, switches.AreaDecimals));
    if (const size_t dot = denominator.find('.'); dot != std::string::npos) denominator[dot] = ',';
    fraction.Denominator = contour.ShowArea ? denominator : std::string();

    // Without areas the name is drawn alone, and the return also skips the cut-out link below.
    if (!switches.PlotAsDrob || !InScaleRange(engine.DefaultScaleRanges[vkPodAreas], engine.CurrentScaleIndex)) {
        DrawDrobNumerator(stop, canvas, fraction, 0, colour);
        return;
    }
    DrawDrob(stop, canvas, fraction, colour);
    if (nom.ShowPodLinks && contour.CutLink) {
        // The text starts at the right edge of the fraction, half its width from the label point;
        // its leading blank keeps the two apart.
        const double size = nom.LabelSignSize * 2 / 3;
        const std::string text = " " + contour.CutLink->OtdelNo + "/" + contour.CutLink->PodName;
        DrawStrokeText(canvas, text, colour, contour.LabelX + DrobSize(fraction).w / 2, contour.LabelY, size, size, 0.1,
                       1);
    }
}

} // namespace qm
