#include "core/fillstyle.h"

#include "callcanvas.h"
#include "core/codepage.h"
#include "core/collection.h"
#include "core/engine.h"
#include "core/pointarray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

using namespace qm;
using qm::testing::tcallcanvas;
using qm::testing::tworldline;

namespace {

tpointarray Ring(std::initializer_list<std::pair<float, float>> points, bool close = true) {
    tpointarray ring(int32_t(points.size()) + 2);
    for (auto [x, y] : points)
        ring.Append(x, y);
    if (close) ring.Close();
    return ring;
}

std::vector<tworldline> Hatch(const tpointarray& ring, double angle, double spacing,
                              const tsinglerect& view = {-1000, -1000, 1000, 1000}) {
    tcallcanvas c(view);
    const tpointarray* rings[] = {&ring};
    HatchRings(rings, c, 0, angle, spacing);
    return c.Lines;
}

} // namespace

TEST(FillStyle, LightenColorMovesEachChannelTowardsWhite) {
    struct tcase {
        uint32_t colour;
        double p;
        uint32_t expected;
    };
    const tcase cases[] = {
        {0x0000FF, 50, 0x8080FF},     // 127.5 rounds to 128
        {0x123456, 100, 0x123456},    // 100 keeps the colour
        {0x123456, 0, 0xFFFFFF},      // 0 gives white
        {0x02000000, 10, 0x02E6E6E6}, // the high byte stays
        {0x000000, 150, 0x000000},    // beyond 100 the channels stop at 0
    };
    for (const tcase& t : cases)
        EXPECT_EQ(LightenColor(t.colour, t.p), t.expected) << std::hex << t.colour << " " << t.p;
}

TEST(FillStyle, DefaultsAndKindNames) {
    tfillstyle s;
    s.Kind = ftHatch;
    s.Spacing = 7;
    InitFillStyle(s);
    EXPECT_EQ(s.Kind, ftFill);
    EXPECT_EQ(s.BrushStyle, bsSolid);
    EXPECT_EQ(s.Color, 0u);
    EXPECT_EQ(s.PenWidth, 1.0f);
    EXPECT_EQ(s.Spacing, 1.0f);
    EXPECT_EQ(s.Angle, 0);
    EXPECT_EQ(s.Percent, 4);
    EXPECT_EQ(FillKindNames()[1], W1251("Двойна щриховка"));
}

TEST(FillStyle, ClipLineToRectInSinglePrecision) {
    const tsinglerect r{0, 0, 10, 10};
    float x1 = -5, y1 = 5, x2 = 5, y2 = 5;
    EXPECT_TRUE(ClipLineToRect(r, x1, y1, x2, y2));
    EXPECT_EQ(x1, 0);
    EXPECT_EQ(x2, 5);
    x1 = -5, y1 = -5, x2 = -1, y2 = 20;
    EXPECT_FALSE(ClipLineToRect(r, x1, y1, x2, y2));
    x1 = 5, y1 = 5, x2 = 6, y2 = 6;
    EXPECT_TRUE(ClipLineToRect(r, x1, y1, x2, y2));
    EXPECT_EQ(x1, 5);
    // Ends near the single range, whose clip products overflow a single: nothing, or a part
    // inside the rect.
    x1 = -3e38f, y1 = -3e38f, x2 = 3e38f, y2 = 3e38f;
    if (ClipLineToRect(r, x1, y1, x2, y2)) {
        for (float v : {x1, y1, x2, y2})
            EXPECT_TRUE(v >= 0 && v <= 10) << v;
    }
    x1 = std::numeric_limits<float>::quiet_NaN(), y1 = 5, x2 = 5, y2 = 5;
    EXPECT_FALSE(ClipLineToRect(r, x1, y1, x2, y2));
}

