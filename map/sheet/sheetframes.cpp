/*
 * Draws the outlines and names of map sheets for up to four zones, K-3, K-5, K-7 and K-9, into a
 * line-and-name sink or straight onto a canvas. DrawSheetFrames makes one twalk and runs it over
 * the selected zones. Each zone draws its grids first, then descends from the 1:100 000 sheets to
 * their parts, building names on the way, and ends with the zone rectangle and boundary.
 * Coordinates stay in the zone's own system until a line or label is handed over, when they are
 * transformed and made relative to the reference point. An interruption reported by the sink ends
 * the whole walk.
 */
#include "map/sheet/sheetframes.h"

#include "core/realcanvas.h"
#include "map/elements/text.h"

#include <array>
#include <bitset>
#include <cmath>
#include <cstdio>
#include <vector>

namespace qm {

namespace {

struct txy {
    double x, y;
};

// One zone's square, whose south-west corner is (X0, Y0) and whose side is 360 km. The table fills
// it by position, so the order of the fields must stay as it is.
struct tzonedef {
    char Digit;
    double X0, Y0;
    // For K-3 the margins 30000, 165000, 45000, 40000 give eastings 8420000 to 8695000 and
    // northings 4645000 to 4810000.
    double North, South, East, West; // margins from the 360-km square
    // Two-digit sheet numbers, row then column. They index a 100-bit set in twalk::Zone, so each
    // must lie in 0 to 99.
    std::vector<int> Present;
    // An open line through the points in order; empty draws nothing.
    std::vector<txy> Boundary;
    uint16_t Bit;
    uint32_t Colour;
};

// The order is significant: DrawSheetFrames passes index + 1 as the zone number, and
// SheetTransformFor expects 1 for K-3, 2 for K-5, 3 for K-7 and 4 for K-9.
const std::array<tzonedef, 4>& SheetZones() {
    static const std::array<tzonedef, 4> zones = {{
        {'3',
         8380000,
         4480000,
         30000,
         165000,
         45000,
         40000,
         {12, 13, 22, 23, 24, 25, 26, 32, 33, 34, 35, 36, 37, 42, 43, 44, 45, 46, 47, 48, 55, 56, 57, 58},
         {},
         rkZoneK3,
         3},
        {'5',
         9380000,
         4340000,
         10000,
         160000,
         80000,
         10000,
         {11, 12, 13, 14, 15, 16, 17, 21, 22, 23, 24, 25, 26, 31,
          32, 33, 34, 35, 36, 37, 41, 42, 43, 44, 46, 51, 52, 53},
         {{9430000, 4685000}, {9430000, 4667500}, {9400000, 4667500}},
         rkZoneK5,
         5},
        {'7',
         9400000,
         4460000,
         0,
         190000,
         40000,
         20000,
         {13, 14, 15, 16, 21, 22, 23, 24, 25, 26, 27, 28, 31, 32, 33, 34, 35,
          36, 37, 38, 41, 42, 43, 44, 45, 46, 47, 52, 53, 54, 55, 56, 57},
         {{9640000, 4650000}, {9450000, 4650000}, {9450000, 4670000}, {9420000, 4670000}, {9420000, 4722500}},
         rkZoneK7,
         8},
        {'9',
         8360000,
         4320000,
         29000,
         120000,
         70000,
         40000,
         {12, 13, 14, 15, 22, 23, 24, 25, 26, 27, 28, 32, 33, 34, 35, 36, 37, 38, 42,
          43, 44, 45, 46, 47, 48, 53, 54, 55, 56, 57, 58, 63, 64, 65, 66, 67, 68},
         {{8650000, 4480000},
          {8650000, 4480000},
          {8650000, 4610000},
          {8560000, 4610000},
          {8560000, 4650000},
          {8467500, 4650000}},
         rkZoneK9,
         9},
    }};
    return zones;
}

// K-3 to K-5, K-3 to K-7, K-3 to K-9, K-5 to K-7, K-5 to K-9. The inverses are computed in
// double precision so that a sheet corner survives the round trip to well under a
// millimetre.
constexpr tsheettransform k35{0.999208, 0.038104, 568629.7, -0.038101, 0.999207, 355524.88};
constexpr tsheettransform k37{0.999349, 0.036441, 594698.2, -0.036445, 0.999349, 304845.2};
constexpr tsheettransform k39{1.000086, 0.002600, -21397.96, -0.002602, 1.000086, -14821.07};
constexpr tsheettransform k57{1.000032, -0.001964, 28437.02, 0.001964, 1.000032, -54307.68};
constexpr tsheettransform k59{0.999384, -0.034928, -578569.1, 0.034927, 0.999381, -384265.25};

// Inverts x' = ax + by + c, y' = dx + ey + f. The 2 x 2 part is inverted by its determinant, which
// for k35 is about 0.99987, so the division is harmless.
tsheettransform Inverse(const tsheettransform& t) {
    const double det = t.a * t.e - t.b * t.d;
    tsheettransform r;
    r.a = t.e / det;
    r.b = -t.b / det;
    r.d = -t.d / det;
    r.e = t.a / det;
    // The shift comes last because it needs the inverted a, b, d and e: it is the original shift
    // carried through them and negated.
    r.c = -(r.a * t.c + r.b * t.f);
    r.f = -(r.d * t.c + r.e * t.f);
    return r;
}

struct tinverses {
    tsheettransform k53 = Inverse(k35), k73 = Inverse(k37), k93 = Inverse(k39), k75 = Inverse(k57), k95 = Inverse(k59);
};
// Computed once, on the first call, and shared afterwards.
const tinverses& Inverses() {
    static const tinverses inv;
    return inv;
}

// Quarter offsets north-west, north-east, south-west, south-east in units of the quarter.
constexpr std::array<std::array<int, 2>, 4> quarters = {{{0, 1}, {1, 1}, {0, 0}, {1, 0}}};

// Level text types.
constexpr uint8_t tt100k = 84, tt50k = 85, tt25k = 86, tt10k = 87, tt5k = 88;

// Walks zones and their sheets. It keeps references to the view and the sink, so both must outlive
// it; stopped_ is never reset, so an interruption in one zone also ends the following ones.
class twalk {
public:
    twalk(const tsheetview& view, tsheetsink& sink) : view_(view), sink_(sink), bits_(view.Ramki) {}

