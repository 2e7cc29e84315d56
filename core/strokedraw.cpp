#include "core/strokedraw.h"

#include "core/angleunits.h"
#include "core/realcanvas.h"
#include "core/strokefont.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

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

bool SkipRepeats(const trealcanvas& canvas);

// A glyph's steps read once, with the box of its points and of the origin, in font units: a
// map's signs are a few hundred glyphs drawn tens of thousands of times a drawing.
struct tuprightglyph {
    uint64_t generation = 0; // of the font the steps were read from; 0: not read
    std::vector<tstrokecmd> steps;
    int left = 0, low = 0, right = 0, high = 0;
};

// The glyphs of the fonts drawn upright, on each drawing thread its own. A font read anew
// has another generation, and its glyphs are read again.
class tuprightcache {
public:
    const tuprightglyph& Of(const tstrokefont& f, uint8_t ch) {
        auto it = std::find_if(fonts_.begin(), fonts_.end(), [&](const auto& e) { return e.first == &f; });
        if (it == fonts_.end()) {
            fonts_.emplace_back(&f, std::make_unique<std::array<tuprightglyph, 256>>());
            it = fonts_.end() - 1;
        }
        tuprightglyph& g = (*it->second)[ch];
        // A font made by hand, of no generation, is read at every glyph.
        if (f.Generation != 0 && g.generation == f.Generation) return g;
        g.generation = f.Generation;
        g.steps.clear();
        g.left = g.low = g.right = g.high = 0;
        tstrokereader reader(f, ch);
        tstrokecmd cmd;
        while (reader.Next(cmd)) {
            g.steps.push_back(cmd);
            if (cmd.kind != tstrokecmd::Move && cmd.kind != tstrokecmd::Draw) continue;
            g.left = std::min(g.left, cmd.x);
            g.right = std::max(g.right, cmd.x);
            g.low = std::min(g.low, cmd.y);
            g.high = std::max(g.high, cmd.y);
        }
        return g;
    }

private:
    std::vector<std::pair<const tstrokefont*, std::unique_ptr<std::array<tuprightglyph, 256>>>> fonts_;
};

tuprightcache& UprightCache() {
    thread_local tuprightcache cache;
    return cache;
}

// An upright glyph whose points and origin lie inside the clip on one device point p, on a
// surface where a repeated stroke changes nothing: each of its strokes is the stroke of no
// length on p, given once for a run of them; circles and arcs are drawn as GlyphUpright draws
// them, in their place. The device gets what the strokes one by one would set, and its pen
// ends on p as theirs does. False, having drawn nothing, for any other glyph.
template <class Figure>
bool DrawUprightOnPoint(trealcanvas& canvas, const tuprightglyph& g, const tupright& at, const Figure& figure) {
    if (g.steps.empty()) return false;
    // Each coordinate grows or falls with the font's, so the box's corners bound every point.
    const double x1 = at.X(g.left), x2 = at.X(g.right), y1 = at.Y(g.low), y2 = at.Y(g.high);
    const double left = std::min(x1, x2), right = std::max(x1, x2), top = std::min(y1, y2), bottom = std::max(y1, y2);
    if (!canvas.InClip(left, top, right, bottom)) return false;
    const tdevicepoint p = canvas.ToDevice(left, top);
    if (!(canvas.ToDevice(right, bottom) == p)) return false;
    bool first = true, onStroke = false;
    for (const tstrokecmd& cmd : g.steps) {
        switch (cmd.kind) {
        case tstrokecmd::Move:
            if (first) canvas.Device->MoveTo(p);
            first = false;
            break;
        case tstrokecmd::Draw:
            first = false;
            if (!onStroke) canvas.DeviceStroke(p, p);
            onStroke = true;
            break;
        case tstrokecmd::Circle:
        case tstrokecmd::Arc:
            figure(cmd);
            onStroke = false;
            break;
        default:
            break;
        }
    }
    return true;
}

