// Map-sheet frames and names handed to a recording sink: levels and zones by the setting,
// names per level, the zone-to-zone transformations, interruption, and sheet names turned
// back into sheet corners.
#include "map/sheet/printpage.h"
#include "map/sheet/ramka.h"
#include "map/sheet/sheetframes.h"
#include "map/sheet/sheetname.h"
#include "tests/core/callcanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

using namespace qm;

namespace {

struct tline {
    uint32_t colour;
    double x1, y1, x2, y2;
};
struct tname {
    uint8_t type;
    uint32_t colour;
    double x, y;
    std::string text;
};

class trecordsink : public tsheetsink {
public:
    std::vector<tline> Lines;
    std::vector<tname> Names;
    int StopAfter = -1; // interrupt at this many checks
    int Checks = 0;

    void Line(uint32_t colour, double x1, double y1, double x2, double y2) override {
        Lines.push_back({colour, x1, y1, x2, y2});
    }
    void Name(uint8_t type, uint32_t colour, double x, double y, const std::string& text) override {
        Names.push_back({type, colour, x, y, text});
    }
    bool Interrupted() override { return StopAfter >= 0 && ++Checks > StopAfter; }

    std::map<uint8_t, int> NamesByType() const {
        std::map<uint8_t, int> n;
        for (const tname& name : Names)
            ++n[name.type];
        return n;
    }
    const tname* Find(const std::string& text) const {
        for (const tname& name : Names)
            if (name.text == text) return &name;
        return nullptr;
    }
};

const tsinglerect everywhere{0, 0, 20000000, 20000000};

tsheetview View(uint16_t ramki, uint8_t kind = 0, tsinglerect window = everywhere) {
    return tsheetview{ramki, kind, 0, 0, window};
}

// The window just inside a square, so that no neighbour is visible.
tsinglerect Inside(double x, double y, double side) {
    return {float(x + 1), float(y + 1), float(x + side - 1), float(y + side - 1)};
}

} // namespace

TEST(SheetFrames, NothingBelowTwoAndZoneRectangleAlone) {
    trecordsink none;
    DrawSheetFrames(View(1), none);
    EXPECT_TRUE(none.Lines.empty());

    // The K-3 rectangle only: x 8 420 000..8 695 000, y 4 645 000..4 810 000; K-3 has no
    // boundary polyline.
    trecordsink sink;
    DrawSheetFrames(View(rkZoneRect | rkZoneK3), sink);
    ASSERT_EQ(sink.Lines.size(), 4u);
    EXPECT_TRUE(sink.Names.empty());
    const double expected[4][4] = {{8420000, 4645000, 8420000, 4810000},
                                   {8420000, 4810000, 8695000, 4810000},
                                   {8695000, 4810000, 8695000, 4645000},
                                   {8695000, 4645000, 8420000, 4645000}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(sink.Lines[i].colour, 3u);
        EXPECT_DOUBLE_EQ(sink.Lines[i].x1, expected[i][0]);
        EXPECT_DOUBLE_EQ(sink.Lines[i].y1, expected[i][1]);
        EXPECT_DOUBLE_EQ(sink.Lines[i].x2, expected[i][2]);
        EXPECT_DOUBLE_EQ(sink.Lines[i].y2, expected[i][3]);
    }

    // K-5 adds its rectangle in colour 5 and its boundary polyline (two segments) in 15.
    trecordsink k5;
    DrawSheetFrames(View(rkZoneRect | rkZoneK5), k5);
    ASSERT_EQ(k5.Lines.size(), 6u);
    EXPECT_EQ(k5.Lines[0].colour, 5u);
    EXPECT_EQ(k5.Lines[4].colour, 15u);
    EXPECT_DOUBLE_EQ(k5.Lines[5].x2, 9400000);
}