    void Zone(const tzonedef& z, uint8_t zoneNumber) {
        // Must be set before anything is drawn, since ToStored reads both the flag and the matrix.
        transformed_ = SheetTransformFor(view_.SheetKind, zoneNumber, t_);
        zone_ = &z;
        xlo_ = z.X0 + z.West;
        xhi_ = z.X0 + 360000 - z.East;
        ylo_ = z.Y0 + z.South;
        yhi_ = z.Y0 + 360000 - z.North;
        const uint32_t c = z.Colour;
        // Finer grids go first, so that where lines coincide the coarser one is drawn later.
        if (bits_ & rkSheet5k) Grid(2500, c + 5);
        if (bits_ & rkSheet10k) Grid(5000, c + 4);
        if (bits_ & rkSheet25k) Grid(10000, c + 3);
        if (bits_ & rkSheet50k) Grid(20000, c + 2);
        if (bits_ & (rkSheet5k | rkSheet10k | rkSheet25k | rkSheet50k | rkSheet100k)) {
            std::bitset<100> present;
            for (int n : z.Present)
                present.set(size_t(n));
            for (int column = 1; column <= 9 && !stopped_; ++column)
                for (int row = 1; row <= 9 && !stopped_; ++row) {
                    // Row 1 is the northernmost and column 1 the westernmost. Sheet 25 of K-3 (row
                    // 2, column 5) has its south-west corner at 8380000 + 160000 = 8540000,
                    // 4480000 + 280000 = 4760000.
                    const int nn = 10 * row + column;
                    if (!present.test(size_t(nn))) continue;
                    Sheet100k(z.X0 + (column - 1) * 40000.0, z.Y0 + (9 - row) * 40000.0, nn, c + 1);
                    if (sink_.Interrupted()) stopped_ = true;
                }
        }
        if (stopped_) return;
        if (bits_ & rkZoneRect) {
            Line(c, xlo_, ylo_, xlo_, yhi_);
            Line(c, xlo_, yhi_, xhi_, yhi_);
            Line(c, xhi_, yhi_, xhi_, ylo_);
            Line(c, xhi_, ylo_, xlo_, ylo_);
        }
        const std::vector<txy>& boundary = z.Boundary;
        for (size_t i = 1; i < boundary.size(); ++i)
            Line(15, boundary[i - 1].x, boundary[i - 1].y, boundary[i].x, boundary[i].y);
    }

