#include "map/elements/line.h"

#include "core/realcanvas.h"
#include "core/recordingdevice.h"
#include "map/nomenclature/nomenclature.h"
#include "tests/core/callcanvas.h"
#include "tests/map/elements/mapfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>

using namespace qm;
using qm::test::tpts;
using qm::testing::tcallcanvas;
using qm::testing::tworldline;

namespace {

struct tsizes {
    float a = 4, b = 2, c = 1, d = 3;
    int n = 2, m = 1;
};

class LinePaint : public qm::test::MapFixture {
protected:
    static constexpr uint8_t Type = 40;

    void Style(uint8_t kind, tsizes s = {}) {
        tlinetype& t = Nom().LineTypes[Type];
        t.Kind = kind;
        t.ScaledDash = s.a;
        t.ScaledInterval = s.b;
        t.ScaledDistance = s.c;
        t.ScaledSize4 = s.d;
        t.Points = s.n;
        t.Cross = s.m;
        t.Color = 0x0000FF;
    }
    // What a painter sent to a canvas in world coordinates.
    struct tdrawn {
        std::vector<std::string> Calls;
        std::vector<tworldline> Lines;
    };
    tdrawn Paint(tline& line, uint32_t colour = 0x0000FF) {
        tcallcanvas canvas({-500, -500, 1500, 1500});
        bool stop = false;
        line.Paint(stop, canvas, colour);
        return {canvas.Calls, canvas.Lines};
    }
};

// Strokes in a canonical form: zero-length strokes dropped, collinear strokes that touch
// joined into one, and the rest sorted, so that a pattern cut in two at a split point and
// drawn in two calls compares equal to the pattern of the whole line.
std::vector<tworldline> Joined(std::vector<tworldline> lines) {
    auto close = [](double a, double b) { return std::fabs(a - b) < 1e-3; };
    std::vector<tworldline> out;
    for (tworldline l : lines) {
        if (l.x1 == l.x2 && l.y1 == l.y2) continue;
        if (std::tie(l.x2, l.y2) < std::tie(l.x1, l.y1)) l = {l.x2, l.y2, l.x1, l.y1};
        out.push_back(l);
    }
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < out.size() && !merged; ++i) {
            for (size_t j = 0; j < out.size() && !merged; ++j) {
                tworldline& p = out[i];
                const tworldline& q = out[j];
                if (i == j || !close(p.x2, q.x1) || !close(p.y2, q.y1)) continue;
                const double cross = (p.x2 - p.x1) * (q.y2 - q.y1) - (p.y2 - p.y1) * (q.x2 - q.x1);
                if (std::fabs(cross) > 1e-6) continue;
                p.x2 = q.x2;
                p.y2 = q.y2;
                out.erase(out.begin() + std::ptrdiff_t(j));
                merged = true;
            }
        }
    }
    std::sort(out.begin(), out.end(), [](const tworldline& a, const tworldline& b) {
        return std::tie(a.x1, a.y1, a.x2, a.y2) < std::tie(b.x1, b.y1, b.x2, b.y2);
    });
    return out;
}

void ExpectSameStrokes(const std::vector<tworldline>& a, const std::vector<tworldline>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(a[i].x1, b[i].x1, 1e-3) << i;
        EXPECT_NEAR(a[i].y1, b[i].y1, 1e-3) << i;
        EXPECT_NEAR(a[i].x2, b[i].x2, 1e-3) << i;
        EXPECT_NEAR(a[i].y2, b[i].y2, 1e-3) << i;
    }
}

size_t Count(const std::vector<std::string>& calls, const std::string& prefix) {
    return size_t(
        std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.starts_with(prefix); }));
}

} // namespace

TEST_F(LinePaint, EveryStyleCodeDrawsWithItsSizesAndWithZeroSizes) {
    for (int kind = 0; kind <= 30; ++kind) {
        for (const bool zero : {false, true}) {
            Style(uint8_t(kind), zero ? tsizes{0, 0, 0, 0, 0, 0} : tsizes{});
            tline* line = Line({{0, 0}, {100, 0}, {100, 50}, {30, 80}}, Type);
            line->DoubleRoad = 1;
            const auto canvas = Paint(*line);
            // Zero sizes never leave a pattern walking on the spot: the line is drawn plain.
            EXPECT_GT(canvas.Calls.size(), 1u) << "style " << kind << (zero ? " zero sizes" : "");
            if (zero && kind != 6 && kind != 12 && kind != 15 && kind != 16) {
                EXPECT_GE(canvas.Lines.size(), 4u) << "style " << kind;
            }
        }
    }
}

