/*
 * Keeps a contour as an ordered chain of line references, each with a direction, and derives area,
 * orientation, fill rings and outline from that chain. Filling goes through GetPolygons, which
 * also refreshes the bounds, while labels are passed to the group after the layer and frame
 * checks. The meaning of the number text depends on Kind, so the name text and the table
 * attributes branch on it. The chain has to follow the boundary, because the area calculation
 * rejects gaps wider than the tolerance.
 */
#include "map/elements/contour.h"

#include "core/codepage.h"
#include "core/collection.h"
#include "core/engine.h"
#include "core/fillstyle.h"
#include "core/numtext.h"
#include "core/pointarray.h"
#include "core/realcanvas.h"
#include "core/textutil.h"
#include "map/elements/cadid.h"
#include "map/elements/contourgeom.h"
#include "map/elements/contourgroup.h"
#include "map/elements/line.h"
#include "map/elements/otdel.h"
#include "map/elements/podlabel.h"
#include "map/elements/text.h"
#include "map/elements/uz.h"
#include "map/nomenclature/nomenclature.h"
#include "map/tablelinks.h"

#include <cmath>

namespace qm {

// The count of living contours goes up here and down in the destructor, so the two must stay
// paired.
tcontour::tcontour() {
    ++LinkCounts().Contours;
}

tcontour::~tcontour() {
    while (Lines) {
        tlineref* ref = Lines;
        // The head moves on before the reference is disposed of, since its Next cannot be read
        // afterwards.
        Lines = ref->Next;
        DisposeContourLineRef(ref);
    }
    --LinkCounts().Contours;
}

void NewPodContour(tcontour*& contour) {
    contour = new tcontour;
}

void PodFullName(const std::string& otdelNo, const std::string& name, std::string& text) {
    text = OemToAnsiStr(otdelNo + "/" + name);
}

// The reference goes to the tail, so the order of calls becomes the order in which the boundary is
// walked. The line is told about the contour as well, which keeps the link known from both ends.
void tcontour::AddLine(tline* line, bool forward) {
    tlineref* ref = nullptr;
    NewContourLineRef(ref);
    ref->Line = line;
    ref->Forward = forward ? 1 : 0;
    // Following the address of each link lets the empty chain and the tail be handled by the same
    // assignment.
    tlineref** link = &Lines;
    while (*link)
        link = &(*link)->Next;
    *link = ref;
    line->LinkContour(this);
}

int32_t tcontour::LineRefCount() const {
    int32_t n = 0;
    for (const tlineref* ref = Lines; ref; ref = ref->Next)
        ++n;
    return n;
}

// --- Element slots ---

void tcontour::Draw(bool& stop, trealcanvas& canvas) {
    if (stop) return;
    DrawPodLabel(stop, canvas, *this, Nom().TextTypes[1].Color);
}

void tcontour::DrawColor(bool& stop, trealcanvas& canvas, uint32_t colour) {
    if (stop) return;
    DrawPodLabel(stop, canvas, *this, colour);
}

namespace {

// The solid fill of a selected or indicated contour.
tfillstyle SolidFill(uint32_t colour) {
    tfillstyle style;
    InitFillStyle(style);
    style.Kind = ftFill;
    style.BrushStyle = bsSolid;
    style.Color = colour;
    style.Percent = 100;
    return style;
}

// The collection made by GetPolygons belongs to the caller and is deleted here. A contour whose
// boundary gives no ring is not filled.
void FillRings(tcontour& contour, trealcanvas& canvas, const tfillstyle& style) {
    tcollection* rings = nullptr;
    if (!contour.GetPolygons(rings)) return;
    DrawFilledRings(*rings, canvas, style);
    delete rings;
}

} // namespace

void tcontour::DrawHighlight(bool& stop, trealcanvas& canvas) {
    const tfillstyle style = SolidFill(Nom().RedColor);
    FillRings(*this, canvas, style);
    // Contours with the same number are expected to follow one another: the loop ends at the first
    // different name. Their stored bounds are used without recalculation.
    for (tcontour* c = Next; c && !stop && c->Name == Name; c = c->Next)
        if (c->Bounds.Overlaps(canvas.ClipRect)) FillRings(*c, canvas, style);
}

void tcontour::DrawFilledColor(bool& stop, trealcanvas& canvas, uint32_t colour) {
    if (stop) return;
    CalcBounds();
    if (!Bounds.Overlaps(canvas.WorldRect)) return;
    FillRings(*this, canvas, SolidFill(colour));
}

void tcontour::DrawFilledStyle(bool& stop, trealcanvas& canvas, const tfillstyle& style) {
    if (stop) return;
    // The lightened colour goes into a copy, because the caller's style may serve other contours
    // and must not get paler with each use.
    tfillstyle copy = style;
    tcollection* rings = nullptr;
    if (!GetPolygons(rings)) return;
    copy.Color = LightenColor(copy.Color, copy.Percent);
    DrawFilledRings(*rings, canvas, copy);
    delete rings;
}

void tcontour::DrawOutline(bool& stop, trealcanvas& canvas, uint32_t colour) {
    if (stop) return;
    canvas.SetPenColor(colour);
    // Segments are drawn in stored order whatever the direction of the reference, since an outline
    // looks the same both ways. A line with a single vertex adds nothing.
    auto outline = [&](const tcontour& c) {
        for (const tlineref* ref = c.Lines; ref && !stop; ref = ref->Next) {
            const tline& line = *ref->Line;
            for (int32_t i = line.First; i < line.Last; ++i) {
                const tsinglepoint p = line.Vertex(i), q = line.Vertex(i + 1);
                canvas.Line(p.x, p.y, q.x, q.y);
            }
        }
    };
    outline(*this);
    if (InnerContours)
        for (tbaseobject* item : InnerContours->Items())
            if (!stop) outline(*static_cast<tcontour*>(item));
}

void tcontour::CalcBounds() {
    ContourLabelPoint(*this, Bounds);
    BoundsDirty = 0;
}

void tcontour::GetName(std::string& text) const {
    text.clear();
    switch (Kind) {
    case 0:
        PodFullName(OtdelNo, Name, text);
        return;
    case 1: {
        // The district branch writes R alone, because the full form of 12000000 would read "12.0".
        const std::string id = FormatCadIdStr(Name, ObjectNo, false);
        if (IsImot(*this))
            text = W1251("имот ") + id;
        else if (IsSgrada(*this))
            text = W1251("сграда ") + id;
        else if (IsSamObekt(*this))
            text = W1251("сам. обект ") + id;
        else if (IsRajon(*this))
            text = W1251("район ") + std::to_string(CadIdRajon(ContourCadNumber(*this)));
        return;
    }
    case 2: {
        // 1205 gives plot V of block 12, and 1200 gives block 12 alone.
        const int32_t n = ValIntTrim(Name);
        if (n % 100 != 0)
            text = W1251("УПИ ") + RomanNumeral(n % 100) + W1251(" от квартал ") + std::to_string(n / 100);
        else
            text = W1251("квартал ") + std::to_string(n / 100);
        return;
    }
    case 5:
        text = W1251("имот ") + FormatCadIdStr(Name, 0, false);
        return;
    case 6: {
        // The text after the slash comes from the table row, while the number before it is the
        // contour's number without its last three digits: 12003 gives 12.
        tparcelrow row;
        if (Group && Group->Table) Group->Table->FindImot(Name, CadCode, row);
        text =
            W1251("подотдел ") + std::to_string(ValIntTrim(Name) / 1000) + "/" + OemToAnsiStr(TrimSpaces(row.PodText));
        return;
    }
    default:
        text = W1251("контур ") + OemToAnsiStr(TrimSpaces(Name));
        return;
    }
}

// Only a selected contour passes its selection on to its lines; calling this on an unselected one
// does not clear them.
void tcontour::SelectContents() {
    if (!Selected) return;
    LoadCadAttributes();
    for (tlineref* ref = Lines; ref; ref = ref->Next)
        ref->Line->Selected = 1;
}

void tcontour::StoreArea() {
    tpodtable* table = Owner ? Owner->PodTable() : nullptr;
    if (!table) return;
    // A row whose area the map still gives is left alone: its XA may hold the tenth the
    // equalisation gave it, which a rounding of the same area would undo.
    double stored = 0;
    // A stored area of 1000 is kept for a map area of 1000.8 but replaced for 1001.5. Without a
    // stored area the new one is written at once.
    if (table->StoredArea(Owner->Number, Name, stored) && std::fabs(stored - Area) <= 1) return;
    table->StorePodArea(Owner->Number, Name, Area);
}

void tcontour::DrawLabel(trealcanvas& canvas, uint32_t colour) {
    if (Layer != Nom().CurrentLayer) return;
    CalcBounds();
    if (Group) Group->DrawLabel(canvas, *this, 0, colour);
}

void tcontour::DrawLabelInFrame(trealcanvas& canvas, uint32_t colour) {
    if (Layer != Nom().CurrentLayer) return;
    CalcBounds();
    if (!Bounds.Overlaps(canvas.ClipRect) || !Group) return;
    const tsinglerect* frame = Group->FrameRect();
    // The usual label place serves when there is no frame to respect, when the label point already
    // lies inside it, or when the contour is not a parcel, building or district. What passes on is
    // a contour that reaches into the frame with its label point outside.
    if (TrimSpaces(Name) == "0" || !frame || !Bounds.Overlaps(*frame) || frame->Contains(LabelX, LabelY) ||
        (!IsImot(*this) && !IsSgrada(*this) && !IsRajon(*this))) {
        Group->DrawLabel(canvas, *this, 0, colour);
        return;
    }
    // The label point lies outside the frame while part of the contour is inside it: the
    // label goes to the centre of the part that is visible inside the frame.
    tsinglerect part = Bounds;
    part.Intersect(*frame);
    part.Intersect(canvas.ClipRect);
    // The part inside the frame may lie wholly outside the visible area, and then no label is
    // drawn.
    if (part.Empty()) return;
    // The limit grows with the scale: at 1000 it is 2 map units. A part no larger than that in
    // either direction is too small to hold the label, which stays at its usual point.
    const float limit = 0.002f * Engine().CurrentScale;
    if (part.Right - part.Left <= limit || part.Bottom - part.Top <= limit) {
        Group->DrawLabel(canvas, *this, 0, colour);
        return;
    }
    const tsinglepoint centre = part.Center();
    const float x = centre.x, y = centre.y;
    if (PointBlocked(x, y)) return;
    // The contour's label point is moved only for this one call and then put back, so later
    // drawing and other users see the original place.
    const float oldX = LabelX, oldY = LabelY;
    LabelX = x;
    LabelY = y;
    Group->DrawLabel(canvas, *this, 0, colour);
    LabelX = oldX;
    LabelY = oldY;
}

// --- Areas ---

bool tcontour::SignedArea(double& twiceArea) const {
    twiceArea = 0;
    const float dopusk = Nom().Dopusk;
    const tlineref* ref = Lines;
    while (ref && ref->Line->PointCount() < 1)
        ref = ref->Next;
    if (!ref) return true;
    const tline& firstLine = *ref->Line;
    const tsinglepoint start = ref->Forward ? firstLine.FirstPoint() : firstLine.LastPoint();
    tsinglepoint current = start;
    double sum = 0;
    auto add = [&](tsinglepoint next) {
        // Trapezoid sum in double precision. The square (0,0), (1,0), (1,1), (0,1) adds 0 + 2 + 0
        // + 0 = 2, twice its area; walked the other way it gives -2.
        sum += (double(current.x) + next.x) * (double(next.y) - current.y);
        current = next;
    };
    for (; ref; ref = ref->Next) {
        const tline& line = *ref->Line;
        if (line.PointCount() < 1) continue;
        const tsinglepoint first = ref->Forward ? line.FirstPoint() : line.LastPoint();
        // The gap is measured as |dx| + |dy| between the end of the previous line and the start of
        // this one, taken in the direction of the reference.
        if (std::fabs(first.x - current.x) + std::fabs(first.y - current.y) > dopusk) return false;
        // A tolerated gap is bridged by a short segment, so the sum still describes a closed
        // polygon; when the points coincide it adds nothing.
        add(first);
        const int32_t n = line.PointCount();
        // The first point was added above, so k starts at 1. A backward line running from First =
        // 10 to Last = 14 continues with vertex 13.
        for (int32_t k = 1; k < n; ++k)
            add(line.Vertex(ref->Forward ? line.First + k : line.Last - k));
    }
    if (std::fabs(start.x - current.x) + std::fabs(start.y - current.y) > dopusk) return false;
    // The closing segment back to the start is needed for the sum to be the area of a closed
    // figure.
    add(start);
    twiceArea = sum;
    return true;
}

bool tcontour::CalcArea() {
    if (!Lines) return true;
    // A linear contour has no enclosed surface: its area is length times the line's Value, so 50
    // long with Value 4 gives 200. Closure is not required, and Orientation is left as it was.
    if (Linear) {
        double sum = 0;
        for (const tlineref* ref = Lines; ref; ref = ref->Next)
            sum += ref->Line->Length() * ref->Line->Value;
        GrossArea = Area = static_cast<float>(sum);
        return true;
    }
    double sum;
    // An open boundary resets the areas, so that a value from an earlier shape does not survive.
    if (!SignedArea(sum)) {
        GrossArea = Area = 0;
        Orientation = 0;
        return false;
    }
    GrossArea = Area = static_cast<float>(std::fabs(sum) / 2);
    // The sign of the sum tells the direction of the walk, which is lost in the absolute value
    // above.
    Orientation = sum > 0 ? 1 : 0;
    return true;
}

// On success the caller owns the collection, with the outer ring first and the holes after it; on
// failure the pointer is null. An inner contour that gives no ring is left out without failing the
// whole.
bool tcontour::GetPolygons(tcollection*& rings) {
    rings = nullptr;
    tpointarray* outer = nullptr;
    if (!ContourToPointArray(*this, outer, false)) return false;
    rings = new tcollection(2, 2);
    rings->Insert(outer);
    ContourLabelPoint(*this, Bounds);
    if (InnerContours) {
        for (tbaseobject* item : InnerContours->Items()) {
            tpointarray* hole = nullptr;
            if (ContourToPointArray(*static_cast<tcontour*>(item), hole, false)) rings->Insert(hole);
        }
    }
    return true;
}

void tcontour::LoadCadAttributes() {
    // The table is followed before the flag is tested, so a flag raised by that call is served at
    // once.
    if (Group) Group->FollowTable();
    if (!AttrPending) return;
    // Cleared before the lookup, so a missing table or row is not searched for again until the
    // flag is set anew.
    AttrPending = 0;
    if (Kind != 1) {
        TypeChar = ' ';
        return;
    }
    tparceltable* table = Group ? Group->Table : nullptr;
    if (IsSamObekt(*this)) {
        std::string type;
        // The order of the tests matters: the first letter is taken only after the lookup
        // succeeded with a text that is not empty, and otherwise the type is a blank.
        TypeChar = table && table->FindApartmentType(Name, ObjectNo, type) && !type.empty() ? type[0] : ' ';
        return;
    }
    tparcelrow row;
    // Without a table the row keeps its initial values, and these replace whatever attributes the
    // contour held.
    if (table) table->FindImot(Name, CadCode, row);
    CadAttr1 = row.Wast;
    CadKind = row.Nwg;
    CadAttr3 = row.Typ;
    TypeChar = row.DataType;
}

} // namespace qm