    bool Stopped() const { return stopped_; }

private:
    const tsheetview& view_;
    tsheetsink& sink_;
    uint16_t bits_;
    const tzonedef* zone_ = nullptr;
    bool transformed_ = false;
    tsheettransform t_;
    double xlo_ = 0, xhi_ = 0, ylo_ = 0, yhi_ = 0;
    bool stopped_ = false;

    // Transforms first and subtracts the reference afterwards, because the matrices work on full
    // coordinates, not on shifted ones.
    void ToStored(double x, double y, double& sx, double& sy) const {
        if (transformed_) t_.Apply(x, y, x, y);
        sx = x - view_.RefX;
        sy = y - view_.RefY;
    }
    void Line(uint32_t colour, double x1, double y1, double x2, double y2) {
        double a, b, c, d;
        ToStored(x1, y1, a, b);
        ToStored(x2, y2, c, d);
        sink_.Line(colour, a, b, c, d);
    }
    void Label(uint8_t type, uint32_t colour, double x, double y, const std::string& text) {
        double sx, sy;
        ToStored(x, y, sx, sy);
        sink_.Name(type, colour, sx, sy, text);
    }

    // The first line of a grid at or after lo on the sheet grid of the zone's origin: the
    // zone rectangle's edges do not all lie on it (K-3's southern edge lies 5 000 m off the
    // 1:25 000 and 1:50 000 sheets), and the grid lines are the sheets' outlines.
    static double FirstOnGrid(double origin, double lo, double step) {
        // With K-3's southern edge 4645000 and step 10000 the quotient is 16.5, which rounds up to
        // 17 and gives 4650000. The 1e-9 keeps an edge already on the grid from jumping a whole
        // step when the quotient comes out a hair too large.
        return origin + std::ceil((lo - origin) / step - 1e-9) * step;
    }

    void Grid(double step, uint32_t colour) {
        // Flips after each line, so successive lines run in opposite directions and each starts on
        // the side where the last one ended. The state carries over from the horizontal to the
        // vertical lines.
        bool back = false;
        for (double y = FirstOnGrid(zone_->Y0, ylo_, step); y <= yhi_ && !stopped_; y += step, back = !back) {
            back ? Line(colour, xhi_, y, xlo_, y) : Line(colour, xlo_, y, xhi_, y);
            if (sink_.Interrupted()) stopped_ = true;
        }
        for (double x = FirstOnGrid(zone_->X0, xlo_, step); x <= xhi_ && !stopped_; x += step, back = !back) {
            back ? Line(colour, x, yhi_, x, ylo_) : Line(colour, x, ylo_, x, yhi_);
            if (sink_.Interrupted()) stopped_ = true;
        }
    }