// Sizes or counts no style has (a damaged nomenclature, a far pattern start from a damaged
// map) never keep a painter walking for ever: every style ends with a bounded drawing.
TEST_F(LinePaint, DamagedSizesEndWithABoundedDrawing) {
    const tsizes damaged[] = {{1e-20f, 1e-20f, 1e-20f, 1e-20f, 2, 1},
                              {4, 2, 1, 3, -1, 1},
                              {4, 2, 1, 3, 2147483647, 1},
                              {4, 1e-3f, 1, 3, 2, 100000000}};
    for (const tsizes& sizes : damaged) {
        for (int kind = 0; kind <= 26; ++kind) {
            Style(uint8_t(kind), sizes);
            tline* line = Line({{0, 0}, {100, 0}, {100, 50}}, Type);
            line->PatternStart = 1e30f;
            const auto canvas = Paint(*line);
            EXPECT_LT(canvas.Calls.size(), 10000u) << "style " << kind << " n " << sizes.n;
        }
    }
}

TEST_F(LinePaint, EveryStyleReachesTheRecordingDevice) {
    trecordingdevice device;
    trealcanvas canvas(&device, {0, 0, 400, 400}, {-10, -10, 110, 110});
    bool stop = false;
    for (int kind = 0; kind <= 26; ++kind) {
        Style(uint8_t(kind));
        tline* line = Line({{0, 0}, {100, 0}, {100, 50}}, Type);
        device.Calls.clear();
        line->Paint(stop, canvas, 255);
        EXPECT_GT(Count(device.Calls, "LineTo") + Count(device.Calls, "Ellipse"), 0u) << "style " << kind;
    }
}

TEST_F(LinePaint, APatternContinuesOverASplitAndAcrossWholeCycles) {
    for (const uint8_t kind : std::initializer_list<uint8_t>{2, 5, 9, 11, 16, 20}) {
        Style(kind, {4, 3, 1.5f, 0, 2, 1});
        tline* whole = Line({{0, 0}, {30, 0}, {30, 17}, {-4, 40}}, Type);
        whole->PatternStart = 1;
        const auto expected = Paint(*whole);

        tline* part = Line({{0, 0}, {30, 0}, {30, 17}, {-4, 40}}, Type);
        part->PatternStart = 1;
        ASSERT_TRUE(part->SplitAt(part->First + 1, 30, 8.5f));
        tline* rest = Own(part->Next);
        auto split = Paint(*part);
        const auto second = Paint(*rest);
        split.Lines.insert(split.Lines.end(), second.Lines.begin(), second.Lines.end());
        if (kind != 16) { // the road closes each part's sides at its end
            SCOPED_TRACE(int(kind));
            ExpectSameStrokes(Joined(split.Lines), Joined(expected.Lines));
        }

        // Whole cycles before the start change nothing, however many.
        const double cycle = kind == 2 || kind == 16 ? 7 : kind == 5 || kind == 9 ? 4 + 3 * 3 : 0;
        if (cycle == 0) continue;
        for (const double shift : {-3 * cycle, 1e6 * cycle}) {
            tline* moved = Line({{0, 0}, {30, 0}, {30, 17}, {-4, 40}}, Type);
            moved->PatternStart = float(1 + shift);
            SCOPED_TRACE(shift);
            ExpectSameStrokes(Joined(Paint(*moved).Lines), Joined(expected.Lines));
        }
    }
}

TEST_F(LinePaint, DashesAreCutAtTheirLengths) {
    Style(2, {4, 2});
    tline* line = Line({{0, 0}, {10, 0}, {10, 3}}, Type);
    const auto canvas = Paint(*line);
    // 0-4 dash, 4-6 gap, 6-10 dash ending on the corner, gap to 10,2, dash 10,2-10,3 (still
    // running at the end of the line).
    EXPECT_EQ(canvas.Calls, (std::vector<std::string>{"PenColor 255", "PenColor 255", "Line 0 0 4 0", "PenColor 255",
                                                      "Line 6 0 10 0", "PenColor 255", "Line 10 2 10 3"}));
}

