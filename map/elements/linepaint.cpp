// The painters of the line styles: the style code (Kind) of a line's type picks one, and
// the type's scaled sizes (metres on the ground at the current scale) drive it: A =
// ScaledDash, B = ScaledInterval, C = ScaledDistance, D = ScaledSize4, N = Points, M =
// Cross. Patterns run on over the vertices and start at the line's PatternStart, so the
// parts of a split line continue one pattern. Every stroke goes straight to the canvas.
//
// Vectors: u is the unit direction of the current segment, n = (-u.y, u.x) its left
// normal, r = (u.y, -u.x) its right normal (world y up).
#include "map/elements/line.h"

#include "core/angles.h"
#include "core/engine.h"
#include "core/fillstyle.h"
#include "core/pointregistry.h"
#include "core/realcanvas.h"
#include "map/elements/lineoffset.h"
#include "map/elements/podlabel.h"
#include "map/nomenclature/nomenclature.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace qm {

namespace {

struct tvec {
    double x = 0, y = 0;
};

tvec operator+(tvec a, tvec b) {
    return {a.x + b.x, a.y + b.y};
}
tvec operator-(tvec a, tvec b) {
    return {a.x - b.x, a.y - b.y};
}
tvec operator*(double s, tvec a) {
    return {s * a.x, s * a.y};
}
tvec Left(tvec u) {
    return {-u.y, u.x};
}
tvec Right(tvec u) {
    return {u.y, -u.x};
}
// Vertex i, read from the registry here rather than through a call: the walks read every
// vertex of every patterned line on every drawing.
tvec At(const tline& line, int32_t i) {
    const tsinglepoint p = line.Registry->GetPoint(i);
    return {p.x, p.y};
}

// Whether the device point lies in the area (both corners included).
bool InArea(const tdevicerect& area, tdevicepoint p) {
    return p.x >= area.Left && p.x <= area.Right && p.y >= area.Top && p.y <= area.Bottom;
}

void Stroke(trealcanvas& canvas, tvec a, tvec b) {
    canvas.Line(a.x, a.y, b.x, b.y);
}
void ColorStroke(trealcanvas& canvas, uint32_t colour, tvec a, tvec b) {
    DrawColorLine(canvas, colour, a.x, a.y, b.x, b.y);
}

// The most pieces of a pattern along one line, or in one cycle.
constexpr double MaxPieces = 1e6;

// A repeating pattern: a long piece L, then N + 1 short pieces S, the walk starting with a
// first piece F in the long state. The walker reports the end of every piece; a short
// piece that ends with its counter above 0 carries an ornament.
class tpatternwalker {
public:
    enum : int { Long = 0, Short = 2 };

    tpatternwalker(double longPiece, double shortPiece, int n, double first)
        : l_(longPiece), s_(shortPiece), n_(n), piece_(first), counter_(n) {}

    // A pattern whose pieces are all positive and that returns to its long piece; anything
    // else would never advance (the painters then draw the line plain). Pieces so small, or
    // so many, that the line or one cycle would take more than MaxPieces of them (a damaged
    // nomenclature) count as no pattern either, so a walk always ends soon.
    static bool Valid(const tline& line, double longPiece, double shortPiece, int n) {
        if (!(longPiece > 0) || !(shortPiece > 0) || n < 0) return false;
        const double smallest = std::min(longPiece, shortPiece);
        return (longPiece + (double(n) + 1) * shortPiece) / smallest <= MaxPieces &&
               line.Measure().Length / smallest <= MaxPieces;
    }

    int State() const { return state_; }

    // Brings the pattern start into the pattern: whole cycles are dropped, then pieces are
    // consumed while the position passes them.
    void Phase(double position, double cycle) {
        double p = position;
        if (p < 0) {
            p = std::fmod(p, cycle);
            if (p < 0) p += cycle;
        }
        while (p > piece_) {
            p -= piece_;
            Advance();
            if (state_ == Long && counter_ == n_ && p > cycle) p = std::fmod(p, cycle);
        }
        piece_ -= p;
    }

