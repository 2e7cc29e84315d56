#include "map/elements/text.h"

#include "core/angleunits.h"
#include "core/codepage.h"
#include "core/engine.h"
#include "core/geometry.h"
#include "core/realcanvas.h"
#include "core/strokedraw.h"
#include "core/strokefont.h"
#include "map/elements/mapfonts.h"
#include "map/nomenclature/nomenclature.h"

#include <array>
#include <bit>
#include <cmath>
#include <new>
#include <numbers>

namespace qm {

namespace {

// Factors of the box's width and height that put the anchor of each Style on the text's
// point; styles above 8 anchor at the bottom left.
struct tanchor {
    float width, height;
};
constexpr tanchor kAnchors[9] = {{0, 0},   {-0.5f, 0}, {-1, 0},        {0, -1},    {-0.5f, -1},
                                 {-1, -1}, {0, -0.5f}, {-0.5f, -0.5f}, {-1, -0.5f}};

tanchor AnchorOf(uint8_t style) {
    return style < 9 ? kAnchors[style] : tanchor{0, 0};
}

// One line laid out: the glyph matrix (its translation is the line's origin, the bottom
// left corner of its box) and the box's length factor along the matrix's x column.
struct tlinelayout {
    taffine m;
    float cells = 0; // (Spacing + 1) x the stroked width: the length in x columns of m
};

tlinearpart LinearPart(const ttext& text, const ttextstyle& s, float angle) {
    return TextLinearPart(angle, text.Angle, s.Slant, s.ScaledCharWidth, s.ScaledHeight);
}

// A linear part as made from its five floats, each by the bits it holds.
struct tlinearslot {
    std::array<uint32_t, 5> key{};
    bool used = false;
    tlinearpart part;
};

// The linear parts made last on this thread, each in the slot of its key's hash: a map's
// texts and labels repeat a handful of angles, slants and sizes, and a part made anew costs
// six sines and cosines. A slot keeps the part put in it last.
constexpr size_t kLinearSlots = 32;
thread_local std::array<tlinearslot, kLinearSlots> linearSlots;

tlinearpart MakeLinearPart(float angle, float ownAngle, float slant, float charWidth, float height) {
    tlinearpart out;
    taffine rotation, slanting;
    rotation.Rotation(angle);
    slanting.Slant(slant);
    out.m.Multiply(rotation, slanting);
    out.m.a *= charWidth;
    out.m.d *= charWidth;
    out.m.b *= height;
    out.m.e *= height;
    out.cos = std::cos(ownAngle);
    out.sin = std::sin(ownAngle);
    return out;
}

// The text box of one line at (px, py) whose stroked width is w character cells: the
// origin lies (hx, hy) from the point in the text's direction, hx = (0.2 ScaledCharWidth +
// L) x the anchor's width factor with L the spaced length, hy = the anchor's height factor
// x ScaledHeight.
tlinelayout LayoutLine(const ttext& text, const ttextstyle& s, const tlinearpart& part, double w, float px, float py) {
    tlinelayout out;
    out.m = part.m;
    const double spaced = double(text.Spacing) + 1;
    const double length = spaced * s.ScaledCharWidth * w;
    const tanchor anchor = AnchorOf(text.Style);
    const double hx = (0.2 * s.ScaledCharWidth + length) * anchor.width;
    const double hy = double(anchor.height) * s.ScaledHeight;
    out.m.c = float(px + part.cos * hx - part.sin * hy);
    out.m.f = float(py + part.sin * hx + part.cos * hy);
    out.cells = float(spaced * w);
    return out;
}

ttextcorners CornersOf(const tlinelayout& l) {
    const tsinglepoint o{l.m.c, l.m.f};
    const tsinglepoint up{o.x + l.m.b, o.y + l.m.e};
    return {o, up, tsinglepoint{up.x + l.cells * l.m.a, up.y + l.cells * l.m.d},
            tsinglepoint{o.x + l.cells * l.m.a, o.y + l.cells * l.m.d}};
}

tsinglerect RectOf(const ttextcorners& c) {
    tsinglerect r{c[0].x, c[0].y, c[0].x, c[0].y};
    for (const tsinglepoint& p : c)
        r.IncludePoint(p.x, p.y);
    return r;
}

// Calls f(line) for every line of text (line breaks removed), without a list of them: a
// drawing lays out the lines of tens of thousands of labels.
template <class F> void ForEachTextLine(std::string_view text, F&& f) {
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch != '\r' && ch != '\n') continue;
        f(text.substr(start, i - start));
        // A CR LF or LF CR pair is one break.
        if (i + 1 < text.size() && (text[i + 1] == '\r' || text[i + 1] == '\n') && text[i + 1] != ch) ++i;
        start = i + 1;
    }
    f(text.substr(start));
}