void GlyphUpright(trealcanvas& canvas, const tstrokefont& f, uint8_t ch, double x, double y, double xScale,
                  double yScale, double angleUnit, bool roundAngles) {
    const tupright at{x, y, xScale / f.Scale, yScale / f.Scale};
    const auto figure = [&](const tstrokecmd& cmd) {
        if (cmd.kind == tstrokecmd::Circle) {
            canvas.Circle(at.X(cmd.x), at.Y(cmd.y), cmd.radius * at.sx);
            return;
        }
        double start = cmd.a2 * angleUnit, end = cmd.a1 * angleUnit;
        if (roundAngles) {
            start = std::nearbyint(start);
            end = std::nearbyint(end);
        }
        canvas.Arc(at.X(cmd.x), at.Y(cmd.y), cmd.radius * at.sx, start, end);
    };
    const tuprightglyph& g = UprightCache().Of(f, ch);
    if (SkipRepeats(canvas) && DrawUprightOnPoint(canvas, g, at, figure)) return;
    tstroker pen{canvas, x, y};
    for (const tstrokecmd& cmd : g.steps) {
        switch (cmd.kind) {
        case tstrokecmd::Move:
        case tstrokecmd::Draw:
            pen.Point(cmd.kind, at.X(cmd.x), at.Y(cmd.y));
            break;
        case tstrokecmd::Circle:
        case tstrokecmd::Arc:
            figure(cmd);
            break;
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

// A text glyph's Move and Draw points through the linear part of a glyph matrix, as offsets
// from the glyph's origin: a label's glyphs repeat in one font, size and angle tens of
// thousands of times a drawing, and each is then placed by one addition per coordinate
// instead of being read from the font and transformed point by point. The offsets are the
// very floats the matrix gives (a x + b y, then + c, as taffine::Apply adds), so the strokes
// land where they always did.
struct tglyphpath {
    struct tpoint {
        float x, y;
        bool draw;
    };
    bool made = false;
    uint64_t generation = 0; // of the font the points were made from
    std::vector<tpoint> points;
    // The box of the points, the origin in it when the first point draws from there.
    float left = 0, top = 0, right = 0, bottom = 0;
    bool draws = false; // a point draws

    // A font read anew into the same entry has another generation and makes the glyph again.
    bool MadeFrom(const tstrokefont& f) const { return made && generation == f.Generation; }
    // Whether the box, placed at (c, f), lies inside the clip.
    bool Inside(const tsinglerect& clip, float c, float f) const {
        return !(c + left < clip.Left || c + right > clip.Right || f + top < clip.Top || f + bottom > clip.Bottom);
    }

    void Make(const tstrokefont& f, const taffine& m, uint8_t ch) {
        made = true;
        generation = f.Generation;
        points.clear();
        tstrokereader reader(f, ch);
        tstrokecmd cmd;
        while (reader.Next(cmd)) {
            if (cmd.kind != tstrokecmd::Move && cmd.kind != tstrokecmd::Draw) continue;
            const float fx = float(cmd.x / double(f.Scale)), fy = float(cmd.y / double(f.Scale));
            points.push_back({m.a * fx + m.b * fy, m.d * fx + m.e * fy, cmd.kind == tstrokecmd::Draw});
        }
        left = right = top = bottom = 0;
        draws = std::any_of(points.begin(), points.end(), [](const tpoint& p) { return p.draw; });
        const bool fromOrigin = !points.empty() && points.front().draw;
        bool first = !fromOrigin;
        for (const tpoint& p : points) {
            if (first) {
                left = right = p.x;
                top = bottom = p.y;
                first = false;
            }
            left = std::min(left, p.x);
            right = std::max(right, p.x);
            top = std::min(top, p.y);
            bottom = std::max(bottom, p.y);
        }
    }
};

// The glyphs of one text font through one matrix's linear part.
struct tglyphset {
    const tstrokefont* font = nullptr;
    float scale = 0, a = 0, b = 0, d = 0, e = 0;
    std::array<tglyphpath, 256> glyphs;

    bool Fits(const tstrokefont& f, const taffine& m) const {
        return font == &f && scale == f.Scale && a == m.a && b == m.b && d == m.d && e == m.e;
    }
};

// The glyph sets of the fonts and matrices drawn last, on each drawing thread its own.
class tglyphcache {
public:
    tglyphset& SetFor(const tstrokefont& f, const taffine& m) {
        if (last_ < sets_.size() && sets_[last_]->Fits(f, m)) return *sets_[last_];
        for (size_t i = 0; i < sets_.size(); ++i)
            if (sets_[i]->Fits(f, m)) return *sets_[last_ = i];
        // A new matrix takes the place of the one made longest ago; its glyphs keep their
        // memory for the new ones.
        if (sets_.size() < kSets) {
            sets_.push_back(std::make_unique<tglyphset>());
            last_ = sets_.size() - 1;
        } else {
            last_ = next_;
            next_ = (next_ + 1) % kSets;
        }
        tglyphset& set = *sets_[last_];
        set.font = &f;
        set.scale = f.Scale;
        set.a = m.a;
        set.b = m.b;
        set.d = m.d;
        set.e = m.e;
        for (tglyphpath& g : set.glyphs)
            g.made = false;
        return set;
    }

private:
    static constexpr size_t kSets = 16;
    std::vector<std::unique_ptr<tglyphset>> sets_;
    size_t last_ = 0, next_ = 0;
};

tglyphcache& GlyphCache() {
    thread_local tglyphcache cache;
    return cache;
}

// The device's ThinStrokeArea, asked when a glyph first needs it and kept for the lines drawn
// with one pen: a text's lines do not change the pen.
struct tthinarea {
    bool known = false;
    tdevicerect area{0, 0, -1, -1};
};

// What the strokes of one text line have given the device straight, so that on a surface
// where a repeated stroke changes nothing a stroke the same as one given before is left out:
// the line is drawn with one pen, so what such a stroke set is still set. A map's labels
// drawn small are mostly glyphs of a few device points whose strokes repeat, half of them
// in a line. The device's pen ends where it would have.
struct tstrokerun {
    bool skipRepeats = false; // the device says repeats are idle
    bool known = false;       // current is where the device's pen stands
    tdevicepoint current{};
    // Strokes given, each in the slot of its ends' hash: a stroke found there is left out.
    // A slot keeps the last stroke put in it, so a repeat is sometimes given again, which
    // changes nothing either. The slots are filled as used (a line's run is made for every
    // line of every label), the mask telling which hold a stroke.
    static constexpr size_t kSlots = 32;
    std::array<uint64_t, kSlots> givenFrom, givenTo;
    uint32_t used = 0;
    // The stroke asked for last, which its slot still holds: the points of a small glyph
    // mostly fall on the device point before them, and the stroke repeats at once.
    bool hasLast = false;
    uint64_t lastFrom = 0, lastTo = 0;

    tstrokerun(bool skip, tthinarea& thin) : skipRepeats(skip), thin_(thin) {}

    const tdevicerect& ThinArea(const trealcanvas& canvas) {
        if (!thin_.known) {
            thin_.area = canvas.Device->ThinStrokeArea();
            thin_.known = true;
        }
        return thin_.area;
    }
    tthinarea& thin_;

    static uint64_t Key(tdevicepoint p) { return uint64_t(uint32_t(p.x)) << 32 | uint32_t(p.y); }
    static size_t Slot(uint64_t a, uint64_t b) {
        const uint64_t h = (a * 0x9E3779B97F4A7C15ull) ^ (b * 0xC2B2AE3D27D4EB4Full);
        return size_t(h >> 59); // the top five bits: one of 32 slots
    }
    void MoveTo(tcanvasdevice& device, tdevicepoint p) {
        if (skipRepeats && known && current == p) return;
        device.MoveTo(p);
        current = p;
        known = true;
    }
    // A glyph whose every point lies on the device point p: a stroke of no length there when
    // one of its points draws, else the pen's move.
    void Dot(trealcanvas& canvas, tdevicepoint p, bool draws) {
        if (draws)
            Stroke(canvas, p, p);
        else
            MoveTo(*canvas.Device, p);
    }
    void Stroke(trealcanvas& canvas, tdevicepoint a, tdevicepoint b) {
        const uint64_t ka = Key(a), kb = Key(b);
        if (skipRepeats) {
            if (hasLast && ka == lastFrom && kb == lastTo) {
                MoveTo(*canvas.Device, b);
                return;
            }
            hasLast = true;
            lastFrom = ka;
            lastTo = kb;
        }
        const size_t slot = Slot(ka, kb);
        if (skipRepeats && (used >> slot & 1) && givenFrom[slot] == ka && givenTo[slot] == kb) {
            MoveTo(*canvas.Device, b);
            return;
        }
        canvas.DeviceStroke(a, b);
        givenFrom[slot] = ka;
        givenTo[slot] = kb;
        used |= uint32_t(1) << slot;
        current = b;
        known = true;
    }
};

// A glyph placed at (c, f) whose box, low to high, lies within a block of 2 x 2 device points
// where the device sets strokes by one-pixel line stepping: any two points of the block are
// neighbours, and a stroke between neighbours sets just its two ends, so the glyph sets the
// ends of its strokes, each given as a stroke of no length, and the pen ends where its last
// stroke ends. A map's labels drawn whole are mostly such glyphs (a dozen points each). False,
// having drawn nothing, for any other glyph.
bool DrawGlyphInBlock(trealcanvas& canvas, const tglyphpath& g, float c, float f, tdevicepoint low, tdevicepoint high,
                      tstrokerun& run) {
    const int32_t left = std::min(low.x, high.x), top = std::min(low.y, high.y);
    const int32_t right = std::max(low.x, high.x), bottom = std::max(low.y, high.y);
    if (right - left > 1 || bottom - top > 1) return false;
    const tdevicerect& thin = run.ThinArea(canvas);
    if (left < thin.Left || right > thin.Right || top < thin.Top || bottom > thin.Bottom) return false;
    // The box holds every point, and the origin when the first point draws from it.
    const bool oneColumn = low.x == high.x, oneRow = low.y == high.y;
    const auto bit = [&](tdevicepoint p) { return 1u << ((p.y - top) * 2 + (p.x - left)); };
    unsigned ends = 0;
    tdevicepoint previous = canvas.ToDevice(c, f), last = previous;
    for (const tglyphpath::tpoint& p : g.points) {
        const tdevicepoint at{oneColumn ? low.x : canvas.DeviceX(p.x + c), oneRow ? low.y : canvas.DeviceY(p.y + f)};
        if (p.draw) {
            ends |= bit(previous) | bit(at);
            last = at;
        }
        previous = at;
    }
    for (int32_t i = 0; i < 4; ++i)
        if (ends >> i & 1) {
            const tdevicepoint p{left + (i & 1), top + (i >> 1)};
            run.Stroke(canvas, p, p);
        }
    run.MoveTo(*canvas.Device, last);
    return true;
}

// The points of a cached glyph placed at (c, f), its box inside the clip on a surface with
// its corners at the device points low and high, drawn as GlyphXform draws them: the first
// point moves the pen, a draw point strokes from the point before (the origin at first).
// The strokes go to the device straight, each point turned into device units once; where
// repeats are idle, a glyph whose whole box falls on one device point is that point, and the
// pen's first move is left to the first stroke.
void DrawGlyphInside(trealcanvas& canvas, const tglyphpath& g, float c, float f, tdevicepoint low, tdevicepoint high,
                     tstrokerun& run) {
    if (run.skipRepeats && low == high) {
        run.Dot(canvas, low, g.draws);
        return;
    }
    const bool oneColumn = low.x == high.x, oneRow = low.y == high.y;
    if (run.skipRepeats && g.draws && DrawGlyphInBlock(canvas, g, c, f, low, high, run)) return;
    tcanvasdevice& device = *canvas.Device;
    tdevicepoint previous = canvas.ToDevice(c, f);
    bool first = true;
    for (const tglyphpath::tpoint& p : g.points) {
        const tdevicepoint at{oneColumn ? low.x : canvas.DeviceX(p.x + c), oneRow ? low.y : canvas.DeviceY(p.y + f)};
        if (first && !(run.skipRepeats && g.draws)) run.MoveTo(device, at);
        first = false;
        if (p.draw) run.Stroke(canvas, previous, at);
        previous = at;
    }
}

// A cached glyph placed at (c, f): inside the clip on a surface as DrawGlyphInside draws it,
// else stroke by stroke through the canvas.
void DrawGlyphPath(trealcanvas& canvas, const tglyphpath& g, float c, float f, tstrokerun& run) {
    if (g.points.empty()) return;
    if (!canvas.DrawsOnSurface() || !g.Inside(canvas.ClipRect, c, f)) {
        run.known = false; // the strokes go through the canvas
        tstroker pen{canvas, c, f};
        for (const tglyphpath::tpoint& p : g.points)
            pen.Point(p.draw ? tstrokecmd::Draw : tstrokecmd::Move, p.x + c, p.y + f);
        return;
    }
    // Device units grow or fall with world units, so the box's corners bound every point's:
    // on an axis where both fall on one device unit, so does every point.
    DrawGlyphInside(canvas, g, c, f, canvas.ToDevice(c + g.left, f + g.top), canvas.ToDevice(c + g.right, f + g.bottom),
                    run);
}

bool CachedMatrix(const taffine& m) {
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.d) && std::isfinite(m.e);
}

// The text font DrawStrokeCharXform draws with.
const tstrokefont& XformFont(int font) {
    const tstrokefont* f = TextFont(font);
    return f ? *f : *TextFont(1);
}

// One text glyph through the matrix, from the set of its linear part when there is one.
void CharXform(trealcanvas& canvas, const tstrokefont& f, tglyphset* set, const taffine& m, uint8_t ch,
               tstrokerun& run) {
    if (!set) {
        run.known = false;
        GlyphXform(canvas, f, m, ch, false, 0);
        return;
    }
    tglyphpath& glyph = set->glyphs[ch];
    if (!glyph.MadeFrom(f)) glyph.Make(f, m, ch);
    DrawGlyphPath(canvas, glyph, m.c, m.f, run);
}

// How the matrix of a line of glyphs moves from one glyph to the next.
struct tlinestep {
    double advance, cosAngle, sinAngle;
    const tstrokefont* widths; // the font StrokeCharWidth measures with; null when not loaded

    tlinestep(double step, double cosine, double sine, int font)
        : advance(step), cosAngle(cosine), sinAngle(sine), widths(FontEntry(font)) {
        if (widths && !widths->Loaded()) widths = nullptr;
    }

    // The translation moves by advance x StrokeCharWidth (its font found once a line).
    void Next(taffine& m, uint8_t ch) const {
        const double step = advance * (widths ? CharWidth(*widths, ch) : 0);
        m.c = float(m.c + step * cosAngle);
        m.f = float(m.f + step * sinAngle);
    }
};

// A glyph of a line as the line's first pass places it: where, and for a box inside the clip
// the device points of its corners. Plain members: the pass's array is never cleared.
struct tplacedglyph {
    const tglyphpath* glyph;
    float c, f;
    int32_t lowX, lowY, highX, highY;
    bool inside;
};

// The glyphs placed in one pass: a label's line; a longer text goes in pieces of this many.
constexpr size_t kPlacedGlyphs = 48;

// Where repeated strokes are idle, a piece of a line (at most kPlacedGlyphs glyphs) placed
// once, the matrix moved past it: the glyphs' boxes are turned into device points in one pass,
// and the second draws a glyph whose box falls on one point as that point, in the loop, and
// any other from the points found, the same as glyph by glyph. A map's labels drawn whole are
// mostly lines of a few device points, one glyph to a point, that a pass for the whole line
// and another for each glyph would both walk.
void DrawPlacedGlyphs(trealcanvas& canvas, const tstrokefont& f, tglyphset& set, taffine& m, std::string_view line,
                      const tlinestep& step, tstrokerun& run) {
    tplacedglyph placed[kPlacedGlyphs];
    const tsinglerect clip = canvas.ClipRect;
    // ToDevice's arithmetic with the canvas's factors read once.
    const double sx = canvas.ScaleX, ox = canvas.OffsetX, sy = canvas.ScaleY, oy = canvas.OffsetY;
    size_t count = 0;
    for (char c : line) {
        tglyphpath& g = set.glyphs[uint8_t(c)];
        if (!g.MadeFrom(f)) g.Make(f, m, uint8_t(c));
        if (!g.points.empty()) {
            tplacedglyph& p = placed[count++];
            p.glyph = &g;
            p.c = m.c;
            p.f = m.f;
            p.inside = g.Inside(clip, m.c, m.f);
            if (p.inside) {
                using canvas_detail::DeviceUnit;
                p.lowX = DeviceUnit(sx * double(m.c + g.left) + ox);
                p.lowY = DeviceUnit(sy * double(m.f + g.top) + oy);
                p.highX = DeviceUnit(sx * double(m.c + g.right) + ox);
                p.highY = DeviceUnit(sy * double(m.f + g.bottom) + oy);
            }
        }
        step.Next(m, uint8_t(c));
    }
    for (size_t i = 0; i < count; ++i) {
        const tplacedglyph& p = placed[i];
        if (p.inside && p.lowX == p.highX && p.lowY == p.highY)
            run.Dot(canvas, {p.lowX, p.lowY}, p.glyph->draws); // most glyphs: in the loop, not a call
        else if (p.inside)
            DrawGlyphInside(canvas, *p.glyph, p.c, p.f, {p.lowX, p.lowY}, {p.highX, p.highY}, run);
        else
            DrawGlyphPath(canvas, *p.glyph, p.c, p.f, run);
    }
}

bool SkipRepeats(const trealcanvas& canvas) {
    return canvas.DrawsOnSurface() && canvas.Device->RepeatedStrokesIdle();
}

tglyphset* SetOf(const tstrokefont& f, const taffine& m) {
    return CachedMatrix(m) ? &GlyphCache().SetFor(f, m) : nullptr;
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
    const tstrokefont& f = XformFont(font);
    canvas.SetPenColor(colour);
    tthinarea thin;
    tstrokerun run{SkipRepeats(canvas), thin};
    if (f.Loaded()) CharXform(canvas, f, SetOf(f, matrix), matrix, ch, run);
}

void DrawStrokeLineXform(trealcanvas& canvas, taffine matrix, std::string_view line, int font, uint32_t colour,
                         double advance, double cosAngle, double sinAngle) {
    const tstrokeline one{matrix, line};
    DrawStrokeLinesXform(canvas, {&one, 1}, font, colour, advance, cosAngle, sinAngle);
}

void DrawStrokeLinesXform(trealcanvas& canvas, std::span<const tstrokeline> lines, int font, uint32_t colour,
                          double advance, double cosAngle, double sinAngle) {
    const tstrokefont& f = XformFont(font);
    const tlinestep step{advance, cosAngle, sinAngle, font};
    // Nothing the lines draw changes the pen, so what the device says of it holds for them all.
    const bool skipRepeats = SkipRepeats(canvas);
    tthinarea thin;
    // The matrix moves along a line; its linear part, and so the glyph set, stays, and the
    // lines of a text share it.
    tglyphset* set = nullptr;
    const taffine* setOf = nullptr;
    bool coloured = false;
    for (const tstrokeline& l : lines) {
        const taffine& m = l.matrix;
        if (f.Loaded() && (!setOf || m.a != setOf->a || m.b != setOf->b || m.d != setOf->d || m.e != setOf->e)) {
            set = SetOf(f, m);
            setOf = &m;
        }
        if (l.text.empty()) continue;
        if (!coloured) {
            canvas.SetPenColor(colour);
            coloured = true;
        }
        tstrokerun run{skipRepeats, thin};
        taffine matrix = m;
        if (set && run.skipRepeats) {
            for (size_t at = 0; at < l.text.size(); at += kPlacedGlyphs)
                DrawPlacedGlyphs(canvas, f, *set, matrix, l.text.substr(at, kPlacedGlyphs), step, run);
            continue;
        }
        if (!f.Loaded()) continue;
        for (char ch : l.text) {
            CharXform(canvas, f, set, matrix, uint8_t(ch), run);
            step.Next(matrix, uint8_t(ch));
        }
    }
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