    // Walks the line. boundary(P, u, endedState, ornament) at the end of every piece;
    // vertex(Q, u) at the end of every segment of non-zero length; segmentStart(u) before
    // the pieces of each such segment. With inclusive set a piece that ends exactly at a
    // vertex ends on that segment, otherwise on the next one. Stops at a vertex when stop
    // is set.
    template <class Boundary, class Vertex, class SegmentStart>
    void Walk(const tline& line, bool inclusive, const bool& stop, Boundary&& boundary, Vertex&& vertex,
              SegmentStart&& segmentStart) {
        if (line.PointCount() < 1) return;
        // The segments' lengths as the line keeps them: measured once, not on every drawing.
        // The vertices are read page by page, not each found by its number.
        const double* lengths = line.Measure().Segments();
        tvec prev{};
        int32_t segment = -1; // none before the first vertex
        line.Registry->ForEachPosition(line.First, line.Last, [&](tsinglepoint at) {
            const tvec q{at.x, at.y};
            if (segment < 0) {
                prev = q;
                segment = 0;
                return;
            }
            if (stop) return;
            const double len = lengths[segment++];
            if (len == 0) return;
            const tvec u{(q.x - prev.x) / len, (q.y - prev.y) / len};
            segmentStart(u);
            double pos = 0;
            while (inclusive ? len - pos >= piece_ : len - pos > piece_) {
                pos += piece_;
                const int ended = state_;
                const bool ornament = state_ == Short && counter_ > 0;
                Advance();
                boundary(prev + pos * u, u, ended, ornament);
            }
            piece_ -= len - pos;
            vertex(q, u);
            prev = q;
        });
    }

private:
    void Advance() {
        if (state_ == Long) {
            piece_ = s_;
            state_ = Short;
            counter_ = n_;
        } else if (counter_ == 0) {
            piece_ = l_;
            state_ = Long;
            counter_ = n_;
        } else {
            piece_ = s_;
            --counter_;
        }
    }

    double l_, s_;
    int n_;
    double piece_;
    int state_ = Long;
    int counter_;
};

const auto NoSegmentStart = [](tvec) {};

// --- The painters ---

void DrawPolyline(trealcanvas& canvas, const tline& line, uint32_t colour) {
    if (!InView(canvas, line) || line.PointCount() < 1) return;
    canvas.SetPenColor(colour);
    // A line wholly inside the clip needs no cutting: the same strokes, each vertex read page
    // by page (not found by its number) and taken to the device once.
    if (canvas.DrawsOnSurface() && canvas.ClipRect.ContainsRect(line.Bounds)) {
        // A line drawn small has run after run of vertices on one device point. A stroke of
        // no length there sets the one pixel the stroke before it ended on, when the device
        // sets both by one-pixel stepping with an opaque pen: it is left out.
        const tdevicerect thin =
            canvas.Device->RepeatedStrokesIdle() ? canvas.Device->ThinStrokeArea() : tdevicerect{0, 0, -1, -1};
        tdevicepoint a{};
        bool first = true, lastThin = false;
        line.Registry->ForEachPosition(line.First, line.Last, [&](tsinglepoint q) {
            const tdevicepoint b = canvas.ToDevice(q.x, q.y);
            if (!first && lastThin && b == a) return;
            canvas.DeviceStroke(first ? b : a, b);
            lastThin = InArea(thin, b) && (first || InArea(thin, a));
            first = false;
            a = b;
        });
        return;
    }
    tvec p = At(line, line.First);
    Stroke(canvas, p, p);
    for (int32_t i = line.First + 1; i <= line.Last; ++i) {
        const tvec q = At(line, i);
        Stroke(canvas, p, q);
        p = q;
    }
}

void DrawDashed(trealcanvas& canvas, const tline& line, uint32_t colour, double dash, double gap) {
    if (!InView(canvas, line)) return;
    if (!tpatternwalker::Valid(line, dash, gap, 0)) return DrawPolyline(canvas, line, colour);
    canvas.SetPenColor(colour);
    tpatternwalker walker(dash, gap, 0, dash);
    walker.Phase(line.PatternStart, dash + gap);
    tvec start = At(line, line.First);
    bool stop = false;
    walker.Walk(
        line, false, stop,
        [&](tvec p, tvec, int ended, bool) {
            // A dash that ended exactly on the vertex before has nothing left to draw.
            if (ended == tpatternwalker::Long && (p.x != start.x || p.y != start.y))
                ColorStroke(canvas, colour, start, p);
            start = p;
        },
        [&](tvec q, tvec) {
            if (walker.State() == tpatternwalker::Long) ColorStroke(canvas, colour, start, q);
            start = q;
        },
        NoSegmentStart);
}

// The strokes of one pattern line in one pen, as Stroke draws them. A line drawn small gives
// piece after piece of no length on the device point the stroke before it ended on; where
// the device sets both by one-pixel stepping with an opaque pen, such a piece sets that one
// pixel again and is left out. Dots stamped between the strokes set pixels in the pen's
// colour and leave it set.
class tpatternstrokes {
public:
    explicit tpatternstrokes(trealcanvas& canvas) : canvas_(canvas) {
        if (canvas.DrawsOnSurface() && canvas.Device->RepeatedStrokesIdle()) thin_ = canvas.Device->ThinStrokeArea();
    }