    // Whether the transformed square of side `side` at (x, y) meets the visible window.
    bool Visible(double x, double y, double side) const {
        double minx = 0, maxx = 0, miny = 0, maxy = 0;
        for (int i = 0; i < 4; ++i) {
            double sx, sy;
            ToStored(x + side * (i & 1), y + side * (i >> 1), sx, sy);
            if (i == 0 || sx < minx) minx = sx;
            if (i == 0 || sx > maxx) maxx = sx;
            if (i == 0 || sy < miny) miny = sy;
            if (i == 0 || sy > maxy) maxy = sy;
        }
        const tsinglerect& w = view_.Window;
        return maxx >= w.Left && minx <= w.Right && maxy >= w.Top && miny <= w.Bottom;
    }
    // Works in untransformed zone coordinates. The comparisons are strict, so a sheet that only
    // touches the zone rectangle from outside does not count.
    bool InZone(double x, double y, double side) const {
        return y < yhi_ && y + side > ylo_ && x < xhi_ && x + side > xlo_;
    }
    // Also polls the sink and may set stopped_, so callers need to leave at once when it returns
    // true.
    bool Skip(double x, double y, double side) {
        if (sink_.Interrupted()) stopped_ = true;
        return stopped_ || !Visible(x, y, side);
    }

    std::string Prefix(int nn) const {
        char buf[16];
        std::snprintf(buf, sizeof buf, "K-%c-%02d", zone_->Digit, nn);
        return buf;
    }

