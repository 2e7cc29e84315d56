// The searches of a cadastral map document that the map window uses for picking: the
// nearest contour label, sign, text, survey point and line, the nearest element of any
// kind, and the contour that contains a point. An element is found only when its level
// mask shares a bit with CadLevels, the current scale lies in the first default visibility
// range and it lies on the current layer.
#include "map/cadastre/afilec.h"

#include "core/engine.h"
#include "core/realcanvas.h"
#include "core/strokefont.h"
#include "map/cadastre/cadgroup.h"
#include "map/cadastre/zeml.h"
#include "map/elements/contour.h"
#include "map/elements/line.h"
#include "map/elements/pnt.h"
#include "map/elements/text.h"
#include "map/elements/uz.h"
#include "map/nomenclature/nomenclature.h"

#include <cmath>

namespace qm {

namespace {

bool Findable(uint16_t levels, uint8_t layer) {
    const EngineContext& engine = Engine();
    const tnomenclature& nom = Nom();
    return (levels & nom.CadLevels) != 0 && InScaleRange(engine.DefaultScaleRanges[0], engine.CurrentScaleIndex) &&
           layer == nom.CurrentLayer;
}

bool GroupSearched(int32_t n) {
    const tnomenclature& nom = Nom();
    const uint16_t levels = nom.CadLevels;
    switch (n) {
    case 1:
        // Group 1 drops out only when bits 1 to 3 of the levels are all clear and the current
        // layer is 127. On another layer it is searched even with those bits clear.
        return !((levels & 0x0E) == 0 && nom.CurrentLayer == 127);
    case 2:
        return (levels & 0x60) != 0;
    case 3:
        return true;
    case 4:
        // Needs a bit from 10 up: 0x0400 >> 8 is 4 and passes, 0x0300 >> 8 is 3 and does not, so
        // bits 8 and 9 alone leave group 4 out.
        return (levels >> 8) > 3;
    case 5:
        return (levels & 0x100) != 0;
    case 6:
        return (levels & 0x80) != 0;
    default:
        return false;
    }
}

void NearestInPntTree(const tptrnode* node, float x, float y, double& best, tpnt*& found) {
    if (!node) return;
    tpnt& p = *static_cast<tpnt*>(node->item);
    // Points further left have an X no greater than this one, so once this X is below x - best
    // none of them can be nearer. With x = 100 and best = 10, a node at X = 85 sends the walk to
    // the right only.
    if (x - best <= p.X) NearestInPntTree(node->left, x, y, best, found);
    if (Findable(p.Levels, p.Layer)) {
        const double d = std::hypot(p.X - x, p.Y - y);
        if (d < best) {
            best = d;
            found = &p;
        }
    }
    if (x + best >= p.X) NearestInPntTree(node->right, x, y, best, found);
}

// The forward flag of the contour's first reference to the line.
bool RunsForward(const tcontour& contour, const tline* line) {
    for (const tlineref* ref = contour.Lines; ref; ref = ref->Next)
        if (ref->Line == line) return ref->Forward != 0;
    return true;
}

} // namespace

bool TextBoxContains(const ttext& text, float x, float y) {
    if (text.Text.empty() || text.Layer != Nom().CurrentLayer) return false;
    const ttextstyle& style = TextStyleOf(text.Type);
    const double typeHeight = style.ScaledHeight;
    const double height = (text.Spacing + 1) * typeHeight;
    const double width = StrokeTextWidth(TextFontOf(style), text.Text) * height;
    const double ux = std::cos(text.Angle), uy = std::sin(text.Angle);
    const double vx = std::cos(text.Angle + style.Slant), vy = std::sin(text.Angle + style.Slant);
    double ox = text.X, oy = text.Y;
    // Style numbers a grid of alignments: its remainder by 3 picks start, middle or end of the
    // width, and 3 to 5 or 6 to 8 move the corner back along v by a whole or half type height.
    // Style 7 takes off half the width and half the type height.
    switch (text.Style) {
    case 1:
    case 4:
    case 7:
        ox -= ux * width / 2;
        oy -= uy * width / 2;
        break;
    case 2:
    case 5:
    case 8:
        ox -= ux * width;
        oy -= uy * width;
        break;
    default:
        break;
    }
    if (text.Style >= 3 && text.Style <= 5) {
        ox -= vx * typeHeight;
        oy -= vy * typeHeight;
    } else if (text.Style >= 6 && text.Style <= 8) {
        ox -= vx * typeHeight / 2;
        oy -= vy * typeHeight / 2;
    }
    const double cx[4] = {ox, ox + vx * height, ox + vx * height + ux * width, ox + ux * width};
    const double cy[4] = {oy, oy + vy * height, oy + vy * height + uy * width, oy + uy * width};
    bool anyPositive = false, anyNegative = false;
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        const double cross = (cx[j] - cx[i]) * (y - cy[i]) - (cy[j] - cy[i]) * (x - cx[i]);
        anyPositive = anyPositive || cross > 0;
        anyNegative = anyNegative || cross < 0;
    }
    // For a point inside, the four crosses share a sign, whichever way the corners turn. A cross
    // of 0 sets neither flag, so the border counts as inside.
    return !(anyPositive && anyNegative);
}