    void Stroke(tvec a, tvec b) {
        // What trealcanvas::Line does for a stroke inside the clip, without its call.
        if (thin_.Left > thin_.Right || !canvas_.InClip(a.x, a.y, b.x, b.y)) {
            qm::Stroke(canvas_, a, b);
            lastThin_ = false;
            return;
        }
        const tdevicepoint from = canvas_.ToDevice(a.x, a.y), to = canvas_.ToDevice(b.x, b.y);
        if (lastThin_ && from == to && to == lastEnd_) return;
        canvas_.DeviceStroke(from, to);
        lastEnd_ = to;
        lastThin_ = InArea(thin_, from) && InArea(thin_, to);
    }

private:
    trealcanvas& canvas_;
    tdevicerect thin_{0, 0, -1, -1}; // none: every stroke goes through the canvas
    tdevicepoint lastEnd_{};
    bool lastThin_ = false; // the last stroke was given the device with both ends in thin_
};

void DrawDashDots(trealcanvas& canvas, const tline& line, uint32_t colour, int n, double longPiece, double shortPiece) {
    if (!InView(canvas, line)) return;
    if (!tpatternwalker::Valid(line, longPiece, shortPiece, n)) return DrawPolyline(canvas, line, colour);
    canvas.SetPenColor(colour);
    tpatternwalker walker(longPiece, shortPiece, n, longPiece);
    walker.Phase(line.PatternStart, longPiece + (n + 1.0) * shortPiece);
    tvec start = At(line, line.First);
    tpatternstrokes strokes(canvas);
    bool stop = false;
    walker.Walk(
        line, false, stop,
        [&](tvec p, tvec, int ended, bool ornament) {
            if (ended == tpatternwalker::Long && (p.x != start.x || p.y != start.y)) strokes.Stroke(start, p);
            if (ornament) canvas.Point(p.x, p.y);
            start = p;
        },
        [&](tvec q, tvec) {
            if (walker.State() == tpatternwalker::Long) strokes.Stroke(start, q);
            start = q;
        },
        NoSegmentStart);
}

void CrossTick(trealcanvas& canvas, tvec t, tvec u, double c) {
    Stroke(canvas, t + c * Right(u), t + c * Left(u));
}

void DrawDashEndTicks(trealcanvas& canvas, const tline& line, uint32_t colour, int n, double longPiece,
                      double shortPiece, double tick) {
    if (!InView(canvas, line)) return;
    if (!tpatternwalker::Valid(line, longPiece, shortPiece, n)) return;
    canvas.SetPenColor(colour);
    tpatternwalker walker(longPiece, shortPiece, n, longPiece);
    walker.Phase(line.PatternStart, longPiece + (n + 1.0) * shortPiece);
    // Start of the running long piece, and whether a long piece came before it.
    tvec start = At(line, line.First), startDir{1, 0}, lastDir{1, 0};
    bool startKnown = false, hadLong = false;
    bool stop = false;
    walker.Walk(
        line, true, stop,
        [&](tvec p, tvec u, int ended, bool) {
            if (ended == tpatternwalker::Long) {
                CrossTick(canvas, p, u, tick);
                if (hadLong) CrossTick(canvas, start, startKnown ? startDir : u, tick);
                hadLong = true;
            }
            if (walker.State() == tpatternwalker::Long) {
                start = p;
                startDir = u;
                startKnown = true;
            }
        },
        [&](tvec, tvec u) { lastDir = u; },
        [&](tvec u) {
            if (!startKnown) {
                startDir = u;
                startKnown = true;
            }
        });
    if (walker.State() == tpatternwalker::Long && line.PointCount() > 1) {
        if (hadLong) CrossTick(canvas, start, startDir, tick);
        CrossTick(canvas, At(line, line.Last), lastDir, tick);
    }
}

// The direction of u in degrees (single precision, as the arc painters use it).
double VectorAngleSingleDeg(tvec u) {
    return VectorAngleSingle(float(u.x), float(u.y)) * 180.0 / std::numbers::pi;
}

// Ornaments of the grouped patterns at the end of a short piece.
enum class tornament { Tick, TickCircle, Dot, Arc };

void DrawGroups(trealcanvas& canvas, const tline& line, uint32_t colour, bool& stop, int n, double longPiece,
                double shortPiece, double size, double first, tornament kind, double radius = 0) {
    if (!InView(canvas, line)) return;
    if (!tpatternwalker::Valid(line, longPiece, shortPiece, n)) return;
    canvas.SetPenColor(colour);
    tpatternwalker walker(longPiece, shortPiece, n, first);
    walker.Phase(line.PatternStart, longPiece + (n + 1.0) * shortPiece);
    walker.Walk(
        line, false, stop,
        [&](tvec p, tvec u, int, bool ornament) {
            if (!ornament) return;
            switch (kind) {
            case tornament::Tick:
                CrossTick(canvas, p, u, size);
                break;
            case tornament::TickCircle: {
                const tvec end = p + size * Left(u);
                Stroke(canvas, p, end);
                canvas.Circle(end.x, end.y, radius);
                break;
            }
            case tornament::Dot:
                canvas.Circle(p.x, p.y, size);
                break;
            case tornament::Arc: {
                const double angle = VectorAngleSingleDeg(u);
                canvas.Arc(p.x, p.y, size, angle - 90, angle + 90);
                break;
            }
            }
        },
        [](tvec, tvec) {}, NoSegmentStart);
}

void DrawSideTicks(trealcanvas& canvas, const tline& line, uint32_t colour, double a, double b, double c) {
    if (!tpatternwalker::Valid(line, a, a, 0)) return;
    canvas.SetPenColor(colour);
    tpatternwalker walker(a, a, 0, a);
    walker.Phase(line.PatternStart, 2 * a);
    bool useB = true, stop = false;
    const tvec first = At(line, line.First), last = At(line, line.Last);
    walker.Walk(
        line, true, stop,
        [&](tvec t, tvec u, int, bool) {
            // The comb has no tick at the ends of the line.
            if ((t.x == first.x && t.y == first.y) || (t.x == last.x && t.y == last.y)) return;
            Stroke(canvas, t + (useB ? b : c) * Right(u), t);
            useB = !useB;
        },
        [](tvec, tvec) {}, NoSegmentStart);
}

void DrawAlternateTicks(trealcanvas& canvas, const tline& line, uint32_t colour, double a, double b) {
    if (line.PointCount() < 2) return;
    // The direction of the first segment of non-zero length.
    const tvec p0 = At(line, line.First);
    tvec u{0, 0};
    for (int32_t i = line.First + 1; i <= line.Last; ++i) {
        const tvec q = At(line, i);
        const double len = std::hypot(q.x - p0.x, q.y - p0.y);
        if (len > 0) {
            u = {(q.x - p0.x) / len, (q.y - p0.y) / len};
            break;
        }
    }
    if (u.x == 0 && u.y == 0) return;
    canvas.SetPenColor(colour);
    tvec prevLeft = p0 + b * Left(u), prevRight = p0 + b * Right(u);
    Stroke(canvas, prevRight, prevLeft);
    if (!tpatternwalker::Valid(line, a, a, 0)) return;
    tpatternwalker walker(a, a, 0, a);
    walker.Phase(line.PatternStart, 2 * a);
    bool joinLeft = true, stop = false;
    walker.Walk(
        line, true, stop,
        [&](tvec t, tvec v, int, bool) {
            const tvec l = t + b * Left(v), r = t + b * Right(v);
            Stroke(canvas, r, l);
            if (joinLeft)
                Stroke(canvas, l, prevLeft);
            else
                Stroke(canvas, r, prevRight);
            joinLeft = !joinLeft;
            prevLeft = l;
            prevRight = r;
        },
        [](tvec, tvec) {}, NoSegmentStart);
}

void DrawSideDots(trealcanvas& canvas, const tline& line, uint32_t colour, double a, double c) {
    if (!tpatternwalker::Valid(line, a, a, 0)) return;
    canvas.SetPenColor(colour);
    tpatternwalker walker(a, a, 0, a);
    walker.Phase(line.PatternStart, 2 * a);
    bool stop = false;
    walker.Walk(
        line, true, stop,
        [&](tvec t, tvec u, int, bool) {
            const tvec r = t + c * Right(u), l = t + c * Left(u);
            Stroke(canvas, r, r);
            Stroke(canvas, l, l);
        },
        [](tvec, tvec) {}, NoSegmentStart);
}

void DrawChevrons(trealcanvas& canvas, const tline& line, int n, double a, double d, double b, double c) {
    if (!tpatternwalker::Valid(line, a, d, 0)) return;
    tpatternwalker walker(a, d, 0, a);
    walker.Phase(line.PatternStart, a + d);
    bool stop = false;
    walker.Walk(
        line, true, stop,
        [&](tvec t, tvec u, int ended, bool) {
            const double s = ended == tpatternwalker::Long ? b : c;
            const tvec e1 = t + s * (0.5 * u + 0.8660254038 * Right(u));
            const tvec e2 = t + s * (-0.5 * u + 0.8660254038 * Right(u));
            Stroke(canvas, e1, t);
            Stroke(canvas, e2, t);
            if (n == 1) Stroke(canvas, e1, e2);
        },
        [](tvec, tvec) {}, NoSegmentStart);
}

void DrawBarbs(trealcanvas& canvas, const tline& line, uint32_t colour, double a, double b, double c) {
    if (!tpatternwalker::Valid(line, a, a, 0)) return;
    const double length = line.Measure().Length;
    double first = a / 2, phase = line.PatternStart;
    if (length < 2 * a && length > b && length > c) {
        first = length / 2;
        phase = 0;
    }
    tpatternwalker walker(a, a, 0, first);
    walker.Phase(phase, 2 * a);
    bool useB = true, stop = false;
    walker.Walk(
        line, true, stop,
        [&](tvec t, tvec u, int, bool) {
            const double s = useB ? b : c;
            useB = !useB;
            const tvec back = t - (b / 4) * u, ahead = t + (b / 4) * u;
            ColorStroke(canvas, colour, back, back + s * Right(u));
            ColorStroke(canvas, colour, ahead, ahead + s * Right(u));
            ColorStroke(canvas, colour, back + (s / 2) * Right(u), ahead + (s / 2) * Right(u));
        },
        [](tvec, tvec) {}, NoSegmentStart);
}

void DrawVertexCircles(trealcanvas& canvas, const tline& line, uint32_t colour) {
    const double r = 0.75 * Engine().CurrentScale / 1000;
    // A circle round a vertex just outside the view still shows its edge inside it.
    tsinglerect reach = line.Bounds;
    reach.Grow(float(r), float(r));
    if (!reach.Overlaps(canvas.ClipRect) || line.PointCount() < 1) return;
    canvas.SetPenColor(colour);
    // One batch per line: an imported map can hold lines of thousands of vertices.
    std::vector<tsinglepoint> centres;
    centres.reserve(size_t(line.PointCount()));
    for (int32_t i = line.First; i <= line.Last; ++i) {
        const tsinglepoint p = line.Vertex(i);
        if (centres.empty() || p != centres.back()) centres.push_back(p);
    }
    canvas.Circles(centres, r);
}

void DrawVertexSigns(trealcanvas& canvas, const tline& line, uint32_t colour, int n, double a, double c) {
    if (!InView(canvas, line) || line.PointCount() < 1) return;
    canvas.SetPenColor(colour);
    const double s1 = Engine().CurrentScale / 1000.0, s2 = Engine().CurrentScale / 2000.0;
    const bool plotEl = Nom().PlotEl;
    tvec p = At(line, line.First);
    for (int32_t i = line.First + 1; i <= line.Last; ++i) {
        const tvec q = At(line, i);
        const double len = std::hypot(q.x - p.x, q.y - p.y);
        if (len == 0) continue;
        const tvec u{(q.x - p.x) / len, (q.y - p.y) / len}, nn = Left(u);
        canvas.SetPenColor(colour);
        if (n == 3) {
            const tvec c1 = p + c * (u + nn), c2 = p + c * (nn - u), c3 = p - c * (u + nn), c4 = p + c * (u - nn);
            Stroke(canvas, c1, c2);
            Stroke(canvas, c2, c3);
            Stroke(canvas, c3, c4);
            Stroke(canvas, c4, c1);
        } else {
            canvas.Circle(p.x, p.y, c);
        }
        const tvec h1 = p + a * u, h2 = q - a * u;
        ColorStroke(canvas, colour, h1, h1 - s1 * u - s2 * nn);
        ColorStroke(canvas, colour, h1, h1 - s1 * u + s2 * nn);
        const tvec from = n == 2 ? p + c * u : p, to = n == 2 ? q - c * u : q;
        if (plotEl) {
            ColorStroke(canvas, colour, from, to);
        } else {
            ColorStroke(canvas, colour, from, h1);
            ColorStroke(canvas, colour, h2, to);
        }
        ColorStroke(canvas, colour, h2, h2 + s1 * u + s2 * nn);
        ColorStroke(canvas, colour, h2, h2 + s1 * u - s2 * nn);
        p = q;
    }
    const tvec last = At(line, line.Last);
    canvas.Point(last.x, last.y);
}

void DrawDoubleLine(trealcanvas& canvas, const tline& line, uint32_t colour, double width) {
    canvas.SetPenColor(colour);
    for (const double side : {width / 2, -width / 2}) {
        bool first = true;
        tvec prev;
        OffsetPolyline(line, side, [&](double x, double y) {
            const tvec p{x, y};
            if (!first) Stroke(canvas, prev, p);
            first = false;
            prev = p;
        });
    }
}

// A rectangle centred on m with half-length h along u and half-width w across it.
void Box(trealcanvas& canvas, uint32_t colour, tvec m, tvec u, double h, double w) {
    const tvec n = Left(u);
    const tvec c1 = m - h * u + w * n, c2 = m - h * u - w * n, c3 = m + h * u - w * n, c4 = m + h * u + w * n;
    ColorStroke(canvas, colour, c1, c2);
    ColorStroke(canvas, colour, c2, c3);
    ColorStroke(canvas, colour, c3, c4);
    ColorStroke(canvas, colour, c4, c1);
}

void DrawBoxes(trealcanvas& canvas, const tline& line, uint32_t colour, double a, double b, double c) {
    if (line.PointCount() < 1) return;
    canvas.SetPenColor(colour);
    tvec p = At(line, line.First);
    for (int32_t i = line.First + 1; i <= line.Last; ++i) {
        const tvec q = At(line, i);
        const double len = std::hypot(q.x - p.x, q.y - p.y);
        if (len == 0) continue;
        const tvec u{(q.x - p.x) / len, (q.y - p.y) / len};
        Box(canvas, colour, p, u, c, c);
        Box(canvas, colour, p, u, c / 2, c / 2);
        if (a > 0 && b >= 0 && len / a <= MaxPieces) {
            double pos = 0, next = (a + b) / 2 + a;
            while (len - pos - b > next) {
                pos += next;
                const tvec m = p + (pos - a / 2) * u;
                Box(canvas, colour, m, u, a / 2, c);
                Box(canvas, colour, m, u, a / 2, c / 2);
                pos += b;
                next = a;
            }
        }
        canvas.SetPenColor(colour);
        Stroke(canvas, p, q);
        p = q;
    }
    const tvec last = At(line, line.Last);
    Box(canvas, colour, last, {1, 0}, c, c);
    Box(canvas, colour, last, {1, 0}, c / 2, c / 2);
}

void DrawRoad(trealcanvas& canvas, const tline& line, uint32_t colour, double a, double b, double c) {
    if (line.PointCount() < 2) return;
    const double w = line.Value > 0 ? line.Value : c;
    canvas.SetPenColor(colour != 0 ? 11 : 0);
    if (!tpatternwalker::Valid(line, a, b, 0)) {
        // Without a usable pattern the road is drawn whole: both sides from end to end.
        tvec prev{};
        bool first = true;
        auto side = [&](double x, double y) {
            const tvec p{x, y};
            if (!first) Stroke(canvas, prev, p);
            prev = p;
            first = false;
        };
        for (int32_t i = line.First; i <= line.Last; ++i) {
            const tvec p = At(line, i);
            side(p.x, p.y);
        }
        first = true;
        OffsetPolyline(line, w, side);
        return;
    }
    tpatternwalker walker(a, b, 0, a);
    walker.Phase(line.PatternStart, a + b);
    // The sides of the last drawn piece start (or last bent) at right and left.
    tvec right = At(line, line.First), left{}, prevU{0, 0}, lastU{0, 0};
    bool leftKnown = false, pendingCorner = false;
    bool stop = false;
    walker.Walk(
        line, false, stop,
        [&](tvec p, tvec u, int ended, bool) {
            if (ended == tpatternwalker::Long) {
                Stroke(canvas, right, p);
                Stroke(canvas, left, p + w * Left(u));
            }
            if (walker.State() == tpatternwalker::Long) {
                right = p;
                left = p + w * Left(u);
            }
        },
        [&](tvec q, tvec u) {
            if (walker.State() == tpatternwalker::Long) {
                Stroke(canvas, right, q);
                right = q;
                pendingCorner = true;
            }
            prevU = u;
            lastU = u;
        },
        [&](tvec u) {
            if (!leftKnown) {
                left = right + w * Left(u);
                leftKnown = true;
            }
            if (pendingCorner && walker.State() == tpatternwalker::Long) {
                // The left side bends where the previous left side meets the new one.
                const tvec q = right, through = q + w * Left(u);
                const double cross = prevU.x * u.y - prevU.y * u.x;
                tvec corner = through;
                if (std::fabs(cross) > 0.01) {
                    const double t = ((through.x - left.x) * u.y - (through.y - left.y) * u.x) / cross;
                    corner = left + t * prevU;
                }
                Stroke(canvas, left, corner);
                left = corner;
            }
            pendingCorner = false;
        });
    // A road never ends in a gap: both sides reach the last vertex.
    const tvec last = At(line, line.Last);
    Stroke(canvas, right, last);
    if (leftKnown) Stroke(canvas, left, last + w * Left(lastU));
}

} // namespace