// Calls f(line, px, py) for every line at its place in the stroked layout: each line lies
// one and a half of the style's scaled height further across the text than the one before,
// as the desktop-font lines do. A line's box is a scaled height high, so a smaller step
// (two thirds of it, say) would draw the lines over each other. The direction across is the
// text's own angle, whose cosine and sine the part holds.
template <class F> void ForEachLine(const ttext& text, const tlinearpart& part, F&& f) {
    const ttextstyle& s = *text.StyleRec;
    const double pitch = s.ScaledHeight * 1.5;
    double px = text.X, py = text.Y;
    ForEachTextLine(text.Text, [&](std::string_view line) {
        f(line, float(px), float(py));
        py -= pitch * part.cos;
        px += pitch * part.sin;
    });
}

// Whether (x, y) lies on the inner side of every edge of the box (corners in order).
bool InsideCorners(const ttextcorners& c, float x, float y) {
    for (int i = 0; i < 4; ++i) {
        const tsinglepoint& a = c[size_t(i)];
        const tsinglepoint& b = c[size_t((i + 1) % 4)];
        if (double(x - a.x) * (b.y - a.y) - double(y - a.y) * (b.x - a.x) < 0) return false;
    }
    return true;
}

void SetTextPen(trealcanvas& canvas, const ttext& text) {
    if (Nom().ThinLines && !canvas.Plotter)
        canvas.SetPenWidth(1.0 / canvas.ScaleX);
    else
        canvas.SetPenWidth(text.TypeEntry().ScaledWidth);
}

void DrawStroked(trealcanvas& canvas, const ttext& text, uint32_t colour) {
    const ttextstyle& s = *text.StyleRec;
    const int font = TextFontOf(s);
    const double advance = (double(text.Spacing) + 1) * s.ScaledCharWidth;
    const bool upright = std::fabs(s.StyleAngle) <= 0.05f;
    const tlinearpart part = LinearPart(text, s, s.StyleAngle + text.Angle);
    SetTextPen(canvas, text); // the one pen of every line
    // The lines in view are laid out first and drawn together, in pieces of a label's size.
    // Each entry of the buffer is made as its line is taken: most texts are one line.
    union tlines {
        tlines() {}
        tstrokeline at[16];
    } lines;
    constexpr size_t most = std::size(lines.at);
    size_t count = 0;
    const auto draw = [&] {
        DrawStrokeLinesXform(canvas, {lines.at, count}, font, colour, advance, part.cos, part.sin);
        count = 0;
    };
    ForEachLine(text, part, [&](std::string_view line, float px, float py) {
        const tlinelayout l = LayoutLine(text, s, part, StrokeTextWidth(font, line) - 0.4, px, py);
        if (upright && !RectOf(CornersOf(l)).Overlaps(canvas.WorldRect)) return;
        new (&lines.at[count++]) tstrokeline{l.m, line};
        if (count == most) draw();
    });
    if (count != 0) draw();
}

} // namespace

ttextstyle& TextStyleOf(uint8_t type) {
    return Nom().TextTypes[type < TextTypeCount ? type : 0];
}

int TextFontOf(const ttextstyle& style) {
    return style.FontNo >= 1 && style.FontNo <= 4 ? style.FontNo : 1;
}

tlinearpart TextLinearPart(float angle, float ownAngle, float slant, float charWidth, float height) {
    const std::array<uint32_t, 5> key{std::bit_cast<uint32_t>(angle), std::bit_cast<uint32_t>(ownAngle),
                                      std::bit_cast<uint32_t>(slant), std::bit_cast<uint32_t>(charWidth),
                                      std::bit_cast<uint32_t>(height)};
    uint64_t h = 0;
    for (uint32_t word : key)
        h = (h ^ word) * 0x9E3779B97F4A7C15ull;
    tlinearslot& slot = linearSlots[size_t(h >> 59) % kLinearSlots];
    if (!slot.used || slot.key != key) {
        slot.key = key;
        slot.used = true;
        slot.part = MakeLinearPart(angle, ownAngle, slant, charWidth, height);
    }
    return slot.part;
}

std::vector<std::string_view> TextLines(std::string_view text) {
    std::vector<std::string_view> lines;
    ForEachTextLine(text, [&](std::string_view line) { lines.push_back(line); });
    return lines;
}

ttext::ttext(uint8_t type) : Type(type) {
    Layer = Nom().CurrentLayer;
    Levels = TypeEntry().Levels;
    if (type >= 1 && type < TextTypeCount) {
        StyleRec = &Nom().TextTypes[type];
        return;
    }
    OwnStyle = std::make_unique<ttextstyle>();
    ttextstyle& s = *OwnStyle;
    s.Slant = float(std::numbers::pi / 2);
    s.StyleAngle = 0;
    s.CharWidth = 1;
    s.Height = 1;
    s.ScaledCharWidth = 1 * Engine().CurrentScale / 1000;
    s.ScaledHeight = 1 * Engine().CurrentScale / 1000;
    s.FontNo = 1;
    s.StylePen = 1;
    s.StyleColor = 0;
    s.StyleFlag = Nom().UseWinFont ? 1 : 0;
    StyleRec = &s;
}

ttext::~ttext() = default;

const ttexttype& ttext::TypeEntry() const {
    return Nom().TextTypes[Type < TextTypeCount ? Type : 0];
}