TEST_F(LinePaint, StyleSpecialCases) {
    // Style 4 without the double-road flag is a plain line.
    Style(4);
    tline* road = Line({{0, 0}, {10, 0}}, Type);
    EXPECT_EQ(Paint(*road).Lines.size(), 2u); // the first vertex to itself, then the segment

    // Style 19 draws its dots one colour value higher; codes above 26 are plain.
    Style(19);
    tline* forest = Line({{0, 0}, {20, 0}}, Type);
    EXPECT_EQ(Count(Paint(*forest, 100).Calls, "PenColor 101"), 1u);
    Style(27);
    EXPECT_EQ(Paint(*forest).Lines.size(), 2u);

    // Style 18 on coincident vertices draws nothing.
    Style(18);
    tline* dot = Line({{5, 5}, {5, 5}, {5, 5}}, Type);
    EXPECT_TRUE(Paint(*dot).Calls.empty() || Paint(*dot).Lines.empty());
}

TEST_F(LinePaint, PowerLinesLeaveTheMiddleOfEverySegmentEmptyOnScreen) {
    Style(12, {10, 0, 2, 0, 0, 0});
    tline* line = Line({{0, 0}, {100, 0}}, Type);
    auto covers = [](const std::vector<tworldline>& lines, double x) {
        for (const tworldline& l : lines)
            if (l.y1 == 0 && l.y2 == 0 && std::min(l.x1, l.x2) <= x && x <= std::max(l.x1, l.x2)) return true;
        return false;
    };
    Nom().PlotEl = false;
    EXPECT_FALSE(covers(Paint(*line).Lines, 50));
    Nom().PlotEl = true;
    EXPECT_TRUE(covers(Paint(*line).Lines, 50));
}

TEST_F(LinePaint, CombTicksStandOnTheRightOfTheDirection) {
    Style(14, {5, 2, 3});
    tline* line = Line({{0, 0}, {20, 0}}, Type);
    auto below = [](const auto& c) {
        int n = 0;
        for (const tworldline& l : c.Lines)
            if (l.x1 == l.x2 && l.y1 < 0) ++n;
        return n;
    };
    const auto east = Paint(*line);
    EXPECT_EQ(below(east), 3); // ticks at 5, 10 and 15; none at the end
    line->Reverse();
    EXPECT_EQ(below(Paint(*line)), 0);
}

TEST_F(LinePaint, FenceFiguresCloseIntoTrianglesOnlyForOnePoint) {
    tline* line = Line({{0, 0}, {20, 0}}, Type);
    for (const int n : {1, 2}) {
        Style(21, {5, 0, 2, 5, n});
        // The plain line (2 strokes) and four figures of 3 or 2 strokes.
        EXPECT_EQ(Paint(*line).Lines.size(), 2u + 4u * (n == 1 ? 3u : 2u)) << n;
    }
}

TEST_F(LinePaint, AShortBarbedLineShowsOneFigureInTheMiddle) {
    Style(26, {10, 2, 3, 0, 1});
    tline* line = Line({{0, 0}, {12, 0}}, Type);
    const auto canvas = Paint(*line);
    ASSERT_EQ(canvas.Lines.size(), 2u + 3u);
    EXPECT_NEAR(canvas.Lines[2].x1, 6 - 0.5, 1e-6); // the first stroke, B / 4 before the middle
    EXPECT_NEAR(canvas.Lines[3].x1, 6 + 0.5, 1e-6);
}

TEST_F(LinePaint, RoadSidesReachTheLastVertex) {
    // 0-4 drawn, 4-7 gap, 7-11 drawn, 11-12 gap: the road still reaches 12.
    Style(16, {4, 3, 2});
    tline* line = Line({{0, 0}, {12, 0}}, Type);
    auto reaches = [](const auto& c, double y) {
        for (const tworldline& l : c.Lines)
            if (std::fabs(l.x2 - 12) < 1e-6 && std::fabs(l.y2 - y) < 1e-6) return true;
        return false;
    };
    EXPECT_TRUE(reaches(Paint(*line), 0));
    EXPECT_TRUE(reaches(Paint(*line), 2));
    line->Value = 5; // a positive width replaces the type's size
    EXPECT_TRUE(reaches(Paint(*line), 5));
    EXPECT_FALSE(reaches(Paint(*line), 2));
}

TEST_F(LinePaint, LinesOutsideTheViewAreSkippedBeforeTheirVertices) {
    Style(2);
    tline* line = Line({{5000, 5000}, {6000, 5000}}, Type);
    EXPECT_TRUE(Paint(*line).Calls.empty());
}
