#include "core/strokedraw.h"

#include "core/angleunits.h"
#include "core/realcanvas.h"
#include "core/strokefont.h"

#include <cmath>

namespace qm {

namespace {

// Arc angle bytes: 360/256 degree in DrawGlyphUpright, 361/256 in the symbol routines.
constexpr double kGlyphAngleUnit = 360.0 / 256;
constexpr double kSymbolAngleUnit = 361.0 / 256;

// Follows the point words of a glyph: the first point also moves the canvas's pen, a draw
// word draws from the previous point.
struct tstroker {
    trealcanvas& canvas;
    double x, y; // the previous point
    bool first = true;

    void Point(tstrokecmd::tkind kind, double px, double py) {
        if (first) canvas.MoveTo(px, py);
        first = false;
        if (kind == tstrokecmd::Draw) canvas.Line(x, y, px, py);
        x = px;
        y = py;
    }
};

// How an upright glyph is placed: at (x, y), scaled per axis.
struct tupright {
    double x, y, sx, sy;
    double X(int px) const { return x + sx * px; }
    double Y(int py) const { return y + sy * py; }
};

void GlyphUpright(trealcanvas& canvas, const tstrokefont& f, uint8_t ch, double x, double y, double xScale,
                  double yScale, double angleUnit, bool roundAngles) {
    const tupright at{x, y, xScale / f.Scale, yScale / f.Scale};
    tstroker pen{canvas, x, y};
    tstrokereader reader(f, ch);
    tstrokecmd cmd;
    while (reader.Next(cmd)) {
        switch (cmd.kind) {
        case tstrokecmd::Move:
        case tstrokecmd::Draw:
            pen.Point(cmd.kind, at.X(cmd.x), at.Y(cmd.y));
            break;
        case tstrokecmd::Circle:
            canvas.Circle(at.X(cmd.x), at.Y(cmd.y), cmd.radius * at.sx);
            break;
        case tstrokecmd::Arc: {
            double start = cmd.a2 * angleUnit, end = cmd.a1 * angleUnit;
            if (roundAngles) {
                start = std::nearbyint(start);
                end = std::nearbyint(end);
            }
            canvas.Arc(at.X(cmd.x), at.Y(cmd.y), cmd.radius * at.sx, start, end);
            break;
        }
        default:
            break;
        }
    }
}

void Chords(trealcanvas& canvas, const taffine& m, double aStart, double aEnd, double r, double cx, double cy) {
    if (aStart > aEnd) aStart -= std::ceil((aStart - aEnd) / 360) * 360;
    const double step = (aEnd - aStart) / 36;
    float px, py;
    m.Apply(float(cx + r * std::cos(aStart * kRadPerDegree)), float(cy + r * std::sin(aStart * kRadPerDegree)), px, py);
    canvas.MoveTo(px, py);
    for (int i = 1; i <= 36; ++i) {
        const double t = (aStart + step * i) * kRadPerDegree;
        float nx, ny;
        m.Apply(float(cx + r * std::cos(t)), float(cy + r * std::sin(t)), nx, ny);
        canvas.Line(px, py, nx, ny);
        px = nx;
        py = ny;
    }
}

// Point words through the matrix; with symbols, circles and arcs as well.
void GlyphXform(trealcanvas& canvas, const tstrokefont& f, const taffine& m, uint8_t ch, bool symbols, double size) {
    tstroker pen{canvas, m.c, m.f};
    tstrokereader reader(f, ch);
    tstrokecmd cmd;
    while (reader.Next(cmd)) {
        const double fx = cmd.x / double(f.Scale), fy = cmd.y / double(f.Scale);
        switch (cmd.kind) {
        case tstrokecmd::Move:
        case tstrokecmd::Draw: {
            float px, py;
            m.Apply(float(fx), float(fy), px, py);
            pen.Point(cmd.kind, px, py);
            break;
        }
        case tstrokecmd::Circle:
            if (symbols) {
                float px, py;
                m.Apply(float(fx), float(fy), px, py);
                canvas.Circle(px, py, cmd.radius * size / f.Scale);
            }
            break;
        case tstrokecmd::Arc:
            if (symbols)
                Chords(canvas, m, cmd.a2 * kSymbolAngleUnit, cmd.a1 * kSymbolAngleUnit, cmd.radius / double(f.Scale),
                       fx, fy);
            break;
        default:
            break;
        }
    }
}

} // namespace

void DrawGlyphUpright(trealcanvas& canvas, uint8_t ch, uint32_t colour, double x, double y, double xScale,
                      double yScale, int entry) {
    const tstrokefont* f = FontEntry(entry);
    canvas.SetPenColor(colour);
    if (f && f->Loaded()) GlyphUpright(canvas, *f, ch, x, y, xScale, yScale, kGlyphAngleUnit, false);
}

void DrawStrokeText(trealcanvas& canvas, std::string_view text, uint32_t colour, double x, double y, double xScale,
                    double yScale, double w, int font) {
    const tstrokefont* f = TextFont(font);
    canvas.SetPenColor(colour);
    if (!f || !f->Loaded()) return;
    for (char c : text) {
        GlyphUpright(canvas, *f, uint8_t(c), x, y, xScale, yScale, kGlyphAngleUnit, false);
        x += (w + 1) * xScale;
    }
}

void DrawStrokeCharXform(trealcanvas& canvas, const taffine& matrix, uint8_t ch, int font, uint32_t colour) {
    const tstrokefont* f = TextFont(font);
    if (!f) f = TextFont(1);
    canvas.SetPenColor(colour);
    if (f->Loaded()) GlyphXform(canvas, *f, matrix, ch, false, 0);
}

void DrawSymbolRotated(trealcanvas& canvas, const taffine& matrix, uint8_t ch, int symbolFont, uint32_t colour,
                       double size) {
    const tstrokefont* f = SymbolFont(symbolFont);
    canvas.SetPenColor(colour);
    if (ch == 0 || !f || !f->Loaded()) return;
    GlyphXform(canvas, *f, matrix, ch, true, size);
}

void DrawSymbolUpright(trealcanvas& canvas, uint8_t ch, int symbolFont, uint32_t colour, double x, double y,
                       double xScale, double yScale) {
    const tstrokefont* f = SymbolFont(symbolFont);
    canvas.SetPenColor(colour);
    if (f && f->Loaded()) GlyphUpright(canvas, *f, ch, x, y, xScale, yScale, kSymbolAngleUnit, true);
}

void DrawArcTransformed(trealcanvas& canvas, const taffine& matrix, uint32_t colour, double aStart, double aEnd,
                        double r, double cx, double cy) {
    canvas.SetPenColor(colour);
    Chords(canvas, matrix, aStart, aEnd, r, cx, cy);
}

} // namespace qm