TEST(SheetFrames, NamesPerLevelOfOneVisibleSheet) {
    // K-3-34: row 3, column 4, south-west corner (8 500 000, 4 720 000), inside the zone.
    const double x = 8500000, y = 4720000;
    trecordsink sink;
    tsheetview view =
        View(rkSheet10k | rkSheet25k | rkSheet50k | rkSheet100k | rkZoneK3, 0, Inside(x - 8000000, y - 4000000, 40000));
    view.RefX = 8000000;
    view.RefY = 4000000;
    DrawSheetFrames(view, sink);
    const std::map<uint8_t, int> expected{{84, 1}, {85, 4}, {86, 16}, {87, 64}};
    EXPECT_EQ(sink.NamesByType(), expected);

    const tname* n100 = sink.Find("K-3-34");
    ASSERT_NE(n100, nullptr);
    EXPECT_EQ(n100->colour, 4u);
    EXPECT_DOUBLE_EQ(n100->x, x + 40000 - 800 - 8000000);
    EXPECT_DOUBLE_EQ(n100->y, y + 40000 - 4000000);
    // Б (north-east quarter), then в (south-west), then 4 (south-east).
    const tname* n50 = sink.Find("K-3-34-\x81");
    ASSERT_NE(n50, nullptr);
    EXPECT_EQ(n50->colour, 5u);
    EXPECT_DOUBLE_EQ(n50->x, x + 40000 - 200 - 8000000);
    EXPECT_DOUBLE_EQ(n50->y, y + 40000 - 1000 - 4000000);
    const tname* n25 = sink.Find("K-3-34-\x81-\xa2");
    ASSERT_NE(n25, nullptr);
    EXPECT_EQ(n25->colour, 6u);
    EXPECT_DOUBLE_EQ(n25->x, x + 30000 - 200 - 8000000);
    EXPECT_DOUBLE_EQ(n25->y, y + 30000 - 500 - 4000000);
    const tname* n10 = sink.Find("K-3-34-\x81-\xa2-4");
    ASSERT_NE(n10, nullptr);
    EXPECT_EQ(n10->colour, 7u);
    EXPECT_DOUBLE_EQ(n10->x, x + 30000 - 100 - 8000000);
    EXPECT_DOUBLE_EQ(n10->y, y + 25000 - 200 - 4000000);

    // The grids lie on the sheets' edges within the zone rectangle: step 20 000 from the
    // zone's origin gives 8 rows (4 660 000 .. 4 800 000; the rectangle's southern edge
    // 4 645 000 is off the grid) and 14 columns, across the whole rectangle.
    int grid50 = 0;
    for (const tline& l : sink.Lines) {
        if (l.colour != 5u) continue;
        ++grid50;
        const bool horizontal = l.y1 == l.y2;
        const double at = horizontal ? l.y1 + 4000000 - 4480000 : l.x1 + 8000000 - 8380000;
        EXPECT_DOUBLE_EQ(std::fmod(at, 20000), 0) << l.x1 << " " << l.y1;
        EXPECT_DOUBLE_EQ(std::abs(horizontal ? l.x2 - l.x1 : l.y2 - l.y1), horizontal ? 275000 : 165000);
    }
    EXPECT_EQ(grid50, 8 + 14);
}

TEST(SheetFrames, FiveThousandSheetNameAndZoneClipping) {
    // K-5-21: row 2, column 1, south-west (9 380 000, 4 620 000); sheet 7 is the seventh of
    // the northern row: column 6.
    trecordsink sink;
    DrawSheetFrames(View(rkSheet5k | rkZoneK5, 0, Inside(9380000, 4620000, 40000)), sink);
    const tname* n = sink.Find("K-5-21-(  7)");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->type, 88);
    EXPECT_DOUBLE_EQ(n->x, 9380000 + 7 * 2500);
    EXPECT_DOUBLE_EQ(n->y, 4660000);
    // The zone starts 10 000 m east of the sheet: its four western columns have no names.
    EXPECT_EQ(sink.Find("K-5-21-(  1)"), nullptr);
    EXPECT_EQ(sink.Find("K-5-21-(  4)"), nullptr);
    EXPECT_NE(sink.Find("K-5-21-(  5)"), nullptr);
    EXPECT_NE(sink.Find("K-5-21-(256)"), nullptr);
    EXPECT_EQ(sink.NamesByType().at(88), 16 * 12);
}

TEST(SheetFrames, KindTwoMovesK3SheetsOnly) {
    trecordsink k3, k5;
    DrawSheetFrames(View(rkZoneRect | rkZoneK3, 2), k3);
    DrawSheetFrames(View(rkZoneRect | rkZoneK5, 2), k5);
    ASSERT_EQ(k3.Lines.size(), 4u);
    const double x = 8420000, y = 4645000;
    EXPECT_NEAR(k3.Lines[0].x1, 0.999208 * x + 0.038104 * y + 568629.7, 1e-3);
    EXPECT_NEAR(k3.Lines[0].y1, -0.038101 * x + 0.999207 * y + 355524.88, 1e-3);
    // Turned: the western side is no longer vertical.
    EXPECT_GT(std::abs(k3.Lines[0].x2 - k3.Lines[0].x1), 1000);
    EXPECT_DOUBLE_EQ(k5.Lines[0].x1, 9390000);
    EXPECT_DOUBLE_EQ(k5.Lines[0].y1, 4500000);
}