void tline::Paint(bool& stop, trealcanvas& canvas, uint32_t colour) {
    if (stop) return;
    const tlinetype& type = Nom().LineTypes[Type];
    const bool thin = Nom().ThinLines && !canvas.Plotter;
    canvas.SetPenWidth(thin ? 1.0 / canvas.ScaleX : type.ScaledWidth);
    const double a = type.ScaledDash, b = type.ScaledInterval, c = type.ScaledDistance, d = type.ScaledSize4;
    const int n = type.Points, m = type.Cross;
    const auto plain = [&] { DrawPolyline(canvas, *this, colour); };
    // A pattern with a piece or a cycle that is not positive would never advance along the
    // line (the sizes of a new line type are 0), and one of far too many pieces would take
    // for ever: such a line is drawn plain.
    const auto valid = [this](double longPiece, double shortPiece, int count) {
        return tpatternwalker::Valid(*this, longPiece, shortPiece, count);
    };
    const auto plainAndLabel = [&] {
        plain();
        DrawLineLinkLabel(canvas, *this, colour);
    };
    switch (type.Kind) {
    case 2:
    case 8:
    case 24:
        DrawDashed(canvas, *this, colour, a, b);
        break;
    case 4:
        if (DoubleRoad)
            DrawDashed(canvas, *this, colour, a, b);
        else
            plain();
        break;
    case 5:
        DrawDashDots(canvas, *this, colour, n, a, b);
        break;
    case 6:
        DrawVertexCircles(canvas, *this, colour);
        break;
    case 7:
        DrawDashDots(canvas, *this, colour, n, a, b);
        DrawDashEndTicks(canvas, *this, colour, n, a, b, c);
        break;
    case 9:
        plain();
        DrawGroups(canvas, *this, colour, stop, n, a, b, c, a / (n + 1.0), tornament::Tick);
        break;
    case 10:
        if (!valid(a, b, n)) return plainAndLabel();
        if (a > 0) DrawDashed(canvas, *this, colour, a, (n + 1.0) * b);
        DrawGroups(canvas, *this, colour, stop, n, a, b, c, 0, tornament::Dot);
        break;
    case 11:
        if (!valid((b + a) * m + b, a / (n + 1.0), n)) return plainAndLabel();
        if (a > 0) DrawDashed(canvas, *this, colour, a, b);
        DrawGroups(canvas, *this, colour, stop, n, (b + a) * m + b, a / (n + 1.0), c, 0, tornament::Tick);
        break;
    case 12:
        DrawVertexSigns(canvas, *this, colour, n, a, c);
        break;
    case 13:
        plain();
        DrawGroups(canvas, *this, colour, stop, n, a, b, c, a / (n + 1.0), tornament::TickCircle, b);
        break;
    case 14:
        plain();
        DrawSideTicks(canvas, *this, colour, a, b, c);
        break;
    case 15:
        if (n == 1) plain();
        DrawDoubleLine(canvas, *this, colour, a);
        break;
    case 16:
        DrawRoad(canvas, *this, colour, a, b, c);
        break;
    case 18:
        if (!valid(a, a, 0)) return plainAndLabel();
        DrawAlternateTicks(canvas, *this, colour, a, b);
        break;
    case 19:
        plain();
        DrawSideDots(canvas, *this, colour + 1, a, c);
        break;
    case 20:
        if (!valid((b + a) * m + b, a / (n + 1.0), n)) return plainAndLabel();
        if (a > 0) DrawDashed(canvas, *this, colour, a, b);
        DrawGroups(canvas, *this, colour, stop, n, (b + a) * m + b, a / (n + 1.0), c, a / (n + 1.0) - b / 2,
                   tornament::Dot);
        break;
    case 21:
        plain();
        DrawChevrons(canvas, *this, n, a, d, b, c);
        break;
    case 22:
        if (m == 1)
            plain();
        else if (m == 2)
            DrawDoubleLine(canvas, *this, colour, 2 * c);
        else if (!valid(a, b, n))
            return plainAndLabel();
        DrawGroups(canvas, *this, colour, stop, n, a, b, c, a, tornament::Arc);
        break;
    case 23:
        plain();
        DrawBoxes(canvas, *this, colour, a, b, c);
        break;
    case 26:
        if (n != 1 && !valid(a, a, 0)) return plainAndLabel();
        if (n == 1) plain();
        DrawBarbs(canvas, *this, colour, a, b, c);
        break;
    default: // 0, 1, 3, 17, 25 and every code above 26
        plain();
        break;
    }
    DrawLineLinkLabel(canvas, *this, colour);
}

} // namespace qm