    void Sheet100k(double x, double y, int nn, uint32_t c) {
        if (Skip(x, y, 40000)) return;
        if (bits_ & rkSheet5k)
            for (int i = 0; i < 16 && !stopped_; ++i)
                for (int j = 0; j < 16 && !stopped_; ++j) {
                    // Numbers run west to east, then north to south: 1 is the north-west sheet, 16
                    // the north-east and 256 the south-east (15 + 16 * 15 + 1).
                    Sheet5k(x + 2500.0 * i, y + 2500.0 * (15 - j), nn, i + 16 * j + 1, c + 1);
                    if (sink_.Interrupted()) stopped_ = true;
                }
        // The 1:50 000 level is also entered for the finer scales alone, because their names are
        // built from its name; it then labels nothing itself.
        if (bits_ & (rkSheet10k | rkSheet25k | rkSheet50k))
            for (int q = 0; q < 4 && !stopped_; ++q)
                Sheet50k(x + 20000.0 * quarters[size_t(q)][0], y + 20000.0 * quarters[size_t(q)][1],
                         Prefix(nn) + "-" + char(0x80 + q), c + 1);
        if (stopped_) return;
        // Only this level draws its own outline; the finer sheets are outlined by Grid and add
        // just their labels.
        if ((bits_ & rkSheet100k) && InZone(x, y, 40000)) {
            Line(c, x, y, x, y + 40000);
            Line(c, x, y + 40000, x + 40000, y + 40000);
            Line(c, x + 40000, y + 40000, x + 40000, y);
            Line(c, x + 40000, y, x, y);
            Label(tt100k, c, x + 40000 - 800, y + 40000, Prefix(nn));
        }
    }
    void Sheet50k(double x, double y, const std::string& name, uint32_t c) {
        if (Skip(x, y, 20000)) return;
        if (bits_ & (rkSheet10k | rkSheet25k))
            for (int q = 0; q < 4 && !stopped_; ++q)
                Sheet25k(x + 10000.0 * quarters[size_t(q)][0], y + 10000.0 * quarters[size_t(q)][1],
                         name + "-" + char(0xA0 + q), c + 1);
        if (!stopped_ && (bits_ & rkSheet50k) && InZone(x, y, 20000))
            Label(tt50k, c, x + 20000 - 200, y + 20000 - 1000, name);
    }
    void Sheet25k(double x, double y, const std::string& name, uint32_t c) {
        if (Skip(x, y, 10000)) return;
        if (bits_ & rkSheet10k)
            for (int q = 0; q < 4 && !stopped_; ++q)
                Sheet10k(x + 5000.0 * quarters[size_t(q)][0], y + 5000.0 * quarters[size_t(q)][1],
                         name + "-" + char('1' + q), c + 1);
        if (!stopped_ && (bits_ & rkSheet25k) && InZone(x, y, 10000))
            Label(tt25k, c, x + 10000 - 200, y + 10000 - 500, name);
    }
    void Sheet10k(double x, double y, const std::string& name, uint32_t c) {
        if (Skip(x, y, 5000)) return;
        if (InZone(x, y, 5000)) Label(tt10k, c, x + 5000 - 100, y + 5000 - 200, name);
    }
    void Sheet5k(double x, double y, int nn, int number, uint32_t c) {
        if (Skip(x, y, 2500)) return;
        if (!InZone(x, y, 2500)) return;
        char buf[16];
        // The number is padded with spaces to three places, so number 7 of sheet 25 in K-3 reads
        // "K-3-25-(  7)".
        std::snprintf(buf, sizeof buf, "-(%3d)", number);
        Label(tt5k, c, x + 2500, y + 2500, Prefix(nn) + buf);
    }
};

class tcanvassheetsink : public tsheetsink {
public:
    explicit tcanvassheetsink(trealcanvas& canvas) : canvas_(canvas) {}
    void Line(uint32_t colour, double x1, double y1, double x2, double y2) override {
        canvas_.ColorLine(SheetColour(colour), x1, y1, x2, y2);
    }
    void Name(uint8_t textType, uint32_t colour, double x, double y, const std::string& text) override {
        // The position is narrowed to float, which above 8388608 resolves only whole metres; a
        // reference point near the drawing keeps the numbers small enough for finer steps.
        DrawTempText(stop_, canvas_, textType, 5, float(x), float(y), -0.2f, 0, text, SheetColour(colour));
    }
    bool Interrupted() override { return canvas_.CheckInter(); }

private:
    trealcanvas& canvas_;
    bool stop_ = false;
};

} // namespace

// Finds the matrix from zone number `from` to the system `kind`, using the inverse where the
// constant runs the other way: kind 2 from 1 takes k35, kind 1 from 2 its inverse. Without a
// matrix for the pair, equal zones included, t is reset to its default and the result is false, so
// the caller leaves coordinates untransformed.
bool SheetTransformFor(uint8_t kind, uint8_t from, tsheettransform& t) {
    const tinverses& inv = Inverses();
    const tsheettransform* p = nullptr;
    switch (kind) {
    case 1:
        p = from == 2 ? &inv.k53 : from == 3 ? &inv.k73 : from == 4 ? &inv.k93 : nullptr;
        break;
    case 2:
        p = from == 1 ? &k35 : from == 3 ? &inv.k75 : from == 4 ? &inv.k95 : nullptr;
        break;
    case 3:
        p = from == 1 ? &k37 : from == 2 ? &k57 : nullptr;
        break;
    case 4:
        p = from == 1 ? &k39 : from == 2 ? &k59 : nullptr;
        break;
    default:
        break;
    }
    t = p ? *p : tsheettransform{};
    return p != nullptr;
}

// Values 0 to 15 are indexes into the table; larger ones pass through as colours. The zones'
// values plus their level offsets reach at most 9 + 5 = 14, so they stay indexes.
uint32_t SheetColour(uint32_t value) {
    static constexpr std::array<uint32_t, 16> basic = {
        0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
        0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
    };
    return value < basic.size() ? basic[value] : value;
}

void DrawSheetFrames(const tsheetview& view, tsheetsink& sink) {
    // With 0 or 1 no zone is walked, whatever the zone bits are.
    if (view.Ramki < 2) return;
    twalk walk(view, sink);
    const auto& zones = SheetZones();
    for (size_t i = 0; i < zones.size() && !walk.Stopped(); ++i)
        if (view.Ramki & zones[i].Bit) walk.Zone(zones[i], uint8_t(i + 1));
}

void DrawSheetFrames(uint16_t ramki, uint8_t sheetKind, double refX, double refY, trealcanvas& canvas) {
    // The clip rectangle serves as the visible window and is compared with coordinates less refX
    // and refY, so it must be relative to the same reference point.
    tsheetview view{ramki, sheetKind, refX, refY, canvas.ClipRect};
    tcanvassheetsink sink(canvas);
    DrawSheetFrames(view, sink);
}

} // namespace qm
