/*
 * Turns sub-compartments, compartments and linked lines into label texts and draws them on a
 * canvas. A sub-compartment or compartment label first passes its star and scale checks, then
 * fills a shared fraction object, which is drawn either whole or as its numerator alone. Inventory
 * areas come from the sub-compartment table and are cached in DbArea and Area, where 0 means not
 * yet read. FollowTables drops those caches when the table's generation changes, so it has to run
 * before either cache is read or set.
 */
#include "map/elements/podlabel.h"

#include "core/codepage.h"
#include "core/engine.h"
#include "core/numtext.h"
#include "core/realcanvas.h"
#include "core/strokedraw.h"
#include "core/textutil.h"
#include "map/elements/contour.h"
#include "map/elements/contourgeom.h"
#include "map/elements/drob.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/elements/text.h"
#include "map/elements/uz.h"
#include "map/nomenclature/nomenclature.h"
#include "map/tablelinks.h"

#include <cmath>

namespace qm {

namespace {

// The point at half the line's length.
tsinglepoint MiddleOf(const tline& line) {
    // For vertices (0,0), (4,0), (4,6) half is 5: the first segment leaves walked at 4, the second
    // gives t = 1/6 and the point (4,1).
    const double half = line.Length() / 2;
    double walked = 0;
    tsinglepoint p = line.FirstPoint();
    for (int32_t i = line.First + 1; i <= line.Last; ++i) {
        const tsinglepoint q = line.Vertex(i);
        const double len = std::hypot(double(q.x) - p.x, double(q.y) - p.y);
        // A repeated vertex gives len 0; skipping it avoids a division by zero below.
        if (len > 0 && walked + len >= half) {
            const double t = (half - walked) / len;
            return {float(p.x + t * (q.x - p.x)), float(p.y + t * (q.y - p.y))};
        }
        walked += len;
        p = q;
    }
    // Reached when no segment has a length, as with a single vertex or coinciding ones; p is then
    // the last vertex looked at.
    return p;
}

bool InRange(tvisibilitykind kind) {
    const EngineContext& engine = Engine();
    return InScaleRange(engine.DefaultScaleRanges[kind], engine.CurrentScaleIndex);
}

// A contour without an owner has no table, so callers test the result for null before a lookup.
tpodtable* PodTableOf(const tcontour& contour) {
    return contour.Owner ? contour.Owner->PodTable() : nullptr;
}

} // namespace

// Built on the first call and kept. The previous label's values stay in it, so position, numerator
// and denominator must all be set before drawing.
tdrob& PodFraction() {
    static tdrob fraction(1);
    return fraction;
}

tdrob& OtdelFraction() {
    static tdrob fraction(2);
    return fraction;
}

std::string LabelAreaText(double area) {
    const EngineContext& engine = Engine();
    // Rounded as the reports round, so a label and a printed page show one figure.
    std::string text = TrimSpaces(DoubleToStrHalfAway(area / engine.AreaDivisor, 1, engine.AreaDecimals));
    // With AreaDivisor 10000 and one decimal, an area of 12345 is formatted as 1.2 and becomes 1,2
    // here.
    if (const size_t dot = text.find('.'); dot != std::string::npos) text[dot] = ',';
    return text;
}

void DrawLineLinkLabel(trealcanvas& canvas, tline& line, std::optional<uint32_t> colour) {
    if (Engine().Rezhim == 0 || !Engine().PlotNomerB || !line.PodLink || line.PointCount() < 1) return;
    const double oldWidth = canvas.SetPenWidth(0.1);
    const tsinglepoint middle = MiddleOf(line);
    tlinelink& link = *line.PodLink;
    // Drawing changes the link here: the middle found now is stored, and the label stays there if
    // the line is later reshaped, while the "+" follows the new middle.
    if (link.X == 0) {
        link.X = middle.x;
        link.Y = middle.y;
    }
    const uint32_t c = colour ? *colour : Nom().LineTypes[line.Type].Color;
    // A LabelSignSize of 3 gives size 2: the "+" is drawn at 1 and the label at 1.5.
    const double size = Nom().LabelSignSize * 2 / 3;
    DrawStrokeText(canvas, "+", c, middle.x, middle.y, size * 0.5, size * 0.5, 0.1, 1);
    if (link.Show)
        DrawStrokeText(canvas, std::string("+").append(link.OtdelNo).append("/").append(link.PodName), c, link.X,
                       link.Y, size * 0.75, size * 0.75, 0.1, 1);
    canvas.SetPenWidth(oldWidth);
}

std::string PodInventoryText(const tcontour& contour, const tpodlabelinfo* info) {
    // The parts are joined in Windows-1251 and converted once: the conversion maps byte
    // for byte and leaves the separators as they are.
    std::string out;
    const auto add = [&out](std::string_view part) {
        // An empty part adds neither text nor separator, so it leaves no blank line.
        if (part.empty()) return;
        if (out.empty())
            out.reserve(64); // room for most labels' lines at once
        else
            out += "\n\r";
        out += part;
    };
    const tnomenclature& nom = Nom();
    uint32_t parts = 0;
    // Bit i stands for switch i: switches 0 and 2 on give 5. The mask is both the request to the
    // table and the filter below, so LabelsRec must stay within 32 entries.
    for (size_t i = 0; i < nom.LabelsRec.size(); ++i)
        if (nom.LabelsRec[i].On) parts |= 1u << i;
    // What the table gives a label, emptied for each: its strings and lists keep their room
    // from one label to the next.
    thread_local tpodlabelinfo read;
    // With no switch on, info may stay null; the loop below then skips every index without reading
    // it. Clearing first keeps a contour without a table from showing the previous label's lines.
    if (!info && parts != 0) {
        read.TerritoryKind.clear();
        read.OwnershipKind.clear();
        read.ForestKind.clear();
        read.PodKind.clear();
        read.Storey1.clear();
        read.Storey2.clear();
        if (tpodtable* table = PodTableOf(contour)) table->LabelInfo(contour.OtdelNo, contour.Name, parts, read);
        info = &read;
    }
    for (size_t i = 0; i < nom.LabelsRec.size(); ++i) {
        if (!(parts & (1u << i))) continue;
        std::string part;
        switch (i) {
        case 0:
            add(info->TerritoryKind);
            break;
        case 1:
            add(info->OwnershipKind);
            break;
        case 2:
            add(info->ForestKind);
            break;
        case 3:
            add(info->PodKind);
            break;
        case 4:
            // Species A and B with whole shares 7 and 3 become "A7;B3".
            for (const auto& [species, share] : info->Storey1)
                part.append(part.empty() ? "" : ";").append(species).append(std::to_string(share));
            add(part);
            break;
        // Index 5 and above lands here: species names without shares, joined by commas.
        default:
            for (const std::string& species : info->Storey2)
                part.append(part.empty() ? "" : ",").append(species);
            add(part);
            break;
        }
    }
    AnsiToOemInPlace(out);
    return out;
}

void DrawPodLabel(bool& stop, trealcanvas& canvas, tcontour& contour, uint32_t colour) {
    if (stop) return;
    // The view test needs the bounds alone; the inner point, a point search in the contour,
    // is found again by the checks that use it.
    ContourBounds(contour, contour.Bounds);
    const tnomenclature& nom = Nom();
    const EngineContext& engine = Engine();
    if (!nom.ShowStarLabels && !contour.Name.empty() && contour.Name[0] == '*') return;
    if (!contour.Bounds.Overlaps(canvas.ClipRect) || !InRange(vkPodNumbers)) return;

    tdrob& fraction = PodFraction();
    fraction.X = contour.LabelX;
    fraction.Y = contour.LabelY;
    fraction.Numerator = contour.Name;
    double area = contour.GrossArea;
    if (nom.PlotLeso) {
        // Has to come before DbArea is tested: after a table change it resets the old value to 0,
        // which brings on the lookup below.
        if (contour.Owner) contour.Owner->FollowTables();
        // Hectares are stored as square metres, 2.5 as 25000. A contour the table gives no area
        // for keeps 0 and is looked up again at the next drawing.
        if (contour.DbArea == 0) {
            double hectares;
            if (tpodtable* table = PodTableOf(contour);
                table && table->ProjectArea(contour.OtdelNo, contour.Name, hectares))
                contour.DbArea = static_cast<float>(hectares * 10000);
        }
        area = contour.DbArea;
    }
    fraction.Denominator = contour.ShowArea ? LabelAreaText(area) : std::string();

    // Without the area part the label is the name alone; the link and inventory texts, which are
    // placed by the full fraction's width, are left out as well.
    if (!engine.PlotAsDrob || !InRange(vkPodAreas)) {
        DrawDrobNumerator(stop, canvas, fraction, 0, colour);
        return;
    }
    DrawDrob(stop, canvas, fraction, colour);
    // The fraction is taken as centred on LabelX: a width of 8 at LabelX 100 starts the texts
    // beside it at 104.
    const float right = contour.LabelX + DrobSize(fraction).w / 2;
    if (nom.ShowPodLinks && contour.CutLink) {
        const double size = nom.LabelSignSize * 2 / 3;
        const std::string text =
            std::string(" ").append(contour.CutLink->OtdelNo).append("/").append(contour.CutLink->PodName);
        DrawStrokeText(canvas, text, colour, right, contour.LabelY, size, size, 0.1, 1);
    }
    const std::string inventory = PodInventoryText(contour, nullptr);
    // Style 6 anchors a line's box at the middle of its left edge, so the text starts at the
    // fraction's right edge.
    if (!inventory.empty()) DrawTempText(stop, canvas, 101, 6, right, contour.LabelY, 0, 0, inventory, colour);
}

void DrawOtdelLabel(bool& stop, trealcanvas& canvas, totdel& otdel, uint32_t colour) {
    if (stop) return;
    if (!Nom().ShowStarLabels && !otdel.Number.empty() && otdel.Number[0] == '*') return;
    if (!InRange(vkOtdelNumbers)) return;
    const EngineContext& engine = Engine();
    otdel.FollowTables();
    // Summing can ask the table about many contours, so it waits until the label's point is in
    // view.
    if (engine.PlotOtdelAsDrob && otdel.Area == 0 && PointInView(canvas, otdel.X, otdel.Y)) otdel.SumArea();
    tdrob& fraction = OtdelFraction();
    fraction.X = otdel.X;
    fraction.Y = otdel.Y;
    fraction.Numerator = otdel.Number;
    fraction.Denominator = std::string(otdel.Area == 0 ? "0" : "").append(LabelAreaText(otdel.Area));
    if (engine.PlotOtdelAsDrob && InRange(vkOtdelAreas))
        DrawDrob(stop, canvas, fraction, colour);
    else
        DrawDrobNumerator(stop, canvas, fraction, 0, colour);
}

void DrawVertexDot(trealcanvas& canvas, uint32_t colour, float x, float y) {
    canvas.SetPenColor(colour);
    // Dividing by the scale turns pixels into map units: a ScaleX of 0.5 gives a radius of 4. The
    // absolute value keeps the radius positive when the axis is mirrored.
    if (PointInView(canvas, x, y)) canvas.Circle(x, y, 2 / std::fabs(canvas.ScaleX));
}

// --- The compartment's own drawing slots ---

void totdel::Draw(bool& stop, trealcanvas& canvas) {
    DrawOtdelLabel(stop, canvas, *this, Nom().TextTypes[3].Color);
}

void totdel::DrawColor(bool& stop, trealcanvas& canvas, uint32_t colour) {
    DrawOtdelLabel(stop, canvas, *this, colour);
}

void totdel::DrawHighlight(bool& stop, trealcanvas& canvas) {
    // Highlights the contours, not the label. stop is tested before each one because drawing a
    // contour can set it.
    for (tcontour* c = Pods; c && !stop; c = c->Next)
        c->DrawHighlight(stop, canvas);
}

void totdel::FollowTables() {
    tpodtable* table = PodTable();
    // Having no table counts as generation 0, so losing the table also drops areas read at a
    // nonzero generation.
    const uint64_t generation = table ? table->Generation() : 0;
    if (generation == AreasRead) return;
    AreasRead = generation;
    Area = 0;
    for (tcontour* c = Pods; c; c = c->Next)
        c->DbArea = 0;
}

void totdel::SetOwnArea(float area) {
    // Brings AreasRead up to date first; otherwise the next FollowTables could find an old
    // generation and wipe the area set here. Setting 0 leaves the compartment unsummed, so SumArea
    // computes it again.
    FollowTables();
    for (tcontour* c = Pods; c; c = c->Next)
        c->DbArea = 0;
    Area = area;
}

void totdel::SumArea() {
    FollowTables();
    if (Area != 0) return;
    tpodtable* table = PodTable();
    double sum = 0;
    const std::string* prev = nullptr;
    // Neighbours with the same name count once, since the table is asked by name: names 1, 1, 2
    // with 3, 3 and 2 hectares give 5 hectares, stored as 50000. prev also moves past skipped
    // contours, and equal names that are not adjacent are added separately.
    for (tcontour* c = Pods; c; prev = &c->Name, c = c->Next) {
        if (c->Name.find('*') != std::string::npos) continue;
        if (prev && *prev == c->Name) continue;
        double hectares;
        if (c->DbArea == 0 && table && table->ProjectArea(c->OtdelNo, c->Name, hectares))
            c->DbArea = static_cast<float>(hectares * 10000);
        sum += c->DbArea;
    }
    // A sum of 0 still reads as not summed, so the next call walks the list again.
    Area = static_cast<float>(sum);
}

} // namespace qm