// Asks each searched group for its nearest label and keeps the best. CurZeml follows each new best
// and so ends on the territory of the contour returned; when nothing is found it stays as it was.
bool tafilec::NearestContour(const tsinglerect& rect, tcontour*& contour, float& distance, float x, float y) {
    float best = 1e35f;
    contour = nullptr;
    const int32_t mode = Nom().SgradaLabelMode;
    ForEachGroup([&](tzeml& zeml, tcadgroup& group) {
        if (!GroupSearched(group.Number)) return;
        tcontour* found = nullptr;
        // Buildings are measured at their second label point only in group 1 and only in label
        // modes 1 and 3, the modes in which LabelBox works that point out.
        const bool second = group.Number == 1 && (mode == 1 || mode == 3);
        const float d = group.NearestContour(rect, found, second, x, y);
        if (found && d < best) {
            best = d;
            contour = found;
            CurZeml = &zeml;
        }
    });
    distance = best;
    return contour != nullptr;
}

// The distance is the sum of the offsets along the axes: a sign 3 and 4 away counts as 7, where
// the straight distance would be 5.
bool tafilec::NearestSign(tuz*& sign, float& distance, float x, float y) {
    float best = 1e30f;
    sign = nullptr;
    const tnomenclature& nom = Nom();
    for (int type = 0; type < UzTypeCount; ++type)
        for (tuz* s = UzChains[type].Head; s; s = s->Next) {
            if (!Findable(nom.UzTypes[type].Levels, s->Layer)) continue;
            const float d = std::fabs(s->X - x) + std::fabs(s->Y - y);
            if (d < best) {
                best = d;
                sign = s;
            }
        }
    distance = best;
    return sign != nullptr;
}

// A text whose box contains the point ends the search with distance 0, so of overlapping texts the
// first in chain order wins. Other texts are measured to their own point, not to their box.
bool tafilec::NearestText(ttext*& text, float& distance, float x, float y) {
    float best = 1e30f;
    text = nullptr;
    for (ttext* head : TextChains)
        for (ttext* t = head; t; t = t->Next) {
            if (!Findable(t->Levels, t->Layer)) continue;
            if (TextBoxContains(*t, x, y)) {
                text = t;
                distance = 0;
                return true;
            }
            const float d = std::hypot(t->X - x, t->Y - y);
            if (d < best) {
                best = d;
                text = t;
            }
        }
    distance = best;
    return text != nullptr;
}

bool tafilec::NearestPoint(tpnt*& point, float& distance, float x, float y) {
    double best = 1e30;
    point = nullptr;
    // best carries over from tree to tree, so a near point of one kind narrows the walk through
    // the next.
    for (const tpntkind& kind : *PntKinds)
        if (kind.Tree) NearestInPntTree(kind.Tree->Root(), x, y, best, point);
    distance = static_cast<float>(best);
    return point != nullptr;
}

bool tafilec::NearestLine(trealcanvas& canvas, tlinehit& hit, tline*& line, float x, float y) {
    hit = {};
    line = nullptr;
    const tnomenclature& nom = Nom();
    for (int type = 0; type < LineTypeCount; ++type) {
        if (!LineChains[type] || nom.LineTypes[type].Kind == 12 || nom.LineTypes[type].Kind == 23) continue;
        for (tline* l = LineChains[type]; l; l = l->Next) {
            if (!Findable(l->Levels, l->Layer)) continue;
            tsinglepoint foot;
            int32_t segment;
            const float d = l->DistanceToPointInView(canvas, {x, y}, foot, segment);
            if (d < hit.Distance) {
                hit = {d, foot, segment};
                line = l;
            }
        }
    }
    return line != nullptr;
}

