/*
 * Lays out a numerator, a bar and a denominator around one point, and gives the box used for
 * bounds and hit tests. Drawing fills the one shared scratch text and draws it at once, so a
 * reference to that text must not be kept across another fraction drawing. The bar length comes
 * from stroked widths but the box from character counts, so the two may differ slightly.
 */
#include "map/elements/drob.h"

#include "core/codepage.h"
#include "core/fillstyle.h"
#include "core/realcanvas.h"
#include "core/strokefont.h"
#include "map/elements/text.h"
#include "map/nomenclature/nomenclature.h"

#include <algorithm>

namespace qm {

namespace {

// The scratch text made ready for one text of a fraction, as a new text of the type.
ttext& Scratch(uint8_t type, const std::string& string, float x, float y, uint8_t style) {
    // The object still holds what the previous text left in it, so position, style, angle and
    // selection are set anew.
    ttext& t = FracText();
    t.Type = type;
    t.Text = string;
    t.StyleRec = &TextStyleOf(type);
    t.X = x;
    t.Y = y;
    t.Style = style;
    t.Angle = 0;
    t.Spacing = 0;
    t.Selected = 0;
    return t;
}

void DrawScratch(bool& stop, trealcanvas& canvas, ttext& t, uint32_t colour) {
    if (canvas.Plotter)
        t.DrawPen(canvas);
    else
        t.DrawColor(stop, canvas, colour);
}

// The stroked width of a fraction text in its type, less a quarter character.
double StrokedWidth(const std::string& string, uint8_t type) {
    const ttextstyle& s = TextStyleOf(type);
    return StrokeTextWidth(TextFontOf(s), string) * s.ScaledCharWidth - s.ScaledCharWidth / 4.0;
}

// The width of a fraction text by its character count, less a third character.
double CountedWidth(const std::string& string, uint8_t type) {
    const float cw = TextStyleOf(type).ScaledCharWidth;
    // Bytes are counted, which suits single-byte text. Three characters of width 6 give 18 - 2 =
    // 16; an empty string gives -2 and loses to a non-empty partner in DrobSize.
    return double(string.size()) * cw - cw / 3.0;
}

} // namespace

ttext& FracText() {
    static ttext text(1);
    return text;
}

tdrob::tdrob(uint8_t type) : Type(type) {}

const tdrobtype& tdrob::TypeEntry() const {
    return Nom().DrobTypes[Type < DrobTypeCount ? Type : 0];
}

void tdrob::Draw(bool& stop, trealcanvas& canvas) {
    if (!stop) DrawDrob(stop, canvas, *this, TypeEntry().Color);
}

void tdrob::DrawColor(bool& stop, trealcanvas& canvas, uint32_t colour) {
    if (!stop) DrawDrob(stop, canvas, *this, colour);
}

void tdrob::SetPos(float x, float y) {
    X = x;
    Y = y;
    CalcBounds();
}

void tdrob::GetPos(float& x, float& y) const {
    x = X;
    y = Y;
}

// The box depends on the texts and the type as well as the position, so it must be recalculated
// after changing any of them.
void tdrob::CalcBounds() {
    const tdrobsize size = DrobSize(*this);
    Bounds = {X - size.w / 2, Y - size.d, X + size.w / 2, Y + size.n};
}

void tdrob::GetName(std::string& text) const {
    text = W1251("дроб");
}

void NewDrob(tdrob*& fraction) {
    fraction = new tdrob(1);
}

void DisposeDrob(tdrob*& fraction) {
    delete fraction;
    fraction = nullptr;
}

void DrawDrob(bool& stop, trealcanvas& canvas, const tdrob& fraction, uint32_t colour) {
    const tdrobtype& type = fraction.TypeEntry();
    canvas.SetPenColor(colour);
    canvas.SetPenWidth(type.ScaledWidth);
    const double bar = std::max(StrokedWidth(fraction.Numerator, type.NumTextType),
                                StrokedWidth(fraction.Denominator, type.DenTextType));

    // With a scaled height of 8 the numerator stands 2 above the point.
    const float above = 0.25f * TextStyleOf(type.NumTextType).ScaledHeight;
    DrawScratch(stop, canvas, Scratch(type.NumTextType, fraction.Numerator, fraction.X, fraction.Y + above, 1), colour);
    if (fraction.Denominator.empty()) return;

    // Set again because drawing the numerator may have left another pen width.
    canvas.SetPenWidth(type.ScaledWidth);
    DrawColorLine(canvas, canvas.Plotter ? type.PlotColor : colour, fraction.X - bar / 2, fraction.Y,
                  fraction.X + bar / 2, fraction.Y);
    const float below = 0.25f * TextStyleOf(type.DenTextType).ScaledHeight;
    DrawScratch(stop, canvas, Scratch(type.DenTextType, fraction.Denominator, fraction.X, fraction.Y - below, 4),
                colour);
}

tdrobsize DrobSize(const tdrob& fraction) {
    const tdrobtype& type = fraction.TypeEntry();
    tdrobsize size;
    size.w = float(std::max(CountedWidth(fraction.Numerator, type.NumTextType),
                            CountedWidth(fraction.Denominator, type.DenTextType)));
    // The gap plus the text height: 2 + 8 = 10 for a height of 8. The depth is counted even when
    // the denominator is empty.
    size.n = 1.25f * TextStyleOf(type.NumTextType).ScaledHeight;
    size.d = 1.25f * TextStyleOf(type.DenTextType).ScaledHeight;
    return size;
}

void DrawDrobNumerator(bool& stop, trealcanvas& canvas, const tdrob& fraction, uint8_t textType, uint32_t colour) {
    const tdrobtype& type = fraction.TypeEntry();
    if (textType == 0) textType = type.NumTextType;
    // The offset follows the denominator type's height even when textType replaces the numerator's
    // type: a height of 8 lowers the text by 1.
    const float below = TextStyleOf(type.DenTextType).ScaledHeight / 8;
    DrawScratch(stop, canvas, Scratch(textType, fraction.Numerator, fraction.X, fraction.Y - below, 7), colour);
}

bool DrobHitTest(const tdrob& fraction, float x, float y) {
    // The size is worked out afresh, so the answer does not depend on Bounds being up to date.
    const tdrobsize size = DrobSize(fraction);
    const float x0 = fraction.X, y0 = fraction.Y;
    return x0 - size.w / 2 <= x && x <= x0 + size.w / 2 && y0 - size.d <= y && y <= y0 + size.n;
}

} // namespace qm