void ttext::Draw(bool& stop, trealcanvas& canvas) {
    if (stop) return;
    SetTextPen(canvas, *this);
    DrawText(canvas, *this, Selected ? Nom().IndicatedColor : StyleRec->StyleColor);
}

void ttext::DrawHighlight(bool&, trealcanvas& canvas) {
    DrawText(canvas, *this, Nom().RedColor);
}

void ttext::GetName(std::string& text) const {
    text = W1251("текст");
    const std::vector<std::string_view> lines = TextLines(Text);
    if (!lines.empty() && !lines.front().empty()) text += W1251(" „") + OemToAnsiStr(lines.front()) + W1251("“");
}

void ttext::DrawColor(bool& stop, trealcanvas& canvas, uint32_t colour) {
    if (!stop) DrawText(canvas, *this, colour);
}

void ttext::SetPos(float x, float y) {
    X = x;
    Y = y;
}

void ttext::GetPos(float& x, float& y) const {
    x = X;
    y = Y;
}

void ttext::CalcBounds() {
    bool first = true;
    for (const ttextcorners& c : TextBoxes(*this)) {
        const tsinglerect r = RectOf(c);
        if (first)
            Bounds = r;
        else
            Bounds.Union(r);
        first = false;
    }
}

void ttext::DrawPen(trealcanvas& canvas) {
    DrawColor(Engine().DrawStop, canvas, TypeEntry().PlotColor);
}

std::vector<ttextcorners> TextBoxes(const ttext& text, double widthAdjust, bool ownAngleOnly) {
    std::vector<ttextcorners> boxes;
    const ttextstyle& s = *text.StyleRec;
    const int font = TextFontOf(s);
    const tlinearpart part = LinearPart(text, s, ownAngleOnly ? text.Angle : s.StyleAngle + text.Angle);
    ForEachLine(text, part, [&](std::string_view line, float px, float py) {
        if (line.empty()) return; // an empty line draws nothing and only takes its place
        boxes.push_back(CornersOf(LayoutLine(text, s, part, StrokeTextWidth(font, line) + widthAdjust, px, py)));
    });
    return boxes;
}

void NewText(ttext*& text, uint8_t type) {
    text = new ttext(type);
}

void NewTextFull(ttext*& text, std::string_view string, uint32_t colour, float x, float y, float height,
                 float charWidth, float spacing, float styleAngle, float angle, float slant, uint8_t style,
                 uint8_t type) {
    NewText(text, type);
    text->X = x;
    text->Y = y;
    text->Spacing = spacing;
    text->Style = style;
    text->Angle = float(angle * kRadPerDegree);
    if (text->OwnStyle) {
        ttextstyle& s = *text->OwnStyle;
        s.Slant = float(slant * kRadPerDegree);
        s.StyleAngle = float(styleAngle * kRadPerDegree);
        s.Height = height;
        s.CharWidth = charWidth;
        s.ScaledHeight = height * Engine().CurrentScale / 1000;
        s.ScaledCharWidth = charWidth * Engine().CurrentScale / 1000;
        s.StylePen = 1;
        s.FontNo = 1;
        s.StyleColor = colour;
    }
    text->Text = string;
}

void DisposeText(ttext*& text) {
    delete text;
    text = nullptr;
}

void DrawTempText(bool& stop, trealcanvas& canvas, uint8_t type, uint8_t style, float x, float y, float spacing,
                  float angle, std::string_view string, uint32_t colour) {
    ttext temp(type);
    temp.Style = style;
    temp.X = x;
    temp.Y = y;
    temp.Spacing = spacing;
    temp.Angle = angle;
    temp.Text = string;
    temp.StyleRec = &TextStyleOf(type);
    if (canvas.Plotter)
        temp.DrawPen(canvas);
    else
        temp.DrawColor(stop, canvas, colour);
}

void DrawText(trealcanvas& canvas, const ttext& text, uint32_t colour) {
    if (text.Text.empty()) return;
    if (text.StyleRec->StyleFlag && Nom().UseWinFont && !canvas.Plotter)
        DrawWinFontText(canvas, text, colour);
    else
        DrawStroked(canvas, text, colour);
}

bool TextInsideRect(const ttext& text, const tsinglerect& rect) {
    const std::vector<ttextcorners> boxes = TextBoxes(text);
    if (boxes.empty()) return false;
    for (const ttextcorners& c : boxes)
        for (const tsinglepoint& p : c)
            if (!rect.Contains(p.x, p.y)) return false;
    return true;
}

bool TextHitTest(const ttext& text, float x, float y) {
    for (const ttextcorners& c : TextBoxes(text, 0, true))
        if (InsideCorners(c, x, y)) return true;
    return false;
}

float TextWidthOfType(std::string_view string, uint8_t type) {
    const ttextstyle& s = TextStyleOf(type);
    const int font = TextFontOf(s);
    double sum = 0;
    for (char ch : string)
        sum += StrokeCharWidth(font, uint8_t(ch)) * s.ScaledCharWidth;
    return float(sum);
}

} // namespace qm