TEST(SheetFrames, EachTransformAndItsInverseRoundTrip) {
    // (map kind, zone drawn) pairs of a transformation and of its inverse.
    const struct { uint8_t kind, from; } pairs[] = {{2, 1}, {3, 1}, {4, 1}, {3, 2}, {4, 2}};
    for (const auto& p : pairs) {
        tsheettransform there, back;
        ASSERT_TRUE(SheetTransformFor(p.kind, p.from, there));
        ASSERT_TRUE(SheetTransformFor(p.from, p.kind, back));
        const double points[2][2] = {{8500000, 4700000}, {9600000, 4500000}};
        for (const auto& pt : points) {
            double x, y, x2, y2;
            there.Apply(pt[0], pt[1], x, y);
            back.Apply(x, y, x2, y2);
            EXPECT_NEAR(x2, pt[0], 1e-3) << int(p.kind) << " " << int(p.from);
            EXPECT_NEAR(y2, pt[1], 1e-3) << int(p.kind) << " " << int(p.from);
        }
    }
    tsheettransform t;
    EXPECT_FALSE(SheetTransformFor(0, 1, t));
    EXPECT_FALSE(SheetTransformFor(3, 4, t)); // K-9 sheets on a K-7 map: as stored
    EXPECT_FALSE(SheetTransformFor(2, 2, t));
}

TEST(SheetFrames, InterruptEndsTheWholeDrawing) {
    trecordsink all, cut;
    DrawSheetFrames(View(rkSheet25k | rkSheet50k | rkSheet100k | rkZoneK3 | rkZoneK5), all);
    cut.StopAfter = 3;
    DrawSheetFrames(View(rkSheet25k | rkSheet50k | rkSheet100k | rkZoneK3 | rkZoneK5), cut);
    EXPECT_GT(all.Lines.size(), 100u);
    EXPECT_EQ(cut.Lines.size(), 4u); // the fourth check stops
    EXPECT_TRUE(cut.Names.empty());
}

TEST(SheetFrames, CanvasSinkDrawsInBasicColours) {
    qm::testing::tcallcanvas canvas({8000000, 4000000, 9000000, 5000000});
    DrawSheetFrames(rkZoneRect | rkZoneK3, 0, 8000000, 4000000, canvas);
    // The window is in stored coordinates: the reference point moved the zone out of it,
    // yet lines are handed to the canvas, which clips.
    int lines = 0;
    for (const std::string& c : canvas.Calls)
        lines += c.starts_with("Line ");
    EXPECT_EQ(lines, 4);
    EXPECT_EQ(canvas.Lines[0].x1, 420000);
    EXPECT_EQ(SheetColour(3), 0x008080u);
    EXPECT_EQ(SheetColour(15), 0xFFFFFFu);
    EXPECT_EQ(SheetColour(0x123456), 0x123456u);
}

TEST(SheetNameToOrigin, NamesOfEveryLevel) {
    const struct {
        const char* name;
        double x, y;
        uint8_t zone;
    } cases[] = {
        {"K-3-12-B-a-4", 8380000 + 40000 + 5000, 4480000 + 8 * 40000 + 10000, 1},
        {"K-3", 8380000, 4480000, 1},
        {"X-1", 8360000, 4320000, 0},
        {"K-5-21", 9380000, 4340000 + 7 * 40000, 2},
        {"K-7-34-\x81-\xa3-2", 9400000 + 3 * 40000 + 20000 + 10000 + 5000, 4460000 + 6 * 40000 + 20000 + 5000, 3},
        {"K-9-5x-A", 8360000 + 0, 4320000 + 20000, 4}, // unreadable row and column skipped
        {"K-5-21-(  7)", 9380000, 4340000 + 7 * 40000, 2},
    };
    for (const auto& c : cases) {
        double x = 0, y = 0;
        uint8_t zone = 9;
        SheetNameToOrigin(c.name, x, y, zone);
        EXPECT_DOUBLE_EQ(x, c.x) << c.name;
        EXPECT_DOUBLE_EQ(y, c.y) << c.name;
        EXPECT_EQ(zone, c.zone) << c.name;
    }
}

TEST(PrintPageRect, CentredOrPlacedByMarginsInMetres) {
    tramka frame;
    frame.scale = 10000;
    frame.type = 1; // bounds = box
    frame.box = {1000, 2000, 6000, 6000};
    frame.p0x = 150; // 1.5 cm at 1:10 000
    frame.p0y = 200;
    // A4 printable 200 x 287 mm: 2000 x 2870 m at 1:10 000.
    tsinglerect page = PrintPageRect(frame, 200, 287);
    EXPECT_FLOAT_EQ(page.Left, 850);
    EXPECT_FLOAT_EQ(page.Bottom, 6200);
    EXPECT_FLOAT_EQ(page.Right - page.Left, 2000);
    EXPECT_FLOAT_EQ(page.Bottom - page.Top, 2870);

    frame.center = 1;
    page = PrintPageRect(frame, 200, 287);
    EXPECT_FLOAT_EQ((page.Left + page.Right) / 2, 3500);
    EXPECT_FLOAT_EQ((page.Top + page.Bottom) / 2, 4000);

    frame.scale = 0;
    page = PrintPageRect(frame, 200, 287);
    EXPECT_FLOAT_EQ(page.Right - page.Left, 0);
}