TEST(FillStyle, HatchLinesLieOnMultiplesOfTheSpacing) {
    ResetEngine();
    Engine().CurrentScale = 1000; // 2 mm on the map are 2 m
    const tpointarray square = Ring({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    const std::vector<tworldline> lines = Hatch(square, 0, 2);
    std::vector<double> ys;
    for (const tworldline& l : lines) {
        EXPECT_EQ(l.y1, l.y2);
        EXPECT_EQ(std::min(l.x1, l.x2), 0);
        EXPECT_EQ(std::max(l.x1, l.x2), 10);
        ys.push_back(l.y1);
    }
    EXPECT_EQ(ys, (std::vector<double>{0, 2, 4, 6, 8}));

    // A view that shows part of the square: the lines it shows stay where they were.
    std::vector<double> shown;
    for (const tworldline& l : Hatch(square, 0, 2, {-5, 3, 0.5, 8.5}))
        shown.push_back(l.y1);
    EXPECT_EQ(shown, (std::vector<double>{4, 6, 8}));

    // Turned by 90 degrees: vertical lines.
    for (const tworldline& l : Hatch(square, 90, 2))
        EXPECT_NEAR(l.x1, l.x2, 1e-9);
}

// A comb of 20 teeth: its hatch lines cross 40 edges, and every crossing is kept, so each
// line is drawn only inside the teeth.
TEST(FillStyle, HatchingAJaggedOutlineStaysInside) {
    ResetEngine();
    Engine().CurrentScale = 1000;
    tpointarray comb(100);
    comb.Append(0, 0);
    comb.Append(400, 0);
    comb.Append(400, 10);
    for (int tooth = 19; tooth >= 0; --tooth) { // teeth over x = 20 t .. 20 t + 10, y = 10 .. 100
        comb.Append(float(tooth * 20 + 10), 10);
        comb.Append(float(tooth * 20 + 10), 100);
        comb.Append(float(tooth * 20), 100);
        comb.Append(float(tooth * 20), 10);
    }
    comb.Close();
    const std::vector<tworldline> lines = Hatch(comb, 0, 50); // lines at y = 0, 50
    std::vector<tworldline> upper;
    for (const tworldline& l : lines)
        if (l.y1 == 50) upper.push_back(l);
    ASSERT_EQ(upper.size(), 20u);
    for (const tworldline& l : upper) {
        const double middle = (l.x1 + l.x2) / 2;
        EXPECT_LT(std::fmod(middle, 20.0), 10) << "a stroke between the teeth at " << middle;
    }
}

// A spacing far below anything a device can show (a damaged style) neither hangs nor
// floods the canvas: the pass draws a bounded number of lines, still on multiples of the
// spacing and inside the area.
TEST(FillStyle, HatchingWithATinySpacingStaysBounded) {
    ResetEngine();
    Engine().CurrentScale = 1000;
    const tpointarray square = Ring({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    const std::vector<tworldline> lines = Hatch(square, 0, 1e-4); // a line every 0.1 mm
    EXPECT_GT(lines.size(), 1000u);
    EXPECT_LE(lines.size(), 100001u);
    for (const tworldline& l : lines) {
        const double k = l.y1 / 1e-4;
        ASSERT_NEAR(k, std::round(k), 1e-3) << l.y1;
        ASSERT_TRUE(l.y1 >= 0 && l.y1 <= 100) << l.y1;
    }

    // Far from the origin the line numbers pass the whole numbers a double can count.
    const float o = 1e7f;
    const tpointarray far = Ring({{o, o}, {o + 10, o}, {o + 10, o + 10}, {o, o + 10}});
    const std::vector<tworldline> farLines = Hatch(far, 30, 1e-9, {o - 100, o - 100, o + 100, o + 100});
    EXPECT_LE(farLines.size(), 100001u);
}

TEST(FillStyle, HatchingStopsWhenInterrupted) {
    ResetEngine();
    Engine().CurrentScale = 1000;
    const tpointarray square = Ring({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    tcallcanvas c({-100, -100, 100, 100});
    c.InterHook = [](trealcanvas& canvas) { canvas.SetInter(true); };
    const tpointarray* rings[] = {&square};
    HatchRings(rings, c, 0, 0, 1);
    EXPECT_EQ(c.Lines.size(), 1u);
}

TEST(FillStyle, RingsWithHolesAreHatchedAroundTheHoles) {
    ResetEngine();
    Engine().CurrentScale = 1000;
    const tpointarray outer = Ring({{0, 0}, {30, 0}, {30, 30}, {0, 30}});
    const tpointarray hole = Ring({{10, 10}, {20, 10}, {20, 20}, {10, 20}});
    const tpointarray* rings[] = {&outer, &hole};
    tcallcanvas c({-100, -100, 100, 100});
    tfillstyle style;
    style.Kind = ftCrossHatch;
    style.Spacing = 5;
    style.PenWidth = 0.5f; // millimetres on the map here
    DrawFilledRings(rings, c, style);
    EXPECT_DOUBLE_EQ(c.PenWidth, 0.5);
    int throughHole = 0;
    for (const tworldline& l : c.Lines) {
        const double mx = (l.x1 + l.x2) / 2, my = (l.y1 + l.y2) / 2;
        EXPECT_FALSE(mx > 10 && mx < 20 && my > 10 && my < 20) << "a stroke inside the hole";
        if (l.y1 == 15 && l.y2 == 15) ++throughHole;
    }
    EXPECT_EQ(throughHole, 2);               // the line at y = 15 is split by the hole
    EXPECT_EQ(c.Lines.size(), 2u * (6 + 2)); // two directions, six lines, two of them split
}

TEST(FillStyle, SolidFillsBridgeHolesToTheOuterRing) {
    const tpointarray outer = Ring({{0, 0}, {30, 0}, {30, 30}});
    const tpointarray hole = Ring({{10, 5}, {20, 5}, {20, 10}});
    const tpointarray* rings[] = {&outer, &hole};
    tcallcanvas c;
    tfillstyle style;
    style.Color = 0xFF;
    style.BrushStyle = bsCross;
    DrawFilledRings(rings, c, style);
    EXPECT_EQ(c.Calls, (std::vector<std::string>{
                           "PenColor 255", "FillPolygon 6 255 0,0 30,0 30,30 0,0 0,0 10,5 20,5 20,10 10,5 10,5 0,0"}));

    // The same rings held by a collection.
    tnofreecollection held(2, 2);
    held.Insert(const_cast<tpointarray*>(&outer));
    held.Insert(const_cast<tpointarray*>(&hole));
    const std::vector<std::string> fromSpan = c.Calls;
    c.Calls.clear();
    DrawFilledRings(held, c, style);
    EXPECT_EQ(c.Calls, fromSpan);

    c.Calls.clear();
    tpointarray single = Ring({{0, 0}, {30, 0}, {30, 30}});
    single.DrawFilled(c, style);
    EXPECT_EQ(c.Calls, (std::vector<std::string>{"PenColor 255", "FillPolygon 6 255 0,0 30,0 30,30 0,0"}));

    c.Calls.clear();
    style.Kind = tfill(7); // no such kind: nothing
    single.DrawFilled(c, style);
    DrawFilledRings(rings, c, style);
    EXPECT_TRUE(c.Calls.empty());
}

TEST(PointArray, CloseKeepsAnExistingClosingCopy) {
    tpointarray open = Ring({{0, 0}, {1, 0}, {1, 1}}, false);
    open.Close();
    EXPECT_EQ(open.Count, 4);
    EXPECT_EQ(open.X[4], 0);
    EXPECT_EQ(open.X[0], 0); // slot 0: the last vertex
    EXPECT_EQ(open.X[5], 0); // slot Count + 1: the first
    EXPECT_EQ(open.Y[5], 0);

    tpointarray closed = Ring({{0, 0}, {1, 0}, {1, 1}, {0, 0}}, false);
    closed.Close();
    EXPECT_EQ(closed.Count, 4);

    tpointarray full(3);
    for (auto [x, y] : {std::pair{0, 0}, {4, 0}, {4, 4}})
        full.Append(float(x), float(y));
    EXPECT_FALSE(full.Append(9, 9));
    full.Close(); // room is kept for the closing copy of a full array
    EXPECT_EQ(full.Count, 4);
    EXPECT_EQ(full.Y[5], 0);
}

TEST(PointArray, AreaAndOrientation) {
    tpointarray square = Ring({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    EXPECT_TRUE(square.CalcArea());
    EXPECT_DOUBLE_EQ(square.Area, 100);
    tpointarray clockwise = Ring({{1000, 1000}, {1000, 1010}, {1010, 1010}, {1010, 1000}});
    EXPECT_FALSE(clockwise.CalcArea());
    EXPECT_DOUBLE_EQ(clockwise.Area, 100);
}

TEST(PointArray, SimplifyDropsVerticesAlongTheChord) {
    tpointarray line = Ring({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, false);
    line.Simplify(0.1);
    ASSERT_EQ(line.Count, 2);
    EXPECT_EQ(line.X[1], 0);
    EXPECT_EQ(line.X[2], 4);

    tpointarray three = Ring({{0, 0}, {5, 5}, {10, 0}}, false);
    three.Simplify(100);
    EXPECT_EQ(three.Count, 3);

    // A bend beyond the tolerance stays; the closing copy is no part of the chain.
    tpointarray bend = Ring({{0, 0}, {5, 0.05f}, {10, 0}, {10, 5}, {10, 10}, {0, 10}});
    bend.Simplify(0.1);
    EXPECT_EQ(bend.Count, 5);
    EXPECT_EQ(bend.X[bend.Count], 0);
    EXPECT_EQ(bend.Y[bend.Count], 0);
    EXPECT_EQ(bend.X[0], bend.X[bend.Count]);

    // A long chain needs no deep recursion.
    tpointarray zigzag(tpointarray::MaxCapacity);
    for (int i = 0; i < tpointarray::MaxCapacity; ++i)
        zigzag.Append(float(i), float(i % 2) * 0.01f + float(i) * float(i) * 1e-6f);
    zigzag.Simplify(0.001);
    EXPECT_GT(zigzag.Count, 2);
    EXPECT_LE(zigzag.Count, tpointarray::MaxCapacity);
}

TEST(PointArray, HatchingAOneRingFillSimplifiesItFirst) {
    ResetEngine();
    Engine().CurrentScale = 1000;
    tpointarray ring = Ring({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}});
    tcallcanvas c;
    tfillstyle style;
    style.Kind = ftHatch;
    style.Spacing = 2;
    style.PenWidth = 0.3f; // world units here
    ring.DrawFilled(c, style);
    EXPECT_EQ(ring.Count, 5); // (5, 0) went
    EXPECT_DOUBLE_EQ(c.PenWidth, 0.3f);
    EXPECT_EQ(c.Lines.size(), 5u);
}