// Runs the five searches in turn and compares their distances. An equal distance does not replace
// an earlier find, so ties go to signs, then texts, points, lines and contours.
bool tafilec::NearestElement(trealcanvas& canvas, tmapobject*& element, float& distance, float x, float y) {
    element = nullptr;
    distance = 1e30f;
    auto take = [&](bool found, tmapobject* candidate, float d) {
        if (found && d < distance) {
            distance = d;
            element = candidate;
        }
    };
    tuz* sign = nullptr;
    float d = 0;
    bool found = NearestSign(sign, d, x, y);
    take(found, sign, d);
    ttext* text = nullptr;
    found = NearestText(text, d, x, y);
    // A text under the point wins outright, even over a sign already taken at distance 0, and the
    // remaining searches are not run, so CurZeml stays unchanged.
    if (found && d == 0) {
        element = text;
        distance = 0;
        return true;
    }
    take(found, text, d);
    tpnt* point = nullptr;
    found = NearestPoint(point, d, x, y);
    take(found, point, d);
    tlinehit hit;
    tline* line = nullptr;
    found = NearestLine(canvas, hit, line, x, y);
    take(found, line, hit.Distance);
    tcontour* contour = nullptr;
    found = NearestContour(canvas.ClipRect, contour, d, x, y);
    take(found, contour, d);
    return element != nullptr;
}

namespace {

// The line bounding an area nearest to the point, the side of the point along it, and the
// contour using that line whose inside lies on that side (the remembered group first).
bool ContourAtPointIn(tafilec& doc, const tsinglerect* rect, tcontour*& contour, tline*& lineFound, int32_t& group,
                      float x, float y) {
    contour = nullptr;
    lineFound = nullptr;
    float best = 1e30f;
    int32_t segment = 0;
    for (tline* head : doc.LineChains)
        for (tline* line = head; line; line = line->Next) {
            // Unlike Findable this test leaves the scale range out, so the current scale does not
            // matter here.
            if (!line->UsedByArea() || (line->Levels & Nom().CadLevels) == 0 || line->Layer != Nom().CurrentLayer)
                continue;
            if (rect && !line->Bounds.Overlaps(*rect)) continue;
            tsinglepoint foot;
            int32_t seg;
            const float d = line->NearestPoint({x, y}, foot, seg);
            if (d < best) {
                best = d;
                lineFound = line;
                segment = seg;
            }
        }
    if (!lineFound) return false;
    tsinglepoint p1{0, 0}, p2{0, 0};
    lineFound->SegmentAt(segment, p1, p2);
    // The sign tells on which side of the segment the point is. For the point (0, 0) and a segment
    // from (1, -1) to (1, 1) it is 1 * 1 - (-1) * 1 = 2, which counts as left.
    const double cross = (double(p1.x) - x) * (double(p2.y) - y) - (double(p1.y) - y) * (double(p2.x) - x);
    if (cross == 0 && best == 0) return false;
    const bool left = cross > 0;
    // A line used backwards swaps the sides: for a point left of it left == RunsForward is then
    // false, and only a contour with Orientation 0 matches.
    auto matches = [&](const tcontour& c) { return (left == RunsForward(c, lineFound)) == (c.Orientation != 0); };
    // The first pass tries only contours of the remembered group, the second those of any group,
    // so repeated picks stay in one group where a line serves several. Linear contours are passed
    // over in both.
    for (int pass = 0; pass < 2 && !contour; ++pass)
        for (const tlistnode* node = lineFound->Contours; node; node = node->Next) {
            tcontour* c = node->Element;
            if (c->Linear || (pass == 0 && c->Kind != group)) continue;
            if (matches(*c)) {
                contour = c;
                break;
            }
        }
    if (!contour) return false;
    group = contour->Kind;
    doc.FoundGroup = group;
    if (auto* g = dynamic_cast<tcadgroup*>(contour->Group); g && g->Territory) doc.CurZeml = g->Territory;
    return true;
}

} // namespace

bool tafilec::ContourAtPoint(const tsinglerect& rect, tcontour*& contour, tline*& line, int32_t& group, float x,
                             float y) {
    return ContourAtPointIn(*this, &rect, contour, line, group, x, y);
}

bool tafilec::ContourAtPointAll(tcontour*& contour, int32_t& group, float x, float y) {
    tline* line = nullptr;
    return ContourAtPointIn(*this, nullptr, contour, line, group, x, y);
}

} // namespace qm
